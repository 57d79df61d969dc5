/*
 * Ties two window names to factories; each factory call makes a new window without a parent.
 */
#include "TransferRegistration.h"

#include "FormRegistry.h"
#include "frmGoodsCheckIn.h"
#include "frmGoodsMove.h"

void RegisterTransferWindows()
{
    FormRegistry::instance().Register(QStringLiteral("frmGoodsMove"), [] { return new frmGoodsMove; });
    FormRegistry::instance().Register(QStringLiteral("frmGoodsCheckIn"), [] { return new frmGoodsCheckIn; });
}
