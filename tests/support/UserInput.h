#pragma once
// A user's hands for window tests: typing, key presses, clicks and choices reach only what a user can
// reach, a widget that is shown, enabled and not read-only. Each call gives false and reports why
// (QTest::qFail) when the user could not have done it, so a test reads
//
//     QVERIFY(user::type(window, "txtCashNo", "Q0050"));
//     QVERIFY(user::press(Qt::Key_Return));
//     QVERIFY(user::click(window, "cmdOK"));
//
// and never sets a value behind a control. Keys go to the widget that has the focus, as on a keyboard.

#include <QPoint>
#include <QString>
#include <Qt>
#include <functional>

class QAbstractItemView;
class QDialog;
class QModelIndex;
class QWidget;

namespace tav {
class Grid;
}

namespace user {

// Why a user could not type into or click `w` (hidden, disabled, read-only); empty when he can.
QString whyNotUsable(const QWidget* w, bool forTyping);

// The named child of `root` (any kind), or `root` itself when it has that name; nullptr when none.
QWidget* find(QWidget* root, const QString& name);

// The member `index` of a control array ("numdata", 4 is numdata(4)), found by the controls' "index"
// property; nullptr when none.
QWidget* find(QWidget* root, const QString& name, int index);

// The window of that object name the user sees on the screen (a shown top-level window: a dialog, the
// bill search beside the frame); nullptr when none is shown.
QWidget* shownWindow(const QString& name);

// Clicks into the field, which takes the focus as it does under the mouse.
bool focus(QWidget* field);
bool focus(QWidget* root, const QString& name);

// Clicks into the field, selects what it holds and types `text` key by key (replacing it). The focus
// stays in the field: press Enter or Tab to move on.
bool type(QWidget* field, const QString& text);
bool type(QWidget* root, const QString& name, const QString& text);

// Types into whatever has the focus, without clicking anywhere first (a scan into the box the window
// put the focus in, the next field after Enter).
bool typeHere(const QString& text);

// What an input method shows while it composes (the pinyin of a name being typed), sent to the focused
// widget as the input method sends it, nothing committed yet; fails when the widget takes no input
// method. Esc, Enter or a key then go where they go during a composition on the desktop.
bool compose(const QString& preedit);

// Turns the mouse wheel over the widget by notches (positive: down, the contents moving up).
bool wheel(QWidget* widget, int notches);

// A key into the focused widget; fails when nothing has the focus.
bool press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The widget that has the focus now, and its object name (walking up to the nearest named widget
// when the focused one has none, e.g. a grid's cell editor gives the grid's name).
QWidget* focused();
QString focusedName();

// A mouse click (double-click) on a shown, enabled widget: a button, a check box, a tab.
bool click(QWidget* widget);
bool click(QWidget* root, const QString& name);
bool doubleClick(QWidget* widget);
// A window's command: its button clicked where it shows, or, where it is folded behind its toolbar's
// overflow button, that "»" clicked and the command's entry clicked in the menu it opens. Fails when
// neither way reaches it (or its entry is disabled).
bool command(QWidget* root, const QString& name);
// The left button at a point of a shown, enabled widget (a drawing surface, a canvas), in the widget's
// own pixels: a click, or a press there, moved to `to` (where that point stood on the screen when the
// press began) and let go. Fails when the point is not where
// the widget shows (outside it, or scrolled out of the area around it).
bool clickAt(QWidget* widget, const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
bool drag(QWidget* widget, const QPoint& from, const QPoint& to);
// Clicks the row of a list or tree view (a node of a tree, a row of a list) where it shows.
bool clickItem(QAbstractItemView* view, const QModelIndex& index);
bool doubleClickItem(QAbstractItemView* view, const QModelIndex& index);
bool rightClickItem(QAbstractItemView* view, const QModelIndex& index);
// Clicks the cell of a plain table view (not our grid), opens its editor with F2, types `text` and
// leaves with `leaveKey` (0 leaves the editor open). Fails when the cell cannot be edited.
bool editItem(QAbstractItemView* view, const QModelIndex& index, const QString& text, int leaveKey = Qt::Key_Return);

// A file dialog's hands, for RecordingDialogs::dialogActions: the path typed into its name field and
// taken with Enter; `offered`, when given, receives the name the dialog offered first.
std::function<void(QDialog&)> chooseFile(const QString& path, QString* offered = nullptr);
// Clicks the tab captioned `tabText` of the named tab widget (or tab bar).
bool clickTab(QWidget* root, const QString& tabsName, const QString& tabText);

// Opens the drop-down of a list field (our combo or a plain combo box) by its key, as a user does, and
// clicks the row showing `rowText` in any of its columns.
bool pick(QWidget* combo, const QString& rowText);
bool pick(QWidget* root, const QString& name, const QString& rowText);

// Grids: clicks the cell of `field` in `row` (in the split the user works in, or the first that shows the
// column); opens its editor as a user does (F2), types `text` and leaves with `leaveKey` (0 leaves the
// editor open). Fails when the cell cannot be edited.
bool clickCell(tav::Grid* grid, int row, const QString& field);
bool doubleClickCell(tav::Grid* grid, int row, const QString& field);
bool editCell(tav::Grid* grid, int row, const QString& field, const QString& text, int leaveKey = Qt::Key_Return);
// Clicks the cell of `field` in `row` and types `text` straight onto it, as onto a spreadsheet's cell
// (what it held is replaced), then leaves with `leaveKey` (0 leaves the editor open). Fails when the
// cell does not become current or opens no editor for the keys.
bool typeCell(tav::Grid* grid, int row, const QString& field, const QString& text, int leaveKey = Qt::Key_Return);
// Opens the editor of a drop-down cell as editCell does, picks the row showing `rowText` from its list
// and leaves with `leaveKey`. Fails when the cell opens no drop-down or its list has no such row.
bool pickCell(tav::Grid* grid, int row, const QString& field, const QString& rowText, int leaveKey = Qt::Key_Return);
// Clicks the column's header (a sort, where the window sorts on it).
bool clickHeader(tav::Grid* grid, const QString& field);
// Clicks the record selector of `row` (the box left of the row) with `modifiers` (Ctrl adds or takes
// the row, Shift a range): the rows a user chooses for Delete or a row button.
bool clickRowSelector(tav::Grid* grid, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// What the cell shows.
QString cellText(const tav::Grid* grid, int row, const QString& field);

// Every mandatory field (tooltip "*") that `window` leaves empty after New gets what a user gives it: a
// combo its first row, a date today, a number 1, a text a word; so that what a save says is about the
// rest of the bill. Fails when a field cannot be filled.
bool fillMandatoryFields(QWidget* window);

} // namespace user
