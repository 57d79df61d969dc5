/*
 * The registered lambda allocates a new window, which deletes itself once closed.
 */
#include "RightsRegistration.h"

#include "FormRegistry.h"
#include "frmRight.h"

void RegisterRightsWindows()
{
    FormRegistry::instance().Register(QStringLiteral("frmRight"), [] { return new frmRight; });
}
