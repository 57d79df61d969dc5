/*
 * Hands the form registry three window names, each with a function that builds a new window
 * without a parent whenever the registry calls it.
 */
#include "FactoryRegistration.h"

#include "FormRegistry.h"
#include "frmGoodsInSettlement.h"
#include "frmGoodsOutFactory.h"
#include "frmGoodsReturnFactory.h"

void RegisterFactoryWindows()
{
    FormRegistry& registry = FormRegistry::instance();
    registry.Register(QStringLiteral("frmGoodsInSettlement"), [] { return new frmGoodsInSettlement; });
    registry.Register(QStringLiteral("frmGoodsOutFactory"), [] { return new frmGoodsOutFactory; });
    registry.Register(QStringLiteral("frmGoodsReturnFactory"), [] { return new frmGoodsReturnFactory; });
}
