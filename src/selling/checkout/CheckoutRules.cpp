/*
 * Does the arithmetic of settling and returning a sale on record sets passed in by the caller, and
 * keeps no state of its own. For returns, a working set holds what can still be returned:
 * DeductOnBill takes off what the bill already has, and SplitReturnLine moves a chosen part into a
 * line. NegateLines gives lines the negative sign that DeductOnBill relies on.
 */
#include "CheckoutRules.h"

namespace checkout {

namespace {

// Figures that move with the goods when a row is split; unit prices and unit weights are not among
// them and stay the same on both sides.
const char* const MovingFields[] = {"qty", "wgt", "metal_wgt", "cost", "amt", "sale_amt", "sum_wage"};

// A value that cannot be read as a number counts as 0.
tav::Decimal Num(const tav::RecordSet& rs, int row, const char* field)
{
    return tav::toDecimal(rs.value(row, QString::fromLatin1(field))).value_or(tav::Decimal(0));
}

void SetNum(tav::RecordSet& rs, int row, const char* field, const tav::Decimal& v)
{
    rs.setValue(row, QString::fromLatin1(field), v.toVariant());
}

} // namespace

// Rounded to four places, so shares need not add up to 1: three give 0.3333 each, 0.9999 together.
// A tie goes to the even digit: 1/32 = 0.03125 becomes 0.0312.
tav::Decimal EqualShare(int ticked)
{
    if (ticked <= 0)
        return tav::Decimal(0);
    return (tav::Decimal(1) / tav::Decimal(ticked)).rounded(4, tav::Decimal::Rounding::HalfEven);
}

// The second figure is what is kept, never above the amount due: 500 against 430 gives 70 and 430,
// while 400 against 430 gives -30 and 400.
Tender SplitTender(const tav::Decimal& tendered, const tav::Decimal& due)
{
    const tav::Decimal change = tendered - due;
    return {change, change <= tav::Decimal(0) ? tendered : tendered - change};
}

// Odd numbers mean by weight, even ones by piece; an empty value reads as 0, so by piece.
bool ReturnedByWeight(const tav::RecordSet& lines, int row)
{
    return (lines.value(row, QStringLiteral("stock_manage_no")).toInt() & 1) != 0;
}

// Row 0 of line must already hold the unit figures. On TooMuch nothing changes; on Whole the
// working row is removed and line is left as it came.
SplitResult SplitReturnLine(tav::RecordSet& work, int row, tav::RecordSet& line, const tav::Decimal& qty,
                            const tav::Decimal& wgt)
{
    const bool byWeight = ReturnedByWeight(work, row);
    const int manage = work.value(row, QStringLiteral("stock_manage_no")).toInt();
    const tav::Decimal leftQty = Num(work, row, "qty");
    const tav::Decimal leftWgt = Num(work, row, "wgt");
    const tav::Decimal leftMetal = Num(work, row, "metal_wgt");
    const tav::Decimal entered = byWeight ? wgt : qty;
    const tav::Decimal left = byWeight ? leftWgt : leftQty;
    // more than is left, in the measure the goods are kept in and in the other measure where it is typed
    if (entered > left || qty > leftQty || ((byWeight || manage == 2) && wgt > leftWgt))
        return SplitResult::TooMuch;
    if (entered == left) {
        work.removeRow(row);
        return SplitResult::Whole;
    }
    const tav::Decimal zero(0);
    // Metal follows its share of the weight: 4 of 10 left, with 7.5 metal, takes 3. The zero test
    // avoids a division by zero.
    const tav::Decimal metalByWeight = leftWgt == zero ? zero : leftMetal * wgt / leftWgt;
    SetNum(line, 0, "qty", qty);
    if (byWeight || manage == 2) {
        SetNum(line, 0, "wgt", wgt);
        SetNum(line, 0, "metal_wgt", metalByWeight);
    } else {
        SetNum(line, 0, "wgt", qty * Num(line, 0, "unit_wgt"));
        SetNum(line, 0, "metal_wgt", qty * Num(line, 0, "unit_metal_wgt"));
    }
    // Read back from the line, because for goods counted by piece the weight was worked out above,
    // not typed.
    const tav::Decimal q = Num(line, 0, "qty");
    const tav::Decimal w = Num(line, 0, "wgt");
    const char* const units[][2] = {{"unit_qty_cost", "unit_wgt_cost"},
                                    {"unit_qty_amt", "unit_wgt_amt"},
                                    {"unit_qty_sale_amt", "unit_wgt_sale_amt"},
                                    {"unit_qty_sum_wage", "unit_wgt_sum_wage"}};
    const char* const money[] = {"cost", "amt", "sale_amt", "sum_wage"};
    for (int i = 0; i < 4; ++i)
        SetNum(line, 0, money[i], Num(line, 0, units[i][0]) * q + Num(line, 0, units[i][1]) * w);
    // Subtracts what the line now holds, so the line and the remaining row add up to the former
    // figures.
    for (const char* field : MovingFields)
        SetNum(work, row, field, Num(work, row, field) - Num(line, 0, field));
    return SplitResult::Split;
}

// Returns the removed rows' indexes in ascending order, numbered as before the call: removing rows
// 3 and 1 gives 1, 3.
QList<int> DeductOnBill(tav::RecordSet& work, const tav::RecordSet& onBill)
{
    QList<int> gone;
    const tav::Decimal zero(0);
    // Backwards, so a removal does not shift rows still to be visited.
    for (int r = work.count() - 1; r >= 0; --r) {
        const QString bill = work.value(r, QStringLiteral("bill_no")).toString().trimmed();
        const int seq = work.value(r, QStringLiteral("seq_no")).toInt();
        bool taken = false;
        for (int b = 0; b < onBill.count(); ++b) {
            if (onBill.value(b, QStringLiteral("goods_sale_no")).toString().trimmed().compare(bill, Qt::CaseInsensitive) != 0
                || onBill.value(b, QStringLiteral("goods_sale_seq_no")).toInt() != seq)
                continue;
            taken = true;
            // Adds, because lines on the bill are negative: 5 left and -2 on the bill leave 3.
            // Several bill lines for the same sale row all count.
            for (const char* field : MovingFields)
                if (work.hasField(QString::fromLatin1(field)) && onBill.hasField(QString::fromLatin1(field)))
                    SetNum(work, r, field, Num(work, r, field) + Num(onBill, b, field));
        }
        if (!taken)
            continue;
        const bool nothingLeft = ReturnedByWeight(work, r) ? Num(work, r, "wgt") <= zero : Num(work, r, "qty") <= zero;
        if (nothingLeft) {
            work.removeRow(r);
            gone.prepend(r);
        }
    }
    return gone;
}

// Works in place, so a second call restores the signs.
void NegateLines(tav::RecordSet& lines)
{
    for (int r = 0; r < lines.count(); ++r)
        for (const char* field : MovingFields)
            if (lines.hasField(QString::fromLatin1(field)))
                SetNum(lines, r, field, -Num(lines, r, field));
}

} // namespace checkout
