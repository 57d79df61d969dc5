#pragma once
// The label rows handed to the template and to the label program: one field per grid column with a
// caption (hidden columns too, so a user's layout never drops what a label prints), named by the
// trimmed caption; the cost columns keep their fields, empty, when the user may not see costs, so a
// template that prints them still loads and shows nothing of them. Numbers are written
// without thousands separators in the column's decimals; texts are kept whole, however long.

#include "RecordSet.h"

#include <functional>

namespace tav {
class Grid;
}

namespace LabelRows {

using CostTest = std::function<bool(const QString& dataField)>;

// One row per grid row that holds a serial number, in the grid's order.
tav::RecordSetPtr AllPieces(const tav::Grid& grid, const CostTest& isHiddenCost);
// Exactly one row, from the current grid row (all fields empty when there is none).
tav::RecordSetPtr CurrentPiece(const tav::Grid& grid, const CostTest& isHiddenCost);

} // namespace LabelRows
