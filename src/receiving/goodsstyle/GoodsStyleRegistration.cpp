/*
 * Maps the form name "frmGoodsStyle" to a function that builds the window.
 */
#include "GoodsStyleRegistration.h"

#include "FormRegistry.h"
#include "frmGoodsStyle.h"

void RegisterGoodsStyleWindows()
{
    FormRegistry::instance().Register(QStringLiteral("frmGoodsStyle"), [] { return new frmGoodsStyle; });
}
