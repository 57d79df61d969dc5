/*
 * Keeps the figures of a back-from-factory line consistent while it is edited. Attach routes three
 * grid events here: a finished edit runs the look-up or formulas that depend on the changed field,
 * a cursor move may lock the entered cell, and the start of an edit decides whether the serial
 * cell is open. Formulas run in order of dependence, with the total cost last, because each reads
 * cells that earlier ones wrote. The serial look-up records its result in goods_status, which the
 * locking step is given to work with.
 */
#include "ReturnFactoryLines.h"

#include "Grid.h"
#include "GridEvents.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "LineStateLock.h"

namespace {

const QString ReturnSerNo = QStringLiteral("ser_no");
const QString ReturnQty = QStringLiteral("qty");
// These two values go into goods_status: 2 after a serial was found and accepted, -1 when it was
// unknown or not allowed.
constexpr qint16 ReturnSerialKnown = 2;
constexpr qint16 ReturnNotFound = -1;

// Entering one of these cells locks it while the line's serial is a known piece.
const QStringList ReturnLockedColumns = {"seq_no",        "goods_id",  "stock_manage_name", "sale_type_name",
                                         "sale_kind_name", "goods_name", "style_no",         "image_id"};

// Each name here must also be added by AddLineColumns, which uses the column it looks up without
// testing for null.
const QStringList& ReturnNumericColumns()
{
    static const QStringList columns = {
        "seq_no", "goods_out_factory_seq_no", "original_stock_manage_no", "original_qty", "original_wgt",
        "original_metal_wgt", "original_mstone_wgt", "original_astone_wgt", "original_cost", "original_unit_qty_cost",
        "original_unit_wgt_cost", "qty", "wgt",
        "metal_wgt", "metal_prc", "metal_loss_wgt", "metal_loss_rate", "metal_cost", "mstone_qty", "mstone_wgt",
        "astone_qty", "astone_wgt", "stone_cost", "stone_wage", "wage", "sale_wage", "process_wage", "metal_wage",
        "plating_wage", "fittings_cost", "cost", "sale_rate", "tax_rate", "unit_label_prc", "label_prc",
        "goods_status", "mstone_cost", "mstone_wage", "astone_cost", "astone_wage"};
    return columns;
}

} // namespace

// The grid is held by reference and must outlive this object. Nothing reacts to edits until Attach
// is called.
ReturnFactoryLines::ReturnFactoryLines(tav::Grid& grid, QObject* parent)
    : QObject(parent), grid_(grid), shared_(grid, [] { return tav::Decimal(0); })
{
}

ReturnFactoryLines::~ReturnFactoryLines() = default;

void ReturnFactoryLines::AddLineColumns(tav::Grid& grid)
{
    for (const char* field :
         {"seq_no", "ser_no", "goods_out_factory_no", "goods_out_factory_seq_no",
          "goods_id", "goods_type_no", "goods_type_name", "metal_no", "metal_name", "kind_no", "kind_name",
          "sale_kind_no", "stone_no", "stone_name", "sale_kind_name", "sale_type_no", "sale_type_name",
          "stock_manage_no", "stock_manage_name", "goods_name", "style_no",
          "out_factory_ser_no", "original_goods_name", "original_stock_manage_no", "original_qty", "original_wgt",
          "original_metal_wgt", "original_cost", "original_unit_qty_cost", "original_unit_wgt_cost",
          "original_mstone_wgt", "original_astone_wgt", "certificate", "image_id", "description", "size", "qty", "wgt", "metal_wgt", "metal_prc", "metal_loss_wgt",
          "metal_loss_rate", "metal_cost", "mstone_qty", "mstone_wgt", "color", "clarity", "cut", "dimension",
          "astone_name", "astone_qty", "astone_wgt",
          "stone_cost", "stone_wage", "wage", "sale_wage", "process_wage", "metal_wage", "plating_wage",
          "fittings_cost", "cost", "sale_rate", "tax_rate", "unit_label_prc", "label_prc",
          "goods_status", "mstone_cost", "mstone_wage", "astone_cost", "astone_wage", "unique_id", "remark"})
        grid.addColumn(QString::fromLatin1(field));
    // Runs after the loop above, since a column must exist before it can be marked numeric.
    for (const QString& field : ReturnNumericColumns())
        grid.column(field)->setNumeric(true);
    // Pairs each name column with the list it drops down; the matching code columns get no list.
    for (const auto& [column, list] :
         {std::pair{"goods_type_name", "tdd_goods_type"}, std::pair{"metal_name", "tdd_metal"},
          std::pair{"kind_name", "tdd_kind"}, std::pair{"sale_kind_name", "tdd_sale_kind"},
          std::pair{"sale_type_name", "tdd_sale_type"}, std::pair{"stock_manage_name", "tdd_stock_manage"}})
        grid.column(QString::fromLatin1(column))->setDropDown(QString::fromLatin1(list));
}

