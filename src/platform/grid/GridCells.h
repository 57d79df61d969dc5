#pragma once
// Reading and writing a grid's cells by data field, the one way the line code of every window does it:
// a field the grid has no column for, or a row outside the row array, reads as empty (or 0) and takes
// no write.

#include "Decimal.h"

#include <QString>
#include <QStringView>

namespace tav {

class Grid;

// The cell's text, trimmed; "" for an empty cell.
QString cellText(const Grid& grid, int row, QStringView field);
void setCellText(Grid& grid, int row, QStringView field, const QString& text);
// The cell's number (a text that reads as one counts); 0 for an empty or non-numeric cell.
Decimal cellNumber(const Grid& grid, int row, QStringView field);
// The value rounded to the column's number format, as typing it would have stored it.
void setCellNumber(Grid& grid, int row, QStringView field, const Decimal& value);
// The value as it is, for line code that rounds where its formula says.
void setCellNumberUnrounded(Grid& grid, int row, QStringView field, const Decimal& value);

// The number a typed text begins with, blanks before it skipped ("12g" reads 12); 0 when it begins
// with none.
Decimal leadingNumber(const QString& text);

} // namespace tav
