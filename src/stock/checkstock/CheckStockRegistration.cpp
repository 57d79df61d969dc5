/*
 * Ties two window names to functions that each build a new window, so a name is enough to open
 * one.
 */
#include "CheckStockRegistration.h"

#include "FormRegistry.h"
#include "frmGoodsCheckStock.h"
#include "frmGoodsHistoryStock.h"

void RegisterCheckStockWindows()
{
    FormRegistry& registry = FormRegistry::instance();
    registry.Register(QStringLiteral("frmGoodsCheckStock"), [] { return new frmGoodsCheckStock; });
    registry.Register(QStringLiteral("frmGoodsHistoryStock"), [] { return new frmGoodsHistoryStock; });
}
