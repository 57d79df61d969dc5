#pragma once
// Edit locks, button states by mode and rights, and the tabs of open windows: the members of the
// shared form services that the bill controller calls whenever a window changes mode.

#include "RecordSet.h"

#include <QPointer>
#include <QString>

#include <functional>

class QTabBar;
class QWidget;

class FormState
{
public:
    // ---- bill edit locks (the bookkeeping lives on the server) ----
    // Reserves the bill for the logged-in user. True when another user holds it (41001 names the
    // holder). When the server cannot be asked the bill counts as held and the failure stays
    // pending for the caller to report: an edit must not start on a lock nobody took.
    bool DistributedLimit(const QString& model_name, const QString& bill_no, short operate_mode);
    // Gives the user's own reservation back; the server never frees another user's lock.
    void DistributedDelete(const QString& model_name, const QString& bill_no);

    // ---- button states and rights ----
    // Enables a control by mode: status true is VIEW, false while a bill is being entered.
    static void SetControlStatus(QWidget* ctl, bool status);
    // Marks a button named cmdCancel as the bill's 撤销 (the controller routes it to its cancel), so
    // that the mode switches it as it switches cmdcancel.
    static constexpr const char* BillCancelProperty = "tavBillCancel";
    // The user's rights rows for a window; nullptr when the call failed.
    tav::RecordSetPtr GetButtonRight(const QString& formName) const;
    // Applies the rights row, then narrows by the bill's checked state and whether a bill is shown.
    static void SetButtonRight(QWidget* currentForm, const tav::RecordSetPtr& rightRst);
    // A right is granted when its value, read as text, differs from "0"; an empty value or a
    // missing field grants nothing.
    static bool IsRightGranted(const tav::RecordSet& rights, const QString& field);

    // May the program end: set by the main window before it closes the open windows, cleared by a
    // window that refuses to close.
    bool AllowEnd() const { return allowEnd_; }
    void SetAllowEnd(bool allow) { allowEnd_ = allow; }

    // ---- tabs of open windows (a tab is tied to its window by caption only) ----
    // The main window hands over its tab strip; without one the tab steps do nothing.
    void SetTabStrip(QTabBar* tabs);
    QTabBar* TabStrip() const;
    // The first open window with that name and caption (both compared exactly); nullptr when none.
    static QWidget* FindForm(const QString& frmName, const QString& frmCaption);
    void Tabshow(QWidget* frm);
    void RemoveTab(QWidget* frm);
    // A main window that keeps its tabs by window rather than by caption takes both steps over
    // (empty functions give them back to the caption rule above).
    using TabStep = std::function<void(QWidget*)>;
    void SetTabSteps(TabStep show, TabStep remove);
    // Removes the window's tab, then closes and deletes the window. While it closes the window
    // carries IsUnloading, so its own close handling does not ask again.
    void FormUnLoad(QWidget* frm);
    static bool IsUnloading(const QWidget* frm);

private:
    bool allowEnd_ = false;
    QPointer<QTabBar> tabs_;
    TabStep showStep_;
    TabStep removeStep_;
};
