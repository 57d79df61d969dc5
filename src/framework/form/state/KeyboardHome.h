#pragma once
// Where the keyboard lives in a window that has the toolbar's keys. The keys work only while the
// focus is inside their window, so the window never lets the focus go: when the field that had it is
// disabled or hidden (a save locks the header, a cancel or a check switches the buttons), when a
// dialog, a picker or a message closes, or when the window is shown or brought forward by its tab, the
// focus comes back to the window (before the events that follow are handled) and goes to its home:
//
//  - after a message box: to the field that had the focus before it (a message is about the field
//    the user is in; what he typed there stays), or where the window's own steps put it after it;
//  - after a dialog or a picker it served: to the place the window names (SetHome: the sale windows'
//    scan box), else to the field the user was in, else to the first field that takes typing;
//  - after new or edit (an entry begins): to the field the command's own steps put it into, else the
//    place the window names, else the first field that takes typing, whatever field the user was in;
//  - after another command of the toolbar (save, cancel, check …) or when the window is first
//    shown: to the field the window's steps put it into or the user was in, else the place the window
//    names, else the first field that takes typing;
//  - when the field that had it is gone: to the last field the user was in, else as above;
//  - when the work area itself is given it (a window of its own opened from the module tree closes):
//    to the window the work area shows, as above.
//
// The first field that takes typing is an entry field that is not read-only or locked, or a grid that
// takes edits, in the window's Tab order; a field marked PassOver (the go-to box that finds another
// bill, a bill's number while the bill is only shown) is never chosen, and keeps the keyboard only
// where the user went there himself: after a command, or when it took the focus because the field
// before it was disabled or hidden, the keyboard leaves it. Without such a field the keyboard goes to
// the first list or tree of the window, else to the window itself. A field, list or button the user
// chose himself is never taken from him, and a dialog or picker hands the keyboard back to the window
// it serves whatever its answer, also when it was opened while no field had the focus; a message box
// a dialog opens over itself serves that dialog, which keeps the keyboard after it.

#include <QString>

#include <functional>

class QWidget;

namespace KeyboardHome {

// The window keeps the keyboard from now on (once; later calls change nothing). Called with the
// toolbar's keys (CommandKeys::Wire).
void Keep(QWidget* window);

// The window's own word on where its keyboard lives now, asked before the first field that takes
// typing (see above); the function may answer nullptr (or a field that cannot take the keyboard now)
// to leave the choice to the rule. A second call replaces the first.
void SetHome(QWidget* window, std::function<QWidget*()> home);

// An entry begins (new, edit): the keyboard to the place the window names, else to the first field
// that takes typing in its Tab order (never a field passed over). Nothing changes when neither takes
// the keyboard now.
void Begin(QWidget* window);

// The first field of the window, in its Tab order, that takes typing; nullptr when none does.
QWidget* FirstTypingField(QWidget* window);

// The field is no place to put the keyboard while passOver holds (the go-to box; a bill's number while
// a bill is only shown: what is typed there would change which bill the arrows and Edit act on). The
// user may still go there himself.
void PassOver(QWidget* field, bool passOver);

// The window keeping the keyboard that the widget stands in (the nearest one: a bill window of the
// work area, a window of its own); nullptr when none.
QWidget* WindowOf(const QWidget* widget);

// Whether the widget is a field a user can type into now (shown, enabled, not read-only or locked),
// or a grid that takes edits.
bool TakesTyping(const QWidget* widget);

// The field of the window a message names: the field whose label the text begins with (the longest
// such label, "会员卡号不能为空！" names 会员卡号), or whose label less its closing 号 or 编号 it
// begins with (what the field holds: "会员卡V0001已过期" names 会员卡号), when it takes typing now;
// nullptr when none.
QWidget* FieldNamedBy(QWidget* window, const QString& text);

} // namespace KeyboardHome
