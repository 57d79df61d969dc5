/*
 * Gives windows their common entry behaviour and prepares, resets, fills and closes them as a
 * whole. The three EnterToTab forms end in the one taking a key code and modifiers, which moves
 * the focus. The whole-window procedures walk the bound controls and leave the work on each to the
 * shared form helper or to the combo itself. Grid work goes through the grid helper.
 */
#include "SetDataForms.h"

#include "FormHelper.h"
#include "GridCalls.h"
#include "GridHelper.h"
#include "WaitCursor.h"

#include "BoundCombo.h"
#include "ControlTree.h"
#include "EntryBehaviour.h"
#include "GridDropDown.h"
#include "ErrorState.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "SetData.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>

namespace SetData {

namespace {

bool isEnter(int keyCode)
{
    return keyCode == 13 || keyCode == Qt::Key_Return || keyCode == Qt::Key_Enter;
}

} // namespace

void EnterToTab(int& keyCode, Qt::KeyboardModifiers modifiers)
{
    if (!isEnter(keyCode))
        return;
    // The code is cleared through the reference, so the calling handler finds no Enter left to act
    // on.
    keyCode = 0;
    tav::moveFocusOn(QApplication::focusWidget(), !(modifiers & Qt::ShiftModifier));
}

void EnterToTab(int& keyCode)
{
    EnterToTab(keyCode, QGuiApplication::keyboardModifiers());
}

bool EnterToTab(QKeyEvent* event)
{
    if (!event || !isEnter(event->key()))
        return false;
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // The key code is changed by reference, so a copy is passed; the event itself is marked as
    // used by accept.
    int key = event->key();
    EnterToTab(key, event->modifiers());
    event->accept();
    return true;
}

void HighlightOnFocus(QWidget* control)
{
    tav::highlightOnFocus(control);
}

void RestoreOnLostFocus(QWidget* control)
{
    tav::restoreOnLostFocus(control);
}

void ShowLostFocusFailure(const std::function<void()>& step)
{
    // An error left over from earlier work would otherwise be shown as a failure of this step.
    tav::Err::clear();
    QString failure;
    try {
        step();
        if (tav::Err::pending())
            failure = tav::Err::current().description;
    } catch (const std::exception& e) {
        failure = QString::fromStdString(e.what());
    }
    // The failure is now held in the local text; clearing it here keeps later code from finding it
    // pending and reporting it again.
    tav::Err::clear();
    if (!failure.isEmpty())
        tav::dialogs().message({tav::MsgIcon::Critical, tav::MsgButtons::Ok, SetData::MessageTitle(), failure});
}

void PrepareForm(QWidget* window)
{
    if (!window)
        return;
    // Without a logo.ico beside the program the window keeps the icon it has.
    const QString icon = QCoreApplication::applicationDirPath() + QStringLiteral("/logo.ico");
    if (QFileInfo::exists(icon))
        window->setWindowIcon(QIcon(icon));
    window->setWindowTitle(SharedHelper().GetWindowCaption(window->objectName(), window->windowTitle()));
    for (const tav::ControlEntry& e : tav::boundControls(window))
        SharedFormHelper().FormatControl(e.widget, false);
}

void ResetFormControls(QWidget* window)
{
    const tav::WaitCursor busy;
    for (const tav::ControlEntry& e : tav::boundControls(window))
        SharedFormHelper().SetControlDefault(e.widget);
}

void BindDropDownsFromProcedure(const QString& procName, QWidget* window)
{
    if (!window)
        return;
    const DataSetPtr answer = SharedHelper().ExecuteQuery(procName, {});
    // Reads answer without testing it, so it may be called only once answer is known to be set. A
    // control whose name has no result in the answer gets nullptr as its rows.
    const auto resultFor = [&answer](const QObject* control) -> tav::RecordSetPtr {
        const QString name = control->objectName().mid(3);
        return answer->HasResult(name) ? answer->GetResult(name) : nullptr;
    };
    // Without an answer the grid drop-downs are left entirely as they are, unlike the combos
    // below, whose column layout is cleared in either case.
    for (tav::GridDropDown* dd : window->findChildren<tav::GridDropDown*>()) {
        if (answer)
            dd->setRows(resultFor(dd));
    }
    for (const tav::ControlEntry& e : tav::boundControls(window)) {
        auto* combo = dynamic_cast<tav::BoundCombo*>(e.widget);
        if (!combo)
            continue;
        // Without an answer the combo keeps its rows, with its column layout cleared.
        combo->clearFields();
        if (answer)
            combo->setRowSource(resultFor(combo));
    }
}

void SetGridStatus(tav::Grid* grid, bool isEdit, bool isClearData)
{
    formbinding::gridSetStatus(grid, isEdit, isClearData);
}

void SaveGridLayoutsAndCloseTab(QWidget* window)
{
    if (!window)
        return;
    SharedGridHelper().SaveGridLayouts(*window);
    SharedFormHelper().RemoveTab(window);
}

} // namespace SetData
