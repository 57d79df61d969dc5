/*
 * Works out which departments the logged-in user may choose in a window and fills combos and grids
 * with them. The name of the window around the control selects the user's rights row, the row's
 * right_level decides how many of its department keys narrow the sp_dept_get query, and the result
 * is bound to the control. Without a rights row no department is offered. The remaining methods
 * fetch the user's own department or fill a control from a given key, without consulting the
 * rights row.
 */
#include "HelperDepts.h"

#include "BoundCombo.h"
#include "DataAccessor.h"
#include "Grid.h"
#include "GridModel.h"
#include "HelperLookups.h"
#include "HelperProcedures.h"
#include "HelperText.h"
#include "LookupGrids.h"
#include "OperatorNo.h"

#include <QLineEdit>
#include <QMdiSubWindow>

namespace {

// Reads the first row only, so callers must have ruled out a null or empty record set.
QString field(const tav::RecordSetPtr& rs, const QString& name)
{
    return HelperValueText(rs->value(0, name));
}

// Levels 1 to 3 widen the choice beyond the user's own department; any other value is level 4.
int rightLevel(const tav::RecordSetPtr& rights)
{
    const auto level = tav::toDecimal(rights->value(0, QStringLiteral("right_level")));
    // A missing or unreadable level falls to 4, the narrowest choice; so do 0 and 7, while 2 stays
    // 2.
    const long long v = level ? level->toInt64() : 4;
    return v >= 1 && v <= 3 ? int(v) : 4;
}

} // namespace

HelperDepts::HelperDepts(const HelperProcedures& procedures, const HelperLookups& lookups)
    : procedures_(procedures), lookups_(lookups)
{
}

QString HelperDepts::FormNameOf(const QWidget* control)
{
    // Climbs from the control itself to the nearest top-level window, or to the widget placed
    // directly inside an MDI subwindow. Without the second test an MDI child would be passed over
    // and the main window's name used for the rights.
    for (const QWidget* w = control; w; w = w->parentWidget()) {
        if (w->isWindow() || qobject_cast<const QMdiSubWindow*>(w->parentWidget()))
            return w->objectName();
    }
    return {};
}

tav::RecordSetPtr HelperDepts::QueryDeptRS(const QString& level1No, const QString& levelNo,
                                           const QString& deptNo) const
{
    return procedures_.ExecuteQueryWithParamArray(QStringLiteral("sp_dept_get"),
                                                 {QStringLiteral("level1_no"), level1No, QStringLiteral("level_no"),
                                                  levelNo, QStringLiteral("dept_no"), deptNo});
}

tav::RecordSetPtr HelperDepts::DeptRightsRow(const QString& formName) const
{
    const tav::RecordSetPtr rights = procedures_.ExecuteQueryWithParamArray(
        QStringLiteral("sp_query_right"), {QStringLiteral("empl_no"), OperatorNo(), QStringLiteral("model_no"), formName});
    // An empty result becomes nullptr, so a non-null return has a first row that RightDepts and
    // field can read.
    return rights && !rights->isEmpty() ? rights : nullptr;
}

tav::RecordSetPtr HelperDepts::RightDepts(const tav::RecordSetPtr& rights) const
{
    const QString level1 = field(rights, QStringLiteral("dept_level1_no")).trimmed();
    const QString level = field(rights, QStringLiteral("dept_level_no")).trimmed();
    const QString dept = field(rights, QStringLiteral("dept_no")).trimmed();
    // Each higher level passes one more key: level 2 sends only level1_no, level 3 adds level_no,
    // and level 4 adds the user's own dept_no.
    switch (rightLevel(rights)) {
    case 1: return QueryDeptRS(QString(), QString(), QString());
    case 2: return QueryDeptRS(level1, QString(), QString());
    case 3: return QueryDeptRS(level1, level, QString());
    default: return QueryDeptRS(level1, level, dept);
    }
}

tav::RecordSetPtr HelperDepts::GetRightDeptRS(const QString& formName) const
{
    const tav::RecordSetPtr rights = DeptRightsRow(formName);
    return rights ? RightDepts(rights) : nullptr;
}

// Returns the user's own department number for the caller to preselect; the empty text means
// nothing could be offered.
QString HelperDepts::GetDeptByEmpl(tav::BoundCombo* comb) const
{
    if (!comb)
        return {};
    // The combo must already sit in its window, since the rights are looked up under that window's
    // name.
    const tav::RecordSetPtr rights = DeptRightsRow(FormNameOf(comb));
    comb->setLocked(false);
    if (!rights) {
        // No rights row grants no department: whatever the combo offered before is taken away.
        lookups_.ClearTDBCombo(comb, true);
        comb->clearFields();
        comb->setEnabled(false);
        return {};
    }
    const tav::RecordSetPtr depts = RightDepts(rights);
    lookups_.SetDataSource(comb, depts);
    // The department query can fail although the rights were read, so the row source is checked
    // before it is used.
    if (!comb->rowSource())
        return {};
    // At level 4 the list is narrowed to the user's own department, so there is nothing to choose
    // and the combo is disabled.
    comb->setEnabled(rightLevel(rights) <= 3);
    comb->rowSource()->moveFirst();
    return field(rights, QStringLiteral("dept_no"));
}

void HelperDepts::GetDeptByEmplToGrid(tav::Grid* grid) const
{
    if (!grid)
        return;
    const tav::RecordSetPtr depts = GetRightDeptRS(FormNameOf(grid));
    // Also reached when the rights were read but the department query gave nullptr; the old rows
    // must not stay on offer then either.
    if (!depts) {
        // no rights row (or no answer): no department is offered
        grid->model()->clear(1);
        return;
    }
    LookupGrids::replaceRecords(grid, depts);
}

QString HelperDepts::GetDeptNo(QLineEdit* txtdept_name) const
{
    const tav::RecordSetPtr rs = procedures_.ExecuteQueryWithParamArray(QStringLiteral("sp_emplDeptInf_Get"),
                                                                       {QStringLiteral("empl_no"), OperatorNo()});
    if (!rs || rs->isEmpty())
        return {};
    // The name field is optional: with nullptr only the number is returned. On a failed or empty
    // result the text field keeps what it showed.
    if (txtdept_name)
        txtdept_name->setText(field(rs, QStringLiteral("dept_name")).trimmed());
    return field(rs, QStringLiteral("dept_no")).trimmed();
}

void HelperDepts::GetDept(QObject* tdd, const QString& level1No, const QString& levelNo, const QString& deptNo) const
{
    lookups_.SetDataSource(tdd, QueryDeptRS(level1No, levelNo, deptNo));
}

void HelperDepts::GetDeptLevel(QObject* tdd, const QString& level1No) const
{
    // level1No is bound as $1 rather than joined into the statement, so quotes in it cannot change
    // the SQL.
    lookups_.SetDataSource(
        tdd, SharedDataAccessor()->Execute(
                 QStringLiteral("select level_no, level_name from tbDeptLevel where parent_level_no = $1"), false,
                 {level1No}));
}

void HelperDepts::GetOutDept(QObject* tdd, const QString& deptNo) const
{
    lookups_.SetDataSource(tdd, procedures_.ExecuteQueryWithParamArray(QStringLiteral("sp_outdept_get"),
                                                                        {QStringLiteral("dept_no"), deptNo}));
}
