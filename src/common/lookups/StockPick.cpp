#include "StockPick.h"

namespace StockPick {

namespace {

tav::Decimal number(const tav::RecordSet& rs, int row, const QString& field)
{
    return tav::toDecimal(rs.value(row, field)).value_or(tav::Decimal());
}

void cut(tav::RecordSet& rs, int row, const tav::Decimal& qty, const tav::Decimal& wantedWgt, bool counted)
{
    const tav::Decimal rowWgt = number(rs, row, QStringLiteral("wgt"));
    const tav::Decimal rowQty = number(rs, row, QStringLiteral("qty"));
    // Goods kept by count are asked by quantity alone: the pieces taken weigh their share of the
    // row, not the weight asked for (none).
    const tav::Decimal wgt = counted && wantedWgt.isZero() && !rowQty.isZero()
                                 ? (rowWgt * qty / rowQty).rounded(4)
                                 : wantedWgt;
    const tav::Decimal metal = rowWgt.isZero()
                                   ? tav::Decimal()
                                   : number(rs, row, QStringLiteral("metal_wgt")) * wgt / rowWgt;
    rs.setValue(row, QStringLiteral("metal_wgt"), metal.toVariant());
    rs.setValue(row, QStringLiteral("qty"), qty.toVariant());
    rs.setValue(row, QStringLiteral("wgt"), wgt.toVariant());
    rs.setValue(row, QStringLiteral("label_prc"), rs.value(row, QStringLiteral("unit_label_prc")));
    // A user without the cost right gets the unit costs as Null: the cut row keeps no cost either.
    const auto unitWgtCost = tav::toDecimal(rs.value(row, QStringLiteral("unit_wgt_cost")));
    const auto unitQtyCost = tav::toDecimal(rs.value(row, QStringLiteral("unit_qty_cost")));
    if (!unitWgtCost && !unitQtyCost) {
        rs.setValue(row, QStringLiteral("cost"), QVariant());
        return;
    }
    const tav::Decimal cost =
        unitWgtCost.value_or(tav::Decimal()) * wgt + unitQtyCost.value_or(tav::Decimal()) * qty;
    rs.setValue(row, QStringLiteral("cost"), cost.toVariant());
}

} // namespace

bool Pick(tav::RecordSet& rows, const tav::Decimal& qty, const tav::Decimal& wgt, bool counted)
{
    int chosen = -1;
    for (int r = std::max(rows.position(), 0); r < rows.count(); ++r) {
        const tav::Decimal rowQty = number(rows, r, QStringLiteral("qty"));
        const tav::Decimal rowWgt = number(rows, r, QStringLiteral("wgt"));
        // A row serves only when it holds the wanted amount in both measures: a row that weighs more
        // but holds fewer pieces cannot give them.
        if (rowQty < qty || rowWgt < wgt)
            continue;
        if (qty == rowQty && wgt == rowWgt) {
            chosen = r;
            break;
        }
        cut(rows, r, qty, wgt, counted);
        chosen = r;
        break;
    }
    if (chosen < 0)
        return false;
    for (int r = rows.count() - 1; r > chosen; --r)
        rows.removeRow(r);
    for (int r = chosen - 1; r >= 0; --r)
        rows.removeRow(r);
    rows.moveFirst();
    return true;
}

} // namespace StockPick
