/*
 * Hands the form registry a factory for each of three checkout dialogs; a dialog is created when
 * its factory runs, not at registration.
 */
#include "CheckoutRegistration.h"

#include "FormRegistry.h"
#include "frmGoodsSaleAccount.h"
#include "frmGoodsSaleMan.h"
#include "frmGoodsSaleReturn.h"

void RegisterCheckoutWindows()
{
    FormRegistry& r = FormRegistry::instance();
    r.Register(QStringLiteral("frmGoodsSaleAccount"), [] { return new frmGoodsSaleAccount; });
    r.Register(QStringLiteral("frmGoodsSaleMan"), [] { return new frmGoodsSaleMan; });
    r.Register(QStringLiteral("frmGoodsSaleReturn"), [] { return new frmGoodsSaleReturn; });
}
