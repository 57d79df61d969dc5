// The detail request documents of a grid: one element per row, one attribute per sent column.

#include "GridHelper.h"

#include "GridHelperPrivate.h"
#include "Helper.h"

#include <algorithm>

namespace {

struct SentColumn
{
    int index;
    QString field;
};

// Columns with an empty DefaultValue are sent; the others are display only.
std::vector<SentColumn> SentColumns(const tav::Grid& grid)
{
    std::vector<SentColumn> cols;
    for (int c = 0; c < grid.columnCount(); ++c)
        if (grid.column(c)->defaultValue().isEmpty())
            cols.push_back({c, grid.column(c)->dataField()});
    return cols;
}

} // namespace

QString GridHelper::GetGridColumnsValue(const tav::Grid& grid, int row, int col) const
{
    const tav::GridModel& m = *grid.model();
    const tav::GridColumn* column = m.column(col);
    if (!column)
        return {};
    if (column->isNumeric()) {
        if (m.isBlank(row, col))
            return QStringLiteral("0");
        const auto number = m.number(row, col);
        // A text that is no number is sent as typed: the server refuses it with its own message
        // rather than the line being saved with a value nobody typed.
        if (!number)
            return gridhelper::CellText(m, row, col);
        // Whole digits without grouping and exactly the decimals of the column's format.
        const QString& format = column->numberFormat();
        const qsizetype dot = format.indexOf(QLatin1Char('.'));
        const QString decimals = dot < 0 ? QString() : format.mid(dot + 1);
        if (std::all_of(decimals.cbegin(), decimals.cend(),
                        [](QChar ch) { return ch == QLatin1Char('0') || ch == QLatin1Char('#'); }))
            return number->withScale(int(decimals.size())).toString();
        return HelperFormats::FormatNumber(*number, HelperServices::NumberFormatString(format));
    }
    return gridhelper::CellText(m, row, col);
}

QString GridHelper::DetailDocument(tav::Grid& grid)
{
    const std::vector<SentColumn> cols = SentColumns(grid);
    const int rows = grid.model()->dataRowCount(); // the entry row is no line
    QString doc = QStringLiteral("<ROOT>\r\n");
    for (int r = 0; r < rows; ++r) {
        doc += QStringLiteral("<DETAIL\r\n");
        for (const SentColumn& c : cols)
            doc += c.field + QStringLiteral("=\"") + HelperFormats::XMLCodeRepalce(GetGridColumnsValue(grid, r, c.index)) +
                   QStringLiteral("\"\r\n");
        doc += QStringLiteral("></DETAIL>");
    }
    return doc + QStringLiteral("</ROOT>");
}

QString GridHelper::BuildDTLXML(tav::Grid& grid, const QString& seqColumn)
{
    Q_UNUSED(seqColumn) // the lines go as they stand; the caller numbers them before
    grid.commitEdit();
    return DetailDocument(grid);
}

QString GridHelper::BuildDTLXMLNoSplash(tav::Grid& grid)
{
    grid.commitEdit();
    return DetailDocument(grid);
}

QString GridHelper::BuildSeletedXML(tav::Grid& grid)
{
    const QList<int> rows = grid.selectedRows();
    if (rows.isEmpty())
        return QStringLiteral("<ROOT>\r\n</ROOT>");
    const std::vector<SentColumn> cols = SentColumns(grid);
    QString doc = QStringLiteral("<ROOT>\r\n");
    for (int r : rows) {
        if (r < 0 || r >= grid.model()->rowCount())
            return QStringLiteral("<ROOT>\r\n</ROOT>");
        doc += QStringLiteral("<DETAIL ");
        for (const SentColumn& c : cols)
            doc += c.field + QStringLiteral("=\"") + HelperFormats::XMLCodeRepalce(GetGridColumnsValue(grid, r, c.index)) +
                   QStringLiteral("\" ");
        doc += QStringLiteral("></DETAIL>\r\n");
    }
    return doc + QStringLiteral("</ROOT>");
}
