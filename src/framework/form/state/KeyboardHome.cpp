#include "KeyboardHome.h"

#include "FormState.h"

#include "BoundControl.h"
#include "EntryBehaviour.h"
#include "Grid.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHash>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

namespace {
namespace keyboard_home {

// The dynamic property of a window that keeps the keyboard, and of a frame watched for its activation.
const char* const KeptProperty = "tavKeepsKeyboard";
const char* const HostProperty = "tavKeyboardHost";
// A placement is on its way to the window (one at a time).
const char* const PendingProperty = "tavKeyboardPending";
const char* const AfterCommandProperty = "tavKeyboardAfterCommand";
const char* const PassOverProperty = "tavKeyboardPassesOver";

// The commands of a toolbar after which the keyboard goes back to where the window takes typing.
const char* const Commands[] = {"cmdadd",   "cmdedit",  "cmdsave",     "cmdcancel", "cmdCancel", "cmddele",
                                "cmdcheck", "cmduncheck", "cmdfirst",  "cmdPrevious", "cmdnext", "cmdlast",
                                "cmdRefreshData", "cmdAccount"};

// The window keeping the keyboard that the widget stands in (the nearest one); nullptr when none.
QWidget* keptWindowOf(const QWidget* w)
{
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (p->property(KeptProperty).toBool())
            return const_cast<QWidget*>(p);
        if (p->isWindow())
            return nullptr;
    }
    return nullptr;
}

// The window is the one its frame shows to the user now: the active window of a work area, or a
// window of its own.
bool isShownWindow(const QWidget* window)
{
    if (!window || !window->isVisible() || !window->isEnabled() || FormState::IsUnloading(window))
        return false;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        return sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub;
    return true;
}

bool isOwnWidget(const QWidget* window, const QWidget* w)
{
    return w && window && w != window && keptWindowOf(w) == window;
}

bool usable(const QWidget* w)
{
    return w && w->isVisible() && w->isEnabled();
}

const tav::Grid* gridOf(const QWidget* w)
{
    for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
        if (auto* grid = qobject_cast<const tav::Grid*>(p))
            return grid;
    return nullptr;
}

bool isView(const QWidget* w)
{
    return qobject_cast<const QAbstractItemView*>(w) && usable(w);
}

bool inTabOrder(const QWidget* w)
{
    return (w->focusPolicy() & Qt::TabFocus) && usable(w);
}

// The first list, tree or grid of the window a user reaches with Tab.
QWidget* firstView(QWidget* window)
{
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (isOwnWidget(window, w) && inTabOrder(w) && isView(w))
            return w;
    return nullptr;
}

void settle(QWidget* window, bool afterCommand);

void settleLater(QWidget* window, bool afterCommand)
{
    if (!window)
        return;
    if (afterCommand)
        window->setProperty(AfterCommandProperty, true);
    if (window->property(PendingProperty).toBool())
        return;
    window->setProperty(PendingProperty, true);
    QTimer::singleShot(0, window, [guarded = QPointer<QWidget>(window)] {
        if (!guarded)
            return;
        const bool command = guarded->property(AfterCommandProperty).toBool();
        guarded->setProperty(PendingProperty, false);
        guarded->setProperty(AfterCommandProperty, false);
        settle(guarded, command);
    });
}

// The focus into the window now, without waiting (the keys must find it before anything else runs).
void holdInWindow(QWidget* window)
{
    if (isShownWindow(window))
        window->setFocus(Qt::OtherFocusReason);
}

void settle(QWidget* window, bool afterCommand)
{
    if (!isShownWindow(window) || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    // Another window of the desktop has the keyboard (a picker, the bill search): its frame's
    // activation brings the keyboard back here when it closes.
    if (QApplication::activeWindow() && QApplication::activeWindow() != window->window())
        return;
    QWidget* focus = QApplication::focusWidget();
    const bool own = isOwnWidget(window, focus) && usable(focus);
    if (own && KeyboardHome::TakesTyping(focus))
        return;
    // A list, a button or a field the user went to himself stays his, unless a command just ran.
    if (own && !afterCommand)
        return;
    if (focus && focus != window && !own && !afterCommand)
        return;
    QWidget* target = KeyboardHome::FirstTypingField(window);
    if (!target && own && isView(focus))
        return;
    if (!target)
        target = firstView(window);
    if (!target)
        target = window;
    target->setFocus(Qt::OtherFocusReason);
}

// Watches the focus of the whole program for the windows that keep the keyboard, and the frames
// they stand in for their activation.
class Keeper : public QObject
{
public:
    explicit Keeper(QObject* parent) : QObject(parent)
    {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            // The field that had the focus was disabled, hidden or deleted: nothing has it now.
            if (!now) {
                if (QWidget* window = keptWindowOf(old); window && window != old)
                    settleLater(window, false);
                return;
            }
            // A window of its own took the keyboard from a window here (a picker, a dialog): it goes
            // back when that one closes.
            if (QWidget* from = keptWindowOf(old); from && now->window() != from->window())
                lentTo(now->window(), from);
            QWidget* window = keptWindowOf(now);
            if (!window)
                return;
            // the frame the window stands in now (the work area adopts a window after it was made)
            watchHost(window->window());
            // The window itself was given the focus (brought forward by its tab): on to its fields.
            if (now == window)
                settleLater(window, false);
        });
    }

