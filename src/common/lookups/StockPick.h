#pragma once
// The choice of one stock row for a wanted quantity and weight among the stock rows of a number, and
// the costs a stock row hands on. Quantities and weights compare exactly, as numbers. Every figure of
// a row that is taken, whole or cut, is the one the server stores for that line when the bill is
// saved, so that what the user sees is what he gets.

#include "Decimal.h"
#include "RecordSet.h"

namespace StockPick {

// From the current row on, the first row that holds at least the wanted amount in both measures is
// kept: as it is when it holds exactly that amount, otherwise cut down to its share of the row, the
// share being the wanted weight of the row's weight for goods kept by weight (byWeight), else the
// wanted pieces of the row's pieces:
//   qty, wgt    the wanted ones; for goods kept by count asked without a weight, the weight is the
//               row's weight x wanted qty / row qty (4 decimals),
//   metal_wgt   its share of the row's (4 decimals),
//   label_prc   the row's unit_label_prc,
//   cost        its share of the row's cost (4 decimals; Null when the costs are hidden),
// and the cost build-up (ShareCosts) follows that cost. The kept row is then the only row, current.
// Nothing kept (false) leaves the rows as they were.
bool Pick(tav::RecordSet& rows, const tav::Decimal& qty, const tav::Decimal& wgt, bool byWeight);

// The cost build-up of a lot taken from stock row `row` (metal, stone, labour and fittings costs and
// the metal loss): the piece record's figures, which the stock rows carry for the whole lot received
// (with the lot's cost as piece_cost), in the measure of the cost that leaves with the row as it now
// stands: that cost over the piece's cost, or, for a piece without cost, the row's pieces (weight for
// goods kept by weight) over those of the stock row it came from (wholeQty, wholeWgt). 4 decimals;
// hidden costs stay hidden. A single piece keeps its own figures.
void ShareCosts(tav::RecordSet& rows, int row, bool byWeight, const tav::Decimal& wholeQty,
                const tav::Decimal& wholeWgt);
// ShareCosts for every row taken whole, as the stock places stand (each by its own stock management).
void ShareCostsOfPlaces(tav::RecordSet& rows);

} // namespace StockPick
