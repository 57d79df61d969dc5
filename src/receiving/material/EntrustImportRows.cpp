/*
 * Prepares the grid of an outsourced-processing import for storing. RefreshRowInfo walks the rows
 * from top to bottom, asks for materials and catalogue item through two replaceable query
 * functions, and writes status and identifiers back into the same row. Three one-entry caches and
 * a query counter are the state kept between rows, and they outlive a pass. The remaining steps
 * are static and work on the grid alone, with IsPieceRow deciding for both the look-up and the
 * removal of rows what counts as a piece.
 */
#include "EntrustImportRows.h"

#include "GoodsInSerNo.h"
#include "Grid.h"
#include "GridCells.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "ProgressSeam.h"
#include "SetData.h"

#include <QCoreApplication>

namespace {

namespace entrust_rows {

constexpr long RefreshingCaption = 11003;

int columnOf(const tav::Grid& grid, const char* field)
{
    return grid.columnIndex(QString::fromLatin1(field));
}

QString textOf(const tav::Grid& grid, int row, const char* field)
{
    return tav::cellText(grid, row, QString::fromLatin1(field));
}

bool hasRecord(const tav::RecordSetPtr& rs)
{
    return rs && rs->count() > 0;
}

} // namespace entrust_rows

} // namespace

EntrustImportRows::EntrustImportRows()
    : EntrustImportRows([](const QString& goodsId) { return SharedHelper().GetGoodsIDRS(goodsId, false); },
                        [](const QString& number, const QString& type) {
                            return SharedHelper().GetMaterialSerNoRS(number, type, true);
                        })
{
}

EntrustImportRows::EntrustImportRows(GoodsQuery goods, MaterialQuery material)
    : goods_(std::move(goods)), material_(std::move(material))
{
}

// The list is built on the first call and shared afterwards. Every name in NumericColumns and
// every "_name" column given a drop-down in AddColumns must also stand here, because AddColumns
// uses those columns without checking that they exist.
const QStringList& EntrustImportRows::Columns()
{
    static const QStringList columns = {
        "seq_no", "ser_no", "goods_id",
        "goods_type_no", "goods_type_name", "metal_no", "metal_name", "kind_no", "kind_name", "stone_no", "stone_name",
        "sale_kind_no", "sale_kind_name", "sale_type_no", "sale_type_name", "stock_manage_no", "stock_manage_name",
        "goods_name",
        "style_no", "original_ser_no", "certificate", "image_id", "description", "size", "color", "clarity", "cut",
        "dimension",
        "qty", "wgt", "metal_wgt", "metal_prc", "metal_loss_wgt", "metal_loss_rate", "metal_wage", "metal_cost",
        "stone_wage", "stone_cost", "mstone_qty", "mstone_wgt", "mstone_wage", "mstone_cost", "astone_qty",
        "astone_wgt", "astone_wage", "astone_cost", "process_wage", "plating_wage", "wage", "sale_wage",
        "fittings_cost", "cost", "tax_rate", "sale_rate", "unit_label_prc", "label_prc",
        "goods_status", "remark",
        "metalmtr_uid", "metalmtr_type_no", "metalmtr_type_name", "metalmtr_no", "metalmtr_name", "metalmtr_qty",
        "metalmtr_wgt", "metalmtr_qty_prc", "metalmtr_wgt_prc", "metalmtr_cost",
        "stonemtr_uid", "stonemtr_type_no", "stonemtr_type_name", "stonemtr_no", "stonemtr_name", "stonemtr_qty",
        "stonemtr_wgt", "stonemtr_qty_prc", "stonemtr_wgt_prc", "stonemtr_cost",
        "wagemtr_uid", "wagemtr_type_no", "wagemtr_type_name", "wagemtr_cost",
        "goodsindtlid"};
    return columns;
}

const QStringList& EntrustImportRows::NumericColumns()
{
    static const QStringList columns = {
        "seq_no", "sale_type_no", "stock_manage_no",
        "qty", "wgt", "metal_wgt", "metal_prc", "metal_loss_wgt", "metal_loss_rate", "metal_wage", "metal_cost",
        "stone_wage", "stone_cost", "mstone_qty", "mstone_wgt", "mstone_wage", "mstone_cost", "astone_qty",
        "astone_wgt", "astone_wage", "astone_cost", "process_wage", "plating_wage", "wage", "sale_wage",
        "fittings_cost", "cost", "tax_rate", "sale_rate", "unit_label_prc", "label_prc", "goods_status",
        "metalmtr_qty", "metalmtr_wgt", "metalmtr_qty_prc", "metalmtr_wgt_prc", "metalmtr_cost",
        "stonemtr_qty", "stonemtr_wgt", "stonemtr_qty_prc", "stonemtr_wgt_prc", "stonemtr_cost", "wagemtr_cost"};
    return columns;
}

// Adds all columns before touching any of them, since the numeric flags and drop-downs are set on
// columns looked up by name. A list name yields both names needed: "metal" ties column metal_name
// to the drop-down tdd_metal.
void EntrustImportRows::AddColumns(tav::Grid& grid)
{
    for (const QString& field : Columns())
        grid.addColumn(field);
    for (const QString& field : NumericColumns())
        grid.column(field)->setNumeric(true);
    for (const char* list : {"goods_type", "metal", "kind", "stone", "sale_kind", "sale_type", "stock_manage",
                             "metalmtr_type", "stonemtr_type", "wagemtr_type"})
        grid.column(QString::fromLatin1(list) + QStringLiteral("_name"))
            ->setDropDown(QStringLiteral("tdd_") + QString::fromLatin1(list));
}

