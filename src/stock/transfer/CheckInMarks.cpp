/*
 * Marks rows of a check-in grid as checked or unusual and totals the marked ones. The marks are
 * stored as -1 in the grid's own cells, so there is no second copy to keep in step. The marking
 * methods commit an open cell before they read or write, whereas Sum reads the model as it stands.
 */
#include "CheckInMarks.h"

#include "Grid.h"
#include "GridModel.h"

namespace {

const QString CheckedColumn = QStringLiteral("checked");
const QString UnusualColumn = QStringLiteral("check_in_status");
const QString SerialColumn = QStringLiteral("ser_no");

const QString& markColumn(CheckInMarks::Mark mark)
{
    return mark == CheckInMarks::Mark::Checked ? CheckedColumn : UnusualColumn;
}

// A cell as an amount: blank, or anything that is no number, counts as 0.
tav::Decimal amountOf(const tav::GridModel& m, int row, int column)
{
    if (column < 0)
        return tav::Decimal(0);
    return tav::Decimal::parse(m.text(row, column).trimmed()).value_or(tav::Decimal(0));
}

} // namespace

CheckInMarks::CheckInMarks(tav::Grid& grid) : grid_(grid) {}

bool CheckInMarks::IsMarked(int row, Mark mark) const
{
    const tav::GridModel& m = *grid_.model();
    const int column = m.columnIndex(markColumn(mark));
    if (column < 0 || row < 0 || row >= m.rowCount())
        return false;
    // The text is compared as a number: "-1" and "-1.0" both count as marked, while blank, "0" and
    // "1" do not.
    const auto value = tav::Decimal::parse(m.text(row, column).trimmed());
    return value && *value == tav::Decimal(-1);
}

void CheckInMarks::Set(int row, Mark mark)
{
    // Nothing is checked here, so callers must pass an existing row.
    tav::GridModel& m = *grid_.model();
    m.setText(row, m.columnIndex(markColumn(mark)), QStringLiteral("-1"));
}

int CheckInMarks::MarkFirst(const QString& serNo, Mark mark)
{
    grid_.commitEdit();
    const tav::GridModel& m = *grid_.model();
    const int serial = m.columnIndex(SerialColumn);
    const QString wanted = serNo.trimmed();
    if (serial < 0 || m.columnIndex(markColumn(mark)) < 0 || wanted.isEmpty())
        return -1;
    // A marked row is skipped, so repeated serials are used up one by one. With "A1" on rows 2 and
    // 5, the first call returns 2, the second 5 and the third -1.
    for (int row = 0; row < m.rowCount(); ++row) {
        if (m.text(row, serial).trimmed().compare(wanted, Qt::CaseInsensitive) != 0 || IsMarked(row, mark))
            continue;
        Set(row, mark);
        return row;
    }
    return -1;
}

int CheckInMarks::LastSerialRow() const
{
    const tav::GridModel& m = *grid_.model();
    const int serial = m.columnIndex(SerialColumn);
    for (int row = m.rowCount() - 1; serial >= 0 && row >= 0; --row)
        if (!m.isBlank(row, serial))
            return row;
    return -1;
}

void CheckInMarks::CheckAll()
{
    grid_.commitEdit();
    // Every row up to the last serial is marked, blank ones in between included; the empty rows
    // after it stay unmarked.
    for (int row = 0, last = LastSerialRow(); row <= last; ++row)
        if (!IsMarked(row, Mark::Checked))
            Set(row, Mark::Checked);
}

void CheckInMarks::UnusualAll()
{
    grid_.commitEdit();
    for (int row = 0, last = LastSerialRow(); row <= last; ++row) {
        if (!IsMarked(row, Mark::Unusual))
            Set(row, Mark::Unusual);
        if (!IsMarked(row, Mark::Checked))
            Set(row, Mark::Checked);
    }
}

CheckInMarks::Totals CheckInMarks::Sum() const
{
    const tav::GridModel& m = *grid_.model();
    const int qty = m.columnIndex(QStringLiteral("qty"));
    const int wgt = m.columnIndex(QStringLiteral("wgt"));
    Totals totals;
    for (int row = 0; row < m.rowCount(); ++row) {
        // A row with both marks counts once: quantities 2 with both, 1 checked and 4 unmarked give
        // 3.
        if (!IsMarked(row, Mark::Checked) && !IsMarked(row, Mark::Unusual))
            continue;
        totals.qty += amountOf(m, row, qty);
        totals.wgt += amountOf(m, row, wgt);
    }
    return totals;
}