// Call it once: a second call would connect the handlers again, and each event would then run them
// twice.
void ReturnFactoryLines::Attach()
{
    connect(&grid_, &tav::Grid::afterColUpdate, this, [this](int row, int column) { AfterColUpdate(row, column); });
    connect(&grid_, &tav::Grid::rowColChanged, this, [this] { CellMoved(); });
    connect(&grid_, &tav::Grid::beforeColEdit, this,
            [this](int row, int column, bool*) { BeforeColEdit(row, column); });
}

// ---- events ----

void ReturnFactoryLines::AfterColUpdate(int row, int column)
{
    // An event for an unknown column or a row outside the grid is ignored.
    const tav::GridColumn* col = grid_.column(column);
    if (!col || row < 0 || row >= grid_.rowCount())
        return;
    // Lower-cased to match the literals below, whatever case the column was named in.
    const QString field = col->dataField().toLower();
    GoodsInLines& s = shared_;
    if (field == u"goods_id") {
        // The look-up comes first, so the single-piece step sees the row as the look-up left it.
        s.LookUpGoodsId(row);
        s.OneOfSinglePiece(row);
    } else if (field == u"style_no") {
        s.LookUpStyleNo(row);
    } else if (field == ReturnSerNo) {
        LookUpReturnSerialNo(row);
    } else if (field == u"metal_wgt" || field == u"metal_wage") {
        // Metal cost and wage both depend on the metal weight and both enter the cost, so the cost
        // is worked out last.
        CalculateReturnWgt(row);
        CalculateReturnMetalLossWgt(row);
        CalculateReturnMetalCost(row);
        CalculateReturnWage(row);
        CalculateReturnCost(row);
    } else if (field == u"process_wage" || field == u"plating_wage") {
        CalculateOriginalCost(row);
        CalculateReturnWage(row);
        CalculateReturnCost(row);
    } else if (field == u"original_qty" || field == u"original_wgt") {
        // The original cost is a part of the total, so it is renewed before the total.
        CalculateOriginalCost(row);
        CalculateReturnCost(row);
    } else if (field == u"metal_prc" || field == u"metal_loss_rate" || field == u"metal_loss_wgt") {
        CalculateReturnMetalLossWgt(row);
        CalculateReturnMetalCost(row);
        CalculateReturnCost(row);
    } else if (field == u"mstone_qty" || field == u"astone_qty" || field == u"mstone_wage" || field == u"astone_wage") {
        // Runs first because the wage adds stone_wage, and the cost in turn adds the wage.
        s.CalculateStoneWage(row);
        CalculateReturnWage(row);
        CalculateReturnCost(row);
    } else if (field == u"mstone_wgt" || field == u"astone_wgt") {
        // Stone weights count a fifth: a piece that went out at 10 with a main stone of 1.0, now
        // 1.5, comes to 10 + 0.5/5 = 10.1 if nothing else changed.
        CalculateReturnWgt(row);
    } else if (field == u"mstone_cost" || field == u"astone_cost") {
        // Refreshes the stone cost before the total that includes it.
        s.CalculateStoneCost(row);
        CalculateReturnCost(row);
    } else if (field == u"metal_cost" || field == u"stone_cost" || field == u"wage" || field == u"fittings_cost") {
        // A part typed by hand is kept and only the total follows; the part is overwritten when a
        // later edit of one of its inputs recalculates it.
        CalculateReturnCost(row);
    } else if (field == ReturnQty || field == u"stock_manage_no") {
        // Comes before the labour formulas, so that they use the quantity as this check leaves it.
        s.CheckSinglePieceQty(row);
        // The labour per piece goes on the quantity: a new quantity changes labour and cost.
        if (field == ReturnQty) {
            CalculateReturnWage(row);
            CalculateReturnCost(row);
        }
    }
    // Reached for each field of a valid row, including those without a branch above.
    grid_.commitEdit();
}

