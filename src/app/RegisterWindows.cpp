/*
 * Runs one registration function after another, so that windows can later be made by name through
 * the form registry. Control passes through once and nothing is returned: each library tells the
 * registry about its own windows, as RegisterStructureWindows does with a name and a factory for
 * frmDept. No state is kept here between the calls.
 */
#include "RegisterWindows.h"

#include "FieldNameRegistration.h"
#include "GoodsInRegistration.h"
#include "GoodsKindRegistration.h"
#include "GoodsRegistration.h"
#include "GoodsStyleRegistration.h"
#include "KindRegistration.h"
#include "MainWindowRegistration.h"
#include "OnlineOrderRegistration.h"
#include "RepairRegistration.h"
#include "PrintingRegistration.h"
#include "SearchBillRegistration.h"
#include "MantissaRegistration.h"
#include "StockCommonRegistration.h"
#include "TransferRegistration.h"
#include "MaterialRegistration.h"
#include "LabelRegistration.h"
#include "GoodsOutRegistration.h"
#include "StockSettingsRegistration.h"
#include "FactoryRegistration.h"
#include "AdjustRegistration.h"
#include "SplitRegistration.h"
#include "StockModifyRegistration.h"
#include "GoodsSaleRegistration.h"
#include "CheckStockRegistration.h"
#include "CheckoutRegistration.h"
#include "FinanceRegistration.h"
#include "CustomerRegistration.h"
#include "SettingsRegistration.h"
#include "QueryRegistration.h"
#include "StructureRegistration.h"
#include "RightsRegistration.h"
#include "MembersRegistration.h"
#include "MaterialsRegistration.h"
#include "GradeRegistration.h"
#include "WholesaleRegistration.h"
#include "EmployeeRegistration.h"
#include "ChartRegistration.h"
#include "PolicyRegistration.h"
#include "PointsRegistration.h"

// The body alone sets the order of registration; the includes stand in a different one.
// PolicyRegistration.h, for example, is next to last above, while its windows are registered
// tenth. Sorting the includes therefore changes nothing, but moving a call does.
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
    RegisterStructureWindows();
    RegisterRightsWindows();
    RegisterMembersWindows();
    // The counterpart of RegisterMaterialWindows above, under a name of its own; dropping either
    // call would leave that library's windows out.
    RegisterRawMaterialWindows();
    RegisterPointsWindows();
    RegisterGradeWindows();
    RegisterWholesaleWindows();
    RegisterEmployeeWindows();
    RegisterChartWindows();
}
