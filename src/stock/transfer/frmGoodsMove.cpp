#include "frmGoodsMove.h"

#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundText.h"
#include "Grid.h"
#include "GridHelper.h"
#include "Helper.h"
#include "TransferLines.h"
#include "frmGoodsStockShow.h"
#include "frmSerFilter.h"

#include <QAbstractButton>
#include <QDateTime>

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
    plan.grids = {lines};
    plan.functions = {{"cmdInputSerNo", QStringLiteral("库存录入")},
                      {"cmdFilterSerNo", QStringLiteral("条码筛选")},
                      {"cmdDelRow", QStringLiteral("删除行")},
                      {"cmdConfigGrid", QStringLiteral("列设置")}};
    plan.scan = true;
    return plan;
}

} // namespace

frmGoodsMove::frmGoodsMove(QWidget* parent) : BillWindow(TransferPlan(), parent)
{
    Load();
    connect(Button("cmdInputSerNo"), &QAbstractButton::clicked, this, [this] { InputSerNo(); });
    connect(Button("cmdFilterSerNo"), &QAbstractButton::clicked, this, [this] { FilterSerNo(); });
}

frmGoodsMove::~frmGoodsMove() = default;

QString frmGoodsMove::SenderDept() const
{
    return Combo(0)->tag().trimmed();
}

void frmGoodsMove::AfterNew()
{
    Helper& helper = SharedHelper();
    helper.SetComboText(Combo(0), helper.GetDeptByEmpl(Combo(0)).trimmed());
    Date(0)->setValue(QDateTime::currentDateTime());
    Date(0)->setFocus();
}

void frmGoodsMove::AfterEdit()
{
    // The pieces were taken from the sender's stock: a saved transfer keeps its sender.
    Combo(0)->setEnabled(false);
}

bool frmGoodsMove::OnSave()
{
    listGrid()->commitEdit();
    SharedGridHelper().BuildSeqOnGrid(*listGrid(), true, true);
    return BillWindow::OnSave();
}

void frmGoodsMove::Scan()
{
    ScanStockPiece(SenderDept());
}

void frmGoodsMove::InputSerNo()
{
    frmGoodsStockShow::Open(listGrid(), SenderDept());
}

void frmGoodsMove::FilterSerNo()
{
    frmSerFilter::Instance().ShowForm(listGrid(), SenderDept(), QString(), QString(), QString());
}

#include "moc_frmGoodsMove.cpp"
