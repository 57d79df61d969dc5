#pragma once
// The line rules the money bills share: a name column whose drop-down lists the entries of the kind
// or type chosen on the same row, and whose code and name are emptied when that kind or type changes.

#include <QString>
#include <QStringList>
#include <functional>

class QObject;

namespace tav {
class Grid;
}

namespace finance {

struct DependentList
{
    QString kindName;   // the column whose change empties the dependent pair ("income_type_name")
    QString kindCode;   // its code column, which chooses the rows ("income_type_no")
    QString nameColumn; // the dependent name column with the drop-down ("income_name")
    QString codeColumn; // its code column ("income_no")
    QString dropDown;   // the drop-down serving nameColumn ("tdd_income")
    // Binds the drop-down to the entries of a kind or type code.
    std::function<void(QObject* dropDown, const QString& kindCode)> lookUp;
    // The list is of the financial accounts the bill's shop books on: one it does not offer, typed
    // into the line, is refused naming what the account belongs to (finance::WireLines).
    bool shopAccounts = false;
};

// Adds the columns in their order, numeric where they hold numbers, each name column of a list with
// the drop-down "tdd_" + its name without "_name".
void AddColumns(tav::Grid& grid, const QStringList& columns, const QStringList& listColumns);

// After a committed edit of `column`: a changed kind or type empties its dependent pair on the row.
void ClearDependent(tav::Grid& grid, int column, const QList<DependentList>& lists);

// When the current cell has moved onto a dependent name column, its drop-down gets the entries of
// the row's kind or type (a list without a kind column, kindCode empty, gets its one list).
void RebindDependent(tav::Grid& grid, const QList<DependentList>& lists);

} // namespace finance
