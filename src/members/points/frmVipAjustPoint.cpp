/*
 * Builds the point adjustment bill, where each line is a member with the current points, the
 * change and the result. Members enter through the picker and SetVIP, which appends a line after
 * checking that the member is not listed yet. Editing the change or the result recalculates the
 * other in CellEdited, with the current points as the fixed figure.
 */
#include "frmVipAjustPoint.h"

#include "BoundDate.h"
#include "Grid.h"
#include "GridHelper.h"
#include "Helper.h"
#include "PointsBill.h"
#include "RecordSet.h"

#include <QAbstractButton>

namespace {

// The header carries no member, since a bill may hold many; the member fields are columns of the
// lines instead. The names current_point, adjust_point and left_point reappear in the formulas of
// CellEdited and must match them.
bill::Plan AjustPointPlan()
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = QStringLiteral("frmVipAjustPoint");
    plan.title = QStringLiteral("积分调整单");
    plan.model = QStringLiteral("VipAjustPoint");
    plan.prefix = QStringLiteral("JT");
    plan.header = {{FieldKind::Date, QStringLiteral("bill_date")}, {FieldKind::Text, QStringLiteral("remark")}};
    bill::GridPlan lines;
    lines.tableName = QStringLiteral("tbVipAjustPoint_dtl");
    lines.columns = [](tav::Grid& grid) {
        GridHelper::AddColumns(grid,
                               {"seq_no", "vip_no", "vip_name", "vip_alias_no", "points_type_no",
                                "points_type_name", "current_point", "adjust_point", "left_point",
                                "adjust_reason", "telephone", "remark"},
                               {"seq_no", "current_point", "adjust_point", "left_point"});
    };
    plan.grids = {lines};
    plan.functions = pointsbill::Functions();
    return plan;
}

} // namespace

frmVipAjustPoint::frmVipAjustPoint(QWidget* parent) : BillWindow(AjustPointPlan(), parent)
{
    Load();
    // No card is handed to the picker, as this window has no card box to take one from.
    connect(Button("cmdfrmQueryVIP"), &QAbstractButton::clicked, this, [this] { pointsbill::OpenMemberPicker(*this); });
    // the member of a line comes from the member picker, never typed: typing there says so
    if (tav::GridColumn* member = listGrid()->column(QStringLiteral("vip_no")))
        member->setTypingRefusal(QStringLiteral("vipAjustPoint.vipNo.picked"));
}

frmVipAjustPoint::~frmVipAjustPoint() = default;

void frmVipAjustPoint::SetVIP(const QString& vipNo, const QString&)
{
    tav::Grid* lines = listGrid();
    GridHelper& grids = SharedGridHelper();
    // The search begins at row 0 and gives a negative result when the number is not found. It runs
    // before the query, so a member already listed costs no trip to the server and the existing
    // line keeps its figures.
    if (grids.FindStringFromGridByName(*lines, QStringLiteral("vip_no"), vipNo, 0) >= 0) {
        SharedHelper().ShowMessage(QStringLiteral("vipAjustPoint.searchVipNo.message"), {vipNo});
        return;
    }
    const tav::RecordSetPtr member = pointsbill::MemberPoints(vipNo);
    // MemberPoints has already told the user, so leaving quietly is enough and the lines stay
    // unchanged.
    if (!member)
        return;
    grids.FillRSToGrid(*lines, member, QStringLiteral("vip_no"));
}

void frmVipAjustPoint::AfterNew()
{
    pointsbill::StampDate(Date(0));
}

// Keeps left_point = current_point + adjust_point whichever side is typed. With 500 current
// points, an adjustment of -120 gives 380 left, and typing 600 as the result gives an adjustment
// of 100.
void frmVipAjustPoint::CellEdited(tav::Grid& grid, int column)
{
    if (&grid != listGrid() || !grid.column(column))
        return;
    // Upper case on both sides makes the comparison independent of how the column spells its
    // field.
    const QString field = grid.column(column)->dataField().toUpper();
    QString formula;
    QString target;
    if (field == u"ADJUST_POINT") {
        formula = QStringLiteral("{current_point}+{adjust_point}");
        target = QStringLiteral("left_point");
    } else if (field == u"LEFT_POINT") {
        formula = QStringLiteral("{left_point}-{current_point}");
        target = QStringLiteral("adjust_point");
    } else {
        // Other columns have no part in the sum, so nothing is recalculated.
        return;
    }
    SharedGridHelper().CalculateFormulaInGrid(grid, target, formula);
}

#include "moc_frmVipAjustPoint.cpp"
