#include "PrintingRegistration.h"

#include "FormRegistry.h"
#include "frmPrint.h"
#include "frmPrintBill.h"

void RegisterPrintingWindows()
{
    FormRegistry& registry = FormRegistry::instance();
    // one chooser for the program; every print request gets a print window of its own
    registry.RegisterCreator(QStringLiteral("frmPrintBill"), [] { return frmPrintBill::Instance(); });
    registry.RegisterCreator(QStringLiteral("frmPrint"), [] { return new frmPrint; });
}
