#pragma once
// Where a top-level window opens: centred over the window it comes from (else in the middle of the
// screen), and moved as little as needed to lie wholly within the screen's work area. A window centred
// over a small one near an edge (the updater over the login window) would otherwise open partly off
// the screen.

#include <QRect>

class QWidget;

namespace tav {

// The place of a window of `size` centred over `over` (an invalid rectangle: over `area`), moved into
// `area`; a window larger than the area keeps its top left corner inside it.
QRect placeWithin(const QSize& size, const QRect& over, const QRect& area);

// Moves the window there, its frame included once it has one: on the screen under `over`'s middle (else
// the window's own screen, else the primary one), within that screen's work area.
void placeOnScreen(QWidget* window, const QRect& over = {});

} // namespace tav
