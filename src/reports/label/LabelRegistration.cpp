#include "LabelRegistration.h"

#include "FormRegistry.h"
#include "frmLabelPrint.h"

void RegisterLabelWindows()
{
    // one window for every caller: a second label button reuses it and queries again
    FormRegistry::instance().Register(QStringLiteral("frmLabelPrint"), [] { return new frmLabelPrint; });
}
