/*
 * Gives the form registry a factory under each repair window's class name; a window is built only
 * when its factory runs.
 */
#include "RepairRegistration.h"

#include "FormRegistry.h"
#include "frmCustomerRepair.h"
#include "frmCustomerRepairManagement.h"

void RegisterRepairWindows()
{
    FormRegistry::instance().Register(QStringLiteral("frmCustomerRepair"), [] { return new frmCustomerRepair; });
    FormRegistry::instance().Register(QStringLiteral("frmCustomerRepairManagement"),
                                      [] { return new frmCustomerRepairManagement; });
}
