/*
 * Ties the form name "frmGoodsIn" to a factory that makes a new receipt window at each call.
 */
#include "GoodsInRegistration.h"

#include "FormRegistry.h"
#include "frmGoodsIn.h"

void RegisterGoodsInWindows()
{
    FormRegistry::instance().Register(QStringLiteral("frmGoodsIn"), [] { return new frmGoodsIn; });
}
