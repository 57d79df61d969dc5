#include "QueryRegistration.h"

#include "FormRegistry.h"
#include "frmQuery.h"

void RegisterQueryWindows()
{
    FormRegistry::instance().RegisterCreator(QStringLiteral("frmQuery"), [] { return new frmQuery; });
}
