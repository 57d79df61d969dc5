#pragma once
// The choice of one stock row for a wanted quantity and weight among the stock rows of a number.
// Quantities and weights compare exactly, as numbers.

#include "Decimal.h"
#include "RecordSet.h"

namespace StockPick {

// From the current row on, the first row that holds at least the wanted amount in both measures is
// kept: as it is when it holds exactly that amount, otherwise cut down to the wanted amount:
//   metal_wgt  scaled by wanted weight / row weight (0 when the row weighs nothing),
//   qty, wgt   the wanted ones; for goods kept by count (counted) asked without a weight, the
//              weight is the row's weight x wanted qty / row qty (4 decimals),
//   label_prc  the row's unit_label_prc,
//   cost       unit_wgt_cost x wgt + unit_qty_cost x qty (Null when the costs are hidden).
// The kept row is then the only row, current. Nothing kept (false) leaves the rows as they were.
bool Pick(tav::RecordSet& rows, const tav::Decimal& qty, const tav::Decimal& wgt, bool counted);

} // namespace StockPick
