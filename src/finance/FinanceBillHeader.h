#pragma once
// What the finance bills share above their lines: the header (department, customer, date, remark),
// the new-bill and edit rules of the department, and the financial-account pair of a line.

#include "BillPlan.h"
#include "FinanceLines.h"

class QWidget;

namespace tav {
class BoundCombo;
class BoundDate;
class Grid;
} // namespace tav

namespace finance {

// A plan with the finance bill header; customerShownFrom names the field whose text the customer
// combo shows.
bill::Plan BillPlan(const QString& formName, const QString& title, const QString& model, const QString& prefix,
                    const QString& customerShownFrom);

// A new bill: the user's departments offered with his own chosen, no customer, today's date (the
// keyboard begins at the first field, as in every bill).
void NewBillHeader(tav::BoundCombo* dept, tav::BoundCombo* cust, tav::BoundDate* date);
// An edited bill keeps its department: the list is filled again and the combo disabled.
void EditBillHeader(tav::BoundCombo* dept);

// The one list of the financial accounts a bill's shop books on: its own and those of every shop
// (an account of no department), of one type; with everyType, of all types. The server's save holds
// a bill to the same accounts (fn_finbill_account_type).
void BindShopAccounts(QObject* list, const QString& shop, const QString& type, bool everyType = false);

// The financial account of a line chosen under its type, among the accounts the bill's shop (the
// department combo `dept`) may book on; side "" on an income or outlay line, "out_" or "in_" on a
// transfer.
DependentList AccountList(const QString& side, tav::BoundCombo* dept);
// The financial account of a line that names no account type (the customer account bill's
// account_id_no / account_id_name): any of the shop's accounts.
DependentList UntypedAccountList(const QString& stem, tav::BoundCombo* dept);

// The current cell's move rebinds the drop-down of a dependent name column entered; an account the
// list does not offer, typed into a line, is refused naming what it belongs to instead (another
// shop's, another type's: AccountRefusal).
void WireLines(QWidget* window, tav::Grid& grid, const QList<DependentList>& lists, tav::BoundCombo* dept);

// The words for an account typed into an account cell of `list` on line `row` that its list does not
// offer: one of another department than the bill's shop, or of another type than the line's, named
// as the server's save names it; empty for a text that names no account.
QString AccountRefusal(const tav::Grid& grid, int row, const DependentList& list, tav::BoundCombo* dept,
                       const QString& typed);

} // namespace finance
