/*
 * Builds the points recharge bill: a header with member and amount, and lines of points types with
 * the points to credit. A member arrives through SetVIP, from the picker or from a typed card, and
 * is taken over after the card proves usable. Another window can bring this one up through
 * ShowForm, and a save is refused while a points type is repeated.
 */
#include "frmVIPPointsRecharge.h"

#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "FormRegistry.h"
#include "Grid.h"
#include "GridHelper.h"
#include "Helper.h"
#include "MemberCard.h"
#include "PointsBill.h"
#include "SetData.h"

#include <QAbstractButton>

namespace {

// The order of the header fields decides how the code reaches them: the card is Text(1) and the
// member name Text(2), so inserting a text field before them shifts both.
bill::Plan RechargePlan()
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = QStringLiteral("frmVIPPointsRecharge");
    plan.title = QStringLiteral("积分充值单");
    plan.model = QStringLiteral("VIPPointsRecharge");
    plan.prefix = QStringLiteral("CZ");
    plan.header = {{FieldKind::Date, QStringLiteral("bill_date")},
                   {FieldKind::Combo, QStringLiteral("dept_no"), QStringLiteral("dept_name"), QStringLiteral("dept_name")},
                   {FieldKind::Text, QStringLiteral("vip_no")},
                   {FieldKind::Text, QStringLiteral("vip_name")},
                   {FieldKind::Number, QStringLiteral("recharge_amt")},
                   {FieldKind::Text, QStringLiteral("remark")}};
    bill::GridPlan lines;
    lines.tableName = QStringLiteral("tbVIPPointsTypeManage_dtl");
    lines.columns = [](tav::Grid& grid) {
        // The second list names those of the columns that hold figures.
        GridHelper::AddColumns(grid, {"seq_no", "points_type_no", "points_type_name", "recharge_point"},
                               {"seq_no", "recharge_point"});
        // The column was added just above, so the lookup finds it.
        grid.column(u"points_type_name")->setDropDown(QStringLiteral("tdd_points_type"));
    };
    lines.dropDowns = {QStringLiteral("tdd_points_type")};
    plan.grids = {lines};
    plan.functions = pointsbill::Functions();
    return plan;
}

} // namespace

frmVIPPointsRecharge::frmVIPPointsRecharge(QWidget* parent) : BillWindow(RechargePlan(), parent)
{
    // the design's places: the name is txtData(4), the remark txtData(3), the amount txtNum(2)
    Text(2)->setIndex(4);
    Number(0)->setIndex(2);
    Load();
    // No release callback is passed: apart from the name, this window shows nothing derived from
    // the member.
    pointsbill::WireMemberCard(*this, Text(1), Text(2));
    connect(Button("cmdfrmQueryVIP"), &QAbstractButton::clicked, this,
            [this] { pointsbill::OpenMemberPicker(*this, Text(1)->text()); });
}

frmVIPPointsRecharge::~frmVIPPointsRecharge() = default;

void frmVIPPointsRecharge::SetVIP(const QString& vipNo, const QString& vipName)
{
    // points are bought only on a card that may be used today; another is said, and the bill keeps its member
    if (!membercard::Usable(vipNo))
        return;
    Text(1)->setText(vipNo);
    Text(2)->setText(vipName);
}

void frmVIPPointsRecharge::ShowForm(tav::Grid* grid, const QString&)
{
    // The grid belongs to the caller and is merely asked whether it accepts edits; the department
    // argument is ignored. A null grid is treated like a locked one.
    if (!grid || !SharedGridHelper().IsAllowUpdate(*grid, false)) {
        SharedHelper().ShowLocalMessage(12002);
        return;
    }
    FormRegistry::instance().Present(this);
}

void frmVIPPointsRecharge::AfterNew()
{
    pointsbill::OwnDepartment(Combo(0));
    // Comes after the department, because it leaves the focus on the date.
    pointsbill::StampDate(Date(0));
}

void frmVIPPointsRecharge::OnEdit()
{
    Combo(0)->setEnabled(false);
    BillWindow::OnEdit();
}

bool frmVIPPointsRecharge::OnSave()
{
    // The last points type chosen may still sit in its editor, and the duplicate check has to see
    // it in the grid.
    listGrid()->commitEdit();
    const QString repeated = SharedGridHelper().ValidateDuplicate(*listGrid(), QStringLiteral("points_type_no"));
    if (!repeated.isEmpty()) {
        SetData::ShowInfo(repeated);
        return false;
    }
    return BillWindow::OnSave();
}

#include "moc_frmVIPPointsRecharge.cpp"
