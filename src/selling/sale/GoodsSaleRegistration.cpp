/*
 * Ties the name "frmGoodsSale" to a factory creating a parentless window.
 */
#include "GoodsSaleRegistration.h"

#include "FormRegistry.h"
#include "frmGoodsSale.h"

void RegisterGoodsSaleWindows()
{
    FormRegistry::instance().Register(QStringLiteral("frmGoodsSale"), [] { return new frmGoodsSale; });
}
