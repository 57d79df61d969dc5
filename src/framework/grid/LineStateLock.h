#pragma once
// The look-up state of a line is a set of bits in its status column (its catalogue item is known, its
// serial or bar code names a piece already in stock …). The cells such a known entry filled stay
// locked while the line has its bit.

#include "RecordSet.h"

#include <QString>
#include <functional>
#include <optional>

namespace tav {
class Grid;
}

namespace linestate {

// The cell the cursor is in while lines are entered: its row in the row array, its column and data
// field (lower case). Nothing in a shown bill, nor outside the row array.
struct Cell
{
    int row;
    int column;
    QString field;
};
std::optional<Cell> EnteredCell(const tav::Grid& grid);

// Locks or opens the cell entered by the line's state bit: a line without its key loses the bit; a
// line loaded without any state asks lookUp once about its key, and exactly one answer makes the
// entry known.
void LockCell(tav::Grid& grid, int row, int column, const QString& keyField, const QString& statusField, qint16 state,
              const std::function<tav::RecordSetPtr(const QString&)>& lookUp);

} // namespace linestate
