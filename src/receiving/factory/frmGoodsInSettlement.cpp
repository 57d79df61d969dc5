/*
 * Builds the settlement bill window from a plan and fills new bills with a proposal from the
 * server. The plan gives the base window its header fields and two grids, which the constructor
 * moves onto tabs. ShowForm either moves to a stored bill or starts a new one and loads the
 * proposal for the source bill into it. An edit in either grid comes through CellEdited, which
 * recalculates the row's settlement amount when a quantity, weight or price changed.
 */
#include "frmGoodsInSettlement.h"

#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundText.h"
#include "ErrorState.h"
#include "FormHelper.h"
#include "FormRegistry.h"
#include "Grid.h"
#include "GridHelper.h"
#include "Helper.h"
#include "SetData.h"

#include <QAbstractButton>
#include <QDate>
#include <QHBoxLayout>
#include <QTabWidget>

namespace {

const QString SettleAmt = QStringLiteral("settle_amt");
// Upper case, because CalculateSettleAmt compares upper-cased field names with this list.
const QStringList SettleInputs = {QStringLiteral("WGT"), QStringLiteral("QTY"), QStringLiteral("WGT_PRC"),
                                  QStringLiteral("QTY_PRC")};

// Both lists share the five figure columns in the middle and differ only in what stands before and
// after them. The leading or trailing names must include seq_no, as its column is used without a
// null test.
void AddSettleColumns(tav::Grid& grid, const QStringList& leading, const QStringList& trailing)
{
    for (const QString& field : leading)
        grid.addColumn(field);
    for (const char* field : {"qty", "qty_prc", "wgt", "wgt_prc", "settle_amt"})
        grid.addColumn(QString::fromLatin1(field))->setNumeric(true);
    for (const QString& field : trailing)
        grid.addColumn(field);
    grid.column(u"seq_no")->setNumeric(true);
}

bill::Plan SettlementPlan()
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = QStringLiteral("frmGoodsInSettlement");
    plan.title = QStringLiteral("入库结算单");
    plan.model = QStringLiteral("GoodsInSettlement");
    plan.prefix = QStringLiteral("RKJS");
    plan.cancelName = "cmdCancel";
    plan.header = {{FieldKind::Date, QStringLiteral("bill_date")},
                   {FieldKind::Combo, QStringLiteral("dept_no"), QStringLiteral("dept_name")},
                   {FieldKind::Combo, QStringLiteral("supplier_no"), QStringLiteral("supplier_name")},
                   {FieldKind::Combo, QStringLiteral("settlement_type_no"), QStringLiteral("settlement_type_name")},
                   {FieldKind::Text, QStringLiteral("relation_bill_no")},
                   {FieldKind::Text, QStringLiteral("remark")},
                   {FieldKind::Text, QStringLiteral("relation_model")}};
    bill::GridPlan materials;
    materials.name = QStringLiteral("ListGrid");
    materials.tableName = QStringLiteral("tbGoodsInSettlement_dtl_material");
    // The columns are described by a function, so the plan can be complete before any grid exists.
    materials.columns = [](tav::Grid& grid) {
        AddSettleColumns(grid, {"seq_no", "material_no", "material_name"},
                         {"sale_type_no", "sale_type_name", "stock_manage_no", "stock_manage_name", "remark"});
    };
    bill::GridPlan amounts;
    amounts.name = QStringLiteral("listAmt");
    amounts.tableName = QStringLiteral("tbGoodsInSettlement_dtl_Amt");
    amounts.columns = [](tav::Grid& grid) {
        AddSettleColumns(grid, {"seq_no", "account_item_no", "account_item_name"}, {"remark"});
        grid.column(u"account_item_name")->setDropDown(QStringLiteral("tdd_account_item"));
    };
    // Names the same list that the account_item_name column drops down.
    amounts.dropDowns = {QStringLiteral("tdd_account_item")};
    plan.grids = {materials, amounts};
    plan.functions = {{"cmdDelRow", QStringLiteral("删除行")}, {"cmdConfigGrid", QStringLiteral("列设置")}};
    return plan;
}

} // namespace

