/*
 * Locks or frees a cell according to a status number kept in its row. EnteredCell tells which cell
 * the user stands on, or nothing if the grid is not open for changes. LockCell then decides from
 * the row's key and status, asks the caller's look-up only when the status is still blank, and
 * stores the answer in the row so that later visits need no look-up.
 */
#include "LineStateLock.h"

#include "Grid.h"
#include "GridCells.h"
#include "GridModel.h"

#include <optional>

namespace linestate {

std::optional<Cell> EnteredCell(const tav::Grid& grid)
{
    if (!grid.allowUpdate())
        return std::nullopt;
    const int row = grid.currentRow();
    const int column = grid.currentColumn();
    if (row < 0 || column < 0 || row >= grid.rowCount() || !grid.column(column))
        return std::nullopt;
    return Cell{row, column, grid.column(column)->dataField().toLower()};
}

void LockCell(tav::Grid& grid, int row, int column, const QString& keyField, const QString& statusField, qint16 state,
              const std::function<tav::RecordSetPtr(const QString&)>& lookUp)
{
    tav::GridColumn* col = grid.column(column);
    const int statusColumn = grid.columnIndex(statusField);
    if (!col)
        return;
    std::optional<qint16> status;
    if (statusColumn >= 0 && !grid.model()->isBlank(row, statusColumn))
        status = qint16(tav::cellNumber(grid, row, statusField).toInt64());
    const int keyColumn = grid.columnIndex(keyField);
    if (keyColumn < 0 || grid.model()->isBlank(row, keyColumn)) {
        if (status) {
            // Without a key only the given bit is removed: status 5 with state 4 becomes 1.
            status = qint16(*status & ~state);
            tav::setCellNumberUnrounded(grid, row, statusField, tav::Decimal(*status));
        }
        col->setLocked(status && *status >= state);
        return;
    }
    if (!status) {
        const tav::RecordSetPtr rs = lookUp(tav::cellText(grid, row, keyField));
        // Exactly one record sets the state; none, several or a null result store 0.
        status = qint16(rs && rs->count() == 1 ? state : 0);
        tav::setCellNumberUnrounded(grid, row, statusField, tav::Decimal(*status));
    }
    col->setLocked(*status >= state);
}

} // namespace linestate
