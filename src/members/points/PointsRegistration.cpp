/*
 * Registers one factory per points window under its class name; a window comes into being when its
 * factory is called, not at registration.
 */
#include "PointsRegistration.h"

#include "FormRegistry.h"
#include "frmVIPPointsRecharge.h"
#include "frmVipAjustPoint.h"
#include "frmVipExchangeGift.h"

void RegisterPointsWindows()
{
    FormRegistry& registry = FormRegistry::instance();
    registry.Register(QStringLiteral("frmVipAjustPoint"), [] { return new frmVipAjustPoint; });
    registry.Register(QStringLiteral("frmVIPPointsRecharge"), [] { return new frmVIPPointsRecharge; });
    registry.Register(QStringLiteral("frmVipExchangeGift"), [] { return new frmVipExchangeGift; });
}
