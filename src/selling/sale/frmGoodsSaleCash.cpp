/*
 * Lets a coupon be typed for the current goods line of a sale and puts its number and face value
 * into that line. ShowForm stores the grid, shop and date that the later look-ups and the write
 * depend on, so it has to run before a coupon is checked. Enter in the number field and OK both go
 * through VerifyCashNo, which fills or empties the two fields. Confirm then copies those fields
 * into the grid and has the sale window recompute the row.
 */
#include "frmGoodsSaleCash.h"

#include "BoundButton.h"
#include "BoundContainer.h"
#include "BoundLabel.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "EntryBehaviour.h"
#include "FormHelper.h"
#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "HelperServices.h"
#include "HelperWindow.h"
#include "MessageSeam.h"
#include "SaleDialogParts.h"
#include "SetData.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

namespace coupon_dialog {

// Message numbers for ShowLocalMessage: the first when the look-up returns no row, the second when
// the bill holding the coupon has check_status 1.
constexpr long CouponUnknown = 13001;
constexpr long CouponSpent = 13002;
const QString CashNo = QStringLiteral("cash_no");

} // namespace coupon_dialog

} // namespace

frmGoodsSaleCash::frmGoodsSaleCash(QWidget* parent) : QDialog(parent)
{
    QVBoxLayout* outer = nullptr;
    auto* frame = sale_dialog::Frame(*this, "frmGoodsSaleCash", QStringLiteral("现金券"), &outer);
    auto* form = new QFormLayout(frame);
    number_ = tav::createEntry<tav::BoundText>(frame, "txtData", 0, QString());
    value_ = tav::createEntry<tav::BoundNumber>(frame, "numdata", 0, QStringLiteral("cash_value"));
    // The face value comes from the look-up only, so it cannot be typed.
    value_->setEnabled(false);
    auto* lblNo = new tav::BoundLabel(coupon_dialog::CashNo, frame);
    lblNo->setObjectName(QStringLiteral("lblSer_no"));
    auto* lblValue = new tav::BoundLabel(QStringLiteral("cash_value"), frame);
    lblValue->setObjectName(QStringLiteral("lblWgt"));
    form->addRow(lblNo, number_);
    form->addRow(lblValue, value_);
    sale_dialog::SureAndCancel(*this, outer, [this] { Confirm(); });
    // The number field handles Enter in eventFilter instead, because the coupon has to be checked
    // before the focus moves on.
    number_->setEnterMovesOn(false);
    number_->installEventFilter(this);
    SharedFormHelper().FormatForm(this, false);
    sale_dialog::EnterMovesOn(*this);
}

frmGoodsSaleCash::~frmGoodsSaleCash() = default;

// One dialog is reused, so its fields and stored grid survive between calls. Should it be
// destroyed, the QPointer turns null and the next call builds a new one.
frmGoodsSaleCash& frmGoodsSaleCash::Instance()
{
    static QPointer<frmGoodsSaleCash> dialog;
    if (!dialog)
        dialog = new frmGoodsSaleCash;
    return *dialog;
}

void frmGoodsSaleCash::Clear()
{
    number_->clear();
    value_->setValue(tav::Decimal(0));
}

void frmGoodsSaleCash::ShowForm(tav::Grid* grid, const QString& dept_no, const QDate& bill_Date)
{
    // over the window it serves, which takes the keyboard back whatever the answer
    const tav::DialogOwner owner(this, grid);
    grid_ = grid;
    dept_ = dept_no.trimmed();
    date_ = bill_Date;
    if (!grid || !SharedGridHelper().IsAllowUpdate(*grid, true))
        return;
    // Empties what the previous use left behind. The line's present coupon is not loaded, so OK on
    // an untouched dialog removes it from the line.
    Clear();
    Helper::SetFocus(number_);
    tav::dialogs().exec(*this);
}

// An empty number passes without a query; the caller deals with it. A reusable coupon skips the
// search through the bill's lines.
std::optional<bool> frmGoodsSaleCash::CheckCashNoDuplice(const QString& cashNo)
{
    if (cashNo.isEmpty())
        return false;
    const tav::RecordSetPtr coupon = SharedHelper().ExecuteQueryWithParamArray(
        QStringLiteral("sp_GoodsSale_CashNoRs"),
        {QStringLiteral("cash_no"), cashNo, QStringLiteral("dept_no"), dept_, QStringLiteral("bill_date"), date_});
    // No record set means the query failed, which is kept apart from an empty one, where the
    // coupon was not found.
    if (!coupon)
        return std::nullopt;
    if (coupon->count() == 0) {
        SharedHelper().ShowLocalMessage(coupon_dialog::CouponUnknown);
        return true;
    }
    if (coupon->value(0, QStringLiteral("reused")).toInt() != 0)
        return false;
    // A single-use coupon is on the bill once, the line it is typed for included.
    const int col = grid_ ? grid_->columnIndex(coupon_dialog::CashNo) : -1;
    // Numbers are compared trimmed and without regard to case, so "ab12 " in a line matches a
    // typed "AB12". Without a grid or a cash_no column nothing is compared.
    for (int row = 0; col >= 0 && row < grid_->rowCount(); ++row) {
        if (grid_->model()->text(row, col).trimmed().compare(cashNo, Qt::CaseInsensitive) != 0)
            continue;
        SharedHelper().ShowErrorMessage(QStringLiteral("main.singlecashNo.remainExit"), {cashNo});
        number_->clear();
        return true;
    }
    return false;
}

