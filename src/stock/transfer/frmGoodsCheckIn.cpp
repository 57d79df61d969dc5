#include "frmGoodsCheckIn.h"

#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundLabel.h"
#include "BoundText.h"
#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "TransferLines.h"
#include "WindowFit.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>

namespace {

// The receiving check as a bill window: its header fields, its line grid and the buttons of its own.
bill::Plan CheckInPlan()
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = QStringLiteral("frmGoodsCheckIn");
    plan.title = QStringLiteral("调拨验收单");
    plan.model = QStringLiteral("GoodsCheckIn");
    plan.prefix = QStringLiteral("YS");
    plan.header = {{FieldKind::Date, QStringLiteral("bill_date")},
                   {FieldKind::Combo, QStringLiteral("dept_no"), QStringLiteral("dept_name")},
                   {FieldKind::Combo, QStringLiteral("store_no"), QStringLiteral("store_name")},
                   {FieldKind::Combo, QStringLiteral("box_no"), QStringLiteral("box_name")},
                   {FieldKind::Text, QStringLiteral("remark")},
                   {FieldKind::Text, QStringLiteral("goods_move_no")}};
    bill::GridPlan lines;
    lines.tableName = QStringLiteral("tbGoodsCheckIn_dtl");
    lines.columns = [](tav::Grid& grid) { TransferLines::AddCheckInColumns(grid); };
    plan.grids = {lines};
    plan.functions = {{"cmdQueryGoodsMove", QStringLiteral("调拨单列表")},
                      {"cmdUnusualCheck", QStringLiteral("异常验收")},
                      {"CheckIn_unusual", QStringLiteral("全部异常")},
                      {"cmdCheckAll", QStringLiteral("全部验收")},
                      {"cmdDelRow", QStringLiteral("删除行")},
                      {"cmdConfigGrid", QStringLiteral("列设置")}};
    plan.scan = true;
    return plan;
}

