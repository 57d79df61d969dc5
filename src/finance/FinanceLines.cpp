/*
 * Sets up the line columns of the money bills and keeps a dependent code and name pair in step
 * with the kind chosen on the same row. AddColumns comes first, as it creates the columns and
 * names their drop-downs; ClearDependent and RebindDependent then find their columns by field
 * name, ignoring case, and act on the grid's current row.
 */
#include "FinanceLines.h"

#include "Grid.h"
#include "GridDropDown.h"
#include "GridModel.h"

namespace finance {

void AddColumns(tav::Grid& grid, const QStringList& columns, const QStringList& listColumns)
{
    for (const QString& field : columns)
        grid.addColumn(field);
    for (const char* numeric : {"seq_no", "amount"})
        if (tav::GridColumn* c = grid.column(QString::fromLatin1(numeric)))
            c->setNumeric(true);
    // Five characters is the length of "_name", so "income_name" is served by "tdd_income". Each
    // list column must end that way and be among the columns added above.
    for (const QString& field : listColumns)
        grid.column(field)->setDropDown(QStringLiteral("tdd_") + field.left(field.size() - 5));
}

void ClearDependent(tav::Grid& grid, int column, const QList<DependentList>& lists)
{
    const tav::GridColumn* edited = grid.column(column);
    const int row = grid.currentRow();
    if (!edited || row < 0)
        return;
    for (const DependentList& list : lists) {
        if (edited->dataField().compare(list.kindName, Qt::CaseInsensitive) != 0)
            continue;
        // Code and name go together, so that no code stays behind under an empty name.
        for (const QString& field : {list.codeColumn, list.nameColumn}) {
            const int c = grid.columnIndex(field);
            if (c >= 0)
                grid.model()->setText(row, c, QString());
        }
        return;
    }
}

void RebindDependent(tav::Grid& grid, const QList<DependentList>& lists)
{
    const tav::GridColumn* current = grid.column(grid.currentColumn());
    const int row = grid.currentRow();
    if (!current || row < 0)
        return;
    for (const DependentList& list : lists) {
        if (current->dataField().compare(list.nameColumn, Qt::CaseInsensitive) != 0)
            continue;
        const int kind = list.kindCode.isEmpty() ? -1 : grid.columnIndex(list.kindCode);
        tav::GridDropDown* dropDown = grid.dropDown(list.dropDown);
        // A list that names a kind column the grid lacks is left unbound, while one with no kind
        // column is always looked up with an empty kind. A current row beyond the last stored one
        // also counts as having no kind.
        if (dropDown && (kind >= 0 || list.kindCode.isEmpty()))
            list.lookUp(dropDown, kind >= 0 && row < grid.rowCount() ? grid.model()->text(row, kind).trimmed()
                                                                     : QString());
        return;
    }
}

} // namespace finance
