// Each library that has windows opened by name registers them here, in the order the start-up has
// always used.
#include "AllWindows.h"

#include "AdjustRegistration.h"
#include "ChartRegistration.h"
#include "CheckStockRegistration.h"
#include "CheckoutRegistration.h"
#include "CustomerRegistration.h"
#include "EmployeeRegistration.h"
#include "FactoryRegistration.h"
#include "FieldNameRegistration.h"
#include "FinanceRegistration.h"
#include "GoodsInRegistration.h"
#include "GoodsKindRegistration.h"
#include "GoodsOutRegistration.h"
#include "GoodsRegistration.h"
#include "GoodsSaleRegistration.h"
#include "GoodsStyleRegistration.h"
#include "GradeRegistration.h"
#include "KindRegistration.h"
#include "LabelRegistration.h"
#include "MainWindowRegistration.h"
#include "MantissaRegistration.h"
#include "MaterialRegistration.h"
#include "MaterialsRegistration.h"
#include "MembersRegistration.h"
#include "OnlineOrderRegistration.h"
#include "PointsRegistration.h"
#include "PolicyRegistration.h"
#include "PrintingRegistration.h"
#include "QueryRegistration.h"
#include "RepairRegistration.h"
#include "RightsRegistration.h"
#include "SearchBillRegistration.h"
#include "SettingsRegistration.h"
#include "SplitRegistration.h"
#include "StockCommonRegistration.h"
#include "StockModifyRegistration.h"
#include "StockSettingsRegistration.h"
#include "StructureRegistration.h"
#include "TransferRegistration.h"
#include "WholesaleRegistration.h"

// Runs straight down the list with no condition, result or error check, so a library left out goes
// unnoticed here: its windows are just not registered by this function. A new library needs two
// edits in this file, the include of its registration header and a call in this body. How many
// windows a call registers, and under which names, is up to the library.
void RegisterAllWindows()
{
    RegisterMainWindow();
    RegisterFieldNameWindow();
    RegisterKindWindows();
    RegisterGoodsKindWindows();
    RegisterGoodsStyleWindows();
    RegisterGoodsWindows();
    RegisterGoodsInWindows();
    RegisterOnlineOrderWindows();
    RegisterRepairWindows();
    RegisterPolicyWindows();
    RegisterPrintingWindows();
    RegisterSearchBillWindow();
    RegisterMantissaWindows();
    RegisterStockCommonWindows();
    RegisterMaterialWindows();
    RegisterLabelWindows();
    RegisterGoodsOutWindows();
    RegisterStockSettingsWindows();
    RegisterFactoryWindows();
    RegisterAdjustWindows();
    RegisterSplitWindows();
    RegisterTransferWindows();
    RegisterStockModifyWindows();
    RegisterGoodsSaleWindows();
    RegisterCheckStockWindows();
    RegisterCheckoutWindows();
    RegisterFinanceWindows();
    RegisterCustomerWindows();
    RegisterSettingsWindows();
    RegisterQueryWindows();
    // Hands the registry only a name and a lambda. The window, its tree and its first read from
    // the server come about when that lambda is called, so this line needs no database.
    RegisterStructureWindows();
    RegisterRightsWindows();
    RegisterMembersWindows();
    // Not a repeat of RegisterMaterialWindows further up: these are two separate functions, and
    // both calls are needed.
    RegisterRawMaterialWindows();
    RegisterPointsWindows();
    RegisterGradeWindows();
    RegisterWholesaleWindows();
    RegisterEmployeeWindows();
    RegisterChartWindows();
}
