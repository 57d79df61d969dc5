#pragma once
// The department scope of the settings bills (member grades, points types, coupon batches, price
// tails): the grid ListDept of the departments a bill applies to, each with its "selected" tick.

#include "BillPlan.h"

#include <QString>

namespace tav {
class Grid;
}
class BillWindow;

namespace deptscope {

// Adds the scope grid's columns: the departments come from the user's scope, only the tick is the
// user's to change.
void AddColumns(tav::Grid& grid);
// The same columns where the department cells stay open to typing (the coupon and price-tail bills).
void AddOpenColumns(tav::Grid& grid);
// The scope grid ListDept over that layout table: its ticks are no list codes to resolve.
bill::GridPlan ScopeGrid(const QString& tableName, void (*columns)(tav::Grid&) = AddColumns);
// The function bar of a scope bill: select all, select none, delete row, the window's own buttons,
// then the column settings.
QList<bill::Button> Functions(const QList<bill::Button>& own = {});
// New: the header's department combo (tcbData(0)) bound to the user's departments with his own chosen
// and locked for good, the scope grid filled with the departments his right level allows in the window
// (none without a rights row), and the bill date (dateData(0)) set to now with the focus.
void PresetNew(BillWindow& window, tav::Grid* scope);
// The select-all and select-none buttons on the scope grid.
void WireSelectButtons(BillWindow& window, tav::Grid* scope);

} // namespace deptscope
