/*
 * Builds the transfer bill window from a plan: a customer header and one grid whose lines name an
 * account to take from and one to pay into. BillWindow makes the controls from the plan, then the
 * constructor fills lists_, loads the window and wires the lines. lists_ is shared by that wiring
 * and by every later cell edit.
 */
#include "frmTransferAccount.h"

#include "FinanceBillHeader.h"
#include "Grid.h"

namespace {

bill::Plan TransferPlan()
{
    // The customer combo shows its name from goods_out_type_name, which the header view gives.
    bill::Plan plan = finance::BillPlan(QStringLiteral("frmTransferAccount"), QStringLiteral("转账单"),
                                        QStringLiteral("TransferAccount"), QStringLiteral("TFA"),
                                        QStringLiteral("goods_out_type_name"));
    bill::GridPlan lines;
    lines.tableName = QStringLiteral("tbTransferAccount_dtl");
    lines.columns = [](tav::Grid& grid) {
        QStringList columns{QStringLiteral("seq_no")};
        QStringList lists;
        // Both sides get the same four columns, told apart by prefix: "out_" gives
        // out_fAccount_no, "in_" gives in_fAccount_no. The tdd_ drop-downs below carry the same
        // field names and must change with them.
        for (const char* side : {"out_", "in_"}) {
            columns << side + QStringLiteral("fAccount_type_no") << side + QStringLiteral("fAccount_type_name")
                    << side + QStringLiteral("fAccount_no") << side + QStringLiteral("fAccount_name");
            lists << side + QStringLiteral("fAccount_type_name") << side + QStringLiteral("fAccount_name");
        }
        columns << QStringLiteral("amount") << QStringLiteral("remark");
        finance::AddColumns(grid, columns, lists);
    };
    lines.dropDowns = {QStringLiteral("tdd_out_fAccount_type"), QStringLiteral("tdd_out_fAccount"),
                       QStringLiteral("tdd_in_fAccount_type"), QStringLiteral("tdd_in_fAccount")};
    plan.grids = {lines};
    return plan;
}

} // namespace

frmTransferAccount::frmTransferAccount(QWidget* parent) : BillWindow(TransferPlan(), parent)
{
    // Combo(0) already exists here, because the base constructor builds the header. lists_ must be
    // filled before WireLines takes it.
    lists_ = {finance::AccountList(QStringLiteral("in_"), Combo(0)), finance::AccountList(QStringLiteral("out_"), Combo(0))};
    Load();
    finance::WireLines(this, *listGrid(), lists_, Combo(0));
}

frmTransferAccount::~frmTransferAccount() = default;

void frmTransferAccount::AfterNew()
{
    finance::NewBillHeader(Combo(0), Combo(1), Date(0));
}

void frmTransferAccount::AfterEdit()
{
    finance::EditBillHeader(Combo(0));
}

void frmTransferAccount::CellEdited(tav::Grid& grid, int column)
{
    // The base resolves a typed code to its name before it calls this.
    finance::ClearDependent(grid, column, lists_);
}

#include "moc_frmTransferAccount.cpp"
