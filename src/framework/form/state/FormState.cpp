/*
 * Reserves bills on the server, sets the buttons of a window by mode and rights, and keeps the tab
 * strip in step with the open windows. SetControlStatus and SetButtonRight write the enabled state
 * of the same buttons, so whichever runs later decides. Tab calls go to the steps a main window
 * has installed, and otherwise find the tab by caption. A window being closed is marked by a
 * dynamic property, which FindForm uses to pass it over.
 */
#include "FormState.h"

#include "BoundButton.h"
#include "BoundControl.h"
#include "ControlTree.h"
#include "ErrorState.h"
#include "Helper.h"
#include "OperatorNo.h"
#include "SetData.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QWidget>

namespace {

const char* const UnloadingProperty = "tavaroUnloading";

// A name the window does not have is skipped, so one list of buttons serves windows that own only
// some of them.
void setEnabled(QWidget* window, const QString& name, bool enabled)
{
    if (QWidget* w = tav::findControl(window, name))
        w->setEnabled(enabled);
}

// The bill's check-status box: unchecked (or absent) counts as not checked.
bool billChecked(QWidget* window)
{
    QWidget* box = tav::findControl(window, QStringLiteral("Chkok"));
    if (auto* check = dynamic_cast<tav::BoundCheck*>(box))
        return check->value() != 0;
    if (auto* plain = qobject_cast<QAbstractButton*>(box))
        return plain->isChecked();
    return false;
}

} // namespace

// ---- bill edit locks ------------------------------------------------------------------------------

bool FormState::DistributedLimit(const QString& model_name, const QString& bill_no, short operate_mode)
{
    Helper& helper = SharedHelper();
    const auto holders = helper.ExecuteQueryWithParamArray(
        QStringLiteral("sp_distributed_limit"),
        {QStringLiteral("model_name"), model_name, QStringLiteral("bill_no"), bill_no,
         QStringLiteral("operate_mode"), operate_mode, QStringLiteral("operator"), OperatorNo()});
    if (!holders) {
        // a server that could not be asked was told already: held, without a second word
        if (HelperProcedures::LastCallUnreachable())
            return true;
        // An error already pending says more about the cause and is kept; otherwise one is set, so
        // that the caller has something to report.
        if (!tav::Err::pending())
            tav::Err::set(tav::ErrNo::ItemNotFound, QStringLiteral("sp_distributed_limit"),
                          QStringLiteral("sp_distributed_limit gave no answer"));
        return true;
    }
    // An empty answer means no other holder, and only then may the edit start. With several rows
    // the message names the first one.
    if (holders->count() == 0)
        return false;
    helper.ShowLocalMessage(41001, {holders->value(0, QStringLiteral("empl_name")).toString()});
    return true;
}

void FormState::DistributedDelete(const QString& model_name, const QString& bill_no)
{
    // The answer is not looked at: a failed release does not stop the caller.
    SharedHelper().ExecuteQueryWithParamArray(
        QStringLiteral("sp_distributed_delete"),
        {QStringLiteral("model_name"), model_name, QStringLiteral("bill_no"), bill_no,
         QStringLiteral("operator"), OperatorNo()});
}

// ---- button states and rights ---------------------------------------------------------------------

