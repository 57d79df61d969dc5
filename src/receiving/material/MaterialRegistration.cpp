/*
 * Registers two window names with factories, each of which makes a new window every time it is
 * called.
 */
#include "MaterialRegistration.h"

#include "FormRegistry.h"
#include "frmEntrustInImport.h"
#include "frmGoodsInMaterial.h"

void RegisterMaterialWindows()
{
    FormRegistry::instance().Register(QStringLiteral("frmGoodsInMaterial"), [] { return new frmGoodsInMaterial; });
    FormRegistry::instance().Register(QStringLiteral("frmEntrustInImport"), [] { return new frmEntrustInImport; });
}
