/*
 * Ties three window names to factories in the shared form registry; registering constructs no
 * window, because each one is made only when its factory runs.
 */
#include "GoodsOutRegistration.h"

#include "FormRegistry.h"
#include "frmGoodsMoveBox.h"
#include "frmGoodsOut.h"
#include "frmGoodsReturn.h"

void RegisterGoodsOutWindows()
{
    FormRegistry& registry = FormRegistry::instance();
    registry.Register(QStringLiteral("frmGoodsOut"), [] { return new frmGoodsOut; });
    registry.Register(QStringLiteral("frmGoodsReturn"), [] { return new frmGoodsReturn; });
    registry.Register(QStringLiteral("frmGoodsMoveBox"), [] { return new frmGoodsMoveBox; });
}
