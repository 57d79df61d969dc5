#include "frmMaterialToAmt.h"

#include "BoundCombo.h"
#include "BoundDate.h"
#include "Grid.h"
#include "GridDropDown.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "RecordSet.h"
#include "SellingAuth.h"

#include <QDateTime>

namespace {

const QString AccountItemList = QStringLiteral("tdd_account_item");

bill::Plan materialToAmtPlan()
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = QStringLiteral("frmMaterialToAmt");
    plan.title = QStringLiteral("料转款单");
    plan.model = QStringLiteral("MaterialToAmt");
    plan.prefix = QStringLiteral("LK");
    plan.header = {{FieldKind::Date, QStringLiteral("bill_date")},
                   {FieldKind::Combo, QStringLiteral("dept_no"), QStringLiteral("dept_name"), QStringLiteral("out_dept_name")},
                   {FieldKind::Combo, QStringLiteral("cust_no"), QStringLiteral("cust_name")},
                   {FieldKind::Text, QStringLiteral("remark")}};
    bill::GridPlan lines;
    lines.tableName = QStringLiteral("tbMaterialToAmt_dtl");
    lines.columns = [](tav::Grid& grid) {
        for (const char* field : {"seq_no", "ser_no", "qty", "wgt", "qty_price", "wgt_price", "amt", "account_type_no",
                                  "account_type_name", "account_item_no", "account_item_name", "remark"})
            grid.addColumn(QString::fromLatin1(field));
        for (const char* field : {"seq_no", "qty", "wgt", "qty_price", "wgt_price", "amt"})
            grid.column(QString::fromLatin1(field))->setNumeric(true);
        grid.column(u"account_type_name")->setDropDown(QStringLiteral("tdd_account_type"));
        grid.column(u"account_item_name")->setDropDown(AccountItemList);
    };
    lines.dropDowns = {QStringLiteral("tdd_account_type"), AccountItemList};
    plan.grids = {lines};
    plan.functions = {{"cmdDelRow", QStringLiteral("删除行")}, {"cmdConfigGrid", QStringLiteral("列设置")}};
    plan.cancelName = "cmdCancel";
    return plan;
}

} // namespace

frmMaterialToAmt::frmMaterialToAmt(QWidget* parent) : BillWindow(materialToAmtPlan(), parent)
{
    Load();
    // The item list follows the line whose item is about to be chosen, not the type chosen last.
    connect(listGrid(), &tav::Grid::rowColChanged, this, [this] {
        tav::Grid& g = *listGrid();
        const tav::GridColumn* col = g.column(g.currentColumn());
        if (col && col->dataField() == u"account_item_name")
            LoadItemsOfRow(g.currentRow());
    });
}

frmMaterialToAmt::~frmMaterialToAmt() = default;

QString frmMaterialToAmt::AmountFormula()
{
    return QStringLiteral("{qty} * {qty_price} + {wgt} * {wgt_price}");
}

void frmMaterialToAmt::AfterNew()
{
    Helper& helper = SharedHelper();
    Combo(0)->setEnabled(true); // an edit before may have fixed it
    helper.SetComboText(Combo(0), helper.GetDeptByEmpl(Combo(0)).trimmed());
    Date(0)->setValue(QDateTime::currentDateTime());
}

void frmMaterialToAmt::AfterEdit()
{
    // the department of a saved bill is not changed
    Combo(0)->setEnabled(false);
}

void frmMaterialToAmt::LoadItemsOfRow(int row)
{
    tav::Grid& g = *listGrid();
    if (row < 0 || row >= g.rowCount())
        return;
    if (tav::GridDropDown* items = g.dropDown(AccountItemList))
        SharedHelper().GetAccountTypeItem(items, g.model()->text(row, g.columnIndex(u"account_type_no")).trimmed());
}

