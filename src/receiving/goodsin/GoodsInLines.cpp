/*
 * Drives the lines of a goods receipt while they are typed in: each edit fills cells from a
 * look-up, recalculates amounts, or both. After Attach, the grid's events lead the way: the goods
 * id is remembered before an update, and after it the drop-down code is resolved and the edited
 * field decides which look-up or costing step runs. Everything is read from and written to the row
 * array by field name, so the steps pass their results on through the cells. Look-ups record their
 * outcome in goods_status, which the cell locks consult when the cursor moves. The save check,
 * label pricing and import refresh are called from outside on the same cells.
 */
#include "GoodsInLines.h"

#include "DataAccessor.h"
#include "Grid.h"
#include "GridCells.h"
#include "GridDropDown.h"
#include "GridEvents.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "LineStateLock.h"
#include "SetData.h"
#include "StockManage.h"


namespace {

// Look-up state bits of a line: the catalogue item is known (1), the serial is in stock (2).
constexpr qint16 CatalogueKnown = 1;
constexpr qint16 SerialInStock = 2;
constexpr qint16 NotFound = -1;
// A line's quantity, and a line's weight, may not be empty or 0 (the string table's texts).
constexpr long QtyIsZero = 11001;
constexpr long WeightIsZero = 11002;

const QString LineGoodsId = QStringLiteral("goods_id");
const QString LineSerNo = QStringLiteral("ser_no");
const QString GoodsStatus = QStringLiteral("goods_status");
const QString Qty = QStringLiteral("qty");
const QString SaleRate = QStringLiteral("sale_rate");
const QString MetalPrc = QStringLiteral("metal_prc");
const QString MetalLossRate = QStringLiteral("metal_loss_rate");
const QString UniqueId = QStringLiteral("unique_id");
const QString StockManageNo = QStringLiteral("stock_manage_no");

// Entering one of these cells asks whether the piece is already in stock; one of the second list,
// whether the catalogue item is known.
const QStringList SerialLockedColumns = {QStringLiteral("seq_no"),         LineGoodsId,
                                         QStringLiteral("stock_manage_name"), QStringLiteral("sale_type_name"),
                                         QStringLiteral("sale_kind_name"),  QStringLiteral("goods_name")};
const QStringList CatalogueLockedColumns = {QStringLiteral("goods_type_name"), QStringLiteral("metal_name"),
                                            QStringLiteral("stone_name"), QStringLiteral("kind_name")};

} // namespace

// The grid is held by reference and must outlive this object. The header price function may be
// empty, and its callers then use 0. The finder starts with the shared helper's query, which
// SetGoodsIdQuery can replace.
GoodsInLines::GoodsInLines(tav::Grid& grid, HeaderMetalPrice headerMetalPrice, QObject* parent)
    : QObject(parent), grid_(grid), headerMetalPrice_(std::move(headerMetalPrice)),
      goodsIdQuery_([](const QString& prefix) { return SharedHelper().FindGoodsIDRS(prefix); })
{
}

GoodsInLines::~GoodsInLines() = default;

const QStringList& GoodsInLines::LineColumns()
{
    // This order becomes the grid's column order. Every field of ResetColumns must be listed here
    // too, because AddLineColumns looks those columns up by name straight after adding these and
    // uses the result unchecked.
    static const QStringList columns = {
        // identity
        "seq_no", "ser_no", "goods_id", "style_no", "original_ser_no", "certificate", "image_id",
        // classification
        "goods_type_no", "goods_type_name", "metal_no", "metal_name", "kind_no", "kind_name", "sale_kind_no",
        "sale_kind_name", "stone_no", "stone_name", "sale_type_no", "sale_type_name", "stock_manage_no",
        "stock_manage_name", "goods_name",
        // description
        "description", "size", "color", "clarity", "cut", "dimension", "astone_name",
        // quantity and metal
        "qty", "wgt", "metal_wgt", "metal_prc", "metal_loss_rate", "metal_loss_wgt", "metal_cost",
        // stones
        "mstone_qty", "mstone_wgt", "mstone_cost", "mstone_wage", "astone_qty", "astone_wgt", "astone_cost",
        "astone_wage", "stone_cost", "stone_wage",
        // labour and prices
        "wage", "process_wage", "metal_wage", "plating_wage", "fittings_cost", "cost", "sale_rate", "tax_rate",
        "sale_wage", "unit_label_prc", "label_prc",
        // state, line key, note
        "goods_status", "unique_id", "remark",
        // the material totals the costs include (hidden; kept by the material detail's write-back)
        "mtr_metal_cost", "mtr_mstone_cost", "mtr_astone_cost", "mtr_wage"};
    return columns;
}

