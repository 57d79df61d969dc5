// Cell values of the current row, column sums, the duplicate check, record sets built from a grid,
// and moving or copying values between lines.

#include "GridHelper.h"

#include "GridHelperPrivate.h"
#include "SetData.h"

#include <QSet>
#include <algorithm>

using gridhelper::NumberOf;
using gridhelper::VariantText;

// Fills the cell only if it holds no number; a 0 already there counts as a number and stays. The
// value is rounded to the column's format first.
void GridHelper::SetNumericColumnDefaultValue(tav::Grid& list, const QString& columnName, const tav::Decimal& value)
{
    const tav::GridColumn* col = list.column(columnName);
    if (!col || list.currentRow() < 0)
        return;
    if (!NumberOf(list.value(col->index())))
        list.setValue(col->index(), col->format().round(value).toVariant());
}

// An unknown column, no current row and a cell without a number all give 0, so a caller cannot
// tell these from a real 0.
tav::Decimal GridHelper::GetNumericColumnValue(tav::Grid& list, const QString& columnName)
{
    const tav::GridColumn* col = list.column(columnName);
    if (!col || list.currentRow() < 0)
        return tav::Decimal(0);
    const auto number = NumberOf(list.value(col->index()));
    return number ? col->format().round(*number) : tav::Decimal(0);
}

// Unlike the numeric getter, this one tells the user when the column is unknown; the same message
// appears when there is no current row.
QString GridHelper::GetColumnValue(tav::Grid& list, const QString& columnName)
{
    const tav::GridColumn* col = list.column(columnName);
    if (!col || list.currentRow() < 0) {
        SetData::ShowErrorDescription(QStringLiteral("无效的列：%1").arg(columnName));
        return {};
    }
    return VariantText(list.value(col->index())).trimmed();
}

tav::Decimal GridHelper::GetColumnSumValue(tav::Grid& list, const QString& columnName)
{
    const tav::GridColumn* col = list.column(columnName);
    if (!col)
        return tav::Decimal(0);
    // Summed at full scale and rounded once at the end. With two decimals, 0.004 and 0.004 give
    // 0.01, where rounding each cell first would give 0.00.
    return col->format().round(list.model()->sum(col->index(), tav::Decimal::MaxScale));
}

// Returns an empty text when no value repeats, and a message when the column is unknown. Three
// equal values make two entries, one for each pair of neighbours.
QString GridHelper::ValidateDuplicate(tav::Grid& list, const QString& columnName)
{
    const int c = list.columnIndex(columnName);
    if (c < 0)
        return QStringLiteral("无效的列：%1").arg(columnName);
    list.commitEdit();
    const tav::GridModel& m = *list.model();
    QString key = columnName;
    // Without data the search gives 0 and the range is cut to row 0; in a grid without rows it
    // ends at -1 and the loop below does nothing.
    const int last = std::min(std::max(FindFirstEmptyRow(list, 0, key) - 1, 0), m.rowCount() - 1);
    // Equal values are found as neighbours in the column's order (a stable sort by text, so the report
    // names each pair as it always did, by the earlier line's number); the lines themselves keep the
    // order they were typed in, which the save numbers them by.
    std::vector<int> order;
    for (int r = 0; r <= last; ++r)
        order.push_back(r);
    std::stable_sort(order.begin(), order.end(),
                     [&m, c](int a, int b) { return m.text(a, c).compare(m.text(b, c)) < 0; });
    QString report;
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        // Blank cells are never duplicates. The comparison is by exact text, so values differing
        // in case count as different.
        const QString value = gridhelper::CellText(m, order[i], c);
        if (value.isEmpty() || value != gridhelper::CellText(m, order[i + 1], c))
            continue;
        report += gridhelper::CellText(m, order[i], 0) + QStringLiteral("行：") + value + QStringLiteral("重复 ");
    }
    return report;
}

namespace {

// Builds an empty record set with one text field for each column that has a name. FieldColumns
// must skip the same columns, or the values would land in the wrong fields.
tav::RecordSetPtr Structure(const tav::Grid& grid, bool byCaption)
{
    QVector<tav::FieldInfo> fields;
    QSet<QString> names;
    for (int c = 0; c < grid.columnCount(); ++c) {
        const tav::GridColumn* col = grid.column(c);
        const QString name = (byCaption ? col->caption() : col->dataField()).trimmed();
        if (name.isEmpty())
            continue;
        // Names are compared without case, so Qty and qty clash and no record set is made.
        if (names.contains(name.toLower()))
            return nullptr; // two columns cannot share one field
        names.insert(name.toLower());
        fields.push_back({name, tav::FieldType::Text, 32});
    }
    return tav::RecordSet::create(fields);
}

// The grid column of each field of a structure built from the grid.
std::vector<int> FieldColumns(const tav::Grid& grid, bool byCaption)
{
    std::vector<int> cols;
    for (int c = 0; c < grid.columnCount(); ++c) {
        const tav::GridColumn* col = grid.column(c);
        if (!(byCaption ? col->caption() : col->dataField()).trimmed().isEmpty())
            cols.push_back(c);
    }
    return cols;
}

} // namespace

