/*
 * Sets up the department grid that a bill window carries beside its lines, from its columns to its
 * buttons. ScopeGrid puts a column builder into the grid's plan as a function pointer, and both
 * builders end in the same width pass. PresetNew and WireSelectButtons work on the window's
 * controls, so they need a window that has already built them.
 */
#include "DeptScope.h"

#include "BillWindow.h"
#include "BoundCombo.h"
#include "BoundDate.h"
#include "Grid.h"
#include "GridColumn.h"
#include "GridHelper.h"
#include "Helper.h"

#include <QAbstractButton>
#include <QDateTime>

#include <utility>

namespace deptscope {

namespace {

// The scope grid stands beside the bill's own grid in a narrow panel: the number, the tick and the code
// take little room, so that the shop's name shows beside its code.
void fitScopeColumns(tav::Grid& grid)
{
    // The columns are looked up by name, so the builders call this only after adding all four. The
    // widths come to 36 + 36 + 64 + 96 = 232. The first entry spells out std::pair so that the
    // list's element type can be deduced for the rest.
    for (const auto& [field, width] : {std::pair{"seq_no", 36}, {"selected", 36}, {"dept_no", 64}, {"dept_name", 96}})
        grid.column(QString::fromLatin1(field))->setWidth(width);
}

} // namespace

void AddColumns(tav::Grid& grid)
{
    grid.addColumn(QStringLiteral("seq_no"))->setNumeric(true);
    tav::GridColumn* tick = grid.addColumn(QStringLiteral("selected"));
    tick->setNumeric(true);
    tick->setEditor(tav::GridEditor::CheckBox);
    grid.addColumn(QStringLiteral("dept_no"))->setLocked(true);
    grid.addColumn(QStringLiteral("dept_name"))->setLocked(true);
    fitScopeColumns(grid);
}

void AddOpenColumns(tav::Grid& grid)
{
    for (const char* field : {"seq_no", "selected", "dept_no", "dept_name"})
        grid.addColumn(QString::fromLatin1(field));
    grid.column(QStringLiteral("seq_no"))->setNumeric(true);
    grid.column(QStringLiteral("selected"))->setNumeric(true);
    grid.column(QStringLiteral("selected"))->setEditor(tav::GridEditor::CheckBox);
    fitScopeColumns(grid);
}

bill::GridPlan ScopeGrid(const QString& tableName, void (*columns)(tav::Grid&))
{
    bill::GridPlan depts;
    depts.name = QStringLiteral("ListDept");
    depts.tableName = tableName;
    depts.columns = columns;
    depts.resolvesLists = false;
    depts.billLines = false; // where the bill applies, not what it holds
    return depts;
}

QList<bill::Button> Functions(const QList<bill::Button>& own)
{
    // The first two names must match those WireSelectButtons looks up, since a button it does not
    // find is passed over silently.
    return QList<bill::Button>{{"cmdAllSelect", QStringLiteral("全选")},
                               {"cmdNotSelect", QStringLiteral("全不选")},
                               {"cmdDelRow", QStringLiteral("删除行")}}
           + own + QList<bill::Button>{{"cmdConfigGrid", QStringLiteral("列设置")}};
}

void PresetNew(BillWindow& window, tav::Grid* scope)
{
    Helper& helper = SharedHelper();
    tav::BoundCombo* dept = window.Combo(0);
    // GetDeptByEmpl runs first, as the argument, and its trimmed result becomes the combo's text.
    helper.SetComboText(dept, helper.GetDeptByEmpl(dept).trimmed());
    helper.GetDeptByEmplToGrid(scope);
    dept->setEnabled(false);
    window.Date(0)->setValue(QDateTime::currentDateTime());
    window.Date(0)->setFocus();
}

void WireSelectButtons(BillWindow& window, tav::Grid* scope)
{
    // The lambda keeps the scope pointer itself, so the grid must live as long as the connection;
    // the check at the click covers only a null one.
    const auto wire = [&window, scope](const char* button, int value) {
        if (QAbstractButton* b = window.Button(button))
            QObject::connect(b, &QAbstractButton::clicked, &window, [scope, value] {
                if (scope)
                    SharedGridHelper().SetColumnValue(*scope, QStringLiteral("selected"), value);
            });
    };
    // A tick is stored as -1 and a cleared box as 0.
    wire("cmdAllSelect", -1);
    wire("cmdNotSelect", 0);
}

} // namespace deptscope