// Runs the checks from the coupon itself to the bills that already hold it, then fills the fields.
// Usable leaves both filled, Empty and Refused leave both cleared, and Failed leaves them as they
// were.
frmGoodsSaleCash::Verdict frmGoodsSaleCash::VerifyCashNo(const QString& typed)
{
    const QString cashNo = typed.trimmed();
    const std::optional<bool> refused = CheckCashNoDuplice(cashNo);
    if (!refused)
        return Verdict::Failed;
    if (cashNo.isEmpty() || *refused) {
        Clear();
        return cashNo.isEmpty() ? Verdict::Empty : Verdict::Refused;
    }
    const tav::RecordSetPtr bills = SharedHelper().ExecuteQueryWithParamArray(
        QStringLiteral("sp_GoodsSale_CheckCashNo"), {QStringLiteral("cash_no"), cashNo, QStringLiteral("dept_no"), dept_});
    if (!bills)
        return Verdict::Failed;
    if (bills->count() > 0) {
        const QVariant status = bills->value(0, QStringLiteral("check_status"));
        bool usable = false;
        // Only the first bill returned decides. A null or 0 status leaves the choice to the
        // cashier, 1 refuses with a message, and another value such as 2 refuses without one.
        if (status.isNull() || status.toInt() == 0)
            usable = SharedHelper().ShowYesNoMessageByID(
                QStringLiteral("goodsSale.saleStatus.error"),
                {cashNo, bills->value(0, QStringLiteral("bill_no")).toString().trimmed(),
                 bills->value(0, QStringLiteral("bill_kind")).toString().trimmed()});
        else if (status.toInt() == 1)
            SharedHelper().ShowLocalMessage(coupon_dialog::CouponSpent);
        if (!usable) {
            Clear();
            return Verdict::Refused;
        }
    }
    // Supplies the face value, and catches a coupon that is no longer found after the question
    // above was answered.
    const tav::RecordSetPtr coupon = SharedHelper().ExecuteQueryWithParamArray(
        QStringLiteral("sp_GoodsSale_CashNoRs"),
        {QStringLiteral("cash_no"), cashNo, QStringLiteral("dept_no"), dept_, QStringLiteral("bill_date"), date_});
    if (!coupon)
        return Verdict::Failed;
    if (coupon->count() == 0) {
        SharedHelper().ShowLocalMessage(coupon_dialog::CouponUnknown);
        Clear();
        return Verdict::Refused;
    }
    number_->setText(cashNo);
    // A face value that cannot be read as a number counts as 0.
    value_->setValue(tav::toDecimal(coupon->value(0, QStringLiteral("cash_value"))).value_or(tav::Decimal(0)));
    return Verdict::Usable;
}

bool frmGoodsSaleCash::Confirm()
{
    const Verdict verdict = VerifyCashNo(number_->text());
    if (verdict == Verdict::Failed) {
        // what the server could not confirm never reaches the line
        SetData::ShowErrorDescription();
        return false;
    }
    if (!grid_)
        return false;
    // A refused or empty coupon has emptied both fields: the line then loses its coupon.
    const int row = grid_->currentRow();
    // Without a current row there is nothing to write to, and the dialog stays open.
    if (row < 0 || row >= grid_->rowCount())
        return false;
    grid_->model()->setText(row, grid_->columnIndex(coupon_dialog::CashNo), number_->text().trimmed());
    const int valueCol = grid_->columnIndex(QStringLiteral("cash_value"));
    // Rounded to the column's own format, so the line stores the amount at the precision the grid
    // uses.
    grid_->model()->setNumber(row, valueCol, grid_->column(valueCol)->format().round(value_->value().value_or(tav::Decimal(0))));
    grid_->update();
    accept();
    // Called by name and run before Confirm returns, after both cells are written, since the
    // recomputation concerns that row. Renaming calculateCashValue or changing its int parameter
    // would still compile here and fail only at run time.
    if (QWidget* sale = sale_dialog::SaleWindowOf(grid_))
        QMetaObject::invokeMethod(sale, "calculateCashValue", Qt::DirectConnection, Q_ARG(int, row));
    return true;
}

bool frmGoodsSaleCash::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == number_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter with a modifier held is passed on to the normal handling.
        if (tav::isEnterKey(key) && tav::heldModifiers(key) == Qt::NoModifier) {
            // The verdict is not needed here: the focus moves on either way, and OK checks the
            // number again before anything is written.
            VerifyCashNo(number_->text());
            focusNextChild();
            // Swallows the key, so that Enter does not also reach the field or the dialog's
            // default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

#include "moc_frmGoodsSaleCash.cpp"
