/*
 * Adds two form names to the registry, each with a factory that makes a new window without a
 * parent.
 */
#include "StockModifyRegistration.h"

#include "FormRegistry.h"
#include "frmGoodsModify.h"
#include "frmGoodsModifyPrice.h"

void RegisterStockModifyWindows()
{
    FormRegistry::instance().Register(QStringLiteral("frmGoodsModifyPrice"), [] { return new frmGoodsModifyPrice; });
    FormRegistry::instance().Register(QStringLiteral("frmGoodsModify"), [] { return new frmGoodsModify; });
}
