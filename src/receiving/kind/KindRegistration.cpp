/*
 * Hands the registry a factory lambda, so no frmKind is built at registration.
 */
#include "KindRegistration.h"

#include "FormRegistry.h"
#include "frmKind.h"

void RegisterKindWindows()
{
    FormRegistry::instance().Register(QStringLiteral("frmKind"), [] { return new frmKind; });
}
