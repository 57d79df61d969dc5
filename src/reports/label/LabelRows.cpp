/*
 * Turns grid rows into a record set of text fields. shapeOf settles once which columns take part,
 * how their numbers are written and which are withheld; addRow then reads each wanted grid row
 * through that shape. Both public functions build a fresh shape, so column changes in the grid
 * count from the next call.
 */
#include "LabelRows.h"

#include "Decimal.h"
#include "Grid.h"
#include "GridModel.h"
#include "GridNumberFormat.h"
#include "HelperServices.h"

#include <QSet>

namespace {
namespace label_rows {

// The three vectors run in step: index i in each describes field i of rows. A column left out must
// be left out of all of them.
struct Shape
{
    std::vector<int> columns;
    std::vector<tav::GridNumberFormat> formats; // numeric: the column's decimals, no grouping
    std::vector<bool> withheld;                 // a cost the user may not see: the field stays, empty
    tav::RecordSetPtr rows;
};

Shape shapeOf(const tav::Grid& grid, const LabelRows::CostTest& isHiddenCost)
{
    Shape s;
    QVector<tav::FieldInfo> fields;
    QSet<QString> names;
    for (int c = 0; c < grid.columnCount(); ++c) {
        const tav::GridColumn* col = grid.column(c);
        const QString name = col->caption().trimmed();
        // Names are compared trimmed and without case, so "Size" and "size " give one field, taken
        // from the leftmost column.
        if (name.isEmpty() || names.contains(name.toLower()))
            continue; // a second column of the same caption would name the same field
        names.insert(name.toLower());
        // no defined size: a long description is stored whole instead of failing the print
        fields.push_back({name, tav::FieldType::Text, -1});
        s.columns.push_back(c);
        s.formats.emplace_back(col->isNumeric() ? HelperServices::NumberFormatString(col->numberFormat()) : QString());
        s.withheld.push_back(isHiddenCost && isHiddenCost(col->dataField()));
    }
    s.rows = tav::RecordSet::create(fields);
    return s;
}

QVariant labelValue(const tav::Grid& grid, int row, int column, const tav::GridNumberFormat& format)
{
    // A row outside the grid, such as -1, reads as empty text; this is how CurrentPiece still adds
    // its one row.
    const QString text = row >= 0 && row < grid.rowCount() ? grid.model()->text(row, column) : QString();
    if (text.isEmpty() || !format.isNumeric())
        return text;
    const std::optional<tav::Decimal> number = tav::Decimal::parse(text);
    // Text in a numeric column that does not parse as a number is passed on unchanged.
    return number ? format.format(*number) : text;
}

void addRow(const tav::Grid& grid, int row, Shape& s)
{
    QVector<QVariant> values;
    for (std::size_t i = 0; i < s.columns.size(); ++i)
        values << (s.withheld[i] ? QVariant(QString()) : labelValue(grid, row, s.columns[i], s.formats[i]));
    s.rows->addRow(values);
}

} // namespace label_rows
} // namespace

tav::RecordSetPtr LabelRows::AllPieces(const tav::Grid& grid, const CostTest& isHiddenCost)
{
    label_rows::Shape s = label_rows::shapeOf(grid, isHiddenCost);
    // Without a ser_no column the loop never runs, and the result has its fields but no rows.
    const int serial = grid.columnIndex(u"ser_no");
    for (int r = 0; serial >= 0 && r < grid.rowCount(); ++r)
        if (!grid.model()->text(r, serial).trimmed().isEmpty())
            label_rows::addRow(grid, r, s);
    s.rows->moveFirst();
    return s.rows;
}

tav::RecordSetPtr LabelRows::CurrentPiece(const tav::Grid& grid, const CostTest& isHiddenCost)
{
    label_rows::Shape s = label_rows::shapeOf(grid, isHiddenCost);
    label_rows::addRow(grid, grid.currentRow(), s);
    s.rows->moveFirst();
    return s.rows;
}
