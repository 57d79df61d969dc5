/*
 * Takes a stocktake through two stages: NEW, where the header is filled in, and UPDATE, where
 * pieces are scanned. Start saves the header, asks the handler for UPDATE and opens the scan
 * frame. From there Enter in one of the three scan fields goes through eventFilter to ScanInput
 * and on to lines_, which works on the window's grid. The handler's mode is the state all of this
 * shares: ShowModeState has to follow whatever may change it, and Start, ScanInput and DeleteRow
 * test it again before they act.
 */
#include "frmGoodsCheckStock.h"

#include "AppHelp.h"
#include "BoundButton.h"
#include "BoundCombo.h"
#include "BoundContainer.h"
#include "BoundDate.h"
#include "BoundLabel.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "CheckStockLines.h"
#include "EntryBehaviour.h"
#include "SetDataForms.h"
#include "WindowFit.h"
#include "Grid.h"
#include "GridHelper.h"
#include "ErrorState.h"
#include "Helper.h"
#include "OperatorNo.h"
#include "SetData.h"
#include "StockDocPlace.h"
#include "frmGoodsCheckStockDiff.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>

namespace check_stock_window {

// The stocktake as a bill window: its header, its line grid and the buttons of its own.
bill::Plan StocktakePlan()
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = QStringLiteral("frmGoodsCheckStock");
    plan.title = QStringLiteral("盘点单");
    plan.model = QStringLiteral("GoodsCheckStock");
    plan.prefix = QStringLiteral("PD");
    // Combos are numbered in the order of this list without counting the other kinds: dept_no,
    // second after the date, is Combo(0) and stock_no, fifth, is Combo(3). BuildLayout relies on
    // these numbers, so a combo added or moved here shifts them there.
    plan.header = {{FieldKind::Date, QStringLiteral("bill_date")},
                   {FieldKind::Combo, QStringLiteral("dept_no"), QStringLiteral("dept_name")},
                   {FieldKind::Combo, QStringLiteral("store_no"), QStringLiteral("store_name")},
                   {FieldKind::Combo, QStringLiteral("box_no"), QStringLiteral("box_name")},
                   {FieldKind::Combo, QStringLiteral("stock_no"), QStringLiteral("stock_name")},
                   {FieldKind::Text, QStringLiteral("remark")}};
    bill::GridPlan lines;
    lines.tableName = QStringLiteral("tbGoodsCheckStock_dtl");
    lines.columns = [](tav::Grid& grid) { CheckStockLines::AddLineColumns(grid); };
    // a stocktake is saved with its header first, to be counted into afterwards
    lines.billLines = false;
    plan.grids = {lines};
    // Form_Load finds the differences button by the name cmdShowDiff to connect its click, so the
    // two places must agree.
    plan.functions = {{"cmdShowDiff", QStringLiteral("ShowDiff")}, {"cmdConfigGrid", QStringLiteral("列设置")}};
    return plan;
}

// Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter, so both
// count. The type is tested first because only a key event may be cast to QKeyEvent.
bool isEnter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace check_stock_window

frmGoodsCheckStock::frmGoodsCheckStock(QWidget* parent) : BillWindow(check_stock_window::StocktakePlan(), parent)
{
    // The layout comes first: Form_Load connects the start button and sets the state of the scan
    // frame, and both are made there.
    BuildLayout();
    Form_Load();
}

// Defined here, where CheckStockLines is a complete type. The header only declares that class, and
// unique_ptr needs the full definition to delete it.
frmGoodsCheckStock::~frmGoodsCheckStock() = default;

