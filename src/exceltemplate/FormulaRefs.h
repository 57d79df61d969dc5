#pragma once
// Cell references inside a formula of the sheet itself, moved the way a spreadsheet moves them
// when rows are inserted, deleted or a formula is copied. References that name another sheet or
// workbook, names, strings and structured references stay as written; `ownSheet` is the name of
// the formula's sheet, whose references may also be written with the sheet's name.

#include <QByteArray>
#include <QString>

namespace sheetport {

// "AB" for column 28; "A1"-style references.
QByteArray columnName(int column);
QByteArray cellReference(int row, int column);

struct RowChange
{
    enum Kind { Insert, Delete } kind = Insert;
    int row = 0; // the row inserted (the rows from it on move down) or deleted
};

// The formula after the change; `maxRow` becomes the largest row it names (0 when none), so a
// caller can pass over formulas a change below them cannot touch.
QString applyRowChange(const QString& formula, const RowChange& change, const QString& ownSheet, int& maxRow);
// The formula as it reads when copied `rows` rows down and `columns` to the right: relative parts
// move, absolute ones ($) stay; a reference pushed off the sheet becomes #REF!.
QString translateFormula(const QString& formula, int rows, int columns, const QString& ownSheet, int& maxRow);
// The largest row the formula names.
int formulaMaxRow(const QString& formula, const QString& ownSheet);

} // namespace sheetport
