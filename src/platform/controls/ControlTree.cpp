/*
 * Flattens a window's widget tree into a list of controls, each with its nearest container.
 * collect() walks down and hands the container along, while immediateContainer() finds it by
 * climbing from the control. The list is built anew on each call, so findControl() costs a full
 * walk.
 */
#include "ControlTree.h"

#include <QStackedWidget>
#include <QWidget>

namespace tav {

namespace {

// Children in creation order; the pages of a stack in their own order, which reparenting on
// insertion does not keep among the children.
QList<QWidget*> orderedChildren(QWidget* parent)
{
    QList<QWidget*> out;
    if (auto* stack = qobject_cast<QStackedWidget*>(parent)) {
        for (int i = 0; i < stack->count(); ++i)
            out << stack->widget(i);
        return out;
    }
    for (QObject* child : parent->children()) {
        if (auto* w = qobject_cast<QWidget*>(child))
            out << w;
    }
    return out;
}

void collect(QWidget* parent, QWidget* container, QVector<ControlEntry>& out)
{
    for (QWidget* w : orderedChildren(parent)) {
        if (w->isWindow())
            continue;
        const ControlKind kind = controlKind(w);
        if (kind == ControlKind::None) {
            // A helper passes on the outer container: a field on a plain widget inside a Frame is
            // recorded under the Frame.
            collect(w, container, out);
            continue;
        }
        out.push_back(ControlEntry{w, container, kind});
        if (isContainerKind(kind))
            collect(w, w, out);
    }
}

} // namespace

QVector<ControlEntry> boundControls(QWidget* window)
{
    QVector<ControlEntry> out;
    if (window)
        collect(window, window, out);
    return out;
}

QWidget* immediateContainer(const QWidget* control, const QWidget* window)
{
    if (!control || !window || control == window)
        return nullptr;
    for (QWidget* p = control->parentWidget(); p; p = p->parentWidget()) {
        // Tested before isWindow(), since the window asked about is usually a window itself and
        // would give nullptr there.
        if (p == window)
            return p;
        if (p->isWindow())
            return nullptr;
        if (isContainerKind(controlKind(p)))
            return p;
    }
    return nullptr;
}

QWidget* findControl(QWidget* window, const QString& name, int index)
{
    for (const ControlEntry& e : boundControls(window)) {
        if (e.widget->objectName() != name)
            continue;
        if (index < 0)
            return e.widget;
        const BoundControl* c = e.control();
        // Widgets without a BoundControl may carry their index as a Qt property; without one they
        // count as -1, which cannot match here.
        const QVariant foreign = e.widget->property("index");
        const int own = c ? c->index() : (foreign.isValid() ? foreign.toInt() : -1);
        if (own == index)
            return e.widget;
    }
    return nullptr;
}

} // namespace tav
