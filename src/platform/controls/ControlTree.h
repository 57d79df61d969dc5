#pragma once
// A window's controls in definition order: the order in which the window creates them, each
// container before the controls inside it (a depth-first walk of the widget tree, siblings in
// creation order). Widgets that are not controls (layout helpers, tab pages, scroll areas) are
// passed through; the insides of a control are not listed; child windows are left out.

#include "BoundControl.h"

#include <QVector>

class QWidget;

namespace tav {

struct ControlEntry
{
    QWidget* widget = nullptr;
    // The nearest enclosing container control, or the window itself for controls outside any.
    QWidget* container = nullptr;
    ControlKind kind = ControlKind::None;

    BoundControl* control() const { return boundControl(widget); } // nullptr for other layers' widgets
};

QVector<ControlEntry> boundControls(QWidget* window);

// The immediate container of one control of the window (see ControlEntry::container); nullptr when
// the widget does not lie inside the window.
QWidget* immediateContainer(const QWidget* control, const QWidget* window);

// The first control in definition order whose name is name and, when index >= 0, whose control-array
// index is index; nullptr when the window has none.
QWidget* findControl(QWidget* window, const QString& name, int index = -1);

template<class T>
T* findControl(QWidget* window, const QString& name, int index = -1)
{
    return dynamic_cast<T*>(findControl(window, name, index));
}

} // namespace tav