void FormState::SetControlStatus(QWidget* ctl, bool status)
{
    if (!ctl)
        return;
    // Names are compared with their case, and a button outside this list and the entry buttons
    // below keeps its state. In view mode (status true) cmdadd is enabled and cmdsave disabled;
    // during entry it is the reverse.
    static const QStringList viewButtons = {
        QStringLiteral("cmdadd"),   QStringLiteral("cmdedit"),     QStringLiteral("cmddele"),
        QStringLiteral("cmdcheck"), QStringLiteral("cmduncheck"),  QStringLiteral("cmdfirst"),
        QStringLiteral("cmdPrevious"), QStringLiteral("cmdlast"),  QStringLiteral("cmdnext"),
        QStringLiteral("cmdsearch"), QStringLiteral("cmdprint"),   QStringLiteral("cmdexit")};
    const QString name = ctl->objectName();
    switch (tav::controlKind(ctl)) {
    case tav::ControlKind::CommandButton:
    case tav::ControlKind::PushButton:
        if (viewButtons.contains(name))
            ctl->setEnabled(status);
        // 撤销 has something to undo only while a bill is entered or edited, whichever spelling of
        // its name the window uses (the sale and settlement windows say cmdCancel); a dialog's own
        // cmdCancel (its 取消) is no 撤销 and stays as the dialog has it
        else if (name == QLatin1String("cmdsave") || name == QLatin1String("cmdcancel")
                 || (name == QLatin1String("cmdCancel") && ctl->property(BillCancelProperty).toBool()))
            ctl->setEnabled(!status);
        break;
    case tav::ControlKind::Frame:
        // A frame holds entry fields and opens only during entry; one tagged "Frame" is exempt and
        // keeps its state.
        if (tav::tagOf(ctl) != QLatin1String("Frame"))
            ctl->setEnabled(!status);
        break;
    case tav::ControlKind::TreeView:
        ctl->setEnabled(status);
        break;
    case tav::ControlKind::CheckBox:
        // Disabled in both modes, so the user cannot tick the check status by hand; the name is
        // matched in any case.
        if (name.toUpper() == QLatin1String("CHKOK"))
            ctl->setEnabled(false);
        break;
    default:
        break;
    }
}

tav::RecordSetPtr FormState::GetButtonRight(const QString& formName) const
{
    return SharedHelper().ExecuteQueryWithParamArray(
        QStringLiteral("SP_RIGHT_QUERY"),
        {QStringLiteral("empl_no"), OperatorNo(), QStringLiteral("model_no"), formName});
}

bool FormState::IsRightGranted(const tav::RecordSet& rights, const QString& field)
{
    // A missing row or field is settled before the value is read, so a right the server does not
    // send counts as refused.
    if (rights.count() == 0 || rights.fieldIndex(field) < 0)
        return false;
    const QVariant v = rights.value(0, field);
    if (v.isNull())
        return false;
    const QString text = v.toString().trimmed();
    if (text.isEmpty())
        return false;
    // Zero is refused however it is written, so a decimal 0.00 counts like 0, while 1 or -1
    // grants. A value that does not convert to a number is granted unless its text is "0".
    if (const auto number = tav::toDecimal(v))
        return !number->isZero();
    return text != QLatin1String("0");
}

void FormState::SetButtonRight(QWidget* currentForm, const tav::RecordSetPtr& rightRst)
{
    if (!currentForm)
        return;
    if (!rightRst || rightRst->count() == 0) {
        // Without a rights row nothing is granted, printing included.
        for (const char* name : {"cmdadd", "cmdedit", "cmddele", "cmdcheck", "cmduncheck", "cmdprint"})
            setEnabled(currentForm, QString::fromLatin1(name), false);
        setEnabled(currentForm, QStringLiteral("Chkok"), true);
        return;
    }
    const tav::RecordSet& row = *rightRst;
    const std::pair<const char*, const char*> rights[] = {
        {"cmdadd", "allow_add"},         {"cmdedit", "allow_edit"},   {"cmddele", "allow_dele"},
        {"cmdprint", "allow_print"},     {"cmduncheck", "allow_uncheck"}, {"cmdcheck", "allow_check"}};
    for (const auto& [button, right] : rights)
        setEnabled(currentForm, QString::fromLatin1(button), IsRightGranted(row, QString::fromLatin1(right)));

    // From here on buttons are only switched off, so the bill's state can narrow a right but not
    // grant one. With all rights given, an unchecked bill loses just cmduncheck, while a checked
    // one loses cmdcheck, cmddele and cmdedit and keeps cmduncheck.
    if (!billChecked(currentForm)) {
        setEnabled(currentForm, QStringLiteral("cmduncheck"), false);
    } else {
        for (const char* name : {"cmdcheck", "cmddele", "cmdedit"})
            setEnabled(currentForm, QString::fromLatin1(name), false);
    }
    // An empty tag on the window means no bill is shown: the commands that need one go off, and
    // cmdadd keeps what the rights gave it.
    if (tav::tagOf(currentForm).isEmpty()) {
        for (const char* name : {"cmdedit", "cmddele", "cmdcheck", "cmduncheck", "cmdprint"})
            setEnabled(currentForm, QString::fromLatin1(name), false);
    }
}

