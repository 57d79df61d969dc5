#pragma once
// Department choices by right level: the departments a window offers the logged-in user (all, his
// first-level group, his level, or his own department, by his right level in that window), bound to
// the window's department combo or grid; the user's own department; and the plain department
// look-ups of the cascading group, level and department choice.

#include "RecordSet.h"

#include <QString>

class HelperLookups;
class HelperProcedures;
class QLineEdit;
class QObject;
class QWidget;

namespace tav {
class BoundCombo;
class Grid;
} // namespace tav

class HelperDepts
{
public:
    // Binds the user's departments for the combo's window and gives the user's own department
    // number as the rights row has it; the combo may be changed only with right levels 1 to 3.
    // Without a rights row the combo is emptied and disabled, and the result is empty.
    QString GetDeptByEmpl(tav::BoundCombo* comb) const;
    // Replaces the grid's rows with the user's departments for the grid's window; without a rights
    // row (or without an answer) the grid is emptied.
    void GetDeptByEmplToGrid(tav::Grid* grid) const;
    // The user's own department number, trimmed ("" when he has none); its name into the text box.
    QString GetDeptNo(QLineEdit* txtdept_name = nullptr) const;
    void GetDept(QObject* tdd, const QString& level1No, const QString& levelNo, const QString& deptNo) const;
    // The levels under a first-level group.
    void GetDeptLevel(QObject* tdd, const QString& level1No) const;
    // The departments goods of deptNo may be sent to.
    void GetOutDept(QObject* tdd, const QString& deptNo) const;

    // The form name of the window that holds a control: the name of the nearest enclosing window
    // (a top-level window or one shown in the main window's work area).
    static QString FormNameOf(const QWidget* control);

protected:
    HelperDepts(const HelperProcedures& procedures, const HelperLookups& lookups);
    ~HelperDepts() = default;

private:
    // The departments matching the non-empty filters.
    tav::RecordSetPtr QueryDeptRS(const QString& level1No, const QString& levelNo, const QString& deptNo) const;
    // The departments the user may choose in the window; nullptr without a rights row.
    tav::RecordSetPtr GetRightDeptRS(const QString& formName) const;
    tav::RecordSetPtr RightDepts(const tav::RecordSetPtr& rights) const;
    tav::RecordSetPtr DeptRightsRow(const QString& formName) const;

    const HelperProcedures& procedures_;
    const HelperLookups& lookups_;
};
