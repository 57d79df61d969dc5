#pragma once
// The supervisor's authorisation of a saved selling bill (retail, wholesale, self-service) whose lines
// go below the selling policy, or whose customer's metal (a retail trade-in, a wholesale customer's
// metal) is bought above its day's price: the server saves such a bill and holds it, and its check
// passes only once a supervisor authorised the lines as they stand. Every selling window offers the
// same dialog after its save and before its check, naming the bill by its own kind.

#include <QString>

class BillWindow;
class QWidget;
namespace tav {
class BoundDate;
}

namespace sellingauth {

// Whether nothing stands in the way of the check of the saved bill `billNo` of form `formName`, or a
// supervisor authorised it now: the dialog names the bill and every line he approves with its figure
// and limit, the supervisor types his number and password. `afterSave`: the bill was just saved, and a
// bill left waiting is said to be so; else the reason the check cannot go through is told. The dialog
// belongs to `owner`, the bill's window.
bool AuthoriseBelowPolicy(const QString& formName, const QString& billNo, bool afterSave, QWidget* owner = nullptr);

// After a save of `window` (a selling bill now shown): a held bill asks for the authorisation, and a
// user whose bills are checked with their save has it checked once it is given.
void AfterSave(BillWindow& window);

// Before the check (`value` 1) of the shown bill of `window`: false when it waits for an authorisation
// nobody gave; an uncheck needs none.
bool BeforeCheck(BillWindow& window, long value);

// The bill's own date of `window` (批发日期, 销售日期) for a user without the date right on its form:
// another day than today (or, in an edit, than the date the bill was saved with) is told as the field
// is left, with the server's words, and the field goes back to that date with the keyboard in it; the
// server refuses it again at the save.
void GuardBillDate(BillWindow& window, tav::BoundDate* date);
// An edit begins: the date the bill holds now may stay.
void KeepBillDate(tav::BoundDate* date);

} // namespace sellingauth