// Does nothing when no cell was entered or its column is not on the locked list. The function
// passed to LockCell finds a piece by its serial, for the decision whether the line holds a known
// one.
void ReturnFactoryLines::CellMoved()
{
    const std::optional<linestate::Cell> cell = linestate::EnteredCell(grid_);
    if (cell && ReturnLockedColumns.contains(cell->field))
        linestate::LockCell(grid_, cell->row, cell->column, ReturnSerNo, QStringLiteral("goods_status"),
                            ReturnSerialKnown,
                            [](const QString& ser) { return SharedHelper().GetGoodsSerNoRS(ser, false); });
}

// The lock belongs to the whole column, not to one cell, so it is set anew for the row about to be
// edited. Other columns are left alone.
void ReturnFactoryLines::BeforeColEdit(int row, int column)
{
    tav::GridColumn* col = grid_.column(column);
    if (!col || col->dataField().compare(ReturnSerNo, Qt::CaseInsensitive) != 0)
        return;
    // Only the piece of a line that went out may come back under a serial typed here.
    col->setLocked(shared_.Text(row, QStringLiteral("out_factory_ser_no")).isEmpty());
}

// ---- costing ----

void ReturnFactoryLines::CalculateReturnWgt(int row)
{
    // The piece weighs what it weighed when it went out and what the factory added to its metal and
    // stones (a loss is a negative addition); whatever else it holds stays. Stone weights are in
    // carats: five to the gram.
    shared_.Formula(row, QStringLiteral("wgt"),
                    QStringLiteral("{original_wgt}+{metal_wgt}-{original_metal_wgt}"
                                   "+({mstone_wgt}-{original_mstone_wgt})/5+({astone_wgt}-{original_astone_wgt})/5"));
}

// Metal labour goes on the full metal weight, process and plating labour on the quantity. With
// stone wage 20, metal wage 5 on weight 4, process wage 10 and plating wage 3 on 2 pieces: 20 + 20
// + 20 + 6 = 66.
void ReturnFactoryLines::CalculateReturnWage(int row)
{
    shared_.Formula(row, QStringLiteral("wage"),
            QStringLiteral("{stone_wage}+{metal_wage}*{metal_wgt}+{process_wage}*{qty}+{plating_wage}*{qty}"));
}

// The rate is a fraction and the result includes the metal itself: weight 10 at rate 0.05 gives
// 10.5, not 0.5.
void ReturnFactoryLines::CalculateReturnMetalLossWgt(int row)
{
    shared_.Formula(row, QStringLiteral("metal_loss_wgt"), QStringLiteral("{metal_wgt}*({metal_loss_rate}+1)"));
}

// At price 300, metal that went out as 8 and returns as 9 costs 300. Returning as 7 gives -300,
// which lowers the total cost.
void ReturnFactoryLines::CalculateReturnMetalCost(int row)
{
    // Only the metal the factory added (or kept) is costed: the metal that went out keeps its cost in
    // the original cost.
    shared_.Formula(row, QStringLiteral("metal_cost"), QStringLiteral("{metal_prc}*({metal_wgt}-{original_metal_wgt})"));
}

