/*
 * Builds the customer settlement window, with a material grid and a money grid on two tabs.
 * Settle() empties both, runs SP_Settlement_Cal for the shop, customer and settle date, and fills
 * each grid from the result set named after it. The grids' object names therefore serve both to
 * find them and to pick their results. Editing in the money grid rebinds the account items when
 * the type changes and renews the sums; deleting a row acts on the grid of the open tab.
 */
#include "frmSettlement.h"

#include "BoundCombo.h"
#include "BoundDate.h"
#include "DataSet.h"
#include "ErrorState.h"
#include "FinanceBillHeader.h"
#include "Grid.h"
#include "GridDropDown.h"
#include "GridHelper.h"
#include "Helper.h"
#include "SetData.h"

#include <QAbstractButton>
#include <QDate>
#include <QHBoxLayout>
#include <QTabWidget>

namespace {

// Settle() cuts the first four characters off these names to get the result set: "listMaterial"
// gives "Material", "listAmt" gives "Amt". A new name must keep a prefix of four characters and
// match a result of the procedure.
const QString MaterialList = QStringLiteral("listMaterial");
const QString AmtList = QStringLiteral("listAmt");
const QString SettleSeq = QStringLiteral("seq_no");

// Each column is told explicitly whether it is numeric: with "qty" in the second list, qty becomes
// numeric and remark does not. A name found only in the second list adds no column.
void AddSettlementColumns(tav::Grid& grid, const QStringList& columns, const QStringList& numeric)
{
    for (const QString& field : columns)
        grid.addColumn(field)->setNumeric(numeric.contains(field));
}

bill::Plan CustomerSettlementPlan()
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = QStringLiteral("frmSettlement");
    plan.title = QStringLiteral("客户结算单");
    plan.model = QStringLiteral("Settlement");
    plan.prefix = QStringLiteral("JS");
    plan.cancelName = "cmdCancel";
    // Read by kind and position: Combo(0) is the shop, Combo(1) the customer, Date(0) the bill
    // date and Date(1) the settle date. Swapping the two dates would send the bill date to the
    // calculation.
    plan.header = {
        {FieldKind::Combo, QStringLiteral("dept_no"), QStringLiteral("dept_name"), QStringLiteral("dept_name")},
        {FieldKind::Combo, QStringLiteral("cust_no"), QStringLiteral("cust_name"), QStringLiteral("cust_name")},
        {FieldKind::Combo, QStringLiteral("balance_type_no"), QStringLiteral("balance_type_name"),
         QStringLiteral("balance_type_name")},
        {FieldKind::Date, QStringLiteral("bill_date")},
        {FieldKind::Date, QStringLiteral("settle_date")},
        {FieldKind::Text, QStringLiteral("remark")}};
    bill::GridPlan materials;
    materials.name = MaterialList;
    materials.tableName = QStringLiteral("tbSettlement_dtl_Material");
    materials.numbersOnSave = true; // the money lines are saved as numbered
    materials.columns = [](tav::Grid& grid) {
        AddSettlementColumns(grid,
                             {SettleSeq, "material_no", "material_name", "qty", "wgt", "settle_amt", "sale_kind_no",
                              "sale_kind_name", "stock_manage_no", "stock_manage_name", "remark"},
                             {SettleSeq, "qty", "wgt", "settle_amt"});
    };
    bill::GridPlan amounts;
    amounts.name = AmtList;
    amounts.tableName = QStringLiteral("tbSettlement_Amt");
    amounts.columns = [](tav::Grid& grid) {
        AddSettlementColumns(grid,
                             {SettleSeq, "account_type_no", "account_type_name", "account_item_no", "account_item_name",
                              "settle_amt", "remark"},
                             {SettleSeq, "settle_amt"});
        // Ties the lists to the name columns, since AddSettlementColumns sets up no drop-downs.
        // CellEdited later finds tdd_account_item by this same name.
        grid.column(u"account_type_name")->setDropDown(QStringLiteral("tdd_account_type"));
        grid.column(u"account_item_name")->setDropDown(QStringLiteral("tdd_account_item"));
    };
    amounts.dropDowns = {QStringLiteral("tdd_account_type"), QStringLiteral("tdd_account_item")};
    plan.grids = {materials, amounts};
    plan.functions = {{"cmdSettle", QStringLiteral("结算")},
                      {"cmdDelRow", QStringLiteral("删除行")},
                      {"cmdConfigGrid", QStringLiteral("列设置")}};
    return plan;
}

} // namespace