frmGoodsInSettlement::frmGoodsInSettlement(QWidget* parent) : BillWindow(SettlementPlan(), parent)
{
    // The two lists lie on two tabs: the material lines first, the amount lines second.
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("SSTab1"));
    tav::Grid* materials = GridNamed(QStringLiteral("ListGrid"));
    tav::Grid* amounts = GridNamed(QStringLiteral("listAmt"));
    // Both grids leave the row's layout, and the tab widget takes their place there.
    GridRow()->removeWidget(materials);
    GridRow()->removeWidget(amounts);
    tabs_->addTab(materials, QStringLiteral("材料"));
    tabs_->addTab(amounts, QStringLiteral("金额"));
    GridRow()->addWidget(tabs_, 1);
    Text(1)->setReadOnly(true); // the source bill is given, never typed
    // The source's kind reads as the module tree names it ("入库单"), not as the model the server keeps
    // ("GoodsIn"); the server takes the model from the source bill at every save, whatever is shown.
    for (auto* kind : findChildren<tav::BoundText*>())
        if (kind->dataField() == u"relation_model")
            connect(kind, &QLineEdit::textChanged, this, [kind](const QString& text) {
                const auto name = SharedHelper().CachedModelName(QStringLiteral("frm") + text.trimmed());
                if (name && !name->trimmed().isEmpty() && *name != text)
                    kind->setText(name->trimmed());
            });
    Load();
    // Each list numbers the row under its cursor by the row's place.
    connect(amounts, &tav::Grid::rowColChanged, this,
            [amounts] { SharedGridHelper().NumberCurrentRow(*amounts, QStringLiteral("seq_no")); });
}

frmGoodsInSettlement::~frmGoodsInSettlement() = default;

void frmGoodsInSettlement::ShowForm(const QString& billNo, bool isNew)
{
    FormRegistry::instance().Present(this);
    // A bill being entered is given up only when the user agrees (its edit lock goes with it).
    if (!Handler().isView()) {
        // The user may refuse to give the bill up. The window is then still not in view mode, and
        // the request is dropped with the entry intact.
        Handler().CancelBill();
        if (!Handler().isView())
            return;
    }
    if (!isNew) {
        Handler().MoveBillByNo(billNo);
        return;
    }
    OnNew();
    // Starting a bill can fail, and a proposal must not be loaded into whatever bill is shown
    // then.
    if (!Handler().IsNew())
        return;
    // Cleared first, so that an error pending after the query comes from the query and not from
    // earlier work.
    tav::Err::clear();
    SharedFormHelper().QueryDataToForm(this, QStringLiteral("SP_GoodsInSettlementData_get"), FormBinding::INI, billNo);
    if (tav::Err::pending()) {
        // the server refused the proposal (the source is not checked or has its settlement already)
        const QString why = tav::Err::current().description;
        tav::Err::clear();
        SetData::ShowErrorDescription(why);
    }
    // Set again after the query, so the bill carries today's date whatever the proposal put there.
    Date(0)->setDate(QDate::currentDate());
}

void frmGoodsInSettlement::AfterNew()
{
    tav::BoundCombo* dept = Combo(0);
    // AfterEdit disables this combo, and the same window can go on to a new bill.
    dept->setEnabled(true);
    // Proposes the department that GetDeptByEmpl returns for the combo; the user can still change
    // it.
    SharedHelper().SetComboText(dept, SharedHelper().GetDeptByEmpl(dept).trimmed());
    Date(0)->setDate(QDate::currentDate());
    Date(0)->setFocus();
}

void frmGoodsInSettlement::AfterEdit()
{
    // The settling department of a stored bill stays.
    tav::BoundCombo* dept = Combo(0);
    // Read before GetDeptByEmpl works on the combo and put back afterwards, so the stored
    // department stays selected.
    const QString code = dept->tag();
    SharedHelper().GetDeptByEmpl(dept);
    SharedHelper().SetComboText(dept, code);
    dept->setEnabled(false);
}

void frmGoodsInSettlement::DeleteRow()
{
    // Acts on the list of the visible tab, so a row on the hidden tab is never removed.
    auto* grid = qobject_cast<tav::Grid*>(tabs_->currentWidget());
    if (grid && SharedGridHelper().IsAllowUpdate(*grid, true))
        SharedGridHelper().RemoveCurrentRow(*grid);
}

void frmGoodsInSettlement::CellEdited(tav::Grid& grid, int column)
{
    CalculateSettleAmt(grid, column);
}

// Weight 10 at 2 and quantity 3 at 5 settle at 20 + 15 = 35. Editing another column, settle_amt
// included, leaves the amount alone, but the edit is committed in each case.
void frmGoodsInSettlement::CalculateSettleAmt(tav::Grid& grid, int column)
{
    const tav::GridColumn* col = grid.column(column);
    if (col && SettleInputs.contains(col->dataField().toUpper())) {
        QString formula = QStringLiteral("{wgt}*{wgt_prc}+{qty}*{qty_prc}");
        SharedGridHelper().CalculateFormulaInGrid(grid, SettleAmt, formula);
    }
    grid.commitEdit();
}

#include "moc_frmGoodsInSettlement.cpp"
