#include "SettingsRegistration.h"

#include "FormRegistry.h"
#include "frmBalanceSet.h"
#include "frmConfig.h"
#include "frmParameter.h"

void RegisterSettingsWindows()
{
    FormRegistry& registry = FormRegistry::instance();
    registry.Register(QStringLiteral("frmBalanceSet"), [] { return new frmBalanceSet; });
    // one editor for the whole run, shown again on every call
    registry.Register(QStringLiteral("frmConfig"), [] { return new frmConfig; });
    registry.RegisterCreator(QStringLiteral("frmParameter"), [] { return new frmParameter; });
}
