/*
 * Hands the registry one factory for each settings window under its form name, so a window is
 * built when its factory runs.
 */
#include "StockSettingsRegistration.h"

#include "FormRegistry.h"
#include "frmFeeManagement.h"
#include "frmStockWarnSetting.h"

void RegisterStockSettingsWindows()
{
    FormRegistry& registry = FormRegistry::instance();
    registry.Register(QStringLiteral("frmFeeManagement"), [] { return new frmFeeManagement; });
    registry.Register(QStringLiteral("frmStockWarnSetting"), [] { return new frmStockWarnSetting; });
}
