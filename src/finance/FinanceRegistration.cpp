/*
 * Ties each finance window's name to a factory that creates the window. The names are the keys of
 * the shared FormRegistry, and nothing is constructed here beyond the factories themselves, so a
 * window comes into being only when its factory is called.
 */
#include "FinanceRegistration.h"

#include "FormRegistry.h"
#include "frmAccountMgr.h"
#include "frmAccountSettlement.h"
#include "frmFinanceCatalogue.h"
#include "frmMarketContract.h"
#include "frmMoneyBill.h"
#include "frmSettlement.h"
#include "frmTransferAccount.h"

void RegisterFinanceWindows()
{
    FormRegistry& registry = FormRegistry::instance();
    // Three catalogues share one window class and differ only in the description passed in; the
    // income and outlay bills do the same with MoneyBillKind.
    registry.Register(QStringLiteral("frmIncome"), [] { return new frmFinanceCatalogue(FinanceCatalogue::Income()); });
    registry.Register(QStringLiteral("frmOutlay"), [] { return new frmFinanceCatalogue(FinanceCatalogue::Outlay()); });
    registry.Register(QStringLiteral("frmAccount"), [] { return new frmFinanceCatalogue(FinanceCatalogue::Account()); });
    registry.Register(QStringLiteral("frmIncomeManagement"), [] { return new frmMoneyBill(MoneyBillKind::Income()); });
    registry.Register(QStringLiteral("frmOutlayManagement"), [] { return new frmMoneyBill(MoneyBillKind::Outlay()); });
    registry.Register(QStringLiteral("frmTransferAccount"), [] { return new frmTransferAccount; });
    registry.Register(QStringLiteral("frmAccountSettlement"), [] { return new frmAccountSettlement; });
    registry.Register(QStringLiteral("frmAccountMgr"), [] { return new frmAccountMgr; });
    registry.Register(QStringLiteral("frmSettlement"), [] { return new frmSettlement; });
    // One class serves both contract windows, and the flag is true for the one registered as
    // frmTempMarketContract.
    registry.Register(QStringLiteral("frmMarketContract"), [] { return new frmMarketContract(false); });
    registry.Register(QStringLiteral("frmTempMarketContract"), [] { return new frmMarketContract(true); });
}
