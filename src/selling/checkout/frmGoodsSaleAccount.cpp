/*
 * Settles one sale by collecting booking rows in listGrid_. What is still due is not stored: it is
 * worked out each time as numdata_[0] less the amt column of listGrid_, so a change to the rows
 * must be followed by RefreshRemainingDue. Enter or a double click leads to BookPayment, which
 * recalculates, checks points and hands on to AppendBooking. Nothing leaves the dialog before Save
 * passes the rows to handler_, and the window closes only when that succeeds.
 */
#include "frmGoodsSaleAccount.h"

#include "BoundButton.h"
#include "BoundContainer.h"
#include "BoundLabel.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "CheckoutRules.h"
#include "EntryBehaviour.h"
#include "FormHelper.h"
#include "Grid.h"
#include "GridCells.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "HelperServices.h"
#include "HelperWindow.h"
#include "MessageSeam.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

namespace settlement {

constexpr long PointsShort = 12001;
const QString AccountNo = QStringLiteral("account_no");

} // namespace settlement

} // namespace

// Builds the widgets first and wires them afterwards: the event filter loop and FormLoad at the
// end work on the children that exist by then, so a new entry or grid has to be created above
// them.
frmGoodsSaleAccount::frmGoodsSaleAccount(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGoodsSaleAccount"));
    setWindowTitle(QStringLiteral("零售结算"));
    // The window is destroyed when it closes, so it must live on the heap and a plain pointer to
    // it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* outer = new QHBoxLayout(this);

    panel_ = new tav::BoundContainer(this, tav::ControlKind::C1Elastic);
    panel_->setObjectName(QStringLiteral("C1Elastic1"));
    auto* left = new QVBoxLayout(panel_);
    auto* form = new QFormLayout;
    txtBill_ = tav::createEntry<tav::BoundText>(panel_, "txtData", 0, QStringLiteral("bill_no"));
    txtBill_->setReadOnly(true);
    form->addRow(new tav::BoundLabel(QStringLiteral("bill_no"), panel_), txtBill_);
    // The index is the contract with the other methods: 0 is the sum due, 1 the tender, 2 the
    // change and 3 the amount to book. Field and caption differ at index 2, where sale_amt stands
    // under the label leave_amt. Only the tender can be typed into.
    const char* const fields[] = {"sum_amt", "real_amt", "sale_amt", "amt"};
    const char* const captions[] = {"sum_amt", "real_amt", "leave_amt", "amt"};
    for (int i = 0; i < 4; ++i) {
        numdata_ << tav::createEntry<tav::BoundNumber>(panel_, "numdata", i, QString::fromLatin1(fields[i]));
        numdata_.last()->setReadOnly(i != 1);
        form->addRow(new tav::BoundLabel(QString::fromLatin1(captions[i]), panel_), numdata_.last());
    }
    left->addLayout(form);
    listAccount_ = new tav::Grid(panel_);
    listAccount_->setObjectName(QStringLiteral("listAccount"));
    listAccount_->setTableName(QStringLiteral("tbGoodsSaleAccount_account"));
    GridHelper::AddColumns(*listAccount_,
                           {"seq_no", "account_no", "account_name", "avail_point", "points_type_no",
                            "points_type_name", "account_rate"},
                           {"seq_no", "avail_point", "account_rate"});
    left->addWidget(listAccount_, 1);
    auto* buttons = new QHBoxLayout;
    auto* ok = tav::BoundButton::create(panel_, "cmdOk", QStringLiteral("确定"));
    auto* again = tav::BoundButton::create(panel_, "cmdReAccount", QStringLiteral("重新结算"));
    buttons->addWidget(ok);
    buttons->addWidget(again);
    left->addLayout(buttons);
    outer->addWidget(panel_, 1);

    listGrid_ = new tav::Grid(this);
    listGrid_->setObjectName(QStringLiteral("listGrid"));
    listGrid_->setTableName(QStringLiteral("tbGoodsSaleAccount_dtl"));
    GridHelper::AddColumns(*listGrid_,
                           {"seq_no", "bill_no", "account_no", "account_name", "amt", "real_amt", "points_type_no",
                            "points_type_name", "used_point"},
                           {"seq_no", "amt", "real_amt", "used_point"});
    outer->addWidget(listGrid_, 1);

    // change and amount follow every keystroke, not only the value the field takes when it is left
    connect(numdata_[1], &tav::BoundNumber::valueChanged, this, [this] { RecalculateChange(); });
    // textEdited comes from typing only, not from text set by code, which is why
    // RefreshRemainingDue calls RecalculateChange itself after proposing a tender.
    connect(numdata_[1], &QLineEdit::textEdited, this, [this] { RecalculateChange(); });
    // the tender proposed is selected, so that what the cashier types replaces it
    connect(numdata_[1], &tav::BoundNumber::focusEntered, numdata_[1], &QLineEdit::selectAll);
    // Enter in the tender books it and leaves the focus there for the next one
    numdata_[1]->setEnterMovesOn(false);
    // The clicked cell is ignored; the booking goes to the grid's current row.
    connect(listAccount_, &tav::Grid::cellDoubleClicked, this, [this] { BookPayment(); });
    connect(ok, &QAbstractButton::clicked, this, [this] { Save(); });
    connect(again, &QAbstractButton::clicked, this, [this] { ReSettle(); });
    // With the filter on every child, the arrow keys move through the accounts and Ctrl+Enter
    // finishes, whichever child has the focus.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    resize(900, 480);
    handler_.FormLoad(this, txtBill_, QStringLiteral("GoodsSaleAccount"), QString(), true);
}

