/*
 * Enters a factory for chart windows in the form registry by name.
 */
#include "ChartRegistration.h"

#include "FormRegistry.h"
#include "FrmReportChart.h"

void RegisterChartWindows()
{
    FormRegistry::instance().RegisterCreator(QStringLiteral("FrmReportChart"), [] { return new FrmReportChart; });
}
