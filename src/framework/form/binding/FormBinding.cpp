/*
 * Stateless look-ups shared by the binding code: the word for an action, the form around a
 * control, and whether a control is a data grid.
 */
#include "FormBinding.h"

#include "ControlTree.h"
#include "Grid.h"

#include <QMdiSubWindow>

QString FormBinding::ActionText(int actionMode)
{
    // The order must follow ShowAction: 3 gives "NEXT", while 7 or -1 gives an empty string.
    static const char* const texts[] = {"BYNO", "FIRST", "PRE", "NEXT", "LAST", "INI", "BYSER"};
    return actionMode >= 0 && actionMode <= BYSER ? QString::fromLatin1(texts[actionMode]) : QString();
}

QWidget* FormBinding::FormOf(QWidget* ctl)
{
    QWidget* w = ctl;
    while (w && !w->isWindow()) {
        QWidget* p = w->parentWidget();
        if (!p || qobject_cast<QMdiSubWindow*>(p))
            break;
        w = p;
    }
    return w;
}

tav::Grid* FormBinding::DataGrid(QWidget* ctl)
{
    if (tav::controlKind(ctl) != tav::ControlKind::TDBGrid)
        return nullptr;
    if (ctl->objectName().trimmed().startsWith(QLatin1String("list_"), Qt::CaseInsensitive))
        return nullptr;
    return qobject_cast<tav::Grid*>(ctl);
}