const QStringList& GoodsInLines::ResetColumns()
{
    // The list has two uses: AddLineColumns makes these columns numeric and ResetLineNumbers sets
    // them to 0. A field added here therefore also loses its value whenever a different goods id
    // is typed.
    static const QStringList columns = {
        "qty", "wgt", "metal_wgt", "metal_prc", "metal_loss_rate", "metal_loss_wgt", "metal_cost",
        "mstone_qty", "mstone_wgt", "mstone_cost", "mstone_wage", "astone_qty", "astone_wgt", "astone_cost",
        "astone_wage", "stone_cost", "stone_wage",
        "wage", "process_wage", "metal_wage", "plating_wage", "fittings_cost", "cost", "sale_rate", "tax_rate",
        "sale_wage", "unit_label_prc", "label_prc", "mtr_metal_cost", "mtr_mstone_cost", "mtr_astone_cost", "mtr_wage"};
    return columns;
}

void GoodsInLines::AddLineColumns(tav::Grid& grid)
{
    for (const QString& field : LineColumns())
        grid.addColumn(field);
    for (const QString& field : ResetColumns())
        grid.column(field)->setNumeric(true);
    grid.column(u"seq_no")->setNumeric(true);
    grid.column(u"goods_status")->setNumeric(true);
    // Each column named here ends in "_name" and has a partner ending in "_no". ResolveDropDown
    // depends on that pattern to find where the chosen code goes.
    for (const auto& [column, list] :
         {std::pair{"goods_type_name", "tdd_goods_type"}, std::pair{"metal_name", "tdd_metal"},
          std::pair{"kind_name", "tdd_kind"}, std::pair{"sale_kind_name", "tdd_sale_kind"},
          std::pair{"sale_type_name", "tdd_sale_type"}, std::pair{"stock_manage_name", "tdd_stock_manage"}})
        grid.column(QString::fromLatin1(column))->setDropDown(QString::fromLatin1(list));
}

void GoodsInLines::Attach()
{
    // Having this object as context ends the connections when it is destroyed. Call Attach once
    // only: a second call would connect the lambdas again and run every handler twice per event.
    connect(&grid_, &tav::Grid::beforeColUpdate, this,
            [this](tav::GridCellUpdate* update) { BeforeColUpdate(*update); });
    connect(&grid_, &tav::Grid::afterColUpdate, this, [this](int row, int column) { AfterColUpdate(row, column); });
    connect(&grid_, &tav::Grid::rowColChanged, this, [this] { CellMoved(); });
    connect(&grid_, &tav::Grid::beforeColEdit, this,
            [this](int row, int column, bool*) { BeforeColEdit(row, column); });
}

// ---- cells ----

QString GoodsInLines::Text(int row, const QString& field) const
{
    return tav::cellText(grid_, row, field);
}

tav::Decimal GoodsInLines::Number(int row, const QString& field) const
{
    // A missing column and a blank cell both give 0, so a caller that must tell a typed 0 from
    // nothing asks IsEmpty first, as the loss rate default does.
    const int c = grid_.columnIndex(field);
    if (c < 0)
        return tav::Decimal(0);
    if (const auto n = grid_.model()->number(row, c))
        return *n;
    return tav::leadingNumber(grid_.model()->text(row, c));
}

bool GoodsInLines::IsEmpty(int row, const QString& field) const
{
    const int c = grid_.columnIndex(field);
    return c < 0 || grid_.model()->isBlank(row, c);
}

void GoodsInLines::SetText(int row, const QString& field, const QString& text)
{
    tav::setCellText(grid_, row, field, text);
}

void GoodsInLines::SetNumber(int row, const QString& field, const tav::Decimal& value)
{
    tav::setCellNumberUnrounded(grid_, row, field, value);
}

