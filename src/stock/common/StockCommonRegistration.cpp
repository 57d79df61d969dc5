#include "StockCommonRegistration.h"

#include "FormRegistry.h"
#include "frmSerNoFlow.h"

void RegisterStockCommonWindows()
{
    FormRegistry::instance().Register(QStringLiteral("frmSerNoFlow"), [] { return new frmSerNoFlow; });
}
