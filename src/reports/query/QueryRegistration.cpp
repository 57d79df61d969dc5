/*
 * Ties two window names to factories in the form registry; each factory call builds a new window.
 */
#include "QueryRegistration.h"

#include "FormRegistry.h"
#include "frmAdvanceConditon.h"
#include "frmQuery.h"

void RegisterQueryWindows()
{
    FormRegistry::instance().RegisterCreator(QStringLiteral("frmQuery"), [] { return new frmQuery; });
    FormRegistry::instance().RegisterCreator(QStringLiteral("frmAdvanceConditon"), [] { return new frmAdvanceConditon; });
}