bool EntrustImportRows::IsPieceRow(const tav::Grid& grid, int row)
{
    return !entrust_rows::textOf(grid, row, "seq_no").isEmpty() || !entrust_rows::textOf(grid, row, "goods_id").isEmpty();
}

// Tells whether a material number is known: true or false from an answer, nullopt when there is no
// number or the query failed. The cache is keyed by number alone, not by type, so each type needs
// a cache of its own. Numbers are compared without case: M1, m1, M2 ask twice, while M1, M2, M1
// ask three times.
std::optional<bool> EntrustImportRows::Material(Cache& cache, const QString& number, const QString& type)
{
    if (number.isEmpty())
        return std::nullopt;
    if (!cache.asked || cache.key.compare(number, Qt::CaseInsensitive) != 0) {
        // A failed answer is kept too, so a run of rows with the same number does not repeat the
        // failing query; it still counts in queries_.
        cache.answer = material_(number, type);
        cache.key = number;
        cache.asked = true;
        ++queries_;
    }
    if (!cache.answer)
        return std::nullopt; // the query itself failed and was reported: the row's status is not judged
    return entrust_rows::hasRecord(cache.answer);
}

// Judges each piece row by its look-ups, then gives it identifiers. Rows must be taken from top to
// bottom, because a row may copy the piece identifier just written to the row above it.
void EntrustImportRows::RefreshRowInfo(tav::Grid& grid)
{
    using namespace entrust_rows;
    // Brings a value still in an open cell editor into the grid before the rows are read.
    grid.commitEdit();
    tav::GridModel& m = *grid.model();
    const int status = columnOf(grid, "goods_status");
    const int seq = columnOf(grid, "seq_no");
    const int piece = columnOf(grid, "goodsindtlid");
    tav::ProgressSeam& progress = tav::progress();
    progress.setCaption(SetData::GetResourceText(RefreshingCaption));
    progress.setMaximum(m.rowCount());
    int previous = -1; // the last piece row above
    for (int row = 0; row < m.rowCount(); ++row) {
        progress.setValue(row);
        if (!IsPieceRow(grid, row)) {
            // A blank row ends the piece above it: the same piece number below the gap starts a
            // new piece.
            previous = -1;
            continue;
        }
        // A stone answer replaces the metal answer; a row without a stone number, or with a failed
        // stone query, keeps the metal one.
        std::optional<bool> found = Material(metalCache_, textOf(grid, row, "metalmtr_no"), QStringLiteral("metalmtr"));
        if (const auto stone = Material(stoneCache_, textOf(grid, row, "stonemtr_no"), QStringLiteral("stonemtr")))
            found = stone;
        const QString goodsId = textOf(grid, row, "goods_id");
        if (!goodsCache_.asked || goodsCache_.key.compare(goodsId, Qt::CaseInsensitive) != 0) {
            // An empty goods id is not asked for, but it still replaces the cached answer, so the
            // row cannot pick up the item of the row above.
            goodsCache_.answer = goodsId.isEmpty() ? tav::RecordSetPtr() : goods_(goodsId);
            goodsCache_.key = goodsId;
            goodsCache_.asked = true;
            if (!goodsId.isEmpty())
                ++queries_;
        }
        // The catalogue decides over the materials: an empty id counts as not found, an answer
        // counts by whether it holds a record. Only when the goods query failed does the
        // materials' result stand.
        if (goodsId.isEmpty() || goodsCache_.answer) {
            const bool known = hasRecord(goodsCache_.answer);
            if (known) {
                // The same cached record set may serve several rows, so it is set back to its
                // first record before each fill.
                goodsCache_.answer->moveFirst();
                SharedGridHelper().FillRsToArrayRow(grid, row, *goodsCache_.answer);
            }
            found = known;
        }
        // 1 marks found and -1 not found; without any verdict the cell keeps what it held.
        if (found && status >= 0)
            m.setNumber(row, status, tav::Decimal(*found ? 1 : -1));
        // one piece: the rows directly below each other with the same piece number
        const bool samePiece = previous >= 0 && seq >= 0 && !m.isBlank(row, seq)
                               && m.text(row, seq).trimmed() == m.text(previous, seq).trimmed();
        // Piece numbers 1, 1, 2 get identifiers A, A, B. A row with a goods id but no piece number
        // is always a piece of its own. Identifiers already in the grid are overwritten, so
        // another pass hands out new ones.
        if (piece >= 0)
            m.setText(row, piece, samePiece ? m.text(previous, piece) : Helper::GetGUID());
        // Material rows are told apart even within one piece, so these three are new on every row
        // and never copied from above.
        for (const char* uid : {"metalmtr_uid", "stonemtr_uid", "wagemtr_uid"}) {
            const int c = columnOf(grid, uid);
            if (c >= 0)
                m.setText(row, c, Helper::GetGUID());
        }
        previous = row;
        // Lets the window repaint at rows 0, 64, 128 and so on, skipping blank ones; user input
        // stays out, so nobody can edit the grid in mid-pass.
        if (row % 64 == 0)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    progress.hide();
    grid.update();
}

void EntrustImportRows::CreateSerials(tav::Grid& grid)
{
    grid.commitEdit();
    // Serials come before quantities, and both work on the committed cell values.
    GoodsInSerNo::CreateSerialNumbers(grid);
    GoodsInSerNo::DefaultLineQuantities(grid);
}

void EntrustImportRows::DropBlankRows(tav::Grid& grid)
{
    tav::GridModel& m = *grid.model();
    // Runs from the bottom up, so a removal moves only rows already checked: with rows 2 and 3
    // blank, 3 goes first and 2 keeps its index.
    for (int row = m.rowCount() - 1; row >= 0; --row) {
        if (!IsPieceRow(grid, row))
            m.removeRows(row, 1);
    }
}
