#pragma once
// Where the keyboard lives in a window that has the toolbar's keys. The keys work only while the
// focus is inside their window, so the window never lets the focus go: when the field that had it is
// disabled or hidden (a save locks the header, a cancel or a check switches the buttons), when a
// dialog or a picker closes and the field it came from is no longer usable, or when the window is
// brought forward by its tab, the focus comes back to the window (before the events that follow are
// handled) and goes to the first field that takes typing (an entry field that is not read-only, a
// grid that takes edits), else to the first list or tree of the window, else to the window itself. After a command of the toolbar
// (new, edit, save, cancel, check …) the focus goes there too, unless the window put it into a field
// that takes typing. A field the user chose himself is never taken from him.

class QWidget;

namespace KeyboardHome {

// The window keeps the keyboard from now on (once; later calls change nothing). Called with the
// toolbar's keys (CommandKeys::Wire).
void Keep(QWidget* window);

// The first field of the window, in its Tab order, that takes typing; nullptr when none does.
QWidget* FirstTypingField(QWidget* window);

// The field is no place to put the keyboard while passOver holds (a bill's number while a bill is only
// shown: what is typed there would change which bill the arrows and Edit act on). The user may still
// go there himself.
void PassOver(QWidget* field, bool passOver);

// Whether the widget is a field a user can type into now (shown, enabled, not read-only or locked),
// or a grid that takes edits.
bool TakesTyping(const QWidget* widget);

} // namespace KeyboardHome
