// Row operations: the end of the data rows, line numbers, finding and sorting rows.

#include "GridHelper.h"

#include "GridHelperPrivate.h"

using gridhelper::IsSeqField;

namespace {

// Each grid keeps its own sort direction: the first header sort of a grid is ascending.
const char* const SortDescending = "gridHelperSortDescending";

} // namespace

int GridHelper::FindFirstEmptyRow(const tav::Grid& grid, int beginRow, QString& keyColumn) const
{
    if (grid.columnCount() == 0)
        return 0;
    if (keyColumn.isEmpty())
        keyColumn = grid.column(0)->dataField();
    const int c = grid.columnIndex(keyColumn);
    if (c < 0)
        return 0;
    const tav::GridModel& m = *grid.model();
    for (int r = m.dataRowCount() - 1; r >= std::max(beginRow, 0); --r)
        if (!m.isBlank(r, c))
            return r + 1;
    return 0;
}

int GridHelper::FindFirstEmptyRow(const tav::Grid& grid, int beginRow) const
{
    QString key;
    return FindFirstEmptyRow(grid, beginRow, key);
}

void GridHelper::RenumberLines(tav::Grid& grid, int first, int last)
{
    if (grid.columnCount() == 0 || !IsSeqField(grid.column(0)->dataField()))
        return;
    tav::GridModel& m = *grid.model();
    tav::GridModel::Batch batch(m);
    for (int r = std::max(first, 0); r <= last && r < m.rowCount(); ++r)
        m.setNumber(r, 0, tav::Decimal(r + 1));
}

void GridHelper::NumberCurrentRow(tav::Grid& grid, const QString& seqColumn)
{
    const int row = grid.currentRow();
    const int seq = grid.columnIndex(seqColumn);
    if (row < 0 || seq < 0 || !grid.allowUpdate())
        return;
    grid.model()->setNumber(row, seq, tav::Decimal(row + 1));
}

void GridHelper::RemoveCurrentRow(tav::Grid& grid)
{
    const int row = grid.currentRow();
    if (row < 0 || row >= grid.rowCount())
        return;
    tav::GridModel& m = *grid.model();
    {
        tav::GridModel::Batch batch(m); // a removed entry row comes back at once
        m.removeRows(row, 1);
    }
    // A row that holds no line shows no line number: the entry row was numbered when the cursor
    // stood on it, and after the lines above it went it would read as a line of its own.
    for (int c = 0; c < grid.columnCount(); ++c) {
        if (!IsSeqField(grid.column(c)->dataField()))
            continue;
        for (int r = 0; r < m.rowCount(); ++r)
            if (!m.holdsLine(r) && !m.isBlank(r, c))
                m.setValue(r, c, QVariant());
    }
    grid.refreshFooters();
}

void GridHelper::BuildSeqOnGrid(tav::Grid& grid, bool isAll, bool isRemain)
{
    grid.commitEdit();
    if (grid.columnCount() == 0 || !IsSeqField(grid.column(0)->dataField()))
        return;
    tav::GridModel& m = *grid.model();
    int n = isAll ? m.dataRowCount() : FindFirstEmptyRow(grid, 0);
    while (n > 0 && !m.holdsLine(n - 1))
        --n; // an empty row at the end is no line and gets no number
    if (n <= 0)
        return;
    if (!isRemain)
        m.sortRows(0, n - 1, {tav::GridSortKey{0, true, true}});
    RenumberLines(grid, 0, n - 1);
}

int GridHelper::FindStringFromGridByName(tav::Grid& grid, const QString& columnName, const QString& value,
                                         int beginRow)
{
    const int c = grid.columnIndex(columnName);
    return c < 0 ? -1 : FindStringFromGrid(grid, c, value, beginRow);
}

int GridHelper::FindStringFromGrid(tav::Grid& grid, int colIndex, const QString& value, int beginRow)
{
    grid.commitEdit();
    const tav::GridModel& m = *grid.model();
    if (colIndex < 0 || colIndex >= m.columnCount() || m.rowCount() == 0)
        return -1;
    return m.findText(colIndex, value, std::max(beginRow, 0));
}

int GridHelper::FindNumericFromGrid(tav::Grid& grid, int colIndex, const QVariant& value)
{
    const tav::GridModel& m = *grid.model();
    const auto number = gridhelper::NumberOf(value);
    if (!number || colIndex < 0 || colIndex >= m.columnCount() || m.rowCount() == 0)
        return -1;
    return m.findNumber(colIndex, *number, 0);
}

void GridHelper::SortGridByColumn(tav::Grid& grid, int colIndex)
{
    const tav::GridColumn* col = grid.column(colIndex);
    if (!col)
        return;
    const int data = FindFirstEmptyRow(grid, 0);
    const int last = std::max(data - 1, 0);
    const bool ascending = !grid.property(SortDescending).toBool();
    grid.model()->sortRows(0, last, {tav::GridSortKey{colIndex, ascending, col->isNumeric()}});
    if (data > 0)
        RenumberLines(grid, 0, last);
    grid.setProperty(SortDescending, ascending);
}

void GridHelper::SortGridRange(tav::Grid& grid, int first, int last, const std::vector<tav::GridSortKey>& keys)
{
    grid.commitEdit();
    if (first > last || keys.empty())
        return;
    grid.model()->sortRows(first, last, keys);
    RenumberLines(grid, first, last);
}
