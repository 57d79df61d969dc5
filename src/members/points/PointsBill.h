#pragma once
// What the three points bill windows share: the member picker behind their member button, which
// only a bill being entered may use, and the start of a new bill.

#include "BillPlan.h"

class BillWindow;

namespace tav {
class BoundCombo;
class BoundDate;
} // namespace tav

namespace pointsbill {

// The member picker with the window as its caller (it hands the member back through SetVIP) while
// the lines accept edits; otherwise "main.searchSerNo.message" and nothing opens.
void OpenMemberPicker(BillWindow& window);

// The function bar of a points bill: the member button, the window's own buttons, row removal and
// column settings.
QList<bill::Button> Functions(const QList<bill::Button>& own = {});

// The bill date of a new bill is now, and takes the focus.
void StampDate(tav::BoundDate* date);

// The department combo holds the departments the user works for, with his own chosen.
void OwnDepartment(tav::BoundCombo* dept);

} // namespace pointsbill
