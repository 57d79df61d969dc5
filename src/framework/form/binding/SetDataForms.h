#pragma once
// General procedures of the windows that need the form services: the entry-field feel called from a
// window's own handlers, and the preparing and resetting of whole windows that are not bill forms.

#include <QString>
#include <functional>
#include <Qt>

class QKeyEvent;
class QWidget;

namespace tav {
class Grid;
}

namespace SetData {

// Enter (key code 13, or Qt's Return and Enter keys) becomes 0 and the focus moves on as with Tab;
// Shift held moves it back. Any other key is left alone.
void EnterToTab(int& keyCode, Qt::KeyboardModifiers modifiers);
void EnterToTab(int& keyCode);
// The same for a key event of a window's handler: true when it was Enter and has been used.
// Ctrl+Enter and Alt+Enter are left to the field.
bool EnterToTab(QKeyEvent* event);

// Focus colour with the whole text selected.
void HighlightOnFocus(QWidget* control);
// Leading and trailing spaces removed, normal colour, and a list combo's Tag set to the code of its
// chosen row (empty when its text is empty).
void RestoreOnLostFocus(QWidget* control);
// Runs a drop-down's lost-focus step; a failure it leaves (pending or thrown) is shown in a critical
// box under the program's title, and the field keeps the state it reached.
void ShowLostFocusFailure(const std::function<void()>& step);

// Icon, caption from the module table, and every control dressed as for a user without the cost right.
void PrepareForm(QWidget* window);
// Every control of the window back to its empty value.
void ResetFormControls(QWidget* window);
// Binds every list combo and grid drop-down of the window to the result of one procedure call named
// after the control less its three-letter prefix ("tcbcurrency" → "currency").
void BindDropDownsFromProcedure(const QString& procName, QWidget* window);
void SetGridStatus(tav::Grid* grid, bool isEdit, bool isClearData);
// For a window about to close: keeps the layout of each of its grids in the user's settings of
// this workstation, then removes the window's tab.
void SaveGridLayoutsAndCloseTab(QWidget* window);

} // namespace SetData
