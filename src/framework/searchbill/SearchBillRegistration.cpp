/*
 * Gives the form registry a creator that builds a new search window per call.
 */
#include "SearchBillRegistration.h"

#include "FormRegistry.h"
#include "frmSearchBill.h"

void RegisterSearchBillWindow()
{
    FormRegistry::instance().RegisterCreator(QStringLiteral("frmSearchBill"), [] { return new frmSearchBill; });
}
