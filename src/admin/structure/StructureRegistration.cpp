/*
 * Ties the name "frmDept" to a factory for parentless windows.
 */
#include "StructureRegistration.h"

#include "FormRegistry.h"
#include "frmDept.h"

void RegisterStructureWindows()
{
    FormRegistry::instance().Register(QStringLiteral("frmDept"), [] { return new frmDept; });
}
