#pragma once
// The header of the retail sale bills (the till's sale and the self-service sale): date, shop, remark,
// the member's name and card and six totals, with the confirm button "cmdsure" that closes the totals.
// Member card and remark take typing only while the bill is in entry; the member's name and the totals
// never do (the window computes them). The card box finds its member as every bill's card box does
// (MemberCard.h): typing another card empties the name until it is found, and a card of nobody gives
// the box back the member it held.

#include "BillPlan.h"

#include <QList>

namespace tav {
class BoundNumber;
class BoundText;
class Decimal;
class Grid;
} // namespace tav
class BillWindow;

namespace salesummary {

// bill_date, dept_no, remark, vip_name, vip_no, then sum_qty, sum_wgt, sum_discount_amt, sum_sale_amt,
// sum_amt and sum_points.
QList<bill::Field> HeaderFields();

struct Fields
{
    tav::BoundText* remark = nullptr;
    tav::BoundText* vipName = nullptr;
    tav::BoundText* vipNo = nullptr;
    QList<tav::BoundNumber*> totals; // in the order of the header
};

// The fields of a window whose header HeaderFields made. The member card becomes txtData(5), as the
// member picker and the sale's dialogs know it.
Fields Bind(BillWindow& window);
// A sale is credited to its salesmen (营业员业绩): one saved with none is asked about first. True to
// go on (salesmen listed, no line filled in the column lineKey, or the user says yes).
bool ConfirmSalesmen(const tav::Grid& lines, const QString& lineKey, const tav::Grid& salesmen);
// The confirm button, the totals, the member and the remark, open to typing or not.
void SetEditable(BillWindow& window, const Fields& fields, bool on);
// The member picker's choice.
void SetMember(const Fields& fields, const QString& vipNo, const QString& vipName);
// A member handed to the sale (the picker's choice): taken only when his card may be used today;
// otherwise said, and the sale keeps the member it had. True when taken.
bool TakeMember(const Fields& fields, const QString& vipNo, const QString& vipName);
// The six totals in the order of the header.
void ShowTotals(const Fields& fields, const QList<tav::Decimal>& values);
// A selling line sells a quantity or a weight: true when line `row` of `lines` (columns qty and wgt)
// holds neither. Such a line is refused at the save naming it, as the server refuses it on every bill
// that sells; the window asks here, once per line it would save.
bool SellsNothing(const tav::Grid& lines, int row);

} // namespace salesummary