// ---- tabs of open windows -------------------------------------------------------------------------

void FormState::SetTabStrip(QTabBar* tabs)
{
    // Held in a QPointer, which turns null when the strip is destroyed, so later tab calls find no
    // strip instead of a dangling one.
    tabs_ = tabs;
}

QTabBar* FormState::TabStrip() const
{
    return tabs_;
}

void FormState::SetTabSteps(TabStep show, TabStep remove)
{
    // Each step is tested on its own where it is used, so an empty one falls back to the caption
    // rule even while the other is set.
    showStep_ = std::move(show);
    removeStep_ = std::move(remove);
}

QWidget* FormState::FindForm(const QString& frmName, const QString& frmCaption)
{
    // Open windows are the top-level windows and the windows inside the main window's work area.
    QWidgetList candidates;
    for (QWidget* w : QApplication::allWidgets()) {
        const bool isForm = w->isWindow() || qobject_cast<QMdiSubWindow*>(w->parentWidget());
        if (isForm && !IsUnloading(w) && w->objectName() == frmName && w->windowTitle() == frmCaption)
            candidates.append(w);
    }
    if (candidates.isEmpty())
        return nullptr;
    // allWidgets is unordered: take the oldest window, as the program's window collection would.
    std::sort(candidates.begin(), candidates.end(), [](QWidget* a, QWidget* b) {
        // Tabshow numbers the windows; one that never went through it has no number, reads as 0
        // and sorts before the rest.
        return a->property("tavaroOpened").toLongLong() < b->property("tavaroOpened").toLongLong();
    });
    return candidates.first();
}

void FormState::Tabshow(QWidget* frm)
{
    if (!frm)
        return;
    // Numbered on the first showing only, so bringing a window forward again does not change its
    // age. This comes before the installed step takes over, because FindForm needs the number
    // under either tab rule.
    if (!frm->property("tavaroOpened").isValid()) {
        static qint64 counter = 0;
        frm->setProperty("tavaroOpened", ++counter);
    }
    if (showStep_) {
        showStep_(frm);
        return;
    }
    if (!tabs_)
        return;
    const QString caption = frm->windowTitle();
    bool found = false;
    for (int i = 0; i < tabs_->count(); ++i) {
        if (tabs_->tabText(i) == caption) {
            tabs_->setCurrentIndex(i); // the scan goes on: with several matches the last one wins
            found = true;
        }
    }
    if (!found) {
        tabs_->addTab(caption);
        tabs_->setCurrentIndex(tabs_->count() - 1);
    }
}

void FormState::RemoveTab(QWidget* frm)
{
    // An installed step replaces the caption search completely, so the strip is not touched here
    // as well.
    if (frm && removeStep_) {
        removeStep_(frm);
        return;
    }
    if (!frm || !tabs_)
        return;
    const QString caption = frm->windowTitle();
    for (int i = 0; i < tabs_->count(); ++i) {
        if (tabs_->tabText(i) == caption) {
            // Only the first tab with the caption goes, even if several windows share it.
            // Returning at once also ends the loop before the shifted indexes matter.
            tabs_->removeTab(i);
            return;
        }
    }
}

void FormState::FormUnLoad(QWidget* frm)
{
    if (!frm)
        return;
    // The tab goes first, while the window still has the caption it is found by. The mark must be
    // set before close, because close runs the window's close handling at once and that handling
    // may ask IsUnloading.
    RemoveTab(frm);
    frm->setProperty(UnloadingProperty, true);
    // Inside the work area the surrounding subwindow has to be closed and deleted too, or an empty
    // frame would stay behind.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frm->parentWidget())) {
        sub->close();
        sub->deleteLater();
    } else {
        frm->close();
    }
    // Deletion waits for the event loop, so a handler of this window that led here can still
    // return through a living object.
    frm->deleteLater();
}

bool FormState::IsUnloading(const QWidget* frm)
{
    // A null window, or one that was never marked, counts as not unloading.
    return frm && frm->property(UnloadingProperty).toBool();
}