// A total as plain decimal text without trailing zeros ("5", "7.5"): the lines carry the server's
// four decimals.
QString plainTotal(const tav::Decimal& value)
{
    QString text = value.toString();
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

bool isEnterKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

frmGoodsCheckIn::frmGoodsCheckIn(QWidget* parent) : BillWindow(CheckInPlan(), parent)
{
    marks_ = std::make_unique<CheckInMarks>(*listGrid());
    BuildTotals();
    Load();
    auto route = [this](const char* name, auto step) {
        connect(Button(name), &QAbstractButton::clicked, this, step);
    };
    route("cmdQueryGoodsMove", [this] { QueryGoodsMove(); });
    route("cmdUnusualCheck", [this] { UnusualScan(); });
    route("CheckIn_unusual", [this] { UnusualAll(); });
    route("cmdCheckAll", [this] { CheckAll(); });
    // Enter in the header's text fields checks the scanned serial, so the clerk can confirm a scan
    // from where he types; it does not move on there.
    for (int i = 0; i <= 2; ++i) {
        Text(i)->setEnterMovesOn(false);
        Text(i)->installEventFilter(this);
    }

    // Choosing another department or counter leaves no counter or tray of the old one behind.
    connect(Combo(0), &tav::BoundCombo::rowChosen, this, [this] {
        if (Handler().isView())
            return;
        SharedHelper().ClearTDBCombo(Combo(1), true);
        SharedHelper().ClearTDBCombo(Combo(2), true);
    });
    connect(Combo(1), &tav::BoundCombo::rowChosen, this, [this] {
        if (!Handler().isView())
            SharedHelper().ClearTDBCombo(Combo(2), true);
    });

    // Whatever fills, empties or edits the lines (a bill shown, a save's answer, a cancel), the
    // totals follow once the change is done.
    const tav::GridModel* model = listGrid()->model();
    connect(model, &QAbstractItemModel::modelReset, this, [this] { ShowTotalsLater(); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { ShowTotalsLater(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { ShowTotalsLater(); });
    connect(model, &QAbstractItemModel::dataChanged, this, [this] { ShowTotalsLater(); });
    ShowTotals();
}

frmGoodsCheckIn::~frmGoodsCheckIn() = default;

void frmGoodsCheckIn::BuildTotals()
{
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto total = [this, box, row](const char* name) {
        auto* text = new tav::BoundText(box);
        text->setObjectName(QString::fromLatin1(name));
        // worked out, never typed: they look as the fields that refuse typing look, in every mode
        text->setLocked(true);
        text->setFocusPolicy(Qt::NoFocus);
        text->setEnabled(false);
        text->setMinimumWidth(tav::entryMinWidth(text));
        row->addWidget(new tav::BoundLabel(QString::fromLatin1(name), box));
        row->addWidget(text);
        return text;
    };
    checkedQty_ = total("checked_qty");
    checkedWgt_ = total("checked_wgt");
    FunctionBar()->addItem(box);
}

QString frmGoodsCheckIn::ReceivingDept() const
{
    return Combo(0)->tag().trimmed();
}

void frmGoodsCheckIn::ShowTotals()
{
    totalsPending_ = false;
    const CheckInMarks::Totals totals = marks_->Sum();
    // in the dictionary's formats of the two fields, as every quantity and weight of the window shows
    Helper& helper = SharedHelper();
    const auto shown = [&helper](const tav::Decimal& value, const char* field) {
        const QString format =
            helper.GetFromatString(helper.GetFormatType(QStringLiteral("frmGoodsCheckIn"), QString::fromLatin1(field)));
        return format.isEmpty() ? plainTotal(value) : Helper::FormatNumber(value, format);
    };
    checkedQty_->setText(shown(totals.qty, "checked_qty"));
    checkedWgt_->setText(shown(totals.wgt, "checked_wgt"));
}

void frmGoodsCheckIn::ShowTotalsLater()
{
    if (totalsPending_)
        return;
    totalsPending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (totalsPending_)
            ShowTotals();
    });
}

// ---- new bill, edit, header ----

void frmGoodsCheckIn::AfterNew()
{
    Helper& helper = SharedHelper();
    helper.SetComboText(Combo(0), helper.GetDeptByEmpl(Combo(0)).trimmed());
    helper.ClearTDBCombo(Combo(1), true);
    helper.ClearTDBCombo(Combo(2), true);
    Date(0)->setValue(QDateTime::currentDateTime());
    // The transfer's number comes from the incoming list only, with its lines.
    Text(2)->setEnabled(false);
    Date(0)->setFocus();
    ShowTotals();
}

void frmGoodsCheckIn::AfterEdit()
{
    // The receiving department and the transfer of a saved check-in stay what its lines belong to.
    Combo(0)->setEnabled(false);
    Text(2)->setEnabled(false);
}

void frmGoodsCheckIn::ComboFocused(tav::BoundCombo* combo)
{
    if (combo == Combo(1))
        SharedHelper().GetStore(Combo(1), ReceivingDept());
    else if (combo == Combo(2))
        SharedHelper().GetBox(Combo(2), ReceivingDept(), Combo(1)->tag().trimmed());
}

bool frmGoodsCheckIn::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the bill number, the remark or the transfer number checks the scanned serial.
    if (isEnterKey(event) && (watched == Text(0) || watched == Text(1) || watched == Text(2))) {
        CheckScan();
        return true;
    }
    return BillWindow::eventFilter(watched, event);
}

// ---- the transfer's lines ----

bool frmGoodsCheckIn::TakeTransfer(const QString& billNo, const QString& remark)
{
    if (TransferLines::RefuseInView(Handler()))
        return false;
    Text(1)->setText(remark);
    Text(2)->setText(billNo);
    GetGoodsMove(billNo);
    // the transfer taken, the next scan checks its lines
    Helper::SetFocus(ScanBox());
    return true;
}

void frmGoodsCheckIn::GetGoodsMove(const QString& billNo)
{
    if (TransferLines::RefuseInView(Handler()))
        return;
    const tav::RecordSetPtr lines = SharedHelper().ExecuteQueryWithParamArray(
        QStringLiteral("sp_GoodsMove_Get"), {QStringLiteral("bill_no"), billNo.trimmed()});
    if (lines)
        SharedGridHelper().FillRsToGridNoSplash(*listGrid(), lines);
    ShowTotals();
}

void frmGoodsCheckIn::QueryGoodsMove()
{
    if (TransferLines::RefuseInView(Handler()))
        return;
    frmQueryGoodsMove::Instance().ShowForm(this);
}

// ---- marks ----

void frmGoodsCheckIn::Scan()
{
    CheckScan();
}

void frmGoodsCheckIn::CheckScan()
{
    MarkScanned(CheckInMarks::Mark::Checked);
}

void frmGoodsCheckIn::UnusualScan()
{
    MarkScanned(CheckInMarks::Mark::Unusual);
}

void frmGoodsCheckIn::MarkScanned(CheckInMarks::Mark mark)
{
    tav::BoundText* input = ScanBox();
    const QString serNo = input->text().trimmed();
    if (serNo.isEmpty()) {
        SharedHelper().ShowMessage(QStringLiteral("goodsCheckIn.empty.serNo"));
        return;
    }
    if (TransferLines::RefuseInView(Handler())) {
        Helper::SetFocus(input);
        return;
    }
    // Nothing is on the check before a transfer is taken: the clerk is asked for the transfer and
    // the list of incoming transfers opens, his scan kept in the box for after the pick.
    if (Text(2)->text().trimmed().isEmpty()) {
        SharedHelper().ShowMessage(QStringLiteral("goodsCheckIn.goodsMove.empty"));
        QueryGoodsMove();
        return;
    }
    if (marks_->MarkFirst(serNo, mark) < 0)
        SharedHelper().ShowMessage(QStringLiteral("goodsCheckIn.serNo.noRecord"), {serNo});
    Helper::SetFocus(input);
    ShowTotals();
}

void frmGoodsCheckIn::CheckAll()
{
    if (TransferLines::RefuseInView(Handler()))
        return;
    marks_->CheckAll();
    ShowTotals();
}

void frmGoodsCheckIn::UnusualAll()
{
    if (TransferLines::RefuseInView(Handler()))
        return;
    marks_->UnusualAll();
    ShowTotals();
}

void frmGoodsCheckIn::DeleteRow()
{
    BillWindow::DeleteRow();
    ShowTotals();
}

#include "moc_frmGoodsCheckIn.cpp"
