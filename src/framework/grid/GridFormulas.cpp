// Formulas over one row, footer sums and range checks.

#include "GridHelper.h"

#include "GridCells.h"
#include "GridHelperPrivate.h"
#include "Helper.h"

using gridhelper::NumberOf;

namespace {

// The text a cell puts into a formula: "0" for an empty cell, else its text trimmed.
QString FormulaText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("0");
    const auto number = v.metaType() == QMetaType::fromType<tav::Decimal>() ? tav::toDecimal(v) : std::nullopt;
    const QString text = number ? number->toString() : v.toString().trimmed();
    return text.isEmpty() ? QStringLiteral("0") : text;
}

template <typename ValueOf>
void FillFormula(const tav::Grid& grid, QString& formula, ValueOf valueOf)
{
    for (int c = 0; c < grid.columnCount(); ++c) {
        const QString place = QLatin1Char('{') + grid.column(c)->dataField().trimmed() + QLatin1Char('}');
        if (formula.contains(place))
            formula.replace(place, FormulaText(valueOf(c)));
    }
}

} // namespace

std::optional<tav::Decimal> GridHelper::CalculateFormulaWithGrid(tav::Grid& grid, QString& formula)
{
    if (grid.currentRow() < 0)
        return std::nullopt;
    FillFormula(grid, formula, [&grid](int c) { return grid.value(c); });
    return SharedHelper().CalculateString(formula);
}

std::optional<tav::Decimal> GridHelper::CalculateFormulaWithArray(tav::Grid& grid, int row, QString& formula)
{
    const tav::GridModel& m = *grid.model();
    if (row < 0 || row >= m.rowCount())
        return std::nullopt;
    FillFormula(grid, formula, [&m, row](int c) { return m.value(row, c); });
    return SharedHelper().CalculateString(formula);
}

void GridHelper::CalculateFormulaInGrid(tav::Grid& grid, const QString& leftColumn, QString& formula)
{
    const tav::GridColumn* target = grid.column(leftColumn);
    const auto result = CalculateFormulaWithGrid(grid, formula);
    // A formula that failed writes nothing: the evaluator has shown why.
    if (!target || !result)
        return;
    grid.setValue(target->index(), target->format().round(*result).toVariant());
}

namespace {

// The empty entry row under the lines is no line: a formula over its empty cells writes nothing there.
bool IsEntryRow(const tav::GridModel& m, int row)
{
    return m.keepsEntryRow() && row >= m.dataRowCount();
}

} // namespace

void GridHelper::CalculateFormelaInArray(tav::Grid& grid, int row, const QString& leftColumn, QString& formula)
{
    tav::GridModel& m = *grid.model();
    if (row < 0 || row >= m.rowCount() || IsEntryRow(m, row))
        return;
    const tav::GridColumn* target = m.column(leftColumn);
    const auto result = CalculateFormulaWithArray(grid, row, formula);
    if (!target || !result)
        return;
    m.setNumber(row, target->index(), target->format().round(*result));
}

bool GridHelper::CalculateFormulasInArray(tav::Grid& grid, int row,
                                          const QList<std::pair<QString, QString>>& steps)
{
    if (row < 0 || row >= grid.rowCount() || IsEntryRow(*grid.model(), row))
        return true;
    QList<QVariant> before;
    for (const auto& step : steps)
        before << grid.model()->value(row, grid.columnIndex(step.first));
    for (const auto& [target, formula] : steps) {
        QString filled = formula;
        if (const std::optional<tav::Decimal> result = CalculateFormulaWithArray(grid, row, filled)) {
            tav::setCellNumber(grid, row, target, *result);
            continue;
        }
        for (int i = 0; i < steps.size(); ++i)
            grid.model()->setValue(row, grid.columnIndex(steps[i].first), before[i]);
        return false;
    }
    return true;
}

void GridHelper::CalculateSumOnGrid(tav::Grid& grid)
{
    grid.commitEdit();
    // The grid keeps its footers with its lines; asked here, they are made at once.
    grid.refreshFooters();
}

bool GridHelper::CheckColumnValue(tav::Grid& grid, const QString& lowColumn, const QString& highColumn,
                                  const QString& currentColumn)
{
    const int low = grid.columnIndex(lowColumn);
    const int high = grid.columnIndex(highColumn);
    const int current = grid.columnIndex(currentColumn);
    const int row = grid.currentRow();
    if (low < 0 || high < 0 || current < 0 || row < 0)
        return true;
    auto refuse = [&] {
        grid.setValue(current, QString());
        grid.commitEdit();
        return false;
    };
    const auto lowValue = NumberOf(grid.value(low));
    const auto highValue = NumberOf(grid.value(high));
    if (lowValue && highValue && *lowValue > *highValue)
        return refuse();
    grid.commitEdit();
    const tav::GridModel& m = *grid.model();
    if (m.isBlank(row, current))
        return true;
    const auto x = m.number(row, current);
    if (!x)
        return true;
    // Every other row is compared, the last one too; a row whose bounds are not both numbers holds
    // no range.
    for (int i = 0; i < m.rowCount(); ++i) {
        if (i == row)
            continue;
        const auto a = m.number(i, low);
        const auto b = m.number(i, high);
        if (a && b && *a <= *x && *b >= *x)
            return refuse();
    }
    return true;
}
