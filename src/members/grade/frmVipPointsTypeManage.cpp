/*
 * Builds the bill window that lists points types with their account and rate beside a department
 * scope grid. The plan describes header, grids and buttons to the base window, and the constructor
 * then moves the scope grid to the left, loads the window and connects the scope buttons. A save
 * passes through a duplicate check on the type code before the base may store the bill.
 */
#include "frmVipPointsTypeManage.h"

#include "BoundCombo.h"
#include "DeptScope.h"
#include "Grid.h"
#include "GridColumn.h"
#include "GridHelper.h"
#include "SetData.h"

#include <QHBoxLayout>

namespace {

// The points type grid comes first in the plan and is the one listGrid() hands out, which the
// duplicate check and ListPointsType() depend on.
bill::Plan PointsTypePlan()
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = QStringLiteral("frmVipPointsTypeManage");
    plan.title = QStringLiteral("积分类型设置");
    plan.model = QStringLiteral("vipPointsTypeManage");
    plan.prefix = QStringLiteral("JF");
    plan.header = {{FieldKind::Date, QStringLiteral("bill_date")},
                   {FieldKind::Combo, QStringLiteral("dept_no"), QStringLiteral("dept_name")},
                   {FieldKind::Text, QStringLiteral("remark")}};

    bill::GridPlan types;
    types.name = QStringLiteral("ListPointsType");
    types.tableName = QStringLiteral("tbVIPPointsTypeManage_dtl");
    // Code and name stand side by side for type and account, and the drop-down hangs on the name
    // column. The duplicate check reads points_type_no, so that field name must stay the same in
    // both places.
    types.columns = [](tav::Grid& grid) {
        grid.addColumn(QStringLiteral("seq_no"))->setNumeric(true);
        grid.addColumn(QStringLiteral("points_type_no"));
        grid.addColumn(QStringLiteral("points_type_name"))->setDropDown(QStringLiteral("tdd_points_type"));
        grid.addColumn(QStringLiteral("account_no"));
        grid.addColumn(QStringLiteral("account_name"))->setDropDown(QStringLiteral("tdd_account"));
        tav::GridColumn* rate = grid.addColumn(QStringLiteral("account_rate"));
        rate->setNumeric(true);
        rate->setEditor(tav::GridEditor::Number);
    };
    types.dropDowns = {QStringLiteral("tdd_points_type"), QStringLiteral("tdd_account")};

    // the client's layout name of the scope grid, as the registry maps it
    plan.grids = {types, deptscope::ScopeGrid(QStringLiteral("tbVipRule"))};
    plan.functions = deptscope::Functions();
    return plan;
}

} // namespace

frmVipPointsTypeManage::frmVipPointsTypeManage(QWidget* parent) : BillWindow(PointsTypePlan(), parent)
{
    listDept_ = GridNamed(QStringLiteral("ListDept"));
    // The departments at the left.
    GridRow()->removeWidget(listDept_);
    // Position 0 puts the departments before the points types, and stretch 0 with the width limit
    // leaves the remaining room to the other grid.
    GridRow()->insertWidget(0, listDept_, 0);
    listDept_->setMaximumWidth(320);
    Load();
    // Uses listDept_, so it has to follow the lookup above.
    deptscope::WireSelectButtons(*this, listDept_);
}

frmVipPointsTypeManage::~frmVipPointsTypeManage() = default;

void frmVipPointsTypeManage::AfterNew()
{
    deptscope::PresetNew(*this, listDept_);
}

// The bill stays with the department of its author.
void frmVipPointsTypeManage::AfterEdit()
{
    Combo(0)->setEnabled(false);
}

// A points type appears once in a bill: the rows that share one are listed and nothing is saved.
bool frmVipPointsTypeManage::OnSave()
{
    // The helper returns a text describing the repeated rows, and an empty text means that each
    // type occurs once.
    const QString duplicates =
        SharedGridHelper().ValidateDuplicate(*listGrid(), QStringLiteral("points_type_no"));
    if (!duplicates.isEmpty()) {
        SetData::ShowInfo(duplicates);
        return false;
    }
    return BillWindow::OnSave();
}

#include "moc_frmVipPointsTypeManage.cpp"
