/*
 * Ties the form name "frmGoodsKind" to a factory for new catalogue windows.
 */
#include "GoodsKindRegistration.h"

#include "FormRegistry.h"
#include "frmGoodsKind.h"

void RegisterGoodsKindWindows()
{
    FormRegistry::instance().Register(QStringLiteral("frmGoodsKind"), [] { return new frmGoodsKind; });
}
