#include "StockSettingsRegistration.h"

#include "FormRegistry.h"
#include "frmFeeManagement.h"

void RegisterStockSettingsWindows()
{
    FormRegistry::instance().Register(QStringLiteral("frmFeeManagement"), [] { return new frmFeeManagement; });
}