void frmGoodsCheckStock::BuildLayout()
{
    tcbDept_ = Combo(0);
    tcbStore_ = Combo(1);
    tcbBox_ = Combo(2);
    place_ = new StockDocPlace(Handler(), tcbDept_, tcbStore_, tcbBox_, this);
    tcbStock_ = Combo(3);

    cmdStart_ = tav::BoundButton::create(this, "cmdstart", QStringLiteral("start"));
    // Goes in ahead of the row's last three items: with 8 items the index is 5, and the items at
    // 5, 6 and 7 move one place on. The row must therefore hold at least three items by now.
    KeyRow()->insertWidget(KeyRow()->count() - 3, cmdStart_);

    // The scan frame: usable only while a saved count is open for counting.
    frame2_ = new tav::BoundContainer(this);
    frame2_->setObjectName(QStringLiteral("Frame2"));
    auto* scan = new QHBoxLayout(frame2_);
    scan->setContentsMargins(0, 0, 0, 0);
    txtInput_ = tav::createEntry<tav::BoundText>(frame2_, "txtInput", -1, QString());
    // Enter must not move on to the next field here, because eventFilter takes it as the end of a
    // scan. The same holds for quantity and weight below.
    txtInput_->setEnterMovesOn(false);
    txtQty_ = tav::createEntry<tav::BoundNumber>(frame2_, "txt_qty", -1, QString());
    txtWgt_ = tav::createEntry<tav::BoundNumber>(frame2_, "txt_wgt", -1, QString());
    txtQty_->setEnterMovesOn(false);
    txtWgt_->setEnterMovesOn(false);
    scan->addWidget(new tav::BoundLabel(QStringLiteral("ser_no"), frame2_));
    scan->addWidget(txtInput_, 2);
    scan->addWidget(new tav::BoundLabel(QStringLiteral("qty"), frame2_));
    scan->addWidget(txtQty_, 1);
    scan->addWidget(new tav::BoundLabel(QStringLiteral("wgt"), frame2_));
    scan->addWidget(txtWgt_, 1);
    auto* ok = tav::BoundButton::create(frame2_, "cmdOK", QStringLiteral("Ok"));
    scan->addWidget(ok);
    // Inserted at the function bar's own index, the frame pushes the bar down and stands directly
    // above it.
    Body()->insertWidget(Body()->indexOf(FunctionBar()), frame2_);
    for (QWidget* w : {static_cast<QWidget*>(txtInput_), static_cast<QWidget*>(txtQty_), static_cast<QWidget*>(txtWgt_)})
        w->installEventFilter(this);

    // The lambda reads the bill number afresh at each call instead of keeping a copy, since the
    // same window goes on to other bills.
    lines_ = std::make_unique<CheckStockLines>(*listGrid(), [this] { return BillNo(); });
}

void frmGoodsCheckStock::Form_Load()
{
    Load();
    connect(cmdStart_, &QAbstractButton::clicked, this, [this] { Start(); });
    connect(Button("cmdShowDiff"), &QAbstractButton::clicked, this, [this] { ShowDiff(); });
    ShowModeState();
}

QString frmGoodsCheckStock::BillNo() const
{
    return KeyControl()->text().trimmed();
}

// Sets each control from the mode alone, so it can be called after any step, whether or not the
// mode changed. In NEW the start button is usable, in UPDATE the scan frame, save and delete-row,
// and in VIEW none of them.
void frmGoodsCheckStock::ShowModeState()
{
    const bool counting = Handler().IsUpdate();
    cmdStart_->setEnabled(Handler().IsNew());
    frame2_->setEnabled(counting);
    if (auto* save = Button("cmdsave"))
        save->setEnabled(counting);
    if (auto* delRow = Button("cmdDelRow"))
        delRow->setEnabled(counting);
    // Lines change only by scan and delete, each on the server at once: the grid itself is never edited.
    listGrid()->setAllowUpdate(false);
}

// ---- modes ----

void frmGoodsCheckStock::AfterNew()
{
    Helper& helper = SharedHelper();
    // The shop is filled in first. Counter and tray are emptied after it, because a choice left
    // from the previous bill could belong to another shop.
    helper.SetComboText(tcbDept_, helper.GetDeptByEmpl(tcbDept_).trimmed());
    helper.ClearTDBCombo(tcbStore_, true);
    helper.ClearTDBCombo(tcbBox_, true);
    Date(0)->setValue(QDateTime::currentDateTime());
    ReadSnapshots();
    ShowModeState();
    Date(0)->setFocus();
}

// Runs for each new count and whenever the window becomes active outside VIEW. A failed query
// therefore stays quiet, and its error is cleared so that no later step takes it for its own.
void frmGoodsCheckStock::ReadSnapshots()
{
    const tav::RecordSetPtr rows = SharedHelper().ExecuteQueryWithParamArray(
        QStringLiteral("sp_query_ini"), {QStringLiteral("data_field"), tcbStock_->dataField(), QStringLiteral("empl_no"),
                                         OperatorNo(), QStringLiteral("model_no"), objectName()});
    if (!rows) {
        tav::Err::clear(); // the list keeps what it offered
        return;
    }
    // Tag and text are set aside before the list is replaced and put back afterwards. Both are
    // needed: the text is what the user sees, the tag is what ShowDiff passes on.
    const QString tag = tcbStock_->tag();
    const QString text = tcbStock_->text();
    SharedHelper().SetComboRowSource(tcbStock_, rows);
    tcbStock_->setTag(tag);
    tcbStock_->setText(text);
}

void frmGoodsCheckStock::AfterEdit()
{
    // The returned text is not used here. AfterNew writes it into the combo for a new count, while
    // a bill opened for editing has its shop already.
    SharedHelper().GetDeptByEmpl(tcbDept_);
    // a count keeps its shop once started
    tcbDept_->setEnabled(false);
    ShowModeState();
    Date(0)->setFocus();
}

