#pragma once
// The department scope of the member scheme's settings bills (grades, points types): the grid of the
// departments a bill applies to, each with its "selected" tick.

#include <QString>

namespace tav {
class Grid;
}
class BillWindow;

namespace deptscope {

// Adds the scope grid's columns: the departments come from the user's scope, only the tick is the
// user's to change.
void AddColumns(tav::Grid& grid);
// New: the header's department combo (tcbData(0)) bound to the user's departments with his own chosen
// and locked for good, the scope grid filled with the departments his right level allows in the window
// (none without a rights row), and the bill date (dateData(0)) set to now with the focus.
void PresetNew(BillWindow& window, tav::Grid* scope);
// The select-all and select-none buttons on the scope grid.
void WireSelectButtons(BillWindow& window, tav::Grid* scope);

} // namespace deptscope
