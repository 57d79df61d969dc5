#pragma once
// The counter and tray cells of a bill's lines, one rule for every line that names a place: the cell
// offers only what may be chosen there (HelperLookups::LoadPlaceListOfCell: the shop's counters, the
// trays of the line's counter, the trays a piece taken from stock stands on), and a text it refuses
// that names a place of another counter or shop is told as such, with the line and the place by
// caption and name ("第1行托盘“一号盘”不属于柜台“钻石柜”！"), the words the server's save uses.

#include <QString>
#include <functional>

namespace tav {
class Grid;
}

namespace lineplaces {

// Wires the grid's counter and tray cells: their lists are loaded as a cell is edited, from the shop
// `shop` gives then; takesFromStock for lines that take their piece from the shop's stock (a sale's
// goods lines), not for lines that put goods on a tray (old metal handed in, a return).
void Wire(tav::Grid& grid, std::function<QString()> shop, bool takesFromStock);

} // namespace lineplaces