// After a failed save only the controls are set again and no edit is begun. EditBill is not
// trusted to have worked: the mode is asked afterwards, and the shop is locked and the scan field
// focused only if UPDATE was reached.
void frmGoodsCheckStock::Start()
{
    if (!Handler().IsNew())
        return;
    QString billNo = QStringLiteral("-1");
    if (!Handler().SaveBill(billNo)) {
        ShowModeState();
        return;
    }
    Handler().EditBill();
    if (Handler().IsUpdate())
        tcbDept_->setEnabled(false);
    // Has to come before the focus is set: a Qt widget inside a disabled parent does not take the
    // focus.
    ShowModeState();
    if (Handler().IsUpdate())
        SharedHelper().SetFocus(txtInput_);
}

bool frmGoodsCheckStock::OnSave()
{
    // a new count is saved by Start only
    if (!Handler().IsUpdate())
        return false;
    // The base class goes first, since its work may change the mode from which the controls are
    // then set. OnCancel, OnDelete and OnCheck keep the same order.
    const bool saved = BillWindow::OnSave();
    ShowModeState();
    return saved;
}

void frmGoodsCheckStock::OnCancel()
{
    // After Start the count and its lines are on the server already; cancel shows them as stored.
    BillWindow::OnCancel();
    ShowModeState();
}

void frmGoodsCheckStock::OnDelete()
{
    BillWindow::OnDelete();
    ShowModeState();
}

void frmGoodsCheckStock::OnCheck(long value)
{
    BillWindow::OnCheck(value);
    ShowModeState();
}

// ---- header ----

void frmGoodsCheckStock::ComboFocused(tav::BoundCombo* combo)
{
    // counters and trays belong to the shop; the snapshot does not
    place_->Focused(combo);
}

// ---- lines ----

void frmGoodsCheckStock::ScanInput()
{
    // The scan frame is disabled outside UPDATE, but this method is public and is also reached
    // through Scan(), so it tests the mode itself.
    if (!Handler().IsUpdate())
        return;
    const QString text = txtInput_->text();
    // An empty quantity or weight counts as 0. Both are read before the focus moves to txtInput_
    // below, because gaining it resets them: with 5 typed as quantity, Scan gets 5 and the next
    // piece starts from 1 again.
    lines_->Scan(text, txtQty_->value().value_or(tav::Decimal(0)), txtWgt_->value().value_or(tav::Decimal(0)));
    SharedGridHelper().CalculateSumOnGrid(*listGrid());
    if (text.isEmpty())
        SharedHelper().ShowMessage(QStringLiteral("goodsCheckStock.checkSerNo.message"), {text});
    SharedHelper().SetFocus(txtInput_);
}

void frmGoodsCheckStock::DeleteRow()
{
    if (!Handler().IsUpdate())
        return;
    // The sums are made anew only when a line has really gone.
    if (lines_->DeleteCurrentLine())
        SharedGridHelper().CalculateSumOnGrid(*listGrid());
}

void frmGoodsCheckStock::ShowDiff()
{
    if (!Handler().GetRight(QStringLiteral("allow_data"))) {
        Helper& helper = SharedHelper();
        helper.ShowMessage(QStringLiteral("main.operate.noRight"), {helper.GetFormCaption(objectName())});
        return;
    }
    // The comparison is asked for by box_no and stock_no, so the combos' tags go out and not the
    // names they show.
    frmGoodsCheckStockDiff::Instance().ShowForm(tcbBox_->tag().trimmed(), tcbStock_->tag().trimmed());
}

bool frmGoodsCheckStock::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtInput_ || watched == txtQty_ || watched == txtWgt_) {
        // Returning true ends the key press here, so neither the field nor the base class acts on
        // it a second time. Other events of the three fields still reach the base class, the focus
        // change below included.
        if (check_stock_window::isEnter(event)) {
            ScanInput();
            return true;
        }
        if (watched == txtInput_ && event->type() == QEvent::FocusIn
            && tav::isFieldFocusChange(txtInput_, static_cast<QFocusEvent*>(event))) {
            SetData::HighlightOnFocus(txtInput_);
            // Each return to the scan field starts from one piece without weight, so that figures
            // typed for one scan are not carried into the next.
            txtQty_->setValue(tav::Decimal(1));
            txtWgt_->setValue(tav::Decimal(0));
        }
        return BillWindow::eventFilter(watched, event);
    }
    return BillWindow::eventFilter(watched, event);
}

void frmGoodsCheckStock::changeEvent(QEvent* event)
{
    // Qt sends ActivationChange both when a window becomes active and when it stops being so;
    // isActiveWindow lets only the first through.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        AppHelp::SetHelpFile(AppHelp::DefaultHelpFile());
        // a snapshot may have been taken in its window meanwhile
        if (!Handler().isView())
            ReadSnapshots();
    }
    BillWindow::changeEvent(event);
}

#include "moc_frmGoodsCheckStock.cpp"