frmGoodsSaleAccount::~frmGoodsSaleAccount() = default;

void frmGoodsSaleAccount::ShowForm(QWidget* frm, const QString& bill_no, const tav::Decimal& sum_amt, bool allow_edit)
{
    // over the window it serves, which takes the keyboard back whatever the answer
    const tav::DialogOwner owner(this, frm);
    caller_ = frm;
    Load(bill_no, sum_amt, allow_edit);
    tav::dialogs().exec(*this);
}

// The order matters: LoadAccounts reads the number from txtBill_, and RefreshRemainingDue needs
// both the sum and the bookings already in listGrid_. With 100 due and 30 booked earlier, the
// window opens proposing 70.
void frmGoodsSaleAccount::Load(const QString& billNo, const tav::Decimal& sumAmt, bool allowEdit)
{
    numdata_[0]->setValue(sumAmt);
    txtBill_->setText(billNo.trimmed());
    allowEdit_ = allowEdit;
    // listGrid_ lies outside the panel and stays enabled, so its keys still reach eventFilter;
    // AppendBooking, ReSettle and Save therefore test allowEdit_ themselves.
    panel_->setEnabled(allowEdit);
    handler_.MoveBillByNo(billNo.trimmed());
    LoadAccounts();
    if (tav::GridColumn* seq = listAccount_->column(QStringLiteral("seq_no")))
        seq->setWidth(0);
    RefreshRemainingDue();
}

// The grid is cleared before the result is looked at, so a failed query leaves an empty list
// rather than the accounts of another sale.
void frmGoodsSaleAccount::LoadAccounts()
{
    const tav::RecordSetPtr accounts = SharedHelper().ExecuteQueryWithParamArray(
        QStringLiteral("sp_account_get"), {QStringLiteral("bill_no"), txtBill_->text().trimmed()});
    SharedGridHelper().ClearGrid(*listAccount_);
    if (accounts)
        SharedGridHelper().FillRsToGridNoSplash(*listAccount_, accounts);
    // A first account is preselected so that Enter in the tender box has something to book on at
    // once.
    if (listAccount_->model()->rowCount() > 0)
        listAccount_->setCurrentCell(0, 0);
}

// Proposes the whole open amount as the next tender: with 500 due and 200 booked the box shows
// 300, the change 0 and the booking 300. Once all is paid it proposes 0, which AppendBooking does
// not turn into a row. The sum runs over amt and not real_amt, because real_amt may include money
// given back as change.
void frmGoodsSaleAccount::RefreshRemainingDue()
{
    const tav::Decimal paid = SharedGridHelper().GetColumnSumValue(*listGrid_, QStringLiteral("amt"));
    numdata_[1]->setValue(numdata_[0]->value().value_or(tav::Decimal(0)) - paid);
    RecalculateChange();
    Helper::SetFocus(numdata_[1]);
    numdata_[1]->selectAll();
}

// With 300 still due, a tender of 350 gives change 50 and books 300, while 100 gives change -200
// and books 100. An empty box counts as 0.
void frmGoodsSaleAccount::RecalculateChange()
{
    const tav::Decimal paid = SharedGridHelper().GetColumnSumValue(*listGrid_, QStringLiteral("amt"));
    const tav::Decimal due = numdata_[0]->value().value_or(tav::Decimal(0)) - paid;
    const checkout::Tender t = checkout::SplitTender(numdata_[1]->value().value_or(tav::Decimal(0)), due);
    numdata_[2]->setValue(t.change);
    numdata_[3]->setValue(t.booked);
}