tav::RecordSetPtr GridHelper::CreateRsByColumnCaption(const tav::Grid& grid) const
{
    return Structure(grid, true);
}

tav::RecordSetPtr GridHelper::CreateRsByColumnDataField(const tav::Grid& grid) const
{
    return Structure(grid, false);
}

// Takes every row of the model, blank ones included, and leaves the record set on its first row.
tav::RecordSetPtr GridHelper::CreateRSFromGrid(tav::Grid& sGrid, bool isByCaption)
{
    tav::RecordSetPtr rs = Structure(sGrid, isByCaption);
    if (!rs)
        return nullptr;
    const std::vector<int> cols = FieldColumns(sGrid, isByCaption);
    const tav::GridModel& m = *sGrid.model();
    for (int r = 0; r < m.rowCount(); ++r) {
        QVector<QVariant> values;
        for (int c : cols) {
            const QVariant v = m.value(r, c);
            // An empty cell is passed on as empty text rather than as an invalid value.
            values << (v.isValid() ? v : QVariant(QString()));
        }
        rs->addRow(values);
    }
    rs->moveFirst();
    return rs;
}

tav::RecordSetPtr GridHelper::CreateRSFromGridRow(tav::Grid& grid, bool isByCaption)
{
    tav::RecordSetPtr rs = Structure(grid, isByCaption);
    // Without a current row the caller still gets the structure, with no rows in it; null means
    // only that the structure could not be built.
    if (!rs || grid.currentRow() < 0)
        return rs;
    QVector<QVariant> values;
    for (int c : FieldColumns(grid, isByCaption))
        values << grid.value(c);
    rs->addRow(values);
    rs->moveFirst();
    return rs;
}

tav::RecordSetPtr GridHelper::CreateRSFromArrayRow(tav::Grid& grid, int rowIndex, bool isByCaption)
{
    tav::RecordSetPtr rs = Structure(grid, isByCaption);
    // Here a row index out of range gives null, not an empty record set as for the current row.
    if (!rs || rowIndex < 0 || rowIndex >= grid.model()->rowCount())
        return nullptr;
    QVector<QVariant> values;
    for (int c : FieldColumns(grid, isByCaption))
        values << grid.model()->value(rowIndex, c);
    rs->addRow(values);
    rs->moveFirst();
    return rs;
}

// Swaps the order numbers of two neighbouring lines and sorts by them. The order column must
// already number the lines from 1 by position, since the sort covers all lines from the top.
void GridHelper::MoveGridRow(tav::Grid& grid, bool isUp, const QString& orderColumn)
{
    grid.commitEdit();
    const int r = grid.currentRow();
    const int c = grid.columnIndex(orderColumn);
    const int column = grid.currentColumn();
    tav::GridModel& m = *grid.model();
    if (r < 0 || c < 0)
        return;
    int target;
    if (isUp) {
        if (r <= 0)
            return;
        // On row 2 moving up, the line gets number 2 and the one above it gets 3, so the sort puts
        // it in row 1.
        m.setNumber(r, c, tav::Decimal(r));
        m.setNumber(r - 1, c, tav::Decimal(r + 1));
        target = r - 1;
    } else {
        // A line never changes places with the empty rows after the data: that would leave a blank,
        // numbered row inside the lines.
        if (r + 1 >= FindFirstEmptyRow(grid, 0))
            return;
        // On row 2 moving down, the line gets number 4 and the one below it gets 3.
        m.setNumber(r, c, tav::Decimal(r + 2));
        m.setNumber(r + 1, c, tav::Decimal(r + 1));
        target = r + 1;
    }
    // Stops at the lower of the two lines, so rows further down are not touched.
    m.sortRows(0, std::max(r, target), {tav::GridSortKey{c, true, true}});
    // The cursor follows the moved line, so repeated calls carry the same line on.
    grid.setCurrentCell(target, std::max(column, 0));
}

void GridHelper::CopyColumnValue(tav::Grid& grid, const QString& orderColumnName)
{
    const int r = grid.currentRow();
    const int c = grid.currentColumn();
    if (r < 0 || c < 0)
        return;
    QString key = orderColumnName;
    // The last row with a filled order column; without one it is -1 and nothing is copied.
    const int last = FindFirstEmptyRow(grid, 0, key) - 1;
    tav::GridModel& m = *grid.model();
    tav::GridModel::Batch batch(m);
    const QVariant v = m.value(r, c);
    for (int row = r + 1; row <= last; ++row)
        m.setValue(row, c, v);
}

void GridHelper::SetColumnValue(tav::Grid& grid, const QString& columnName, const QVariant& value)
{
    FillColumnValue(grid, columnName, value);
}