void GoodsInLines::Clear(int row, const QString& field)
{
    const int c = grid_.columnIndex(field);
    if (c >= 0)
        grid_.model()->clearCell(row, c);
}

std::optional<qint16> GoodsInLines::Status(int row) const
{
    if (IsEmpty(row, GoodsStatus))
        return std::nullopt;
    return qint16(Number(row, GoodsStatus).toInt64());
}

void GoodsInLines::SetStatus(int row, qint16 status)
{
    // The new state replaces the old one rather than being combined with it: a line found by
    // serial number and then by goods id ends at 1, not 3.
    SetNumber(row, GoodsStatus, tav::Decimal(status));
}

bool GoodsInLines::FillFromRecord(int row, const tav::RecordSetPtr& rs)
{
    // A null or empty answer leaves the row untouched and returns false, so the caller can set the
    // state. The move to the first record matters because the import refresh fills several rows
    // from one record set.
    if (!rs || rs->isEmpty())
        return false;
    rs->moveFirst();
    SharedGridHelper().FillRsToArrayRow(grid_, row, *rs);
    return true;
}

// ---- events ----

void GoodsInLines::BeforeColUpdate(const tav::GridCellUpdate& update)
{
    // Only the goods id is remembered, since AfterColUpdate sees just the new text and has to know
    // whether the item really changed and which record had filled the line.
    const tav::GridColumn* col = grid_.column(update.column);
    if (col && col->dataField().compare(LineGoodsId, Qt::CaseInsensitive) == 0)
        goodsIdBefore_ = update.oldValue.toString().trimmed();
}

