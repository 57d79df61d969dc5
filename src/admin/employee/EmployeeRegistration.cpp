/*
 * Each call of the registered lambda allocates a new window without a parent.
 */
#include "EmployeeRegistration.h"

#include "FormRegistry.h"
#include "frmEmployee.h"

void RegisterEmployeeWindows()
{
    FormRegistry::instance().Register(QStringLiteral("frmEmployee"), [] { return new frmEmployee; });
}
