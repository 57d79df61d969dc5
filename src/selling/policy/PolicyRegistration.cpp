/*
 * Registers three form names that share one window class; the policy kind passed to the
 * constructor is what sets the windows they open apart.
 */
#include "PolicyRegistration.h"

#include "FormRegistry.h"
#include "frmPolicyBill.h"

void RegisterPolicyWindows()
{
    FormRegistry& registry = FormRegistry::instance();
    registry.Register(QStringLiteral("frmGoodsPrice"), [] { return new frmPolicyBill(PolicyKind::PriceList); });
    registry.Register(QStringLiteral("frmTempGoodsPrice"), [] { return new frmPolicyBill(PolicyKind::TempPrice); });
    registry.Register(QStringLiteral("frmDiscount"), [] { return new frmPolicyBill(PolicyKind::Discount); });
}
