#include "MainWindowRegistration.h"

#include "FormRegistry.h"
#include "frmMDImain.h"

void RegisterMainWindow()
{
    // One main window in a run: the registry keeps it and makes a new one after it was closed.
    FormRegistry::instance().Register(QStringLiteral("frmMDImain"), [] {
        auto* w = new frmMDImain;
        w->setAttribute(Qt::WA_DeleteOnClose);
        return static_cast<QWidget*>(w);
    });
}
