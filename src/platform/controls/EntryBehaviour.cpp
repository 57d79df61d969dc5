#include "EntryBehaviour.h"

#include "QtTranslation.h"

#include "BoundCombo.h"
#include "BoundText.h"
#include "ValueFormats.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTimer>
#include <optional>

namespace tav {

namespace {

struct Colours
{
    std::optional<QColor> focus;
    std::optional<QColor> normal;
};

Colours& colours()
{
    static Colours c;
    return c;
}

// The control a focused widget belongs to: the widget itself, or the control whose pop-up holds it.
BoundControl* owningControl(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (BoundControl* c = boundControl(p))
            return c;
        if (p->isWindow() && p->windowType() != Qt::Popup)
            return nullptr;
    }
    return nullptr;
}

bool enterMovesOnKind(ControlKind kind)
{
    return isEntryKind(kind) || kind == ControlKind::CheckBox || kind == ControlKind::OptionButton;
}

// Tab's own move, reached from outside the widget.
class FocusAccess : public QWidget
{
public:
    static bool move(QWidget* w, bool next)
    {
        bool (QWidget::*step)(bool) = &FocusAccess::focusNextPrevChild;
        return (w->*step)(next);
    }
};

// Enter on a focused push button presses it, as Space does, whether or not the button stands in a
// dialog (Qt presses only a dialog's buttons, and only those of its own).
bool pressButton(QWidget* focused, const QKeyEvent* k)
{
    auto* button = qobject_cast<QAbstractButton*>(focused);
    if (!button || !(qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button)))
        return false;
    if (heldModifiers(k) & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier))
        return false;
    // a held Enter presses once: its repeats would answer the box the press opens
    if (!button->isEnabled() || !button->isVisible() || k->isAutoRepeat())
        return true;
    button->click();
    return true;
}

const char* const PassedByEnterProperty = "tavPassedByEnter";

// Enter moves on as Tab does, past the fields that take no typing (a greyed catalogue field) and the
// controls it passes over (a command bar, the go-to box): the next field it lands in is one to type
// into. Tab still stops there, for a user who wants to copy or to reach a button.
// The part of a window Tab goes round in: the window, or the window of a work area it stands in.
QWidget* tabRound(QWidget* w)
{
    QWidget* p = w;
    while (p->parentWidget() && !p->isWindow() && p->windowType() != Qt::SubWindow)
        p = p->parentWidget();
    return p;
}

// Whether `to` comes before `from` in the Tab order of their round: Enter went past the end.
bool wentRound(QWidget* from, QWidget* to, bool forward)
{
    QWidget* round = tabRound(from);
    if (!to || to == from || tabRound(to) != round)
        return false;
    int at = 0;
    int fromAt = -1;
    int toAt = -1;
    QWidget* w = round;
    do {
        if (w == from)
            fromAt = at;
        if (w == to)
            toAt = at;
        w = w->nextInFocusChain();
        ++at;
    } while (w && w != round && at < 100000);
    if (fromAt < 0 || toAt < 0)
        return false;
    return forward ? toAt < fromAt : toAt > fromAt;
}

void enterOnward(QWidget* from, bool forward)
{
    const auto stay = [from, forward] {
        // the last field: Enter stays there, never back into a filled field above with its text
        // selected to be overwritten (the commands are the user's next step, by their keys)
        if (QApplication::focusWidget() != from && from->isVisible() && from->isEnabled())
            from->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    };
    moveFocusOn(from, forward);
    QWidget* first = QApplication::focusWidget();
    for (int steps = 0; steps < 200; ++steps) {
        QWidget* now = QApplication::focusWidget();
        if (!now || now == from)
            return;
        if (wentRound(from, now, forward))
            return stay();
        if (!(refusesTyping(now) || isPassedByEnter(now)))
            return;
        moveFocusOn(now, forward);
        if (QApplication::focusWidget() == now || QApplication::focusWidget() == first)
            return; // nothing further takes the focus, or the round is done
    }
}

bool onEnter(QWidget* focused, QKeyEvent* k)
{
    if (pressButton(focused, k))
        return true;
    BoundControl* c = owningControl(focused);
    const Qt::KeyboardModifiers mods = heldModifiers(k);
    if (c && c->enterAction() && focused == c->widget()) {
        if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier))
            return false;
        // a held Enter runs the step once: its repeats would answer the box the step may open
        if (!k->isAutoRepeat()) {
            const std::function<void()> action = c->enterAction(); // the step may replace it
            action();
        }
        return true;
    }
    if (!c || !c->enterMovesOn() || !enterMovesOnKind(c->kind()))
        return false;
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        auto* memo = dynamic_cast<BoundMemo*>(c);
        if (memo && memo == focused && (mods & Qt::ControlModifier) && !memo->isReadOnly()) {
            memo->insertPlainText(QStringLiteral("\n"));
            return true;
        }
        return false;
    }
    QWidget* control = c->widget();
    if (focused != control) {
        // Inside a pop-up: only the list combo's own list is closed on the chosen row and left.
        auto* combo = dynamic_cast<BoundCombo*>(c);
        if (!combo || !combo->isDroppedDown())
            return false;
        combo->hideDropDown(true);
    }
    enterOnward(control, !(mods & Qt::ShiftModifier));
    return true;
}

} // namespace

