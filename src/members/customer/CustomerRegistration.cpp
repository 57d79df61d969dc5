/*
 * Ties two form names to factories, so a window is built only when its factory is called.
 */
#include "CustomerRegistration.h"

#include "FormRegistry.h"
#include "frmCashTicketManage.h"
#include "frmCustomer.h"

void RegisterCustomerWindows()
{
    FormRegistry::instance().Register(QStringLiteral("frmCashTicketManage"), [] { return new frmCashTicketManage; });
    FormRegistry::instance().Register(QStringLiteral("frmCustomer"), [] { return new frmCustomer; });
}
