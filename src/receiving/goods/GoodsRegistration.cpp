/*
 * Registers a lambda that builds a new frmGoods per call.
 */
#include "GoodsRegistration.h"

#include "FormRegistry.h"
#include "frmGoods.h"

void RegisterGoodsWindows()
{
    FormRegistry::instance().Register(QStringLiteral("frmGoods"), [] { return static_cast<QWidget*>(new frmGoods); });
}
