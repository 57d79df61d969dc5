/*
 * Runs the income and the outlay bill from one set of methods, with a MoneyBillKind supplying the
 * names and the item look-up. The kind's stem builds the item columns and drop-down names in the
 * plan, the dependent lists in the constructor and the item column that OnSave checks, so these
 * agree only as long as they use the same stem. OnSave commits the open cell, runs the general
 * checks, then the amounts, and hands over to BillWindow::OnSave.
 */
#include "frmMoneyBill.h"

#include "BoundCombo.h"
#include "BoundDate.h"
#include "FinanceBillHeader.h"
#include "FormHelper.h"
#include "Grid.h"
#include "Decimal.h"
#include "Helper.h"

namespace {

bill::Plan MoneyBillPlan(const MoneyBillKind& kind)
{
    bill::Plan plan = finance::BillPlan(kind.formName, kind.title, kind.model, kind.prefix, QStringLiteral("cust_name"));
    // A copy of its own, which the columns function below captures. Stem "income" gives
    // income_type_no, income_no and the drop-down tdd_income.
    const QString s = kind.stem;
    bill::GridPlan lines;
    lines.tableName = QStringLiteral("tb") + kind.model + QStringLiteral("_dtl");
    lines.columns = [s](tav::Grid& grid) {
        finance::AddColumns(grid,
                            {QStringLiteral("seq_no"), s + QStringLiteral("_type_no"), s + QStringLiteral("_type_name"),
                             s + QStringLiteral("_no"), s + QStringLiteral("_name"), QStringLiteral("fAccount_type_no"),
                             QStringLiteral("fAccount_type_name"), QStringLiteral("fAccount_no"),
                             QStringLiteral("fAccount_name"), QStringLiteral("amount"), QStringLiteral("remark")},
                            {s + QStringLiteral("_type_name"), s + QStringLiteral("_name"),
                             QStringLiteral("fAccount_type_name"), QStringLiteral("fAccount_name")});
    };
    lines.dropDowns = {QStringLiteral("tdd_") + s + QStringLiteral("_type"), QStringLiteral("tdd_") + s,
                       QStringLiteral("tdd_fAccount_type"), QStringLiteral("tdd_fAccount")};
    plan.grids = {lines};
    return plan;
}

} // namespace

// The values follow the field order of MoneyBillKind. The last is the look-up that fills the item
// list for a given kind code.
MoneyBillKind MoneyBillKind::Income()
{
    return {QStringLiteral("frmIncomeManagement"), QStringLiteral("收入单"), QStringLiteral("IncomeManagement"),
            QStringLiteral("SRGL"), QStringLiteral("income"),
            [](QObject* dd, const QString& kind) { SharedHelper().GetIncome(dd, kind); }};
}

MoneyBillKind MoneyBillKind::Outlay()
{
    return {QStringLiteral("frmOutlayManagement"), QStringLiteral("支出单"), QStringLiteral("OutlayManagement"),
            QStringLiteral("ZCGL"), QStringLiteral("outlay"),
            [](QObject* dd, const QString& kind) { SharedHelper().Getoutlay(dd, kind); }};
}

frmMoneyBill::frmMoneyBill(const MoneyBillKind& kind, QWidget* parent)
    : BillWindow(MoneyBillPlan(kind), parent), stem_(kind.stem)
{
    const QString s = kind.stem;
    // Two dependencies per line: the item on its own type, and the financial account as described
    // by AccountList for the shop in Combo(0). WireLines and CellEdited must work from the same
    // lists, so both take lists_.
    lists_ = {{s + QStringLiteral("_type_name"), s + QStringLiteral("_type_no"), s + QStringLiteral("_name"),
               s + QStringLiteral("_no"), QStringLiteral("tdd_") + s, kind.itemLookUp},
              finance::AccountList(QString(), Combo(0))};
    Load();
    finance::WireLines(this, *listGrid(), lists_, Combo(0));
}

frmMoneyBill::~frmMoneyBill() = default;

void frmMoneyBill::AfterNew()
{
    finance::NewBillHeader(Combo(0), Combo(1), Date(0));
}

void frmMoneyBill::AfterEdit()
{
    finance::EditBillHeader(Combo(0));
}

// Every line with an item books an amount above zero; the server refuses the others with the same
// words, this only says so before the round trip, at the cell to mend.
bool frmMoneyBill::OnSave()
{
    tav::Grid& grid = *listGrid();
    // The checks below read the model, so a cell still being edited has to be committed first; if
    // that is refused, nothing is saved.
    if (!grid.commitEdit())
        return false;
    // the header's and the lines' own refusals first (a required account left empty), as the server's
    if (!Handler().isView() && (!SharedFormHelper().ValidateMustInput(this) || !Handler().HoldsLines()))
        return false;
    const int item = grid.columnIndex(stem_ + QStringLiteral("_no"));
    const int amount = grid.columnIndex(QStringLiteral("amount"));
    // In view state, or when either column is missing, no row is checked and the base decides
    // alone.
    for (int row = 0; !Handler().isView() && item >= 0 && amount >= 0 && row < grid.model()->dataRowCount(); ++row) {
        if (grid.model()->text(row, item).trimmed().isEmpty())
            continue;
        // Commas are removed as group separators: "1,250.50" is read as 1250.50 and passes. Zero,
        // a negative amount and text that yields no number all stop the save.
        const auto value = tav::Decimal::parse(grid.model()->text(row, amount).trimmed().remove(u','));
        if (value && *value > tav::Decimal(0))
            continue;
        SharedHelper().ShowMessage(QStringLiteral("finance.amount.notPositive"), {QString::number(row + 1)});
        grid.setCurrentCell(row, amount);
        grid.setFocus();
        return false;
    }
    return BillWindow::OnSave();
}

// The list clears what depends on the edited column; for columns outside lists_ there is nothing
// to do here.
void frmMoneyBill::CellEdited(tav::Grid& grid, int column)
{
    finance::ClearDependent(grid, column, lists_);
}

#include "moc_frmMoneyBill.cpp"
