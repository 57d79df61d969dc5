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
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

namespace {
namespace keyboard_home {

// The dynamic property of a window that keeps the keyboard, and of a frame watched for its activation.
const char* const KeptProperty = "tavKeepsKeyboard";
const char* const HostProperty = "tavKeyboardHost";
// A placement is on its way to the window (one at a time), and the strongest reason asked for it.
const char* const PendingProperty = "tavKeyboardPending";
const char* const ReasonProperty = "tavKeyboardReason";
const char* const PassOverProperty = "tavKeyboardPassesOver";
const char* const ShownProperty = "tavKeyboardShown";
// A placement asked for while no window of the desktop was active (a dialog closed, the window below
// not active yet): it waits for the window's frame to be activated, with the strongest reason asked.
const char* const AwaitProperty = "tavKeyboardAwaits";

// Why the keyboard is placed, weakest first: the stronger reason of two asked at once counts.
enum Reason : int {
    Lost = 0,     // the field that had it is gone, or the window itself was given it
    Shown = 1,    // the window was shown for the first time
    Command = 2,  // a command of the toolbar ran
    Begun = 3,    // an entry was begun (new, edit): on to its first field
    Returned = 4, // a dialog or a picker the window opened has closed
};

// The commands of a toolbar after which the keyboard goes back to where the window takes typing.
const char* const Commands[] = {"cmdsave",     "cmdcancel", "cmdCancel", "cmddele",       "cmdcheck",
                                "cmduncheck",  "cmdfirst",  "cmdPrevious", "cmdnext",     "cmdlast",
                                "cmdRefreshData", "cmdAccount"};
// The commands that begin an entry: the keyboard goes to where the entry begins, whatever field
// (of the bill only shown, or the go-to box) had it before.
const char* const BeginCommands[] = {"cmdadd", "cmdedit"};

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

// The window keeping the keyboard that a dialog or picker was opened for: the one it belongs to.
QWidget* ownerOf(const QWidget* dialog)
{
    for (const QWidget* p = dialog ? dialog->parentWidget() : nullptr; p; p = p->parentWidget())
        if (QWidget* kept = keptWindowOf(p))
            return kept;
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

bool passedOver(const QWidget* w)
{
    return w && w->property(PassOverProperty).toBool();
}

// A window of its own that a dialog opened over itself (its message box): it serves that dialog,
// which takes the keyboard back when it closes, not the window behind the dialog.
bool servesAnotherWindow(const QWidget* borrower, const QWidget* from)
{
    const QWidget* parent = borrower ? borrower->parentWidget() : nullptr;
    const QWidget* owner = parent ? parent->window() : nullptr;
    return owner && from && owner != from->window() && !keptWindowOf(parent) && owner->isVisible();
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

// A field of the window the keyboard may be put into now.
bool placeable(const QWidget* window, const QWidget* w)
{
    return isOwnWidget(window, w) && w->focusPolicy() != Qt::NoFocus && KeyboardHome::TakesTyping(w);
}

// The first list, tree or grid of the window a user reaches with Tab.
QWidget* firstView(QWidget* window)
{
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (isOwnWidget(window, w) && inTabOrder(w) && isView(w))
            return w;
    return nullptr;
}

// A message box or input box: it asks about the field the user is in and gives him back to it.
bool isMessage(const QWidget* w)
{
    return qobject_cast<const QMessageBox*>(w) || qobject_cast<const QInputDialog*>(w);
}

// What the keeper knows of one window: its own word on its home, and the last field the user was in.
struct WindowKeys
{
    std::function<QWidget*()> home;
    QPointer<QWidget> last;
    // A field passed over (the go-to box) that took the focus only because the field before it
    // in the Tab order was disabled or hidden (a new bill disables its number): not the user's.
    QPointer<QWidget> drifted;
    // The field that had the keyboard when an entry was begun: the command's own steps put the
    // keyboard elsewhere when they have a place for it.
    QPointer<QWidget> beforeCommand;
};

// A window of its own that took the keyboard from a window here.
struct Lent
{
    QPointer<QWidget> from;  // the window it serves
    QPointer<QWidget> field; // the field that had the keyboard when it opened
    bool message = false;
};

void settle(QWidget* window, Reason reason);

void settleLater(QWidget* window, Reason reason)
{
    if (!window)
        return;
    if (!window->property(PendingProperty).toBool()) {
        window->setProperty(PendingProperty, true);
        window->setProperty(ReasonProperty, int(reason));
        QTimer::singleShot(0, window, [guarded = QPointer<QWidget>(window)] {
            if (!guarded)
                return;
            const auto why = Reason(guarded->property(ReasonProperty).toInt());
            guarded->setProperty(PendingProperty, false);
            settle(guarded, why);
        });
        return;
    }
    if (int(reason) > window->property(ReasonProperty).toInt())
        window->setProperty(ReasonProperty, int(reason));
}

// The focus into the window now, without waiting (the keys must find it before anything else runs).
void holdInWindow(QWidget* window)
{
    if (isShownWindow(window))
        window->setFocus(Qt::OtherFocusReason);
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
                    settleLater(window, Lost);
                return;
            }
            // A window of its own took the keyboard from a window here (a dialog, a picker, a message
            // box): it goes back when that one closes. One opened while no field had the keyboard
            // (the save that opened it had locked the field) serves the window it belongs to, or
            // else the window that had the keyboard last.
            QWidget* from = keptWindowOf(old);
            if (!from && !old) {
                from = ownerOf(now->window());
                if (!from && lastKept_ && isShownWindow(lastKept_))
                    from = lastKept_;
            }
            if (from && now->window() != from->window() && !servesAnotherWindow(now->window(), from))
                lentTo(now->window(), from, keptWindowOf(old) == from ? old : nullptr);
            QWidget* window = keptWindowOf(now);
            if (!window) {
                // The work area itself was given the keyboard (a window of its own opened from the
                // module tree gives it back there when it closes): the window it shows takes it, so
                // that its keys work at once.
                if (QWidget* shown = shownWindowOfArea(now))
                    holdInWindow(shown);
                return;
            }
            lastKept_ = window;
            WindowKeys& own = keys(window);
            // the go-to box, or a place that takes no typing (a button, a tab bar, a message line),
            // took the focus from a field or command that can no longer have it (disabled, hidden: a
            // command that opened another window of the work area): the window's rule places the
            // keyboard, not the Tab order; also when the window is given the keyboard back there later
            if ((passedOver(now) || !KeyboardHome::TakesTyping(now)) && old && keptWindowOf(old) == window
                && (!usable(old) || old->isHidden())) {
                own.drifted = now;
                settleLater(window, Lost);
                return;
            }
            if (!old && now == own.drifted && now != window) {
                settleLater(window, Lost);
                return;
            }
            own.drifted = nullptr;
            if (now != window && KeyboardHome::TakesTyping(now))
                own.last = now;
            // the frame the window stands in now (the work area adopts a window after it was made)
            watchHost(window->window());
            // The window itself was given the focus (brought forward by its tab): on to its fields.
            if (now == window)
                settleLater(window, Lost);
        });
    }

