#pragma once
// What a receipt line's material lines add to its costs, and the write-back into the line.
//
// The rule that keeps the totals counted once: the receipt line carries, in its hidden columns
// mtr_metal_cost, mtr_mstone_cost, mtr_astone_cost and mtr_wage, the material totals its cost
// columns include. A write-back takes those out again before it puts the new totals in, and records
// the new totals there. They are saved and reloaded with the line, so whatever happened in between
// (another line opened, the window closed, the receipt saved, reopened or cancelled) a line never
// holds the totals of an earlier save besides the new ones.

#include "Decimal.h"

#include <QString>

namespace tav {
class Grid;
}

namespace material {

struct Totals
{
    tav::Decimal metal;  // every metal line
    tav::Decimal mstone; // stone lines of type "main"
    tav::Decimal astone; // stone lines of type "second"
    tav::Decimal wage;   // every labour line
};

// The sum of the cost column over the rows whose type column (the cost column less "cost", plus
// "type_no") is exactly typeCode, the cells added as they are.
tav::Decimal SumStoneCostByType(const tav::Grid& grid, const QString& costColumn, const QString& typeCode);
// The sum of a column over every row, each cell rounded to 4 decimals as a footer adds it.
tav::Decimal ColumnTotal(const tav::Grid& grid, const QString& column);
Totals TotalsOf(const tav::Grid& metal, const tav::Grid& stone, const tav::Grid& wage);

// The row of the receipt grid whose unique_id is key; -1 when no line carries it any more.
int FindLine(const tav::Grid& receipt, const QString& key);
// Replaces the material totals the line includes by these, then computes stone_cost, cost and
// label_prc again, and unit_label_prc when the quantity is not zero. False when it did not get as
// far as unit_label_prc (quantity zero), so the caller leaves the header as it was.
bool WriteBack(tav::Grid& receipt, int row, const Totals& totals);

} // namespace material
