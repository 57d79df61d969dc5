#pragma once
// The lines of a self-service sale, apart from its window: pieces described by hand, their goods-type
// fill, the fixed table of rules an edit runs, the serial numbers drawn from the prefix template on the
// day they are made, and the bill's six totals.

#include "Decimal.h"

#include <QString>

namespace tav {
class Grid;
struct GridCellUpdate;
} // namespace tav

class SelfSaleLines
{
public:
    struct Totals
    {
        tav::Decimal qty{0}, wgt{0}, discountAmt{0}, saleAmt{0}, amt{0}, points{0};
    };

    explicit SelfSaleLines(tav::Grid& grid);

    static void AddColumns(tav::Grid& grid);
    static void AddManColumns(tav::Grid& grid);

    // A goods id typed into its cell is a catalogue entry (taken as the catalogue writes it) or
    // nothing: another text is refused with a message and the cell keeps what it had (the update is
    // cancelled). False when refused.
    bool AcceptGoodsId(tav::GridCellUpdate& update) const;
    // The rules after a committed edit of `field` (upper case) on `row`; false when a formula failed.
    bool Recalculate(int row, const QString& field);
    // Empty counts and weights become 0, a discount of 0 or none becomes 1, empty points 0.
    void NormaliseLineValues(int row);
    // The goods type's record copied into the line by field name; a code that finds nothing changes nothing.
    void FillGoodsTypeOfLine(int row);
    void BuildGoodsName(int row);
    // The catalogue entry of the line's goods id describes it: name, goods type, metal, stone and kind.
    void FillFromCatalogue(int row);
    // Every line with a goods name and no serial gets one, with the template's date parts of this
    // moment; gives how many failed (their serial stays empty).
    int AssignNewSerialNumbers();
    // The first row (0-based) that cannot be saved: a line typed in without a goods name, a described
    // line without a serial, one of neither quantity nor weight, or a discount of 0 or less; -1 when all
    // can. *why gets the message key, *field (when given) the column the keyboard goes to.
    int FirstUnsavableLine(QString* why, QString* field = nullptr) const;
    Totals RefreshTotals();

private:
    bool HoldsAnything(int row) const;
    tav::Grid& grid_;
};
