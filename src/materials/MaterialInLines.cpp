/*
 * Keeps the lines of a material receipt consistent while they are typed into a grid, with the
 * variant supplying the column names, the material type and the cost formula. An edited cell leads
 * either to a new cost or to a look-up by material id or bar code. A look-up fills the row from
 * the first record found, records its outcome in the status column and then has the cost worked
 * out again. The same status column and the bar code are handed to the cell lock when the cursor
 * moves.
 */
#include "MaterialInLines.h"

#include "Decimal.h"
#include "Grid.h"
#include "GridCells.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "LineStateLock.h"
#include "MaterialVariant.h"

namespace {

// Look-up state of a material line: the material id is known (1), the bar code names a known piece (2).
constexpr qint16 MaterialIdKnown = 1;
constexpr qint16 KnownPiece = 2;
constexpr qint16 LookUpFailed = -1;

// Names are matched case-sensitively against the variant's columns, so a column spelled "Qty"
// there would not become numeric.
const QStringList& materialNumericColumns()
{
    static const QStringList columns = {"seq_no", "metal_status", "stone_status", "qty", "wgt", "qty_prc",
                                        "wgt_prc", "cost", "sale_type_no", "stock_manage_no"};
    return columns;
}

} // namespace

MaterialInLines::MaterialInLines(tav::Grid& grid, const MaterialVariant& variant, QObject* parent)
    : QObject(parent), grid_(grid), v_(variant)
{
}

void MaterialInLines::AddColumns(tav::Grid& grid, const MaterialVariant& variant)
{
    for (const QString& field : variant.columns) {
        tav::GridColumn* col = grid.addColumn(field);
        col->setNumeric(materialNumericColumns().contains(field));
    }
    // The grid must have a sale_type_name column by now, because the returned pointer is used
    // unchecked.
    grid.column(u"sale_type_name")->setDropDown(QStringLiteral("tdd_sale_type"));
}

QString MaterialInLines::Text(int row, const QString& field) const
{
    return tav::cellText(grid_, row, field);
}

void MaterialInLines::SetText(int row, const QString& field, const QString& text)
{
    tav::setCellText(grid_, row, field, text);
}

// Empty when the grid has no status column or the cell is blank; a filled cell that holds no
// number gives 0.
std::optional<qint16> MaterialInLines::Status(int row) const
{
    const int c = grid_.columnIndex(v_.statusColumn);
    if (c < 0 || grid_.model()->isBlank(row, c))
        return std::nullopt;
    const auto n = grid_.model()->number(row, c);
    return qint16(n ? n->toInt64() : 0);
}

void MaterialInLines::SetStatus(int row, qint16 status)
{
    const int c = grid_.columnIndex(v_.statusColumn);
    if (c >= 0)
        grid_.model()->setNumber(row, c, tav::Decimal(status));
}

void MaterialInLines::AfterEdit(int row, int column)
{
    const tav::GridColumn* col = grid_.column(column);
    if (!col || row < 0 || row >= grid_.rowCount())
        return;
    // The field is lowered before comparing, so the variant's id and code column names must be
    // lower case to match.
    const QString field = col->dataField().toLower();
    if (field == u"wgt" || field == u"qty" || field == u"wgt_prc" || field == u"qty_prc")
        CalculateMaterialCost(row);
    else if (field == v_.idColumn)
        LookUpMaterialId(row);
    else if (field == v_.codeColumn)
        LookUpMaterialNo(row);
    grid_.commitEdit();
}

void MaterialInLines::CellMoved()
{
    // Locks concern lines being entered; a shown bill is left as it is.
    const std::optional<linestate::Cell> cell = linestate::EnteredCell(grid_);
    if (!cell)
        return;
    if (cell->field == u"seq_no" || cell->field == v_.idColumn || cell->field == v_.nameColumn)
        linestate::LockCell(grid_, cell->row, cell->column, v_.codeColumn, v_.statusColumn, KnownPiece,
                            [](const QString& code) { return SharedHelper().GetGoodsSerNoRS(code, false); });
}

// An id that is not found is cleared and the status becomes -1; the row's other cells keep what
// they held.
void MaterialInLines::LookUpMaterialId(int row)
{
    const tav::RecordSetPtr rs = SharedHelper().GetMaterialIDRS(Text(row, v_.idColumn), v_.showsUnknownId);
    if (rs && !rs->isEmpty()) {
        rs->moveFirst();
        SharedGridHelper().FillRsToArrayRow(grid_, row, *rs);
        // Set after the row is filled, so that a status field among the record's values cannot
        // replace it.
        SetStatus(row, MaterialIdKnown);
        // the look-up brings the material's last prices: the cost must follow them
        CalculateMaterialCost(row);
    } else {
        SetText(row, v_.idColumn, QString());
        SetStatus(row, LookUpFailed);
    }
}

// Unlike a failed id, a bar code that is not found stays in its cell, and only the status turns to
// -1.
void MaterialInLines::LookUpMaterialNo(int row)
{
    const tav::RecordSetPtr rs = SharedHelper().GetMaterialSerNoRS(Text(row, v_.codeColumn), v_.materialType, false);
    if (!rs || rs->isEmpty()) {
        SetStatus(row, LookUpFailed);
        return;
    }
    rs->moveFirst();
    SharedGridHelper().FillRsToArrayRow(grid_, row, *rs);
    // Name and id are written separately because the variant's columns may be named differently
    // from goods_name and goods_id.
    SetText(row, v_.nameColumn, rs->value(QStringLiteral("goods_name")).toString());
    SetText(row, v_.idColumn, rs->value(QStringLiteral("goods_id")).toString());
    SetStatus(row, KnownPiece);
    // The quantity received for a known piece is typed anew, and the cost is that of what the line
    // now holds, not of what it held before the look-up.
    grid_.model()->setNumber(row, grid_.columnIndex(u"qty"), tav::Decimal(0));
    CalculateMaterialCost(row);
}

void MaterialInLines::CalculateMaterialCost(int row)
{
    QString formula = v_.costFormula;
    SharedGridHelper().CalculateFormelaInArray(grid_, row, QStringLiteral("cost"), formula);
}

void MaterialInLines::CopyRows(int count)
{
    if (count <= 0 || grid_.currentRow() < 0)
        return;
    // Committed first, so that a value still being typed belongs to the row that is copied.
    grid_.commitEdit();
    SharedGridHelper().CopyRow(grid_, count, {v_.idColumn, v_.codeColumn});
}

#include "moc_MaterialInLines.cpp"