void GoodsInLines::AfterColUpdate(int row, int column)
{
    const tav::GridColumn* col = grid_.column(column);
    if (!col || row < 0 || row >= grid_.rowCount())
        return;
    const QString field = col->dataField().toLower();
    // This must come before the branches below. A drop-down cell still holds the chosen code here;
    // afterwards it holds the name, which BuildGoodsName joins, and the code column is filled,
    // which FillGoodsType queries by.
    if (field != LineGoodsId)
        ResolveDropDown(row, column);

    if (field == u"goods_type_name") {
        FillGoodsType(row);
    } else if (field == u"sale_kind_name") {
        // The sale type list is drawn up for one sale kind, so a type picked under the previous
        // kind is dropped, code and name together.
        Clear(row, QStringLiteral("sale_type_no"));
        Clear(row, QStringLiteral("sale_type_name"));
    } else if (field == u"metal_wgt") {
        // A price of 0, typed or blank, takes the header's metal price, while the loss rate is
        // defaulted only when blank. Both must be in place before the chain starts, as the loss
        // weight and metal cost read them.
        if (Number(row, MetalPrc).isZero())
            SetNumber(row, MetalPrc, headerMetalPrice_ ? headerMetalPrice_() : tav::Decimal(0));
        if (IsEmpty(row, MetalLossRate))
            SetNumber(row, MetalLossRate, tav::Decimal(0));
        CostFrom(row, CostStep::LossWeight);
    } else if (field == u"metal_loss_wgt" || field == u"metal_wage") {
        // The chain starts after the loss weight step, so a loss weight entered by hand is kept
        // instead of being worked out again from the rate.
        CostFrom(row, CostStep::Weight);
    } else if (field == u"metal_prc" || field == u"metal_loss_rate") {
        // The labour per gram goes on the weight with loss, so a new loss weight changes it too.
        CostFrom(row, CostStep::LossWeight);
    } else if (field == u"process_wage" || field == u"plating_wage" || field == u"stone_wage") {
        // A stone_wage typed directly stands, because the chain has no step that sums the stone
        // labour; only the branch for stone quantities and unit wages rebuilds it.
        CostFrom(row, CostStep::Wage);
    } else if (field == u"mstone_qty" || field == u"astone_qty" || field == u"mstone_wage"
               || field == u"astone_wage") {
        CalculateStoneWage(row);
        CostFrom(row, CostStep::Wage);
    } else if (field == u"mstone_wgt" || field == u"astone_wgt") {
        // No cost formula reads the total weight, so a new stone weight needs no further costing.
        CalculateWgt(row);
    } else if (field == u"mstone_cost" || field == u"astone_cost") {
        CalculateStoneCost(row);
        CostFrom(row, CostStep::Cost);
    } else if (field == u"metal_cost" || field == u"stone_cost" || field == u"wage" || field == u"fittings_cost") {
        // These cells are themselves results of earlier steps. Starting at the cost keeps the
        // typed amount and carries it on to the label price.
        CostFrom(row, CostStep::Cost);
    } else if (field == u"sale_rate" || field == u"cost") {
        CostFrom(row, CostStep::LabelPrice);
    } else if (field == LineGoodsId) {
        const QString goodsId = Text(row, LineGoodsId);
        // The same item typed again keeps the costs and the rate already on the line.
        const bool sameItem = !goodsId.isEmpty() && goodsId.compare(goodsIdBefore_, Qt::CaseInsensitive) == 0;
        // Three cases follow: an emptied id takes its record's values away, the same id changes
        // nothing, and a different id starts the line afresh. An id that was empty before and
        // after falls into the last case, but without the reset.
        if (goodsId.isEmpty() && !goodsIdBefore_.isEmpty()) {
            // what the emptied code filled in goes with it
            const tav::RecordSetPtr before = SharedHelper().GetGoodsIDRS(goodsIdBefore_, false);
            if (before && !before->isEmpty()) {
                before->moveFirst();
                SharedGridHelper().EmptyFilledFromRecord(grid_, row, *before, LineGoodsId);
            }
            SetStatus(row, NotFound);
        } else if (!sameItem) {
            // The order counts. The reset comes first so that it cannot wipe numbers the record
            // brings, and the single piece rule comes last because it needs the stock management
            // code from the record and a quantity the reset has just made 0.
            if (!goodsId.isEmpty())
                ResetLineNumbers(row);
            LookUpGoodsId(row);
            OneOfSinglePiece(row);
        }
    } else if (field == u"style_no") {
        LookUpStyleNo(row);
    } else if (field == u"metal_name" || field == u"stone_name" || field == u"kind_name") {
        BuildGoodsName(row);
    } else if (field == Qty || field == StockManageNo) {
        CheckSinglePieceQty(row);
    } else if (field == LineSerNo) {
        LookUpSerialNo(row);
    } else if (field == u"unit_label_prc") {
        // Here the unit price leads: 120 with a quantity of 3 gives a label price of 360. The
        // costing chain is not run, as it would replace both prices with ones derived from cost
        // and rate.
        Formula(row, QStringLiteral("label_prc"), QStringLiteral("{unit_label_prc}*{qty}"));
    }
    // Forgotten after every edit, so that a later goods id is never compared with one from another
    // edit or row.
    goodsIdBefore_.clear();
    grid_.commitEdit();
}

void GoodsInLines::CellMoved()
{
    // Line keys, numbers and locks concern lines being entered; a shown bill is left as it is.
    const std::optional<linestate::Cell> cell = linestate::EnteredCell(grid_);
    if (!cell)
        return;
    const int row = cell->row;
    // The key is given only when missing, so moving about in a line never changes it.
    if (IsEmpty(row, UniqueId))
        SetText(row, UniqueId, Helper::GetGUID());
    // The line's place in the row array, whatever is shown or where the cursor came from.
    SetNumber(row, QStringLiteral("seq_no"), tav::Decimal(row + 1));
    // The two column lists share no field, and a column in neither triggers no look-up. The record
    // queries are handed over as functions, leaving it to LockCell when to call them.
    if (CatalogueLockedColumns.contains(cell->field))
        linestate::LockCell(grid_, row, cell->column, LineGoodsId, GoodsStatus, CatalogueKnown,
                            [](const QString& id) { return SharedHelper().GetGoodsIDRS(id, false); });
    else if (SerialLockedColumns.contains(cell->field))
        linestate::LockCell(grid_, row, cell->column, LineSerNo, GoodsStatus, SerialInStock,
                            [](const QString& ser) { return SharedHelper().GetGoodsSerNoRS(ser, false); });
}

