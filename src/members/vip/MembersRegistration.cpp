/*
 * Hands the form registry three window names, each with a factory lambda that creates a new window
 * without a parent on every call.
 */
#include "MembersRegistration.h"

#include "FormRegistry.h"
#include "frmQueryVIP.h"
#include "frmSendMsg.h"
#include "frmVIP.h"

void RegisterMembersWindows()
{
    FormRegistry::instance().Register(QStringLiteral("frmVip"), [] { return new frmVIP; });
    FormRegistry::instance().Register(QStringLiteral("frmQueryVIP"), [] { return new frmQueryVIP; });
    FormRegistry::instance().Register(QStringLiteral("frmSendMsg"), [] { return new frmSendMsg; });
}
