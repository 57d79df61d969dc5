#pragma once
// The counted lines of a stocktake as the scan box adds and the delete-row button removes them. Every
// accepted scan is stored on the server at once and shows in the grid as the server stored it; a line
// leaves the grid only after the server deleted it. A refused store or delete is shown and leaves the
// grid as it was, so grid and server hold the same lines.

#include "Decimal.h"

#include <QString>
#include <functional>

namespace tav {
class Grid;
}

class CheckStockLines
{
public:
    // billNo gives the number of the count being entered.
    CheckStockLines(tav::Grid& grid, std::function<QString()> billNo);

    static void AddLineColumns(tav::Grid& grid);

    // One scan of text with the typed quantity and weight (used for goods not kept as single pieces
    // and for unknown serials). True when a line was stored.
    bool Scan(const QString& text, const tav::Decimal& qty, const tav::Decimal& wgt);
    // Deletes the grid's current line on the server, then from the grid. True when it was deleted.
    bool DeleteCurrentLine();

    int LineCount() const;

private:
    bool HoldsSerial(const QString& serNo) const;
    bool Store(int row, const QString& serNo, const tav::Decimal& qty, const tav::Decimal& wgt, const QString& remark);

    tav::Grid& grid_;
    std::function<QString()> billNo_;
};
