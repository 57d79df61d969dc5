#include "HelperWindow.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace {
namespace helper_window {

constexpr const char* EscapeProperty = "tavaroClosesByEscape";

// Esc that reached the window itself: no control inside took it (an open list or editor does).
class EscapeCloser : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                if (auto* w = qobject_cast<QWidget*>(watched)) {
                    w->close();
                    return true;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// When the helper closes, the window it served takes the keyboard and the clicks again.
class ReturnToServed : public QObject
{
public:
    explicit ReturnToServed(QWidget* helper) : QObject(helper) { helper->installEventFilter(this); }
    QPointer<QWidget> served;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && served && watched == parent() && static_cast<QWidget*>(watched)->isHidden()) {
            QWidget* frame = served->window();
            if (frame->isVisible()) {
                frame->activateWindow();
                if (served->isVisible())
                    served->setFocus(Qt::ActiveWindowFocusReason);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// The work area the served window shows in, in global coordinates; empty when it shows in none.
QRect workAreaRect(QWidget* served)
{
    for (QWidget* w = served; w; w = w->parentWidget())
        if (auto* area = qobject_cast<QMdiArea*>(w)) {
            QWidget* view = area->viewport();
            return QRect(view->mapToGlobal(QPoint(0, 0)), view->size());
        }
    // a window of its own (a free picker over a picker): the area is the window
    if (served && served->isVisible()) {
        // the frame of a main window holds a work area: the window's area is that work area
        if (auto* area = served->window()->findChild<QMdiArea*>(); area && area->isVisible())
            return QRect(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());
        return served->window()->frameGeometry();
    }
    return {};
}

} // namespace helper_window
} // namespace

namespace tav {

void closeByEscape(QWidget* helper)
{
    if (!helper || helper->property(helper_window::EscapeProperty).toBool())
        return;
    helper->setProperty(helper_window::EscapeProperty, true);
    helper->installEventFilter(new helper_window::EscapeCloser(helper));
}

DialogOwner::DialogOwner(QWidget* dialog, QWidget* served) : dialog_(dialog)
{
    if (!dialog || !served)
        return;
    // the window the served widget stands in: a window of the work area, or a window of its own
    QWidget* owner = served;
    while (owner->parentWidget() && !owner->isWindow() && !qobject_cast<QMdiSubWindow*>(owner->parentWidget()))
        owner = owner->parentWidget();
    if (owner == dialog || dialog->isAncestorOf(owner) || dialog->parentWidget() == owner)
        return;
    previous_ = dialog->parentWidget();
    owner_ = owner;
    const bool shown = dialog->isVisible();
    dialog->setParent(owner, dialog->windowFlags() | Qt::Window);
    if (shown)
        dialog->show();
}

DialogOwner::~DialogOwner()
{
    if (dialog_ && owner_ && dialog_->parentWidget() == owner_)
        dialog_->setParent(previous_, dialog_->windowFlags());
}

void showHelperWindow(QWidget* helper, QWidget* served, QWidget* focus)
{
    if (!helper)
        return;
    if (!helper->isWindow())
        helper->setWindowFlag(Qt::Window, true);
    closeByEscape(helper);
    helper_window::ReturnToServed* back = nullptr;
    for (QObject* child : helper->children())
        if (auto* r = dynamic_cast<helper_window::ReturnToServed*>(child))
            back = r;
    if (!back)
        back = new helper_window::ReturnToServed(helper);
    back->served = served;
    QRect area = helper_window::workAreaRect(served);
    if (area.isEmpty()) {
        const QScreen* screen = served ? served->screen() : QGuiApplication::primaryScreen();
        area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    }
    // placed when it opens (a window its own loading showed already is placed the first time too)
    if (!helper->isVisible() || !helper->property("tavaroHelperPlaced").toBool()) {
        helper->setProperty("tavaroHelperPlaced", true);
        // the window's own size where it fits, else the area's; centred on the area
        const QSize own = helper->testAttribute(Qt::WA_Resized) ? helper->size() : helper->sizeHint();
        const QSize size = own.expandedTo(helper->minimumSizeHint()).boundedTo(area.size());
        helper->resize(size);
        QRect placed(QPoint(0, 0), size);
        placed.moveCenter(area.center());
        placed.moveLeft(qMax(area.left(), qMin(placed.left(), area.right() - size.width() + 1)));
        placed.moveTop(qMax(area.top(), qMin(placed.top(), area.bottom() - size.height() + 1)));
        helper->move(placed.topLeft());
    }
    helper->show();
    // the frame the window manager adds (and a layout's minimum) only show once it is shown
    const QRect frame = helper->frameGeometry();
    QPoint shift(0, 0);
    if (frame.right() > area.right())
        shift.rx() = area.right() - frame.right();
    if (frame.left() + shift.x() < area.left())
        shift.rx() = area.left() - frame.left();
    if (frame.bottom() > area.bottom())
        shift.ry() = area.bottom() - frame.bottom();
    if (frame.top() + shift.y() < area.top())
        shift.ry() = area.top() - frame.top();
    if (!shift.isNull())
        helper->move(helper->pos() + shift);
    helper->raise();
    helper->activateWindow();
    QWidget* target = focus;
    if (!target) {
        target = helper->focusWidget();
        if (!target || !helper->isAncestorOf(target))
            target = helper->nextInFocusChain();
        while (target && target != helper && helper->isAncestorOf(target)
               && !(target->focusPolicy() & Qt::TabFocus && target->isEnabled() && target->isVisibleTo(helper)))
            target = target->nextInFocusChain();
        if (!target || !helper->isAncestorOf(target))
            target = helper;
    }
    target->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace tav
