#pragma once
// The rows of the report window's column settings: one per listed column of the report design on
// screen (its key, title, group and total marks, shown flag, decimal places and width), kept as the
// user typed them, read from a design and written back into it. The array always ends in one empty
// row, as the settings grid shows it.

#include <QString>
#include <QVector>
#include <functional>

namespace tav {
class Report;
}

struct ColumnSetting
{
    // the grid's columns in their order
    enum Value
    {
        Key,
        Title,
        Group,
        Sum,
        Visible,
        DotQty,
        Width,
        ValueCount
    };
    QString values[ValueCount];

    // The grid's title of a column, also used to name it in a refusal.
    static QString caption(int value);

    QString& operator[](int v) { return values[v]; }
    const QString& operator[](int v) const { return values[v]; }
    bool operator==(const ColumnSetting& o) const
    {
        return std::equal(std::begin(values), std::end(values), std::begin(o.values));
    }
};
using ColumnSettingArray = QVector<ColumnSetting>; // data rows, then the empty row

// The report-wide options of the panel's check boxes.
struct ColumnSettingOptions
{
    bool showDetail = true;  // the detail rows are shown
    bool sumGroup = false;   // every group column in one combined group
    bool occupy = false;     // group headers occupy their column
    bool contentWrap = false; // content text wraps (read only by a layout built in code)
};

// The rows of the design's listed columns (listed(key): the field dictionary shows that field), in
// the order of the column titles, followed by the empty row. The options take the design's detail
// and wrap settings; the group options are only ever set, never cleared.
ColumnSettingArray readColumnSettings(const tav::Report& report, const std::function<bool(const QString&)>& listed,
                                      ColumnSettingOptions& options);

// Writes the rows and options into the design: columns (shown, width, order, number format,
// alignment), the detail rows, the totals of the first report footer and the groups. Gives what
// stopped it, empty when everything went in; what was written before a failure stays.
QString applyColumnSettings(tav::Report& report, const ColumnSettingArray& rows, const ColumnSettingOptions& options);

// Exchanges all values of data row `row` with the one above (by -1) or below (by +1); false when
// that would leave the data rows (the first row up, the last data row down).
bool moveColumnSetting(ColumnSettingArray& rows, int row, int by);
// Every data row takes `value` in column `column`; the empty last row stays empty.
void copyDownColumnSetting(ColumnSettingArray& rows, int column, const QString& value);

// The display format of a number column with that many decimal places; empty for anything but a
// whole number from 0 to 6.
QString decimalFormat(double dotQty);