bool refusesTyping(const QWidget* w)
{
    if (const BoundControl* c = boundControl(w); c && c->isLocked())
        return true;
    if (auto* line = qobject_cast<const QLineEdit*>(w))
        return line->isReadOnly();
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
        return spin->isReadOnly();
    if (auto* memo = qobject_cast<const QPlainTextEdit*>(w))
        return memo->isReadOnly();
    if (auto* text = qobject_cast<const QTextEdit*>(w))
        return text->isReadOnly();
    return false;
}

void setPassedByEnter(QWidget* w, bool passed)
{
    if (w)
        w->setProperty(PassedByEnterProperty, passed);
}

bool isPassedByEnter(const QWidget* w)
{
    return w && w->property(PassedByEnterProperty).toBool();
}

bool isEnterKey(const QKeyEvent* key)
{
    return key && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
}

Qt::KeyboardModifiers heldModifiers(const QKeyEvent* key)
{
    return key ? key->modifiers() & ~Qt::KeypadModifier : Qt::NoModifier;
}

QColor focusBackColor()
{
    return colours().focus.value_or(QColor(Qt::white));
}

QColor normalBackColor()
{
    if (colours().normal)
        return *colours().normal;
    return QApplication::palette().color(QPalette::Base);
}

void setEntryBackColors(const QColor& focus, const QColor& normal)
{
    colours().focus = focus;
    colours().normal = normal;
}

void highlightOnFocus(QWidget* control)
{
    if (!control)
        return;
    setBackColor(control, focusBackColor());
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
        memo->selectAll();
}

void restoreOnLostFocus(QWidget* control)
{
    if (!control)
        return;
    const BoundControl* bound = boundControl(control);
    const bool trims = !bound || !bound->keepsBlanks();
    if (auto* edit = qobject_cast<QLineEdit*>(control); edit && trims) {
        const QString trimmed = trimSpaces(edit->text());
        if (trimmed != edit->text())
            edit->setText(trimmed);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control); memo && trims) {
        const QString trimmed = trimSpaces(memo->toPlainText());
        if (trimmed != memo->toPlainText())
            memo->setPlainText(trimmed);
    }
    setBackColor(control, normalBackColor());
    if (auto* combo = dynamic_cast<BoundCombo*>(control))
        combo->setTag(trimSpaces(combo->text()).isEmpty() ? QString() : combo->boundText());
}

bool moveFocusOn(QWidget* from, bool forward)
{
    return from && FocusAccess::move(from, forward);
}

void moveOnAsEnter(QWidget* from, bool forward)
{
    if (from)
        enterOnward(from, forward);
}

EntryBehaviour::EntryBehaviour(QObject* parent) : QObject(parent)
{
    // A click where nothing takes the keyboard (a label, 保存 or 撤销, the window's frame) leaves it
    // where it was: the widget that had it takes it back before anything else is handled, as no focus
    // change for it (isFieldFocusChange), so the click's command finds it there. (A frame of the work
    // area gives it back by itself; this is for any other holder.)
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        QWidget* back = clickedAway_;
        if (!back || old != back || !now || !now->isAncestorOf(back))
            return;
        clickedAway_ = nullptr;
        if (back->isVisible() && back->isEnabled())
            back->setFocus(Qt::ActiveWindowFocusReason);
    });
}

bool EntryBehaviour::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        if (!isEnterKey(k))
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || w != QApplication::focusWidget())
            return false;
        return onEnter(w, k);
    }
    case QEvent::FocusIn: {
        auto* w = qobject_cast<QWidget*>(watched);
        const BoundControl* c = boundControl(w);
        if (!c || !isEntryKind(c->kind()) || !isFieldFocusChange(w, static_cast<QFocusEvent*>(event)))
            return false;
        setBackColor(w, focusBackColor());
        // Selected once the field has taken the focus (a mouse click would place the cursor first).
        QTimer::singleShot(0, w, [w] {
            if (w->hasFocus())
                highlightOnFocus(w);
        });
        return false;
    }
    case QEvent::FocusOut: {
        auto* w = qobject_cast<QWidget*>(watched);
        clickedAway_ = w && isClickOnHolder(w, static_cast<QFocusEvent*>(event)) ? w : nullptr;
        const BoundControl* c = boundControl(w);
        if (c && isEntryKind(c->kind()) && isFieldFocusChange(w, static_cast<QFocusEvent*>(event)))
            restoreOnLostFocus(w);
        return false;
    }
    default:
        return false;
    }
}

EntryBehaviour* installEntryBehaviour()
{
    static QPointer<EntryBehaviour> installed;
    if (!installed && qApp) {
        installed = new EntryBehaviour(qApp);
        qApp->installEventFilter(installed);
    }
    return installed;
}

void prepareApplication()
{
    // the colours start as white and the palette's base until the start-up sets them
    installEntryBehaviour();
    installQtTranslations();
}

} // namespace tav

#include "moc_EntryBehaviour.cpp"
