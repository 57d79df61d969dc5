/*
 * Shared steps for bill windows that carry a grid of departments: building its columns, presetting
 * a new bill and wiring the tick buttons. No state is kept here; callers pass in the grid and
 * window.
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

namespace deptscope {

void AddColumns(tav::Grid& grid)
{
    grid.addColumn(QStringLiteral("seq_no"))->setNumeric(true);
    tav::GridColumn* tick = grid.addColumn(QStringLiteral("selected"));
    tick->setNumeric(true);
    tick->setEditor(tav::GridEditor::CheckBox);
    grid.addColumn(QStringLiteral("dept_no"))->setLocked(true);
    grid.addColumn(QStringLiteral("dept_name"))->setLocked(true);
}

void PresetNew(BillWindow& window, tav::Grid* scope)
{
    Helper& helper = SharedHelper();
    // Combo(0) and Date(0) go by position, so the window's plan must put its department combo and
    // bill date first of their kind.
    tav::BoundCombo* dept = window.Combo(0);
    helper.SetComboText(dept, helper.GetDeptByEmpl(dept).trimmed());
    helper.GetDeptByEmplToGrid(scope);
    dept->setEnabled(false);
    window.Date(0)->setValue(QDateTime::currentDateTime());
    window.Date(0)->setFocus();
}

void WireSelectButtons(BillWindow& window, tav::Grid* scope)
{
    // The click handler copies the grid pointer because it outlives this call; a button the window
    // lacks is skipped.
    const auto wire = [&window, scope](const char* button, int value) {
        if (QAbstractButton* b = window.Button(button))
            QObject::connect(b, &QAbstractButton::clicked, &window, [scope, value] {
                if (scope)
                    SharedGridHelper().SetColumnValue(*scope, QStringLiteral("selected"), value);
            });
    };
    wire("cmdAllSelect", -1);
    wire("cmdNotSelect", 0);
}

} // namespace deptscope
