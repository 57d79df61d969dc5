#include "StockPick.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace StockPick {

namespace {

tav::Decimal number(const tav::RecordSet& rs, int row, const QString& field)
{
    return tav::toDecimal(rs.value(row, field)).value_or(tav::Decimal());
}

// The piece record's figures that a lot hands on in proportion to the cost that leaves with it.
const char* const BuildUpFields[] = {"metal_loss_wgt", "metal_cost",   "mstone_cost",  "mstone_wage", "astone_cost",
                                     "astone_wage",    "stone_cost",   "stone_wage",   "process_wage", "metal_wage",
                                     "plating_wage",   "fittings_cost", "wage"};

void cut(tav::RecordSet& rs, int row, const tav::Decimal& qty, const tav::Decimal& wantedWgt, bool byWeight)
{
    const tav::Decimal rowWgt = number(rs, row, QStringLiteral("wgt"));
    const tav::Decimal rowQty = number(rs, row, QStringLiteral("qty"));
    // Goods kept by count are asked by quantity alone: the pieces taken weigh their share of the
    // row, not the weight asked for (none).
    const tav::Decimal wgt = !byWeight && wantedWgt.isZero() && !rowQty.isZero()
                                 ? (rowWgt * qty / rowQty).rounded(4)
                                 : wantedWgt;
    // the share of the row that leaves, as the stock take at the check measures it
    const tav::Decimal whole = byWeight ? rowWgt : rowQty;
    const tav::Decimal part = byWeight ? wgt : qty;
    const auto share = [&](const tav::Decimal& value) {
        return whole.isZero() ? tav::Decimal() : (value * part / whole).rounded(4);
    };
    const tav::Decimal rowMetal = number(rs, row, QStringLiteral("metal_wgt"));
    rs.setValue(row, QStringLiteral("metal_wgt"), std::min(share(rowMetal), rowMetal).toVariant());
    rs.setValue(row, QStringLiteral("qty"), qty.toVariant());
    rs.setValue(row, QStringLiteral("wgt"), wgt.toVariant());
    rs.setValue(row, QStringLiteral("label_prc"), rs.value(row, QStringLiteral("unit_label_prc")));
    // A user without the cost right gets the costs as Null: the cut row keeps no cost either.
    if (const auto rowCost = tav::toDecimal(rs.value(row, QStringLiteral("cost"))))
        rs.setValue(row, QStringLiteral("cost"), share(*rowCost).toVariant());
    else
        rs.setValue(row, QStringLiteral("cost"), QVariant());
    ShareCosts(rs, row, byWeight, rowQty, rowWgt);
}

} // namespace

void ShareCosts(tav::RecordSet& rows, int row, bool byWeight, const tav::Decimal& wholeQty,
                const tav::Decimal& wholeWgt)
{
    if (row < 0 || row >= rows.count() || number(rows, row, QStringLiteral("is_single")) != tav::Decimal())
        return;
    const auto cost = tav::toDecimal(rows.value(row, QStringLiteral("cost")));
    const auto pieceCost = tav::toDecimal(rows.value(row, QStringLiteral("piece_cost")));
    const tav::Decimal qty = number(rows, row, QStringLiteral("qty"));
    const tav::Decimal wgt = number(rows, row, QStringLiteral("wgt"));
    // the same measure as the save's: the cost that leaves of the piece's cost, else pieces or weight
    // (also where the costs are hidden, for the loss, which is no cost)
    std::optional<std::pair<tav::Decimal, tav::Decimal>> ratio; // numerator, denominator
    if (cost && pieceCost && !pieceCost->isZero())
        ratio = std::pair(*cost, *pieceCost);
    else if (!byWeight && !wholeQty.isZero())
        ratio = std::pair(qty, wholeQty);
    else if (!wholeWgt.isZero())
        ratio = std::pair(wgt, wholeWgt);
    if (!ratio)
        return;
    for (const char* name : BuildUpFields) {
        const QString field = QString::fromLatin1(name);
        const int c = rows.fieldIndex(field);
        if (c < 0)
            continue;
        if (const auto v = tav::toDecimal(rows.value(row, c)))
            rows.setValue(row, c, (*v * ratio->first / ratio->second).rounded(4).toVariant());
    }
}

void ShareCostsOfPlaces(tav::RecordSet& rows)
{
    for (int r = 0; r < rows.count(); ++r)
        ShareCosts(rows, r, number(rows, r, QStringLiteral("stock_manage_no")).toInt64() & 1,
                   number(rows, r, QStringLiteral("qty")), number(rows, r, QStringLiteral("wgt")));
}

bool Pick(tav::RecordSet& rows, const tav::Decimal& qty, const tav::Decimal& wgt, bool byWeight)
{
    int chosen = -1;
    for (int r = std::max(rows.position(), 0); r < rows.count(); ++r) {
        const tav::Decimal rowQty = number(rows, r, QStringLiteral("qty"));
        const tav::Decimal rowWgt = number(rows, r, QStringLiteral("wgt"));
        // A row serves only when it holds the wanted amount in both measures: a row that weighs more
        // but holds fewer pieces cannot give them.
        if (rowQty < qty || rowWgt < wgt)
            continue;
        if (qty == rowQty && wgt == rowWgt)
            ShareCosts(rows, r, byWeight, rowQty, rowWgt);
        else
            cut(rows, r, qty, wgt, byWeight);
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