// Expects its parts to be up to date. Stone cost 100, wage 66, metal cost 300, no fittings and
// original cost 2000 make 2466.
void ReturnFactoryLines::CalculateReturnCost(int row)
{
    shared_.Formula(row, QStringLiteral("cost"),
            QStringLiteral("{stone_cost}+{wage}+{metal_cost}+{fittings_cost}+{original_cost}"));
}

// Values what went out by piece and by weight together: 1 piece at 200 plus weight 10 at 180 gives
// 2000.
void ReturnFactoryLines::CalculateOriginalCost(int row)
{
    shared_.Formula(row, QStringLiteral("original_cost"),
            QStringLiteral("{original_qty}*{original_unit_qty_cost}+{original_wgt}*{original_unit_wgt_cost}"));
}

bool ReturnFactoryLines::CheckMetalPrice(int row)
{
    GoodsInLines& s = shared_;
    // A line with neither serial nor goods id counts as empty and passes.
    if (s.Text(row, ReturnSerNo).isEmpty() && s.Text(row, QStringLiteral("goods_id")).isEmpty())
        return true;
    const QString price = QStringLiteral("metal_prc");
    // Equal weights need no price, since the metal cost is then zero. With 8 out and 9 back, a
    // price of 0 fails and any price above 0 passes.
    if (s.Number(row, QStringLiteral("metal_wgt")) == s.Number(row, QStringLiteral("original_metal_wgt"))
        || s.Number(row, price) > tav::Decimal(0))
        return true;
    // metal added or kept is never costed at nothing: the clerk types the price it is settled at
    SharedHelper().ShowMessage(QStringLiteral("GoodsReturnFactory.metalPrice.empty"), {QString::number(row + 1)});
    // Puts the cursor on the missing price, so the clerk can type it at once.
    grid_.setCurrentCell(row, grid_.columnIndex(price));
    grid_.setFocus();
    return false;
}

// ---- look-ups ----

void ReturnFactoryLines::LookUpReturnSerialNo(int row)
{
    GoodsInLines& s = shared_;
    const QString serNo = s.Text(row, ReturnSerNo);
    // No record for the serial marks the line as not found without a message; the rest of the row
    // stays as typed.
    const tav::RecordSetPtr rows = SharedHelper().GetGoodsSerNoRS(serNo, false);
    if (!rows || rows->isEmpty()) {
        s.SetNumber(row, QStringLiteral("goods_status"), tav::Decimal(ReturnNotFound));
        return;
    }
    // Only goods of stock management codes 0, 2 and 3 come back under a serial typed here.
    const tav::RecordSetPtr allowed = rows->filtered([](const tav::RecordSet& rs, int r) {
        const QString code = rs.value(r, QStringLiteral("stock_manage_no")).toString().trimmed();
        return code == u"0" || code == u"2" || code == u"3";
    });
    // The serial exists, but none of its records has an allowed code. Here the clerk is told,
    // unlike for an unknown serial.
    if (!allowed || allowed->isEmpty()) {
        SharedHelper().ShowMessage(QStringLiteral("goodsReturnFactory.IsSingel.message"), {serNo});
        s.SetNumber(row, QStringLiteral("goods_status"), tav::Decimal(ReturnNotFound));
        return;
    }
    // Several records may pass the filter; the cursor goes to the first before the row is filled.
    allowed->moveFirst();
    SharedGridHelper().FillRsToArrayRow(grid_, row, *allowed);
    // Written after the fill, so that a goods_status or qty brought by the record cannot replace
    // these values.
    s.SetNumber(row, QStringLiteral("goods_status"), tav::Decimal(ReturnSerialKnown));
    s.SetNumber(row, ReturnQty, tav::Decimal(0));
}

#include "moc_ReturnFactoryLines.cpp"
