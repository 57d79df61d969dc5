#include "ProgramRestart.h"

#include "modMain.h"

#include <QApplication>
#include <QMetaObject>
#include <QWidget>

bool RestartThroughStartUp()
{
    modMain::CurrentForm() = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != u"frmMDImain" || w->metaObject()->indexOfMethod("ReLogin()") < 0)
            continue;
        // queued: the window that asks has closed before the main window asks every window to close
        return QMetaObject::invokeMethod(w, "ReLogin", Qt::QueuedConnection);
    }
    return false;
}
