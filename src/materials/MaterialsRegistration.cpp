/*
 * Ties window names to factories that build a new window at each call. Metal and stone share a
 * class for receipts and another for outgoing bills, told apart by the variant passed in.
 */
#include "MaterialsRegistration.h"

#include "FormRegistry.h"
#include "MaterialVariant.h"
#include "frmMaterialIn.h"
#include "frmMaterialOut.h"
#include "frmMaterialToAmt.h"

// The names of the four variant windows repeat the formName of their variants, so a rename touches
// both places.
void RegisterRawMaterialWindows()
{
    FormRegistry::instance().Register(QStringLiteral("frmMetalMtrIn"),
                                      [] { return new frmMaterialIn(MaterialVariant::Metal()); });
    FormRegistry::instance().Register(QStringLiteral("frmStoneMtrIn"),
                                      [] { return new frmMaterialIn(MaterialVariant::Stone()); });
    FormRegistry::instance().Register(QStringLiteral("frmMetalMtrOut"),
                                      [] { return new frmMaterialOut(MaterialOutVariant::Metal()); });
    FormRegistry::instance().Register(QStringLiteral("frmStoneMtrOut"),
                                      [] { return new frmMaterialOut(MaterialOutVariant::Stone()); });
    FormRegistry::instance().Register(QStringLiteral("frmMaterialToAmt"), [] { return new frmMaterialToAmt; });
}