void frmMaterialToAmt::LookUpMaterial(int row, int column)
{
    tav::Grid& grid = *listGrid();
    tav::GridModel& m = *grid.model();
    const QString code = m.text(row, column).trimmed();
    // the material as the customer's account keeps it, and what he holds of it in this department
    const tav::RecordSetPtr material = SharedHelper().ExecuteQueryWithParamArray(
        QStringLiteral("sp_MaterialToAmt_material"),
        {QStringLiteral("dept_no"), Combo(0)->tag().trimmed(), QStringLiteral("cust_no"), Combo(1)->tag().trimmed(),
         QStringLiteral("code"), code});
    if (!material)
        return; // the data layer has said why
    // A refused code stays where it was typed, selected, to be corrected there: the commit under way
    // puts the line back as it was and the keyboard into that cell's editor again.
    if (material->isEmpty()) {
        SharedHelper().ShowMessage(QStringLiteral("main.MaterialNo.notExists"), {code});
        grid.holdCurrent();
        return;
    }
    const auto amount = [&material](const char* field) {
        return tav::toDecimal(material->value(0, QString::fromLatin1(field))).value_or(tav::Decimal(0));
    };
    if (!Combo(1)->tag().trimmed().isEmpty() && amount("qty").isZero() && amount("wgt").isZero()) {
        SharedHelper().ShowMessage(QStringLiteral("MaterialToAmt.material.none"),
                                   {Combo(1)->text().trimmed(), material->value(0, QStringLiteral("material_name")).toString()});
        grid.holdCurrent();
        return;
    }
    // a bar code or material kind stands for the key the account keeps it under
    m.setText(row, column, material->value(0, QStringLiteral("material_no")).toString().trimmed());
    // a metal goes at the day's price of that metal, any other material at what the customer's account
    // books it at, unless a supervisor agrees to another
    const bool metal = material->value(0, QStringLiteral("is_metal")).toInt() != 0;
    const QVariant price = material->value(0, metal ? QStringLiteral("day_prc") : QStringLiteral("cost_prc"));
    const bool byWeight = metal || material->value(0, QStringLiteral("by_wgt")).toInt() != 0;
    const int col = grid.columnIndex(byWeight ? u"wgt_price" : u"qty_price");
    if (col >= 0 && !price.isNull()) {
        m.setText(row, col, price.toString());
        QString formula = AmountFormula();
        SharedGridHelper().CalculateFormelaInArray(grid, row, QStringLiteral("amt"), formula);
    }
}

bool frmMaterialToAmt::OnSave()
{
    if (!BillWindow::OnSave())
        return false;
    // a price the server leaves to a supervisor: the one at hand is asked now
    sellingauth::AfterSave(*this);
    return true;
}

void frmMaterialToAmt::OnCheck(long value)
{
    if (sellingauth::BeforeCheck(*this, value))
        BillWindow::OnCheck(value);
}

void frmMaterialToAmt::CellEdited(tav::Grid& grid, int column)
{
    const tav::GridColumn* col = grid.column(column);
    const int row = grid.currentRow();
    if (!col || row < 0 || row >= grid.rowCount())
        return;
    const QString field = col->dataField().toUpper();
    tav::GridModel& m = *grid.model();
    if (field == u"SER_NO") {
        LookUpMaterial(row, column);
    } else if (field == u"QTY" || field == u"QTY_PRICE" || field == u"WGT" || field == u"WGT_PRICE") {
        QString formula = AmountFormula();
        SharedGridHelper().CalculateFormelaInArray(grid, row, QStringLiteral("amt"), formula);
    } else if (field == u"ACCOUNT_TYPE_NAME") {
        m.clearCell(row, grid.columnIndex(u"account_item_no"));
        m.clearCell(row, grid.columnIndex(u"account_item_name"));
        LoadItemsOfRow(row);
    }
    SharedGridHelper().CalculateSumOnGrid(grid);
}

void frmMaterialToAmt::DeleteRow()
{
    BillWindow::DeleteRow();
    // the totals must not go on counting the line that left
    SharedGridHelper().CalculateSumOnGrid(*listGrid());
}

#include "moc_frmMaterialToAmt.cpp"