void GoodsInLines::BeforeColEdit(int row, int column)
{
    const tav::GridColumn* col = grid_.column(column);
    if (!col || col->dataField().compare(u"sale_type_name", Qt::CaseInsensitive) != 0)
        return;
    // One list serves all rows, so it is refilled for this row's sale kind each time a sale type
    // cell is about to be edited.
    if (tav::GridDropDown* list = grid_.dropDown(QStringLiteral("tdd_sale_type")))
        SharedHelper().GetKind(list, Text(row, QStringLiteral("sale_kind_no")));
}

// The code chosen in a name column's drop-down goes into its code column and the cell shows the
// name. This runs while the grid is still closing the cell's editor, where the grid services'
// version writes into that editor and the name is lost, so the row array is written directly.
void GoodsInLines::ResolveDropDown(int row, int column)
{
    const tav::GridColumn* col = grid_.column(column);
    if (!col || col->dropDown().size() < 3)
        return;
    const QString field = col->dataField().trimmed();
    // Dropping the five characters of "_name" turns "metal_name" into "metal". The receipt grid
    // has no such column, so the next step tries "metal_no" instead.
    QString codeField = field.left(field.size() - 5);
    if (grid_.columnIndex(codeField) < 0)
        codeField = QString(field).replace(QStringLiteral("_name"), QStringLiteral("_no"));
    const tav::GridDropDown* list = grid_.dropDown(col->dropDown());
    if (!list || grid_.columnIndex(codeField) < 0)
        return;
    const QString typed = Text(row, field);
    // An emptied name takes its code with it; otherwise the line would keep a code that no longer
    // shows.
    if (typed.isEmpty()) {
        Clear(row, codeField);
        Clear(row, field);
        return;
    }
    // The cell text is still the code at this point, and the list's own rows translate it into the
    // name. An unknown code gives an empty name, which blanks the cell and brings up the message.
    const QString name = HelperProcedures::GetRSValue1(list->rows(), typed);
    SetText(row, field, name);
    if (name.isEmpty())
        SetData::ShowInfo(QStringLiteral("数据有误，请输入正确的数据！"));
    else
        SetText(row, codeField, typed);
}

// ---- costing ----

void GoodsInLines::Formula(int row, const QString& target, const QString& formula)
{
    // The helper works on a local copy, so the caller's formula stays as it was.
    QString text = formula;
    SharedGridHelper().CalculateFormelaInArray(grid_, row, target, text);
}

void GoodsInLines::CostFrom(int row, CostStep from)
{
    // The comparisons rely on CostStep being declared in running order: starting at Wage runs
    // labour, cost and label price and leaves weights and metal cost alone. Each step reads what
    // the previous ones wrote, so they cannot be swapped. Stone cost and stone labour sums are not
    // part of the chain; callers refresh them first.
    if (from <= CostStep::LossWeight)
        CalculateMetalLossWgt(row);
    if (from <= CostStep::Weight) {
        CalculateWgt(row);
        CalculateMetalCost(row);
    }
    if (from <= CostStep::Wage)
        CalculateWage(row);
    if (from <= CostStep::Cost)
        CalculateCost(row);
    CalculateLabelPrice(row);
}

void GoodsInLines::CalculateMetalLossWgt(int row)
{
    // The rate is a fraction from 0 up to but not including 1; anything else in the cell becomes
    // 0. With 10 g of metal, 0.05 gives 10.5 g, while a typed 5 is set to 0 and gives 10 g. A
    // blank rate stays blank.
    const int c = grid_.columnIndex(MetalLossRate);
    if (c >= 0 && !grid_.model()->isBlank(row, c)) {
        const auto rate = grid_.model()->number(row, c);
        if (!rate || *rate < tav::Decimal(0) || *rate >= tav::Decimal(1))
            SetNumber(row, MetalLossRate, tav::Decimal(0));
    }
    Formula(row, QStringLiteral("metal_loss_wgt"), QStringLiteral("{metal_wgt}*({metal_loss_rate}+1)"));
}

void GoodsInLines::CalculateWgt(int row)
{
    // Stone weights are in carats: five to the gram.
    Formula(row, QStringLiteral("wgt"), QStringLiteral("{mstone_wgt}/5+{astone_wgt}/5+{metal_loss_wgt}"));
}

void GoodsInLines::CalculateStoneCost(int row)
{
    // Stone costs are amounts for the whole line and are simply added, whereas CalculateStoneWage
    // multiplies a wage per stone by the number of stones.
    Formula(row, QStringLiteral("stone_cost"), QStringLiteral("{mstone_cost}+{astone_cost}"));
}

