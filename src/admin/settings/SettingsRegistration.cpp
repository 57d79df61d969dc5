#include "SettingsRegistration.h"

#include "FormRegistry.h"
#include "frmBalanceSet.h"

void RegisterSettingsWindows()
{
    FormRegistry::instance().Register(QStringLiteral("frmBalanceSet"), [] { return new frmBalanceSet; });
}
