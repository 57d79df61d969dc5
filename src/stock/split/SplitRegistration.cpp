/*
 * Supplies the factory from which the dismantling window is built on demand.
 */
#include "SplitRegistration.h"

#include "FormRegistry.h"
#include "frmGoodsSplit.h"

void RegisterSplitWindows()
{
    FormRegistry::instance().Register(QStringLiteral("frmGoodsSplit"), [] { return new frmGoodsSplit; });
}
