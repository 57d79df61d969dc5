#include "StepBack.h"

#include "KeyboardHome.h"

#include "Grid.h"
#include "RefusedValue.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QWidget>

namespace {
namespace step_back {

// The grid the widget stands in, up to the window; nullptr when none.
tav::Grid* gridOf(QWidget* w, const QWidget* window)
{
    for (; w && w != window; w = w->parentWidget())
        if (auto* grid = qobject_cast<tav::Grid*>(w))
            return grid;
    return nullptr;
}

// Gives up the refused value of the field or of the control it is part of (a combo's own line).
bool giveUpAround(QWidget* field, const QWidget* window)
{
    for (QWidget* w = field; w && w != window; w = w->parentWidget())
        if (tav::giveUpRefused(w))
            return true;
    return false;
}

// The keyboard leaving a field for another window gives up the value the field's check refused: the
// program's filter sees the field lose the keyboard before the field and its checks do.
class LeavingTheWindow : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusOut || !watched->isWidgetType())
            return false;
        // a message or a dialog over the window, the desktop's other windows, a field's own list:
        // the user comes back to the value as he left it
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        auto* field = static_cast<QWidget*>(watched);
        QWidget* window = KeyboardHome::WindowOf(field);
        // the keyboard goes nowhere (the field was disabled), stays in the window, or goes to what
        // holds the field (a click where nothing takes it, given back at once): the field's own check
        // hears of it as usual
        QWidget* now = QApplication::focusWidget();
        if (!window || !now || now == field || now->isAncestorOf(field) ||
            KeyboardHome::WindowOf(now) == window)
            return false;
        giveUpAround(field, window);
        return false;
    }
};

} // namespace step_back
} // namespace

namespace StepBack {

bool Once(QWidget* window)
{
    using namespace step_back;
    if (!window)
        return false;
    QWidget* focus = QApplication::focusWidget();
    if (focus && !window->isAncestorOf(focus))
        focus = nullptr;
    // a cell being edited: in the grid the keyboard is in, else in any grid of the window in sight
    tav::Grid* editing = gridOf(focus, window);
    if (!editing || !editing->isEditing()) {
        editing = nullptr;
        for (tav::Grid* grid : window->findChildren<tav::Grid*>())
            if (grid->isVisible() && grid->isEditing() && KeyboardHome::WindowOf(grid) == window) {
                editing = grid;
                break;
            }
    }
    if (editing) {
        editing->cancelEdit();
        return true;
    }
    return giveUpAround(focus, window);
}

void Watch()
{
    static QPointer<QObject> watching;
    if (watching || !qApp)
        return;
    watching = new step_back::LeavingTheWindow(qApp);
    qApp->installEventFilter(watching);
}

} // namespace StepBack
