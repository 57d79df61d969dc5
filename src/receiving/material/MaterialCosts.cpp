/*
 * Adds up the cost columns of the material grids and swaps the results into one row of the
 * receipt. TotalsOf gathers the four totals, FindLine supplies the row, and WriteBack needs both.
 * WriteBack changes the base columns first and has the dependent columns computed from them
 * afterwards, so the order of its steps matters. No state is kept between calls: what a line
 * already includes is read from the line itself.
 */
#include "MaterialCosts.h"

#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"

#include <array>

namespace {

namespace material_costs {

tav::Decimal cellNumber(const tav::Grid& grid, int row, int column)
{
    if (column < 0)
        return tav::Decimal(0);
    // A missing column or a cell without a number counts as zero, so callers can add and subtract
    // without checks.
    return grid.model()->number(row, column).value_or(tav::Decimal(0));
}

void formula(tav::Grid& grid, int row, const QString& target, const QString& text)
{
    QString f = text;
    SharedGridHelper().CalculateFormelaInArray(grid, row, target, f);
}

} // namespace material_costs

} // namespace

namespace material {

tav::Decimal SumStoneCostByType(const tav::Grid& grid, const QString& costColumn, const QString& typeCode)
{
    const int cost = grid.columnIndex(costColumn);
    // Swaps the last four letters for the type column's ending: "stonemtr_cost" gives "stonemtr_"
    // and so "stonemtr_type_no". The name passed in has to end in "cost".
    const int type = grid.columnIndex(costColumn.left(costColumn.size() - 4) + QStringLiteral("type_no"));
    tav::Decimal sum(0);
    if (cost < 0 || type < 0)
        return sum;
    for (int row = 0; row < grid.rowCount(); ++row) {
        if (grid.model()->text(row, type) == typeCode)
            sum = sum + material_costs::cellNumber(grid, row, cost);
    }
    return sum;
}

tav::Decimal ColumnTotal(const tav::Grid& grid, const QString& column)
{
    const int c = grid.columnIndex(column);
    tav::Decimal sum(0);
    // A column that is not there ends the loop before its first pass and leaves the sum at zero.
    for (int row = 0; c >= 0 && row < grid.rowCount(); ++row)
        sum = sum + material_costs::cellNumber(grid, row, c).rounded(4);
    return sum;
}

Totals TotalsOf(const tav::Grid& metal, const tav::Grid& stone, const tav::Grid& wage)
{
    return {ColumnTotal(metal, QStringLiteral("metalmtr_cost")),
            SumStoneCostByType(stone, QStringLiteral("stonemtr_cost"), QStringLiteral("main")),
            SumStoneCostByType(stone, QStringLiteral("stonemtr_cost"), QStringLiteral("second")),
            ColumnTotal(wage, QStringLiteral("wagemtr_cost"))};
}

int FindLine(const tav::Grid& receipt, const QString& key)
{
    const int c = receipt.columnIndex(u"unique_id");
    // A blank key is turned away first, otherwise it would match the first row without a
    // unique_id.
    if (c < 0 || key.trimmed().isEmpty())
        return -1;
    for (int row = 0; row < receipt.rowCount(); ++row) {
        if (receipt.model()->text(row, c).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

bool WriteBack(tav::Grid& receipt, int row, const Totals& totals)
{
    struct Part
    {
        const char* cost;
        const char* included;
        tav::Decimal total;
    };
    const std::array<Part, 4> parts = {Part{"mstone_cost", "mtr_mstone_cost", totals.mstone},
                                       Part{"astone_cost", "mtr_astone_cost", totals.astone},
                                       Part{"metal_cost", "mtr_metal_cost", totals.metal},
                                       Part{"wage", "mtr_wage", totals.wage}};
    tav::GridModel& m = *receipt.model();
    for (const Part& p : parts) {
        const int cost = receipt.columnIndex(QString::fromLatin1(p.cost));
        const int included = receipt.columnIndex(QString::fromLatin1(p.included));
        if (cost < 0)
            continue;
        // Example: a cost of 150 that includes 50 has a base of 100, and a new total of 70 makes
        // it 170. Running again with 70 takes 70 out first and ends at 170 once more.
        const tav::Decimal base = material_costs::cellNumber(receipt, row, cost)
                                  - material_costs::cellNumber(receipt, row, included);
        m.setNumber(row, cost, base + p.total);
        if (included >= 0)
            m.setNumber(row, included, p.total);
    }
    // stone_cost comes first because cost reads it, and label_prc last because it reads cost.
    material_costs::formula(receipt, row, QStringLiteral("stone_cost"), QStringLiteral("{mstone_cost}+{astone_cost}"));
    material_costs::formula(receipt, row, QStringLiteral("cost"),
                            QStringLiteral("{stone_cost}+{wage}+{metal_cost}+{fittings_cost}"));
    material_costs::formula(receipt, row, QStringLiteral("label_prc"), QStringLiteral("{cost}*{sale_rate}"));
    const int qty = receipt.columnIndex(u"qty");
    if (qty < 0)
        return false;
    // Rounded by the column's own format before the test: where that keeps two decimals, 0.004
    // counts as zero and nothing is divided.
    const tav::Decimal q = receipt.column(qty)->format().round(material_costs::cellNumber(receipt, row, qty));
    if (q.isZero())
        return false;
    material_costs::formula(receipt, row, QStringLiteral("unit_label_prc"), QStringLiteral("{label_prc}/{qty}"));
    return true;
}

} // namespace material