frmSettlement::frmSettlement(QWidget* parent) : BillWindow(CustomerSettlementPlan(), parent)
{
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("C1Tab"));
    tav::Grid* materials = MaterialGrid();
    tav::Grid* amounts = AmtGrid();
    // removeWidget only takes the grids out of the row's layout; it does not delete them. addTab
    // then makes them pages of the tab widget, which takes their place in the row.
    GridRow()->removeWidget(materials);
    GridRow()->removeWidget(amounts);
    tabs_->addTab(materials, QStringLiteral("材料"));
    tabs_->addTab(amounts, QStringLiteral("金额"));
    GridRow()->addWidget(tabs_, 1);
    Load();
    connect(Button("cmdSettle"), &QAbstractButton::clicked, this, [this] { Settle(); });
    // A money line takes its number from its place when the cursor enters it.
    connect(amounts, &tav::Grid::rowColChanged, this, [amounts] { SharedGridHelper().NumberCurrentRow(*amounts, SettleSeq); });
}

frmSettlement::~frmSettlement() = default;

// Looks the grid up by name on each call, so it keeps working after the grids have moved into the
// tabs.
tav::Grid* frmSettlement::MaterialGrid() const
{
    return GridNamed(MaterialList);
}

tav::Grid* frmSettlement::AmtGrid() const
{
    return GridNamed(AmtList);
}

void frmSettlement::Settle()
{
    GridHelper& grids = SharedGridHelper();
    // Both grids are emptied before the calculation, so a failure leaves no lines of an earlier
    // customer or date on screen.
    grids.ClearGrid(*MaterialGrid());
    grids.ClearGrid(*AmtGrid());
    // The settle date crosses as a date, never as the field's display text.
    const QDate day = Date(1)->value() ? Date(1)->value()->date() : QDate();
    // Drops an older error, so that one pending after the call belongs to this calculation.
    tav::Err::clear();
    // Without a valid settle date the parameter is still sent, as an empty string.
    const DataSetPtr results = SharedHelper().ExecuteQuery(
        QStringLiteral("SP_Settlement_Cal"),
        {"dept_no", Combo(0)->tag().trimmed(), "cust_no", Combo(1)->tag().trimmed(), "settle_date",
         day.isValid() ? QVariant(day) : QVariant(QString())});
    if (!results) {
        // a refused calculation says why instead of looking like nothing to settle
        if (tav::Err::pending()) {
            // The text is copied before clear(), which would otherwise take it away before it is
            // shown. With no error pending, a null result ends quietly.
            const QString why = tav::Err::current().description;
            tav::Err::clear();
            SetData::ShowErrorDescription(why);
        }
        return;
    }
    // Each grid takes the result named after it, so the order in which the procedure returns its
    // results does not matter.
    for (tav::Grid* grid : {MaterialGrid(), AmtGrid()})
        grids.FillRSToGrid(*grid, results->GetResult(grid->objectName().mid(4)), SettleSeq);
}

// NewBillHeader is given only the bill date, so the settle date is set to today separately.
void frmSettlement::AfterNew()
{
    finance::NewBillHeader(Combo(0), Combo(1), Date(0));
    Date(1)->setDate(QDate::currentDate());
}

void frmSettlement::AfterEdit()
{
    finance::EditBillHeader(Combo(0));
}


// After the base's delete the window moves to the last bill.
void frmSettlement::OnDelete()
{
    BillWindow::OnDelete();
    Handler().MoveLastBill();
}

void frmSettlement::DeleteRow()
{
    // The tab pages are the grids themselves, so the open tab tells which one loses its current
    // row. If a page were wrapped in another widget, the cast would give null and nothing would be
    // deleted.
    auto* grid = qobject_cast<tav::Grid*>(tabs_->currentWidget());
    if (grid && SharedGridHelper().IsAllowUpdate(*grid, true))
        SharedGridHelper().RemoveCurrentRow(*grid);
}

void frmSettlement::CellEdited(tav::Grid& grid, int column)
{
    if (&grid != AmtGrid())
        return;
    const tav::GridColumn* col = grid.column(column);
    // A new account type makes the old item wrong, so the item is cleared first and its list then
    // bound by the type's code from the current row, not by the name shown.
    if (col && col->dataField().compare(u"account_type_name", Qt::CaseInsensitive) == 0) {
        SharedHelper().ClearAccountItemOnGrid(&grid);
        const int type = grid.columnIndex(u"account_type_no");
        const int row = grid.currentRow();
        if (tav::GridDropDown* items = grid.dropDown(QStringLiteral("tdd_account_item")); items && type >= 0 && row >= 0)
            SharedHelper().GetAccountTypeItem(items, grid.model()->text(row, type).trimmed());
    }
    // Runs after an edit of any money column, not only settle_amt, and after the item was cleared;
    // the commit comes last.
    SharedGridHelper().CalculateSumOnGrid(grid);
    grid.commitEdit();
}

#include "moc_frmSettlement.cpp"
