#include "GridCells.h"

#include "Grid.h"
#include "GridColumn.h"
#include "GridModel.h"

#include <QRegularExpression>

namespace tav {

namespace {

// The column of the field when the row is in the row array; -1 otherwise.
int cellColumn(const Grid& grid, int row, QStringView field)
{
    const int c = grid.columnIndex(field);
    return c < 0 || row < 0 || row >= grid.rowCount() ? -1 : c;
}

// A zero that line code works out for an empty cell of the entry row (a sum over its empty cells, an
// allocation reset) is no line: it stays out, so the row stays the entry row.
bool nothingForEntryRow(const Grid& grid, int row, int column, const Decimal& value)
{
    const GridModel& m = *grid.model();
    return value.isZero() && m.keepsEntryRow() && row == m.rowCount() - 1 && m.isBlank(row, column)
           && !m.holdsLine(row);
}

} // namespace

QString cellText(const Grid& grid, int row, QStringView field)
{
    const int c = cellColumn(grid, row, field);
    return c < 0 ? QString() : grid.model()->text(row, c).trimmed();
}

void setCellText(Grid& grid, int row, QStringView field, const QString& text)
{
    if (const int c = cellColumn(grid, row, field); c >= 0)
        grid.model()->setText(row, c, text);
}

Decimal cellNumber(const Grid& grid, int row, QStringView field)
{
    const int c = cellColumn(grid, row, field);
    return c < 0 ? Decimal(0) : grid.model()->number(row, c).value_or(Decimal(0));
}

void setCellNumber(Grid& grid, int row, QStringView field, const Decimal& value)
{
    if (const int c = cellColumn(grid, row, field); c >= 0 && !nothingForEntryRow(grid, row, c, value))
        grid.model()->setNumber(row, c, grid.column(c)->format().round(value));
}

void setCellNumberUnrounded(Grid& grid, int row, QStringView field, const Decimal& value)
{
    if (const int c = cellColumn(grid, row, field); c >= 0 && !nothingForEntryRow(grid, row, c, value))
        grid.model()->setNumber(row, c, value);
}

Decimal leadingNumber(const QString& text)
{
    static const QRegularExpression lead(QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+))"));
    const QRegularExpressionMatch m = lead.match(text);
    if (!m.hasMatch())
        return Decimal(0);
    return Decimal::parse(m.captured(1)).value_or(Decimal(0));
}

} // namespace tav
