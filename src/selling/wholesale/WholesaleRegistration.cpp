/*
 * Hands the form registry a factory under each window's name; every call of one makes a new
 * window.
 */
#include "WholesaleRegistration.h"

#include "FormRegistry.h"
#include "frmGoodsSelfSale.h"
#include "frmGoodsWholesale.h"

void RegisterWholesaleWindows()
{
    FormRegistry& r = FormRegistry::instance();
    r.Register(QStringLiteral("frmGoodsWholesale"), [] { return new frmGoodsWholesale; });
    r.Register(QStringLiteral("frmGoodsSelfSale"), [] { return new frmGoodsSelfSale; });
}
