#pragma once
// The few grid steps the look-ups need, done on the grid's row array: appending records after the
// last filled row, replacing every row, and finding a text in a column. Columns are matched to
// record fields by data field, letter case ignored.

#include "RecordSet.h"

#include <QString>

namespace tav {
class Grid;
}

namespace LookupGrids {

// Index of the column with that data field (exact first, then letter case ignored); -1 when none.
int columnOf(const tav::Grid* grid, const QString& dataField);

// Writes the records after the last row whose keyColumn cell is not blank (row 0 when none; any cell
// when the grid has no such column, so that no row is written over), on rows
// added at the end of the array, so the empty rows that followed stay after them; a seq or seq_no
// column numbers the rows, a numeric column takes 0 for a value that is no number; the footers of
// numeric columns show their sums. Gives the index of the last row written; 0 and no change when rs
// is missing or empty.
int appendRecords(tav::Grid* grid, const tav::RecordSetPtr& rs, const QString& keyColumn);

// Replaces every row with the records plus one trailing empty row; a record without the field (or
// with Null) leaves the cell empty, except that, when materialType is given, the columns
// materialType + "_no" and materialType + "_name" then take the record's ser_no and goods_name.
// The footers of numeric columns show their sums and the first column's the record count.
// Nothing happens when rs is missing.
void replaceRecords(tav::Grid* grid, const tav::RecordSetPtr& rs, const QString& materialType = {});

// The first row from beginRow on whose cell in the column with that data field equals value,
// trimmed and without regard to letter case (serials and codes); -1 when none or no such column.
// A pending cell edit is committed first.
int findText(tav::Grid* grid, const QString& columnName, const QString& value, int beginRow = 0);

// Empties the cells of the given columns in the grid's current row; absent columns are skipped.
void clearCurrentRow(tav::Grid* grid, const QStringList& dataFields);

} // namespace LookupGrids