    void watchHost(QWidget* host)
    {
        if (!host || host->property(HostProperty).toBool())
            return;
        host->setProperty(HostProperty, true);
        host->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window the keyboard was lent to has closed: unless the user went to another window
        // meanwhile, the window it came from takes it back, as it was.
        if (event->type() == QEvent::Hide && lent_.contains(watched)) {
            auto* borrower = static_cast<QWidget*>(watched);
            if (borrower->isHidden()) {
                QPointer<QWidget> from = lent_.take(watched);
                borrower->removeEventFilter(this);
                QWidget* active = QApplication::activeWindow();
                if (from && isShownWindow(from) && (!active || active == borrower || active == from->window())) {
                    if (active != from->window())
                        from->window()->activateWindow();
                    if (!usable(from->window()->focusWidget()) || keptWindowOf(from->window()->focusWidget()) != from)
                        from->setFocus(Qt::ActiveWindowFocusReason);
                    settleLater(from, false);
                }
            }
            return false;
        }
        // The frame comes back from a dialog or another window before it gives the focus back to the
        // field that had it. When that field is no longer usable the frame would give it to whatever
        // comes first in it (the module tree): the shown window takes it instead.
        if (event->type() == QEvent::WindowActivate) {
            auto* host = static_cast<QWidget*>(watched);
            if (QWidget* window = usable(host->focusWidget()) ? nullptr : shownWindowOf(host)) {
                holdInWindow(window);
                settleLater(window, false);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void lentTo(QWidget* borrower, QWidget* from)
    {
        if (!borrower || borrower->windowType() == Qt::Popup || borrower->windowType() == Qt::ToolTip)
            return;
        if (!lent_.contains(borrower)) {
            borrower->installEventFilter(this);
            connect(borrower, &QObject::destroyed, this, [this, borrower] { lent_.remove(borrower); });
        }
        lent_.insert(borrower, from);
    }

    QHash<QObject*, QPointer<QWidget>> lent_;

    static QWidget* shownWindowOf(QWidget* host)
    {
        if (host->property(KeptProperty).toBool())
            return host;
        for (QMdiArea* area : host->findChildren<QMdiArea*>()) {
            QMdiSubWindow* sub = area->activeSubWindow();
            if (sub && sub->widget() && sub->widget()->property(KeptProperty).toBool() && isShownWindow(sub->widget()))
                return sub->widget();
        }
        return nullptr;
    }
};

Keeper* keeper()
{
    static QPointer<Keeper> k;
    if (!k && qApp)
        k = new Keeper(qApp);
    return k;
}

} // namespace keyboard_home
} // namespace

namespace KeyboardHome {

void Keep(QWidget* window)
{
    using namespace keyboard_home;
    if (!window || window->property(KeptProperty).toBool())
        return;
    Keeper* k = keeper();
    if (!k)
        return;
    window->setProperty(KeptProperty, true);
    // After a command the keyboard goes back to where the window takes typing (the command's own
    // steps, and any dialog they opened, are over by then).
    for (const char* name : Commands)
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>(QString::fromLatin1(name)))
            if (keptWindowOf(b) == window)
                QObject::connect(b, &QAbstractButton::clicked, window,
                                 [w = QPointer<QWidget>(window)] { settleLater(w, true); });
    k->watchHost(window->window());
}

bool TakesTyping(const QWidget* w)
{
    if (!keyboard_home::usable(w) || tav::refusesTyping(w))
        return false;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QComboBox*>(w))
        return true;
    if (const tav::Grid* grid = keyboard_home::gridOf(w))
        return grid->allowUpdate();
    return false;
}

QWidget* FirstTypingField(QWidget* window)
{
    using namespace keyboard_home;
    if (!window)
        return nullptr;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (isOwnWidget(window, w) && inTabOrder(w) && TakesTyping(w) && !w->property(PassOverProperty).toBool())
            return w;
    return nullptr;
}

void PassOver(QWidget* field, bool passOver)
{
    if (field)
        field->setProperty(keyboard_home::PassOverProperty, passOver);
}

} // namespace KeyboardHome
