#include "CommandKeys.h"

#include "KeyboardHome.h"
#include "StepBack.h"
#include "WindowFit.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QStringList>
#include <QWidget>

namespace {
namespace command_keys {

// Ctrl+Delete, not Delete: Delete takes lines out of a grid. Ctrl+F, as desktops search; Ctrl+Q for the
// exit, since Ctrl+W and Ctrl+F4 are the frame's own keys for closing a tab (two owners of one key
// would leave it to neither). None of them is taken by an entry field, a grid or the main window.
const std::pair<const char*, QKeyCombination> Keys[] = {
    {"cmdadd", Qt::CTRL | Qt::Key_N},          {"cmdsave", Qt::CTRL | Qt::Key_S},
    {"cmdcheck", QKeyCombination(Qt::Key_F9)}, {"cmduncheck", Qt::SHIFT | Qt::Key_F9},
    {"cmddele", Qt::CTRL | Qt::Key_Delete},    {"cmdprint", Qt::CTRL | Qt::Key_P},
    {"cmdsearch", Qt::CTRL | Qt::Key_F},       {"cmdQuery", Qt::CTRL | Qt::Key_F},
    {"cmd_exit", Qt::CTRL | Qt::Key_Q},        {"cmdExit", Qt::CTRL | Qt::Key_Q},
    {"cmdexit", Qt::CTRL | Qt::Key_Q},         {"cmdAccount", QKeyCombination(Qt::Key_F12)}};

// The entry given up by Esc (撤销): no shortcut of its own, since Esc belongs first to whatever the
// focus is in (a cell being edited, an open list, a field's own use of it). Only an Esc that nothing
// in the window took reaches the window, which steps back one step there (StepBack): the cancel,
// which asks first, is the last step.
const char* const CancelButtons[] = {"cmdcancel", "cmdCancel"};

// The dynamic property keeping a command button's tool tip from before its key was added.
const char* const TipProperty = "tavCommandTip";
// The dynamic property of a window listing the keys its commands took: one key, one command (a key
// two shortcuts share would be left to neither).
const char* const TakenProperty = "tavCommandKeys";

// The window's own button of that name: not one of a window inside it (a report window's panel is
// its own, a side window opened inside the main window is not).
QAbstractButton* ownButton(QWidget* window, const char* name)
{
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>(QString::fromLatin1(name)))
        if (b->window() == window->window())
            return b;
    return nullptr;
}

// Shows the key in the button's tip, after the caption the window formatting gave it.
void showKeyInTip(QAbstractButton* button, const QKeySequence& key)
{
    button->setProperty(tav::CommandKeyProperty, QVariant::fromValue(key));
    const QString caption = button->text().remove(QLatin1Char('&')).trimmed();
    button->setProperty(TipProperty, button->toolTip());
    const QString keyText = key.toString(QKeySequence::NativeText);
    button->setToolTip(caption.isEmpty() ? keyText : caption + QStringLiteral(" (") + keyText + QLatin1Char(')'));
}

// Esc that came up to the window unused steps back one step (StepBack): a cell edit or a refused
// value still standing is given up first; only then does it press the window's 撤销 where the user
// could press it.
class CancelByEscape : public QObject
{
public:
    CancelByEscape(QWidget* window, QAbstractButton* cancel)
        : QObject(window), window_(window), cancel_(cancel)
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() != Qt::Key_Escape || (k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || k->isAutoRepeat())
            return false;
        if (StepBack::Once(window_))
            return true;
        if (!tav::commandReachable(cancel_))
            return false;
        cancel_->click();
        return true;
    }

private:
    QPointer<QWidget> window_;
    QPointer<QAbstractButton> cancel_;
};

} // namespace command_keys
} // namespace

namespace CommandKeys {

void Wire(QWidget* window)
{
    using namespace command_keys;
    if (!window)
        return;
    QStringList taken = window->property(TakenProperty).toStringList();
    for (const auto& [name, combination] : Keys) {
        QAbstractButton* button = ownButton(window, name);
        const QKeySequence key(combination);
        // the first command of the table keeps a key (the bill search's 查询 before a query frame's)
        if (!button || button->property(tav::CommandKeyProperty).isValid() || taken.contains(key.toString()))
            continue;
        taken << key.toString();
        window->setProperty(TakenProperty, taken);
        showKeyInTip(button, key);
        // only while the focus is in this window: every open window has the same keys
        auto* shortcut = new QShortcut(key, window);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, button, [button = QPointer<QAbstractButton>(button)] {
            if (tav::commandReachable(button))
                button->click();
        });
    }
    for (const char* name : CancelButtons) {
        QAbstractButton* cancel = ownButton(window, name);
        if (!cancel || cancel->property(tav::CommandKeyProperty).isValid())
            continue;
        showKeyInTip(cancel, QKeySequence(Qt::Key_Escape));
        window->installEventFilter(new CancelByEscape(window, cancel));
        break;
    }
    KeyboardHome::Keep(window);
    StepBack::Watch();
}

QString TipBeforeKey(const QAbstractButton* button)
{
    if (!button)
        return {};
    const QVariant tip = button->property(command_keys::TipProperty);
    return tip.isValid() ? tip.toString() : button->toolTip();
}

} // namespace CommandKeys
