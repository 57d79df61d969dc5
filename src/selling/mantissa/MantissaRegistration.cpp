/*
 * Registers a factory under a window name, so each call builds a new window.
 */
#include "MantissaRegistration.h"

#include "FormRegistry.h"
#include "frmMantissaSetting.h"

void RegisterMantissaWindows()
{
    FormRegistry::instance().Register(QStringLiteral("frmMantissaSetting"),
                                      [] { return new frmMantissaSetting; });
}
