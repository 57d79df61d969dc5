#include "frmGoodsMove.h"

#include "BoundCombo.h"
#include "Grid.h"
#include "TransferLines.h"

namespace {

// The transfer as a bill window: its header fields, its line grid and the buttons of its own.
bill::Plan TransferPlan()
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = QStringLiteral("frmGoodsMove");
    plan.title = QStringLiteral("调拨单");
    plan.model = QStringLiteral("GoodsMove");
    plan.prefix = QStringLiteral("DB");
    plan.header = {{FieldKind::Date, QStringLiteral("bill_date")},
                   {FieldKind::Combo, QStringLiteral("out_dept_no"), QStringLiteral("out_dept_name")},
                   {FieldKind::Combo, QStringLiteral("in_dept_no"), QStringLiteral("in_dept_name")},
                   {FieldKind::Text, QStringLiteral("remark")}};
    bill::GridPlan lines;
    lines.tableName = QStringLiteral("tbGoodsMove_dtl");
    lines.columns = [](tav::Grid& grid) { TransferLines::AddMoveColumns(grid); };
    lines.numbersOnSave = true;
    plan.grids = {lines};
    plan.functions = stocklines::PickerButtons(QStringLiteral("库存录入"));
    plan.scan = true;
    return plan;
}

} // namespace

frmGoodsMove::frmGoodsMove(QWidget* parent) : StockLineWindow(TransferPlan(), parent)
{
    Load();
    LoadStockLines();
}

frmGoodsMove::~frmGoodsMove() = default;

void frmGoodsMove::AfterEdit()
{
    // The pieces were taken from the sender's stock: a saved transfer keeps its sender.
    Combo(0)->setEnabled(false);
}

#include "moc_frmGoodsMove.cpp"
