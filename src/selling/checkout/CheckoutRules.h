#pragma once
// The arithmetic of the sale's side dialogs, apart from their widgets: equal salesman shares, the
// change of a tender, and the cutting of a sold line into the part that comes back and the part that
// stays returnable.

#include "Decimal.h"
#include "RecordSet.h"

namespace checkout {

// 1/n to four places, halves to the even digit (three salesmen get 0.3333 each); 0 for no one.
tav::Decimal EqualShare(int ticked);

// A tender against what is still due: the change (negative while the tender falls short) and what a
// booking records, the smaller of the two in the direction of the amount due.
struct Tender
{
    tav::Decimal change;
    tav::Decimal booked;
};
Tender SplitTender(const tav::Decimal& tendered, const tav::Decimal& due);

// Goods kept by weight (bit 1 of the stock management code) come back by weight, others by pieces.
bool ReturnedByWeight(const tav::RecordSet& lines, int row);

enum class SplitResult { Split, Whole, TooMuch };
// Cuts `line` (a one-record copy of row `row` of `work`) down to `qty` pieces and `wgt` weight: the
// copy gets the amounts that come back, the working row keeps the rest (or is removed when all of it
// comes back). Neither the pieces nor the weight may exceed what is left, also for goods counted in
// pieces whose weight is typed (code 2). The copy keeps the row's values when all comes back.
SplitResult SplitReturnLine(tav::RecordSet& work, int row, tav::RecordSet& line, const tav::Decimal& qty,
                            const tav::Decimal& wgt);

// Every record's pieces, weights, cost and amounts turned negative; unit values keep their sign.
void NegateLines(tav::RecordSet& lines);

// The returnable rows of `work` (sold lines keyed by bill_no and seq_no) less what the bill being
// entered already takes back of them: `onBill` holds the bill's return lines (goods_sale_no,
// goods_sale_seq_no and their negative pieces, weights, cost and amounts). A row with nothing left to
// return (by weight or by pieces, as it comes back) leaves the set; the positions it had are answered.
QList<int> DeductOnBill(tav::RecordSet& work, const tav::RecordSet& onBill);

} // namespace checkout
