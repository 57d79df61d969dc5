/*
 * Puts a factory for the adjustment window into the registry under its class name.
 */
#include "AdjustRegistration.h"

#include "FormRegistry.h"
#include "frmAdjustGoodsStock.h"

void RegisterAdjustWindows()
{
    FormRegistry::instance().Register(QStringLiteral("frmAdjustGoodsStock"), [] { return new frmAdjustGoodsStock; });
}
