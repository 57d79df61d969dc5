#pragma once
// What the three points bill windows share: the member picker behind their member button, which
// only a bill being entered may use, the card box of a bill with one member, and the start of a new bill.

#include "BillPlan.h"
#include "RecordSet.h"

class BillWindow;

#include <functional>

namespace tav {
class BoundCombo;
class BoundDate;
class BoundText;
} // namespace tav

namespace pointsbill {

// The member picker with the window as its caller (it hands the member back through SetVIP) and the
// card typed so far, while the lines accept edits; otherwise "main.searchSerNo.message" and nothing opens.
void OpenMemberPicker(BillWindow& window, const QString& card = {});

// The bill's card box finds its member by the card typed (the window takes it through SetVIP); the
// name box beside it shows the member found and takes no typing; typing another card lets go of the
// member (released).
void WireMemberCard(BillWindow& window, tav::BoundText* card, tav::BoundText* name, std::function<void()> released = {});

// The member of a card handed to the bill, with his points (one row per point type, type "99" his
// total); a card that finds no member is said, naming the card, and gives nullptr.
tav::RecordSetPtr MemberPoints(const QString& vipNo);

// The function bar of a points bill: the member button, the window's own buttons, row removal and
// column settings.
QList<bill::Button> Functions(const QList<bill::Button>& own = {});

// The bill date of a new bill is now, and takes the focus.
void StampDate(tav::BoundDate* date);

// The department combo holds the departments the user works for, with his own chosen.
void OwnDepartment(tav::BoundCombo* dept);

} // namespace pointsbill
