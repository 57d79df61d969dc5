#include "MaterialsRegistration.h"

#include "FormRegistry.h"
#include "MaterialVariant.h"
#include "frmMaterialIn.h"

void RegisterRawMaterialWindows()
{
    FormRegistry::instance().Register(QStringLiteral("frmMetalMtrIn"),
                                      [] { return new frmMaterialIn(MaterialVariant::Metal()); });
    FormRegistry::instance().Register(QStringLiteral("frmStoneMtrIn"),
                                      [] { return new frmMaterialIn(MaterialVariant::Stone()); });
}
