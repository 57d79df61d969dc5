#pragma once
// The workbook round trip of the attribute change lines: the template (one sheet "Sheet1" whose header
// row holds the captions of the serial column and of the visible new-value columns), and the refresh
// of imported lines from the server's present attributes, keeping the new values the sheet filled in.

#include "RecordSet.h"
#include "Workbook.h"

#include <QList>
#include <QString>
#include <functional>

namespace tav {
class Grid;
}

namespace GoodsModifyRows {

// The template's columns in the grid's display order: visible, and "ser_no" or a new-value column.
QList<int> TemplateColumns(const tav::Grid& grid);
// Writes the template of those columns (values only); !ok with the reason when it cannot.
tav::WorkbookWriteResult WriteTemplate(const tav::Grid& grid, const QString& fileName);

// The present attributes of one serial (the look-up's rows; nullptr or empty when it has none).
using Lookup = std::function<tav::RecordSetPtr(const QString& serNo)>;

// Refreshes rows firstRow.. of the grid from the look-up's first record of each row's serial: every
// field with a grid column of its name takes the server's value, except a new-value cell that holds
// something already; "seq"/"seq_no" take the row's place plus 1. A run of rows with the same serial
// asks once; a row whose serial gives nothing stays as it is. Gives the number of look-ups made.
int Refresh(tav::Grid& grid, int firstRow, const Lookup& lookup);

} // namespace GoodsModifyRows
