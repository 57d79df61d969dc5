/*
 * Gives the form registry a factory that makes a new desk per call.
 */
#include "OnlineOrderRegistration.h"

#include "FormRegistry.h"
#include "frmOnlineOrderManage.h"

void RegisterOnlineOrderWindows()
{
    FormRegistry::instance().Register(QStringLiteral("frmOnlineOrderManage"), [] { return new frmOnlineOrderManage; });
}
