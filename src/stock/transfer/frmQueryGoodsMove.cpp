#include "frmQueryGoodsMove.h"

#include "BoundButton.h"
#include "BoundCombo.h"
#include "BoundLabel.h"
#include "FormHelper.h"
#include "Grid.h"
#include "GridCells.h"
#include "GridColumn.h"
#include "GridHelper.h"
#include "Helper.h"
#include "HelperWindow.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

QPointer<frmQueryGoodsMove>& incomingListInstance()
{
    static QPointer<frmQueryGoodsMove> p;
    return p;
}

} // namespace

frmQueryGoodsMove::frmQueryGoodsMove() : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("frmQueryGoodsMove"));
    setWindowTitle(QStringLiteral("调拨单列表"));
    // Closing the window unloads it; the next ShowForm makes a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* outer = new QVBoxLayout(this);
    auto* conditions = new QHBoxLayout;
    outDept_ = tav::createEntry<tav::BoundCombo>(this, "tcbData", 0, QStringLiteral("out_dept_no"));
    outDept_->setLayoutName(QStringLiteral("out_dept_name"));
    conditions->addWidget(new tav::BoundLabel(QStringLiteral("out_dept_name"), this));
    conditions->addWidget(outDept_, 1);
    auto* query = tav::BoundButton::create(this, "cmdQuery", QStringLiteral("查询"));
    conditions->addWidget(query);
    auto* exit = tav::BoundButton::create(this, "cmdExit", QStringLiteral("退出"));
    conditions->addWidget(exit);
    outer->addLayout(conditions);

    listGrid_ = new tav::Grid(this);
    listGrid_->setObjectName(QStringLiteral("listGrid"));
    for (const char* f : {"seq_no", "bill_no", "out_dept_name", "create_man_name", "move_qty", "move_wgt",
                          "check_in_qty", "check_in_wgt", "remark"})
        listGrid_->addColumn(QString::fromLatin1(f));
    for (const char* f : {"seq_no", "move_qty", "move_wgt", "check_in_qty", "check_in_wgt"})
        listGrid_->column(QString::fromLatin1(f))->setNumeric(true);
    outer->addWidget(listGrid_, 1);

    connect(query, &QAbstractButton::clicked, this, [this] { Query(); });
    connect(exit, &QAbstractButton::clicked, this, [this] { close(); });
    connect(listGrid_, &tav::Grid::cellDoubleClicked, this, [this](int row, int) { Pick(row); });
    SharedFormHelper().FormatForm(this, false);
    SharedGridHelper().ClearGrid(*listGrid_);
    exit->setText(QStringLiteral("退出"));
    resize(760, 420);
}

frmQueryGoodsMove::~frmQueryGoodsMove() = default;

frmQueryGoodsMove& frmQueryGoodsMove::Instance()
{
    QPointer<frmQueryGoodsMove>& p = incomingListInstance();
    if (!p)
        p = new frmQueryGoodsMove;
    return *p;
}

void frmQueryGoodsMove::ShowForm(IncomingTransferTaker* frm)
{
    caller_ = dynamic_cast<QWidget*>(frm);
    if (!loaded_ && caller_) {
        loaded_ = true;
        SharedHelper().GetOutDept(outDept_, frm->ReceivingDept());
    }
    // over the check window it serves, the keyboard in its shop box
    tav::showHelperWindow(this, caller_, outDept_);
}

void frmQueryGoodsMove::Query()
{
    // Without its check window the list has no receiving department to ask for.
    const IncomingTransferTaker* frm = taker();
    if (!frm)
        return;
    const tav::RecordSetPtr rows = SharedHelper().ExecuteQueryWithParamArray(
        QStringLiteral("sp_GoodsMove_query"), {QStringLiteral("dept_no"), frm->ReceivingDept(),
                                               QStringLiteral("out_dept_no"), outDept_->tag().trimmed()});
    if (!rows)
        return;
    SharedGridHelper().FillRsToGridNoSplash(*listGrid_, rows);
    SharedGridHelper().BuildSeqOnGrid(*listGrid_, true, true);
}

void frmQueryGoodsMove::Pick(int row)
{
    IncomingTransferTaker* frm = taker();
    if (!frm || row < 0 || row >= listGrid_->rowCount())
        return;
    const QString billNo = tav::cellText(*listGrid_, row, u"bill_no");
    const QString remark = tav::cellText(*listGrid_, row, u"remark");
    // The pick is made: the list steps aside (it keeps its rows for the next time it is opened) and
    // the check window, with the transfer's lines, has the keyboard for the scans. A check window that
    // refuses the transfer (it shows a saved bill) leaves the list where it was.
    hide();
    if (!frm->TakeTransfer(billNo, remark) && caller_)
        tav::showHelperWindow(this, caller_, listGrid_);
}

#include "moc_frmQueryGoodsMove.cpp"
