/*
 * Sets one numeric column of a grid from another, row by row, in decimal arithmetic. LabelPrice
 * and SaleWage name the base, target and format columns; Apply takes such a Change, checks
 * operator, value and columns before it touches the grid, and gets each result from Combined. A
 * row that fails a test is passed over and the rest go on.
 */
#include "PriceAdjust.h"

#include "Decimal.h"
#include "Grid.h"
#include "GridColumn.h"
#include "GridModel.h"

#include <optional>

namespace PriceAdjust {

Change LabelPrice(bool labelPriceBase)
{
    // The format column is label_prc in both cases, so a price worked out from the cost is still
    // rounded as a label price.
    return {labelPriceBase ? QStringLiteral("label_prc") : QStringLiteral("cost"), QStringLiteral("new_label_prc"),
            QStringLiteral("label_prc")};
}

Change SaleWage()
{
    return {QStringLiteral("sale_wage"), QStringLiteral("new_sale_wage"), QStringLiteral("sale_wage")};
}

namespace {

std::optional<tav::Decimal> Combined(const tav::Decimal& b, QChar op, const tav::Decimal& v)
{
    switch (op.unicode()) {
    case '+':
        return b + v;
    case '-':
        return b - v;
    case '*':
        return b * v;
    case '/':
        return tav::Decimal::divide(b, v);
    default:
        return std::nullopt;
    }
}

} // namespace

int Apply(tav::Grid& grid, const Change& change, const QString& op, const QString& value)
{
    const QString sign = op.trimmed();
    const auto v = tav::Decimal::parse(value.trimmed());
    if (sign.size() != 1 || !QStringLiteral("+-*/").contains(sign) || !v)
        return 0;
    if (sign == QLatin1String("/") && v->isZero())
        return 0;
    tav::GridModel& m = *grid.model();
    const int serNo = grid.columnIndex(u"ser_no");
    const int base = grid.columnIndex(change.base);
    const int target = grid.columnIndex(change.target);
    // May be null without stopping the change; the results are then stored unrounded.
    const tav::GridColumn* format = grid.column(change.format);
    if (serNo < 0 || base < 0 || target < 0)
        return 0;
    grid.commitEdit();
    int changed = 0;
    {
        // Groups the cell writes; the inner block ends the batch before the grid is updated.
        tav::GridModel::Batch batch(m);
        for (int row = 0; row < m.rowCount(); ++row) {
            // a piece's line takes part whatever else the screen shows of it (a user without the cost
            // right sees no cost); the empty row kept at the end does not
            if (m.text(row, serNo).trimmed().isEmpty())
                continue;
            const auto b = tav::Decimal::parse(m.text(row, base).trimmed());
            if (!b)
                continue;
            auto result = Combined(*b, sign.at(0), *v);
            if (!result)
                continue;
            // A base of 99.99 with "*" and 1.5 gives 149.985, which is then cut to the places the
            // format has.
            if (format && format->format().isNumeric())
                result = format->format().round(*result);
            m.setNumber(row, target, *result);
            ++changed;
        }
    }
    grid.update();
    return changed;
}

} // namespace PriceAdjust
