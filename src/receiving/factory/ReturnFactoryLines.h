#pragma once
// What happens while a clerk completes the lines of a back-from-factory bill: the return costing
// (weights from what went out and what the factory added, the metal cost of the metal added or kept
// alone, stones, labour and the cost including the original cost of what went out), the look-ups
// by goods id, style and serial (serials of stock management codes 0, 2 and 3 only), the locks of
// the catalogue cells of a line whose serial is a known piece, and the serial cell open only on lines
// of a piece that went out. The steps the receipt has under the same names are the receipt's own.

#include "GoodsInLines.h"

#include <QObject>

namespace tav {
class Grid;
}

class ReturnFactoryLines : public QObject
{
    Q_OBJECT
public:
    explicit ReturnFactoryLines(tav::Grid& grid, QObject* parent = nullptr);
    ~ReturnFactoryLines() override;

    // The line columns in their order, numeric where they hold numbers.
    static void AddLineColumns(tav::Grid& grid);

    // Hooks the grid's events.
    void Attach();

    // ---- events ----
    void AfterColUpdate(int row, int column);
    void CellMoved();
    void BeforeColEdit(int row, int column);

    // ---- costing (each on one row of the row array) ----
    void CalculateReturnWgt(int row);
    void CalculateReturnWage(int row);
    void CalculateReturnMetalLossWgt(int row);
    void CalculateReturnMetalCost(int row);
    void CalculateReturnCost(int row);
    void CalculateOriginalCost(int row);

    void LookUpReturnSerialNo(int row);

    // A line whose metal weight differs from what went out needs the price of that metal; false (with
    // the message, the cursor on the price) when it has none.
    bool CheckMetalPrice(int row);

    GoodsInLines& Shared() { return shared_; }

private:
    tav::Grid& grid_;
    GoodsInLines shared_; // the steps both bills share, without the receipt's event handling
};