// Accounts without a points_type_no skip the points check. A refusal returns before any row is
// written, so the tender stays in its box to be corrected.
void frmGoodsSaleAccount::BookPayment()
{
    // what was typed is what is booked, whether or not the field has been left since
    RecalculateChange();
    const int row = listAccount_->currentRow();
    if (!tav::cellText(*listAccount_, row, u"points_type_no").isEmpty()) {
        const tav::Decimal avail = tav::cellNumber(*listAccount_, row, u"avail_point");
        // A negative avail_point switches the limit off, while 0 refuses every positive tender.
        if (avail >= tav::Decimal(0) && numdata_[1]->value().value_or(tav::Decimal(0)) > avail) {
            SharedHelper().ShowLocalMessage(settlement::PointsShort);
            return;
        }
    }
    AppendBooking();
}

// Writes one row to listGrid_ from the current account and the booked amount that
// RecalculateChange left in numdata_[3]; that box must be up to date when this is called.
void frmGoodsSaleAccount::AppendBooking()
{
    if (!allowEdit_)
        return;
    const tav::Decimal booked = numdata_[3]->value().value_or(tav::Decimal(0));
    const int account = listAccount_->currentRow();
    // No row is added when nothing is left to book or no account is current, so repeated Enter on
    // a paid sale has no effect on the bookings.
    if (booked != tav::Decimal(0) && !tav::cellText(*listAccount_, account, u"account_no").isEmpty()) {
        QString key = settlement::AccountNo;
        const int row = SharedGridHelper().FindFirstEmptyRow(*listGrid_, 0, key);
        tav::GridModel& m = *listGrid_->model();
        // The free row found may lie just past the last one, so the model grows before values are
        // written to it.
        if (m.rowCount() <= row)
            m.setRowCount(row + 1);
        // A field without a column in the grid is skipped silently.
        const auto put = [&](const char* field, const QVariant& v) {
            const int c = listGrid_->columnIndex(QString::fromLatin1(field));
            if (c >= 0)
                m.setValue(row, c, v);
        };
        put("seq_no", row + 1);
        put("bill_no", txtBill_->text().trimmed());
        for (const char* f : {"account_no", "account_name", "points_type_no", "points_type_name"})
            put(f, tav::cellText(*listAccount_, account, QString::fromLatin1(f)));
        // For a tender of 350 against 300 due, amt becomes 300 and real_amt 350.
        put("amt", booked.toVariant());
        // what was handed over on the account, so that the receipt shows the change it gave
        put("real_amt", numdata_[1]->value().value_or(booked).toVariant());
        // points follow what is booked, not what was handed over
        const tav::Decimal rate = tav::cellNumber(*listAccount_, account, u"account_rate");
        // At rate 10 a booking of 300 uses 3000 points; at rate 0 the cell stays blank instead of
        // showing 0.
        put("used_point", rate == tav::Decimal(0) ? QVariant(QString()) : (rate * booked).toVariant());
        SharedGridHelper().CalculateSumOnGrid(*listGrid_);
    }
    // Runs even when no row was added, which puts the open amount back into the tender box and the
    // focus with it.
    RefreshRemainingDue();
}

// Empties the bookings on screen only; they are replaced on the server no earlier than the next
// Save.
void frmGoodsSaleAccount::ReSettle()
{
    if (!allowEdit_)
        return;
    SharedGridHelper().ClearGrid(*listGrid_);
    RefreshRemainingDue();
}

// When SaveBill fails the window stays open with its rows, so the cashier can try again without
// retyping.
bool frmGoodsSaleAccount::Save()
{
    if (!allowEdit_)
        return false;
    QString billNo = QStringLiteral("-1");
    if (!handler_.SaveBill(billNo))
        return false;
    accept();
    close();
    return true;
}

// Returning true swallows the key, so neither the watched widget nor the dialog's own Enter
// handling sees it.
bool frmGoodsSaleAccount::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = tav::isEnterKey(key);
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
        const int row = listAccount_->currentRow() + (key->key() == Qt::Key_Up ? -1 : 1);
        // Up on row 0 gives -1 and Down on the last row gives the row count; both fail the test
        // and leave the selection alone. The key is swallowed even then. A current column of -1
        // becomes 0.
        if (row >= 0 && row < listAccount_->model()->rowCount())
            listAccount_->setCurrentCell(row, std::max(listAccount_->currentColumn(), 0));
        return true;
    }
    // the keypad's Enter as well: its own flag is no modifier the user holds
    if (enter && tav::heldModifiers(key) == Qt::ControlModifier) {
        // Books the proposed or typed rest first and then saves; on a fully paid sale the booking
        // step adds nothing.
        BookPayment();
        Save();
        return true;
    }
    // Plain Enter books only from the tender box; in other widgets it takes its normal course.
    if (enter && watched == numdata_[1] && tav::heldModifiers(key) == Qt::NoModifier) {
        BookPayment();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

#include "moc_frmGoodsSaleAccount.cpp"
