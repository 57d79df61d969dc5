/*
 * Asks the server whether a bill needs authorisation and, if so, puts the reasons before a
 * supervisor, either after a save or before a check. Separately, it guards the bill date:
 * KeepBillDate stores the current date on the control, and GuardBillDate compares with it when
 * focus leaves. The date must therefore be kept before the user changes it.
 */
#include "SellingAuth.h"

#include "BillWindow.h"
#include "BoundButton.h"
#include "BoundDate.h"
#include "Helper.h"
#include "SetData.h"
#include "frmCheckUser.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>

namespace sellingauth {

bool AuthoriseBelowPolicy(const QString& formName, const QString& billNo, bool afterSave, QWidget* owner)
{
    Helper& helper = SharedHelper();
    const tav::RecordSetPtr rs = helper.ExecuteQueryWithParamArray(
        QStringLiteral("sp_sellingAuth_query"), {QStringLiteral("model_no"), formName, QStringLiteral("bill_no"), billNo});
    if (!rs) {
        SetData::ShowErrorDescription();
        return false;
    }
    const QString reason = rs->count() ? rs->value(0, QStringLiteral("reason")).toString().trimmed() : QString();
    // No row and a blank reason both mean that nothing has to be authorised.
    if (reason.isEmpty())
        return true;
    // the supervisor reads what he approves: the bill by its own kind, and each line's figure against
    // its limit
    const QString kind = helper.GetFormCaption(formName);
    QStringList what{helper.BuildMessage(afterSave ? QStringLiteral("goodsSale.auth.saved")
                                                   : QStringLiteral("goodsSale.auth.check"),
                                         {billNo, kind})};
    const int approve = rs->fieldIndex(QStringLiteral("approve"));
    // A missing approve column gives a negative index and skips the loop; blank lines are left
    // out.
    for (int r = 0; approve >= 0 && r < rs->count(); ++r)
        if (const QString line = rs->value(r, approve).toString().trimmed(); !line.isEmpty())
            what << line;
    // A size of 1 means only the heading is there, so the general reason takes the place of the
    // line figures.
    if (what.size() == 1)
        what << reason;
    // and whom to call: the roles the server lets authorise this bill
    const QString who = rs->fieldIndex(QStringLiteral("authoriser")) >= 0
                            ? rs->value(0, QStringLiteral("authoriser")).toString().trimmed()
                            : QString();
    if (!who.isEmpty())
        what << who;
    if (frmCheckUser::CheckBillAuth(formName, billNo, what.join(u'\n'), owner, who))
        return true;
    // not authorised now: a saved bill waits for a manager; a check says why it did not go through
    if (afterSave)
        helper.ShowMessage(QStringLiteral("goodsSale.auth.waiting"), {billNo, kind});
    else
        helper.ShowMessage(reason);
    return false;
}

void AfterSave(BillWindow& window)
{
    if (!window.Handler().isView())
        return;
    // The order of the tests matters: authorisation is asked for first, and without it no
    // automatic check follows. A bill already checked is not checked again.
    if (AuthoriseBelowPolicy(window.WindowPlan().formName, window.BillNo(), true, &window)
        && window.Handler().GetRight(QStringLiteral("allow_autocheck")) && window.CheckBox()
        && !window.CheckBox()->isChecked())
        window.Handler().CheckBill(1);
}

bool BeforeCheck(BillWindow& window, long value)
{
    // Value 1 is the check and needs authorisation; other values pass without a server call.
    return value != 1 || AuthoriseBelowPolicy(window.WindowPlan().formName, window.BillNo(), false, &window);
}

namespace {
constexpr char KeptDate[] = "tavKeptBillDate";
}

void KeepBillDate(tav::BoundDate* date)
{
    if (!date)
        return;
    const std::optional<QDateTime> now = date->value();
    // An empty date stores an invalid variant, so reading it back gives an invalid date and today
    // is used instead.
    date->setProperty(KeptDate, now ? QVariant(now->date()) : QVariant());
}

void GuardBillDate(BillWindow& window, tav::BoundDate* date)
{
    if (!date)
        return;
    QObject::connect(date, &tav::BoundDate::focusLeft, date, [w = QPointer<BillWindow>(&window), date] {
        if (!w || w->Handler().isView() || !date->isEnabled())
            return;
        const std::optional<QDateTime> typed = date->value();
        const QDate today = QDate::currentDate();
        // The kept date counts only while updating, so a new bill ignores one left over from an
        // earlier bill.
        const QDate kept = w->Handler().IsUpdate() ? date->property(KeptDate).toDate() : QDate();
        // An empty date, today and the kept date pass without the right. A new bill dated
        // yesterday needs allow_data, or it goes back to today.
        if (!typed || typed->date() == today || (kept.isValid() && typed->date() == kept)
            || w->Handler().GetRight(QStringLiteral("allow_data")))
            return;
        SharedHelper().ShowMessage(QStringLiteral("goodsSale.date.noRight"),
                                   {typed->date().toString(QStringLiteral("yyyy/MM/dd"))});
        date->setValue(QDateTime(kept.isValid() ? kept : today, QTime(0, 0)));
        // the keyboard back in the date, selected, whatever key left it
        QTimer::singleShot(0, date, [date] {
            date->setFocus(Qt::OtherFocusReason);
            date->selectAll();
        });
    });
}

} // namespace sellingauth
