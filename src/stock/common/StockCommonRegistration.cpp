/*
 * Gives the form registry a factory for each window name: two make a new window per call, the
 * filter's returns the address of one shared instance.
 */
#include "StockCommonRegistration.h"

#include "FormRegistry.h"
#include "frmGoodsStockShow.h"
#include "frmSerFilter.h"
#include "frmSerNoFlow.h"

void RegisterStockCommonWindows()
{
    FormRegistry& forms = FormRegistry::instance();
    forms.Register(QStringLiteral("frmSerNoFlow"), [] { return new frmSerNoFlow; });
    forms.RegisterCreator(QStringLiteral("frmGoodsStockShow"), [] { return new frmGoodsStockShow; });
    forms.RegisterCreator(QStringLiteral("frmSerFilter"), [] { return &frmSerFilter::Instance(); });
}