void GoodsInLines::CalculateStoneWage(int row)
{
    Formula(row, QStringLiteral("stone_wage"), QStringLiteral("{mstone_wage}*{mstone_qty}+{astone_wage}*{astone_qty}"));
}

void GoodsInLines::CalculateMetalCost(int row)
{
    // the material lines' share (mtr_metal_cost, mtr_wage) stays in the cost a line's own inputs give
    Formula(row, QStringLiteral("metal_cost"), QStringLiteral("{metal_prc}*{metal_loss_wgt}+{mtr_metal_cost}"));
}

void GoodsInLines::CalculateWage(int row)
{
    // Stone labour enters once, metal labour per gram of loss weight, process and plating per
    // piece. With 30 for stones, 8 a gram on 10.5 g, 20 and 5 on 2 pieces and no material labour,
    // the result is 30 + 84 + 40 + 10 = 164.
    Formula(row, QStringLiteral("wage"),
            QStringLiteral("{stone_wage}+{metal_wage}*{metal_loss_wgt}+{process_wage}*{qty}+{plating_wage}*{qty}+{mtr_wage}"));
}

void GoodsInLines::CalculateCost(int row)
{
    Formula(row, QStringLiteral("cost"), QStringLiteral("{stone_cost}+{wage}+{metal_cost}+{fittings_cost}"));
}

void GoodsInLines::CalculateLabelPrice(int row)
{
    // A cost of 4864 at rate 2 gives a label price of 9728, or 4864 each for 2 pieces. With
    // quantity 0 the unit price keeps its old value, which avoids a division by zero. A rate of 0
    // makes the label price 0.
    Formula(row, QStringLiteral("label_prc"), QStringLiteral("{cost}*{sale_rate}"));
    if (!Number(row, Qty).isZero())
        Formula(row, QStringLiteral("unit_label_prc"), QStringLiteral("{label_prc}/{qty}"));
}

// ---- look-ups ----

void GoodsInLines::LookUpGoodsId(int row)
{
    // The rate is set to 0 after the fill so that it overrides any rate in the record. When
    // nothing is found, only the state changes and the other cells keep their contents.
    if (FillFromRecord(row, SharedHelper().GetGoodsIDRS(Text(row, LineGoodsId), false))) {
        SetStatus(row, CatalogueKnown);
        SetNumber(row, SaleRate, tav::Decimal(0));
    } else {
        SetStatus(row, NotFound);
    }
}

void GoodsInLines::LookUpStyleNo(int row)
{
    if (FillFromRecord(row, SharedHelper().GetGoodsStyleNoRS(Text(row, QStringLiteral("style_no")), false))) {
        SetStatus(row, CatalogueKnown);
        SetNumber(row, SaleRate, tav::Decimal(0));
    } else {
        SetStatus(row, NotFound);
    }
}

void GoodsInLines::LookUpSerialNo(int row)
{
    if (FillFromRecord(row, SharedHelper().GetGoodsSerNoRS(Text(row, LineSerNo), false))) {
        // The quantity is cleared after the fill, so the save check will ask for a new one, except
        // for single pieces, which it sets to 1, and goods by weight, which it judges by their
        // weight.
        SetStatus(row, SerialInStock);
        SetNumber(row, Qty, tav::Decimal(0));
        SetNumber(row, SaleRate, tav::Decimal(0));
    } else {
        SetStatus(row, NotFound);
    }
}

void GoodsInLines::FillGoodsType(int row)
{
    // The code queried here was written by ResolveDropDown earlier in the same edit. No matching
    // type leaves the line unchanged, and goods_status is not touched either way.
    const tav::RecordSetPtr rs = SharedDataAccessor()->Execute(
        QStringLiteral("select * from tbGoodsType_view where goods_type_no = $1"), false,
        {Text(row, QStringLiteral("goods_type_no"))});
    FillFromRecord(row, rs);
}

