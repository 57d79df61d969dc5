#pragma once
// Windows that open over another to serve it (pickers, lists, a bill's search, the stock snapshots):
// they close by Esc as by their exit button, open over the window they serve inside the main window's
// work area (never over the module tree), come up with the keyboard in them, and hand the clicks back to
// the window below when they close.

#include <QPointer>
#include <QWidget>

namespace tav {

// Esc closes the window, as its exit button does; a list, a drop-down or a cell editor open inside it
// takes its own Esc first. A second call changes nothing.
void closeByEscape(QWidget* helper);

// Shows the window (made a top-level window of its own if it is none yet) over `served`: centred on
// the part of the work area `served` shows in (the work area itself when `served` is the work area or
// a window in it; the screen when there is none), moved and shrunk to stay inside that area; then
// raised, activated and given the keyboard (`focus`, or the first control that takes it). Esc closes
// it.
void showHelperWindow(QWidget* helper, QWidget* served, QWidget* focus = nullptr);

// A dialog that serves a window belongs to it while it is open: it opens over that window and,
// whatever its answer, the desktop gives the keyboard back to that window when it closes. `served` is
// the window or any widget of it (a bill's grid); the dialog keeps its own window flags. When the
// guard ends the dialog goes back to the parent it had, so that the window never deletes a dialog it
// does not own (one of the stack, one kept for the next call). Nothing changes without a window.
class DialogOwner
{
public:
    DialogOwner(QWidget* dialog, QWidget* served);
    ~DialogOwner();
    DialogOwner(const DialogOwner&) = delete;
    DialogOwner& operator=(const DialogOwner&) = delete;

private:
    QPointer<QWidget> dialog_;
    QPointer<QWidget> owner_;
    QPointer<QWidget> previous_;
};

} // namespace tav
