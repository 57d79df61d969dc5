/*
 * Picks the grid columns for an import template, writes their captions as a one-row workbook, and
 * refreshes grid rows from looked-up records. WriteTemplate takes its columns from
 * TemplateColumns, so the sheet follows what the grid shows at that moment. Refresh walks down
 * from firstRow, sets aside the filled new_ cells of a row, lets the grid helper write the record
 * over it and then puts those cells back.
 */
#include "GoodsModifyRows.h"

#include "Grid.h"
#include "GridColumn.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "ProgressSeam.h"
#include "SetData.h"

#include <QCoreApplication>
#include <algorithm>

namespace GoodsModifyRows {

namespace {

const QString NewPrefix = QStringLiteral("new_");

bool IsTemplateField(const QString& field)
{
    return field.contains(NewPrefix) || field == QLatin1String("ser_no");
}

} // namespace

QList<int> TemplateColumns(const tav::Grid& grid)
{
    QList<int> cols;
    for (int c = 0; c < grid.columnCount(); ++c) {
        if (grid.isColumnVisible(c) && IsTemplateField(grid.column(c)->dataField()))
            cols << c;
    }
    // The columns are gathered by index and then sorted by display order: columns 2 and 5 with
    // orders 7 and 3 come out as 5, 2.
    std::stable_sort(cols.begin(), cols.end(), [&grid](int a, int b) { return grid.columnOrder(a) < grid.columnOrder(b); });
    return cols;
}

tav::WorkbookWriteResult WriteTemplate(const tav::Grid& grid, const QString& fileName)
{
    tav::WorkbookRow captions;
    for (int c : TemplateColumns(grid))
        captions << tav::WorkbookCell::fromText(grid.column(c)->caption());
    tav::Workbook book;
    book.sheets << tav::WorkbookSheet{QStringLiteral("Sheet1"), {captions}};
    return tav::writeWorkbook(book, fileName);
}

int Refresh(tav::Grid& grid, int firstRow, const Lookup& lookup)
{
    tav::GridModel& m = *grid.model();
    const int serCol = grid.columnIndex(u"ser_no");
    if (serCol < 0)
        return 0;
    // Puts a value still in the cell editor into the model, since the loop below reads and writes
    // the model directly.
    grid.commitEdit();
    QList<int> newCols;
    for (int c = 0; c < grid.columnCount(); ++c) {
        if (grid.column(c)->dataField().startsWith(NewPrefix))
            newCols << c;
    }
    tav::ProgressSeam& progress = tav::progress();
    // At least 1, so that an empty range does not give a maximum of zero.
    progress.setMaximum(std::max(1, m.rowCount() - firstRow));
    progress.setCaption(SetData::GetResourceText(11003));
    QString lastSerial;
    tav::RecordSetPtr lastRows;
    bool asked = false;
    int lookups = 0;
    for (int row = std::max(0, firstRow); row < m.rowCount(); ++row) {
        progress.setValue(row - firstRow + 1);
        QCoreApplication::processEvents();
        const QString serial = m.text(row, serCol).trimmed();
        if (serial.isEmpty())
            continue;
        // Just neighbouring rows share an answer: the serials A, A, B, A make three look-ups.
        if (!asked || serial != lastSerial) {
            lastRows = lookup(serial);
            lastSerial = serial;
            asked = true;
            ++lookups;
        }
        if (!lastRows || lastRows->count() == 0)
            continue;
        // The sheet's new values stay; the rest is the server's.
        QList<std::pair<int, QVariant>> kept;
        for (int c : newCols) {
            if (!m.text(row, c).trimmed().isEmpty())
                kept << std::pair{c, m.value(row, c)};
        }
        lastRows->moveTo(0);
        SharedGridHelper().FillRsToArrayRow(grid, row, *lastRows);
        // Has to follow the fill, which may have overwritten these cells.
        for (const auto& [c, v] : kept)
            m.setValue(row, c, v);
    }
    progress.hide();
    grid.update();
    return lookups;
}

} // namespace GoodsModifyRows