void GoodsInLines::ResetLineNumbers(int row)
{
    // The numbers become 0, not blank, and the material totals go too, so the new item does not
    // carry the old one's material costs. The header's metal price is put in afterwards, or this
    // loop would erase it.
    for (const QString& field : ResetColumns())
        SetNumber(row, field, tav::Decimal(0));
    const tav::Decimal header = headerMetalPrice_ ? headerMetalPrice_() : tav::Decimal(0);
    if (!header.isZero() && Number(row, MetalPrc).isZero())
        SetNumber(row, MetalPrc, header);
}

void GoodsInLines::OneOfSinglePiece(int row)
{
    // This corrects the quantity silently, for use after a look-up; CheckSinglePieceQty does the
    // same for a clerk's own entry and says so.
    if (StockManage::SinglePiece(Text(row, StockManageNo)) && Number(row, Qty) != tav::Decimal(1))
        SetNumber(row, Qty, tav::Decimal(1));
}

void GoodsInLines::CheckSinglePieceQty(int row)
{
    const QString stockManage = Text(row, StockManageNo);
    if (stockManage.isEmpty()) {
        SharedHelper().ShowMessage(QStringLiteral("goodsIn.stockManagement.noSelect"));
        return;
    }
    if (StockManage::SinglePiece(stockManage) && Number(row, Qty) != tav::Decimal(1)) {
        SetNumber(row, Qty, tav::Decimal(1));
        SharedHelper().ShowMessage(QStringLiteral("goodsIn.qty.single"));
    }
}

void GoodsInLines::BuildGoodsName(int row)
{
    // The parts are joined without a separator, and a blank one adds nothing: "Gold", "Ruby" and
    // "Ring" give "GoldRubyRing". Any name already in the cell is replaced.
    SetText(row, QStringLiteral("goods_name"),
            Text(row, QStringLiteral("metal_name")) + Text(row, QStringLiteral("stone_name"))
                + Text(row, QStringLiteral("kind_name")));
}

// ---- save checks ----

bool GoodsInLines::CheckLineForSave(int row, bool saleKindAndType, bool positiveAmount)
{
    if (Text(row, LineSerNo).isEmpty() && Text(row, LineGoodsId).isEmpty())
        return true;
    // Sale type and stock management are judged by their numeric codes, but the focus goes to the
    // name cells, since picking a name there is what fills the code.
    auto isNumber = [this, row](const QString& field) { return tav::Decimal::parse(Text(row, field)).has_value(); };
    const QString line = QString::number(row + 1);
    QString message, focus;
    if (Text(row, LineSerNo).isEmpty())
        message = QStringLiteral("GoodsIn.SerNo.Empty"), focus = LineSerNo;
    else if (Text(row, LineGoodsId).isEmpty())
        message = QStringLiteral("GoodsIn.GoodsId.Empty"), focus = LineGoodsId;
    else if (saleKindAndType && Text(row, QStringLiteral("sale_kind_name")).isEmpty())
        message = QStringLiteral("GoodsIn.saleKind.Empty"), focus = QStringLiteral("sale_kind_name");
    else if (saleKindAndType && !isNumber(QStringLiteral("sale_type_no")))
        message = QStringLiteral("GoodsIn.saleType.Empty"), focus = QStringLiteral("sale_type_name");
    else if (!isNumber(StockManageNo))
        message = QStringLiteral("GoodsIn.stockManage.Empty"), focus = QStringLiteral("stock_manage_name");
    else if (Text(row, QStringLiteral("goods_name")).isEmpty())
        message = QStringLiteral("GoodsIn.goodsName.Empty"), focus = QStringLiteral("goods_name");
    if (!message.isEmpty()) {
        SharedHelper().ShowMessage(message, {line});
    } else {
        const QString stockManage = Text(row, StockManageNo);
        // Setting the quantity before the amount is tested lets a single piece counted by quantity
        // pass even if its cell was blank.
        if (StockManage::SinglePiece(stockManage))
            SetNumber(row, Qty, tav::Decimal(1));
        const bool byWeight = StockManage::ByWeight(stockManage);
        focus = byWeight ? QStringLiteral("wgt") : Qty;
        // The two modes differ for negative amounts: a quantity of -2 passes when positiveAmount
        // is false and is refused when it is true.
        const bool given = positiveAmount
                               ? Number(row, focus) > tav::Decimal(0)
                               : !tav::leadingNumber(grid_.model()->text(row, grid_.columnIndex(focus))).isZero();
        if (given)
            return true;
        SharedHelper().ShowLocalMessage(byWeight ? WeightIsZero : QtyIsZero, {line});
    }
    // Both kinds of fault end here, with focus naming either the missing field or the amount
    // column that was tested.
    grid_.setCurrentCell(row, grid_.columnIndex(focus));
    grid_.setFocus();
    return false;
}

