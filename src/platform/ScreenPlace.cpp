#include "ScreenPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace tav {

QRect placeWithin(const QSize& size, const QRect& over, const QRect& area)
{
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter((over.isValid() ? over : area).center());
    if (!area.isValid())
        return placed;
    placed.moveLeft(std::max(area.left(), std::min(placed.left(), area.right() - size.width() + 1)));
    placed.moveTop(std::max(area.top(), std::min(placed.top(), area.bottom() - size.height() + 1)));
    return placed;
}

void placeOnScreen(QWidget* window, const QRect& over)
{
    if (!window)
        return;
    QScreen* screen = over.isValid() ? QGuiApplication::screenAt(over.center()) : nullptr;
    if (!screen)
        screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    // the frame a window manager adds is known only once the window is shown; the window's own size
    // stands for it before
    const QRect frame = window->frameGeometry();
    const QRect placed = placeWithin(frame.size(), over, area);
    // a window's position is its frame's
    window->move(placed.topLeft());
}

} // namespace tav