    void watchHost(QWidget* host)
    {
        if (!host || host->property(HostProperty).toBool())
            return;
        host->setProperty(HostProperty, true);
        host->installEventFilter(this);
    }

    void keep(QWidget* window)
    {
        windows_.insert(window, WindowKeys{});
        connect(window, &QObject::destroyed, this, [this, window] { windows_.remove(window); });
        window->installEventFilter(this);
    }

    WindowKeys& keys(QWidget* window) { return windows_[window]; }
    const WindowKeys* findKeys(const QWidget* window) const
    {
        const auto it = windows_.constFind(window);
        return it == windows_.constEnd() ? nullptr : &it.value();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window is shown for the first time: the keyboard to its home.
        if (event->type() == QEvent::Show && windows_.contains(static_cast<QWidget*>(watched))) {
            auto* window = static_cast<QWidget*>(watched);
            if (!window->property(ShownProperty).toBool()) {
                window->setProperty(ShownProperty, true);
                settleLater(window, Shown);
            }
        }
        // The window the keyboard was lent to has closed: unless the user went to another window
        // meanwhile, the window it came from takes it back. A window that hides only to show itself
        // again at once (a picker taking another line) keeps it.
        if (event->type() == QEvent::Hide && lent_.contains(watched)) {
            auto* borrower = static_cast<QWidget*>(watched);
            if (borrower->isHidden()) {
                const Lent lent = lent_.value(watched);
                QTimer::singleShot(0, this, [this, guarded = QPointer<QWidget>(borrower), lent] {
                    if (guarded && guarded->isVisible())
                        return;
                    if (guarded) {
                        lent_.remove(guarded);
                        guarded->removeEventFilter(this);
                    }
                    giveBack(guarded, lent);
                });
            }
            return false;
        }
        // The frame comes back from a dialog or another window before it gives the focus back to the
        // field that had it. When that field is no longer usable the frame would give it to whatever
        // comes first in it (the module tree): the shown window takes it instead.
        if (event->type() == QEvent::WindowActivate && watched->property(HostProperty).toBool()) {
            auto* host = static_cast<QWidget*>(watched);
            QWidget* shown = shownWindowOf(host);
            if (QWidget* window = usable(host->focusWidget()) ? nullptr : shown) {
                holdInWindow(window);
                settleLater(window, Lost);
            }
            // a placement that waited for the activation is made now
            if (shown && shown->property(AwaitProperty).isValid()) {
                const auto reason = Reason(shown->property(AwaitProperty).toInt());
                shown->setProperty(AwaitProperty, QVariant());
                settleLater(shown, reason);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void lentTo(QWidget* borrower, QWidget* from, QWidget* field)
    {
        if (!borrower || borrower->windowType() == Qt::Popup || borrower->windowType() == Qt::ToolTip)
            return;
        if (!lent_.contains(borrower)) {
            borrower->installEventFilter(this);
            connect(borrower, &QObject::destroyed, this, [this, borrower] { lent_.remove(borrower); });
        }
        lent_.insert(borrower, Lent{from, field, isMessage(borrower)});
    }

    static void giveBack(QWidget* borrower, const Lent& lent)
    {
        QWidget* from = lent.from;
        QWidget* active = QApplication::activeWindow();
        if (!from || !isShownWindow(from) || !(!active || active == borrower || active == from->window()))
            return;
        if (active != from->window())
            from->window()->activateWindow();
        // where the window's own steps put the keyboard after it closed stays
        QWidget* had = from->window()->focusWidget();
        const bool placed = usable(had) && keptWindowOf(had) == from;
        // after a message the user goes on in the field it was about, with what he typed there
        if (!placed && lent.message && usable(lent.field) && keptWindowOf(lent.field) == from)
            lent.field->setFocus(Qt::ActiveWindowFocusReason);
        else if (!placed)
            from->setFocus(Qt::ActiveWindowFocusReason);
        settleLater(from, lent.message ? Lost : Returned);
    }

    // The window of the work area the widget is (the area or its viewport) that keeps the keyboard
    // and shows now; nullptr for any other widget.
    static QWidget* shownWindowOfArea(QWidget* w)
    {
        auto* area = qobject_cast<QMdiArea*>(w);
        if (!area && w)
            area = qobject_cast<QMdiArea*>(w->parentWidget());
        QMdiSubWindow* sub = area ? area->activeSubWindow() : nullptr;
        QWidget* window = sub ? sub->widget() : nullptr;
        return window && window->property(KeptProperty).toBool() && isShownWindow(window) ? window : nullptr;
    }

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

    QHash<QObject*, Lent> lent_;
    QHash<const QWidget*, WindowKeys> windows_;
    QPointer<QWidget> lastKept_;
};

Keeper* keeper()
{
    static QPointer<Keeper> k;
    if (!k && qApp)
        k = new Keeper(qApp);
    return k;
}

// The window's own word on its home, when it names a field the keyboard may go to now.
QWidget* windowsHome(QWidget* window)
{
    const Keeper* k = keeper();
    const WindowKeys* keys = k ? k->findKeys(window) : nullptr;
    QWidget* home = keys && keys->home ? keys->home() : nullptr;
    return placeable(window, home) ? home : nullptr;
}

// The last field the user was in, when it still takes typing.
QWidget* lastField(QWidget* window)
{
    const Keeper* k = keeper();
    const WindowKeys* keys = k ? k->findKeys(window) : nullptr;
    QWidget* last = keys ? keys->last.data() : nullptr;
    return placeable(window, last) ? last : nullptr;
}

void settle(QWidget* window, Reason reason)
{
    if (!isShownWindow(window) || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    // Another window of the desktop has the keyboard (a picker, the bill search): its frame's
    // activation brings the keyboard back here when it closes.
    if (QApplication::activeWindow() && QApplication::activeWindow() != window->window())
        return;
    // No window is active (the desktop activates the window below a closed dialog a moment later):
    // whatever the window's focus field is made now, the activation gives the keyboard to it; the
    // placement waits for that activation.
    if (!QApplication::activeWindow()) {
        const QVariant awaits = window->property(AwaitProperty);
        if (!awaits.isValid() || awaits.toInt() < int(reason))
            window->setProperty(AwaitProperty, int(reason));
        return;
    }
    window->setProperty(AwaitProperty, QVariant());
    QWidget* focus = QApplication::focusWidget();
    // the go-to box reached by the Tab order alone is no place the user chose
    const WindowKeys* known = keeper() ? keeper()->findKeys(window) : nullptr;
    const bool drifted = focus && known && known->drifted == focus;
    const bool own = isOwnWidget(window, focus) && usable(focus) && !drifted;
    // a field passed over keeps the keyboard only where the user went himself (Lost, Returned to
    // the field he was in); after a command the work goes on in the window's own fields
    const bool typing = own && KeyboardHome::TakesTyping(focus) && !(passedOver(focus) && reason != Lost);
    QWidget* before = nullptr;
    if (Keeper* k = keeper(); k && reason == Begun) {
        before = k->keys(window).beforeCommand;
        k->keys(window).beforeCommand = nullptr;
    }
    QWidget* target = nullptr;
    switch (reason) {
    case Begun:
        // a field the command's own steps put the keyboard into stays its place; a field the user
        // was in before it does not (the entry begins at its first field)
        if (typing && focus != before)
            return;
        target = windowsHome(window);
        break;
    case Returned:
        // the window's word first: what served it is done, the work goes on where the window says
        target = windowsHome(window);
        if (!target && typing)
            return;
        if (!target)
            target = lastField(window);
        break;
    case Command:
    case Shown:
        // a field the command's own steps put the keyboard into stays its place
        if (typing)
            return;
        target = windowsHome(window);
        break;
    case Lost:
        if (typing)
            return;
        // A list, a button or a field the user went to himself stays his; so does another part of
        // the frame he went to (the module tree).
        if (!drifted && (own || (focus && focus != window)))
            return;
        target = lastField(window);
        if (!target)
            target = windowsHome(window);
        break;
    }
    if (!target)
        target = KeyboardHome::FirstTypingField(window);
    if (!target && own && isView(focus))
        return;
    if (!target)
        target = firstView(window);
    if (!target)
        target = window;
    if (target != focus)
        target->setFocus(Qt::OtherFocusReason);
    // the keyboard's home shows its text selected, so that what is typed (a scan) replaces it
    else if (auto* edit = qobject_cast<QLineEdit*>(target); edit && reason != Lost)
        edit->selectAll();
}

// The text of a label as a caption: without its marks (a mandatory star, the colon, a mnemonic).
QString captionOfLabel(const QLabel* label)
{
    QString caption = label->text();
    caption.remove(u'&').remove(u'*');
    caption = caption.trimmed();
    while (caption.endsWith(u'：') || caption.endsWith(u':'))
        caption.chop(1);
    return caption.trimmed();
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
    k->keep(window);
    // After a command the keyboard goes back to where the window takes typing (the command's own
    // steps, and any dialog they opened, are over by then).
    for (const char* name : Commands)
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>(QString::fromLatin1(name)))
            if (keptWindowOf(b) == window)
                QObject::connect(b, &QAbstractButton::clicked, window,
                                 [w = QPointer<QWidget>(window)] { settleLater(w, Command); });
    for (const char* name : BeginCommands)
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>(QString::fromLatin1(name)))
            if (keptWindowOf(b) == window) {
                QObject::connect(b, &QAbstractButton::pressed, window, [w = QPointer<QWidget>(window)] {
                    if (Keeper* keeper = w ? keyboard_home::keeper() : nullptr)
                        keeper->keys(w).beforeCommand = QApplication::focusWidget();
                });
                QObject::connect(b, &QAbstractButton::clicked, window,
                                 [w = QPointer<QWidget>(window)] { settleLater(w, Begun); });
            }
    k->watchHost(window->window());
    // a window shown already (made visible before its keys were wired) is placed now
    if (window->isVisible()) {
        window->setProperty(ShownProperty, true);
        settleLater(window, Shown);
    }
}

void Begin(QWidget* window)
{
    using namespace keyboard_home;
    if (!window)
        return;
    QWidget* target = windowsHome(window);
    if (!target)
        target = FirstTypingField(window);
    if (!target)
        return;
    target->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(target))
        edit->selectAll();
}

void SetHome(QWidget* window, std::function<QWidget*()> home)
{
    using namespace keyboard_home;
    if (!window)
        return;
    Keep(window);
    if (Keeper* k = keeper())
        k->keys(window).home = std::move(home);
}

QWidget* WindowOf(const QWidget* widget)
{
    return keyboard_home::keptWindowOf(widget);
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

QWidget* FieldNamedBy(QWidget* window, const QString& text)
{
    using namespace keyboard_home;
    const QString said = text.trimmed();
    if (!window || said.isEmpty())
        return nullptr;
    QWidget* named = nullptr;
    qsizetype longest = 0;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        QWidget* field = label->buddy();
        if (!field || !label->isVisible() || !placeable(window, field))
            continue;
        const QString caption = captionOfLabel(label);
        // the field named by its caption, or by what it holds: a number's caption less its 号
        // ("会员卡号": a message about "会员卡V0001" is about that field)
        QStringList names{caption};
        for (const QString& suffix : {QStringLiteral("编号"), QStringLiteral("号")})
            if (caption.endsWith(suffix) && caption.size() - suffix.size() >= 2) {
                names << caption.left(caption.size() - suffix.size());
                break;
            }
        for (const QString& name : names)
            if (!name.isEmpty() && name.size() > longest && said.startsWith(name)) {
                longest = name.size();
                named = field;
            }
    }
    return named;
}

} // namespace KeyboardHome