// ---- whole-grid operations ----

void GoodsInLines::ApplyLabelPriceRate(const tav::Decimal& rate)
{
    if (rate <= tav::Decimal(0))
        return;
    // An edit still open is written back first, so that the loop works with what the clerk has
    // just typed.
    grid_.commitEdit();
    tav::GridModel::Batch batch(*grid_.model());
    const QString rateText = rate.toString();
    for (int row = 0; row < grid_.rowCount(); ++row) {
        if (Number(row, QStringLiteral("cost")).isZero())
            continue;
        // The rate goes into the formula as text, so the result does not depend on how the
        // sale_rate column holds it. A cost of 1000 at 2.5 gives 2500, or 1250 each for 2 pieces.
        // Lines without a cost were skipped above and keep their prices.
        Formula(row, QStringLiteral("label_prc"), QStringLiteral("{cost}*") + rateText);
        SetNumber(row, SaleRate, rate);
        if (!Number(row, Qty).isZero())
            Formula(row, QStringLiteral("unit_label_prc"), QStringLiteral("{label_prc}/{qty}"));
    }
}

void GoodsInLines::RefreshLabelPrices()
{
    QString key = QStringLiteral("goods_id");
    const int end = SharedGridHelper().FindFirstEmptyRow(grid_, 0, key);
    tav::GridModel::Batch batch(*grid_.model());
    // The unit price is the source here, the reverse of CalculateLabelPrice: 199 for 3 pieces
    // gives 597. The sale rate is left as it is.
    for (int row = 0; row < end; ++row)
        Formula(row, QStringLiteral("label_prc"), QStringLiteral("{unit_label_prc}*{qty}"));
}

void GoodsInLines::RefreshImportedLines(int firstRow)
{
    tav::GridModel::Batch batch(*grid_.model());
    for (int row = std::max(0, firstRow); row < grid_.rowCount(); ++row) {
        // Only rows that came with a goods id were read from the sheet.
        if (IsEmpty(row, LineGoodsId))
            continue;
        const QString goodsId = Text(row, LineGoodsId);
        // The ids A, A, B, A cause three queries, because only the latest answer is held. The
        // separate flag marks that a question was asked, so even a null answer is not requested
        // again for the next equal id. The held answer also outlasts the call.
        if (!importAsked_ || goodsId != importGoodsId_) {
            importRows_ = SharedHelper().GetGoodsIDRS(goodsId, false);
            importGoodsId_ = goodsId;
            importAsked_ = true;
        }
        // A null answer leaves the line's state alone; only an empty one marks it as not found.
        if (importRows_) {
            if (FillFromRecord(row, importRows_))
                SetStatus(row, CatalogueKnown);
            else
                SetStatus(row, NotFound);
        }
        // Unlike CellMoved, this replaces a key the row already has, and it does so whether or not
        // the catalogue knew the item.
        SetText(row, UniqueId, Helper::GetGUID());
    }
}

tav::RecordSetPtr GoodsInLines::RefreshGoodsIdList(const QString& text)
{
    const QString typed = text.trimmed();
    if (typed.size() < 5) {
        // The list keeps what it shows; the next long text asks afresh.
        finderRows_.reset();
        return finderRows_;
    }
    // A held answer of fewer than 20 rows already holds every id that begins with a longer text.
    if (!finderRows_ || finderRows_->count() > 19) {
        // If a five-character text brings 12 rows, typing a sixth character neither asks again nor
        // emits the signal; with 20 rows it does both. A null answer is asked for again at the
        // next call, and the signal is sent for it as well.
        finderRows_ = goodsIdQuery_ ? goodsIdQuery_(typed) : tav::RecordSetPtr();
        emit goodsIdListChanged();
    }
    return finderRows_;
}

#include "moc_GoodsInLines.cpp"
