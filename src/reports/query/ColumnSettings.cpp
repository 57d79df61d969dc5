/*
 * Converts between a report design and an editable array of text settings, one row per column plus
 * a blank closing row. readColumnSettings fills the array, moveColumnSetting and
 * copyDownColumnSetting edit it, and applyColumnSettings writes it back: columns first, then the
 * totals in the report footer, then the groups. That order matters, because the totals label looks
 * for the first visible column in its final place and the group footers reuse the list of totals.
 */
#include "ColumnSettings.h"

#include "HelperFormats.h"
#include "Report.h"

#include <QLocale>
#include <cmath>
#include <optional>

namespace {
namespace column_settings {

// Links writing and reading: applyColumnSettings names each total box with this prefix plus the
// key, and readColumnSettings finds a summed column by that name alone.
const QString SumPrefix = QStringLiteral("sum_");
constexpr int RightMiddle = Qt::AlignRight | Qt::AlignVCenter;
constexpr int LeftMiddle = Qt::AlignLeft | Qt::AlignVCenter;
const QColor GroupFooterColor(209, 225, 218);

std::optional<double> number(const QString& cell)
{
    bool ok = false;
    // Parsed in the C locale, matching how widths are written, so 2.5 reads the same under any
    // user language. Empty text, infinity and NaN give nullopt.
    const double v = QLocale::c().toDouble(cell.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString notNumber(const ColumnSetting& row, int value)
{
    return QStringLiteral("列“%1”的%2“%3”不是数字").arg(row[ColumnSetting::Key].trimmed(),
                                                        ColumnSetting::caption(value), row[value]);
}

// A row whose total the footers show: its key and the format of its decimal places.
struct Summed
{
    QString key;
    QString format;
};

// Sets no left or width; alignColumn ties the box to the column it sums.
tav::ReportBox summaryBox(const QString& key, const QString& format, double top)
{
    tav::ReportBox b;
    b.kind = tav::ReportBoxKind::Summary;
    b.summary = tav::ReportSummaryFn::Sum;
    b.dataField = key;
    b.alignColumn = key;
    b.format = format;
    b.top = top;
    b.height = 0.4;
    b.alignment = RightMiddle;
    return b;
}

void rightAlign(tav::ReportColumn& column)
{
    column.alignment = RightMiddle;
    column.titleAlignment = RightMiddle;
}

// Header and footer of a group made by the settings; the footer keeps its value box and subtotals.
void dressGroup(tav::ReportGroup& group, const QStringList& occupied, bool occupy, const tav::ReportBox& value,
                const QVector<Summed>& summed)
{
    group.header.height = 0.5;
    // The header stays hidden unless the group value is to occupy its column.
    group.header.visible = false;
    if (occupy) {
        group.header.visible = true;
        group.occupyColumn = true;
        group.occupiedColumns = occupied;
        group.occupyIncludeFooter = true;
        group.occupySameAsColumn = true;
        group.occupyRepeatOnPage = false;
    }
    group.footer.height = 0.5;
    group.footer.bold = false;
    group.footer.color = GroupFooterColor;
    group.footer.boxes.append(value);
    // Each group footer repeats the totals of the report footer, limited to its own group.
    for (const Summed& s : summed)
        group.footer.boxes.append(summaryBox(s.key, s.format, 0.05));
}

} // namespace column_settings
} // namespace

QString ColumnSetting::caption(int value)
{
    // Indexed by the setting values, so the order here must follow that of the enum.
    static const char* const captions[ValueCount] = {"key_field", "列名", "组条件", "小计", "显示", "小数位数", "列宽"};
    return value >= 0 && value < ValueCount ? QString::fromUtf8(captions[value]) : QString();
}

QString decimalFormat(double dotQty)
{
    // Only whole numbers from 0 to 6 give a format: 2 gives "#,##0.00" and 0 gives "#,##0", while
    // -1, 7 and 2.5 give an empty string.
    if (dotQty < 0 || dotQty > 6 || std::floor(dotQty) != dotQty)
        return {};
    const int places = int(dotQty);
    return places == 0 ? QStringLiteral("#,##0") : QStringLiteral("#,##0.") + QString(places, u'0');
}

ColumnSettingArray readColumnSettings(const tav::Report& report, const std::function<bool(const QString&)>& listed,
                                      ColumnSettingOptions& options)
{
    using namespace column_settings;
    const tav::ReportDesign& design = report.design();
    const tav::ReportDetailGrid& grid = design.detail;
    // showDetail is always overwritten, but occupy and sumGroup are only ever switched on below,
    // so the caller should pass them in as false.
    options.showDetail = grid.rowVisible;
    ColumnSettingArray rows;
    for (const tav::ReportColumn& column : grid.columns) {
        const QString key = column.dataField;
        if (!listed(key))
            continue;
        ColumnSetting row;
        row[ColumnSetting::Key] = key;
        row[ColumnSetting::Title] = column.title;
        row[ColumnSetting::Visible] = column.visible ? QStringLiteral("-1") : QStringLiteral("0");
        options.contentWrap = grid.rowWordWrap;
        // -1 stands for no decimal setting and remains for fields that are neither Float nor
        // Integer; applying it leaves the column's format alone.
        int dotQty = -1;
        if (const tav::ReportField* field = report.fieldByName(key)) {
            if (field->type == tav::ReportFieldType::Float)
                dotQty = HelperFormats::GetDotQty(field->format);
            else if (field->type == tav::ReportFieldType::Integer)
                dotQty = 0;
        }
        row[ColumnSetting::DotQty] = QString::number(dotQty);
        row[ColumnSetting::Group] = QStringLiteral("0");
        for (const tav::ReportGroup& group : grid.groups) {
            bool inGroup = false;
            for (const QString& by : group.byFields)
                inGroup = inGroup || by.trimmed().compare(key, Qt::CaseInsensitive) == 0;
            if (inGroup) {
                row[ColumnSetting::Group] = QStringLiteral("1");
                // One occupying group among the listed columns is enough to set the option for the
                // whole report.
                options.occupy = options.occupy || group.occupyColumn;
                break;
            }
        }
        // Several fields in a single group are the combined form. Nested groups made by
        // applyColumnSettings start with a group of one field, so they do not match.
        if (grid.groups.size() == 1 && grid.groups.first().byFields.size() > 1)
            options.sumGroup = true;
        bool summed = false;
        if (!design.reportFooters.isEmpty())
            for (const tav::ReportBox& box : design.reportFooters.first().boxes)
                summed = summed || box.name == SumPrefix + key;
        row[ColumnSetting::Sum] = summed ? QStringLiteral("1") : QStringLiteral("0");
        row[ColumnSetting::Width] = QLocale::c().toString(column.width);
        rows.append(row);
    }
    // The blank closing row carries no column. The editing functions below count on it being last
    // and leave it out.
    rows.append(ColumnSetting{});
    return rows;
}

// Gives an empty string on success, otherwise the message to show. Changes made before an error
// stay in the design, so a caller that wants all or nothing has to work on a copy.
QString applyColumnSettings(tav::Report& report, const ColumnSettingArray& rows, const ColumnSettingOptions& options)
{
    using namespace column_settings;
    tav::ReportDesign& design = report.design();
    // Leaves out the closing row; the max keeps an empty array from giving -1.
    const int dataRows = std::max(0, int(rows.size()) - 1);

    // columns: shown, width, place (the rows' order), format and alignment
    for (int i = 0; i < rows.size(); ++i) {
        const ColumnSetting& row = rows[i];
        const QString key = row[ColumnSetting::Key].trimmed();
        if (key.isEmpty())
            continue;
        // Looked up anew for each row, because the moves made for earlier rows shift the
        // positions.
        const int at = report.columnIndex(key);
        if (at < 0)
            return QStringLiteral("报表没有列“%1”").arg(key);
        const auto visible = number(row[ColumnSetting::Visible]);
        if (!visible)
            return notNumber(row, ColumnSetting::Visible);
        tav::ReportColumn& column = design.detail.columns[at];
        // Any number other than 0 means shown, including the -1 that reading writes.
        column.visible = *visible != 0;
        const auto width = number(row[ColumnSetting::Width]);
        if (!width)
            return notNumber(row, ColumnSetting::Width);
        // Rounds to six decimals: 2.12345678 becomes 2.123457.
        column.width = std::round(*width * 1e6) / 1e6;
        // The row number is the target place, held to the last column in case there are more rows
        // than columns.
        report.moveColumn(at, std::min(i, int(design.detail.columns.size()) - 1));
        const auto dotQty = number(row[ColumnSetting::DotQty]);
        if (!dotQty)
            return notNumber(row, ColumnSetting::DotQty);
        if (*dotQty != -1) {
            const QString format = decimalFormat(*dotQty);
            const int field = report.fieldIndex(key);
            if (!format.isEmpty() && field >= 0)
                design.fields[field].format = format;
            // Found again by name, because after the move the reference taken above may stand for
            // a different column.
            rightAlign(*report.columnByName(key));
        }
    }

    // Set before the footer check, so this option and the column changes hold even for a report
    // without a footer.
    design.detail.rowVisible = options.showDetail;

    // totals in the first report footer
    if (design.reportFooters.isEmpty())
        return QStringLiteral("报表没有报表尾，合计与分组未改");
    QVector<Summed> summed;
    for (int i = 0; i < dataRows; ++i) {
        const ColumnSetting& row = rows[i];
        const QString key = row[ColumnSetting::Key].trimmed();
        if (key.isEmpty())
            continue;
        const auto sum = number(row[ColumnSetting::Sum]);
        if (!sum)
            return notNumber(row, ColumnSetting::Sum);
        if (*sum == 0)
            continue;
        const auto dotQty = number(row[ColumnSetting::DotQty]);
        if (!dotQty)
            return notNumber(row, ColumnSetting::DotQty);
        // A decimal setting of -1 gives an empty format here, yet the column is still summed.
        summed.append({key, decimalFormat(*dotQty)});
    }
    QVector<tav::ReportBox>& footer = design.reportFooters.first().boxes;
    // Happens only after every total row has parsed, so a bad number leaves the old footer whole.
    // From here on all former boxes of the first footer are gone, also when nothing is summed.
    footer.clear();
    for (const Summed& s : summed) {
        // The label is added along with the first total, so a footer without totals stays empty.
        if (footer.isEmpty()) {
            tav::ReportBox label;
            label.kind = tav::ReportBoxKind::StaticText;
            label.text = QStringLiteral("合计：");
            // under the grid's first shown column, wherever the grid stands on the page
            label.left = 0;
            label.top = 0.03;
            label.width = 4.0;
            label.height = 0.4;
            for (const tav::ReportColumn& c : design.detail.columns)
                if (c.visible) {
                    label.alignColumn = c.name;
                    break;
                }
            footer.append(label);
        }
        tav::ReportBox total = summaryBox(s.key, s.format, 0.03);
        total.name = SumPrefix + s.key;
        footer.append(total);
        // Summed columns are right-aligned even when their decimal setting of -1 made the column
        // pass skip them.
        if (tav::ReportColumn* column = report.columnByName(s.key))
            rightAlign(*column);
    }

    // groups: one nested group per marked column, or all of them combined into one
    design.detail.groups.clear();
    // Grows with each marked row. Marking a and then b gives nested groups over [a] and [a, b], or
    // one group over [a, b] when sumGroup is set.
    QStringList fields;
    QString memo;
    for (const ColumnSetting& row : rows) {
        const QString key = row[ColumnSetting::Key].trimmed();
        if (key.isEmpty())
            continue;
        const auto group = number(row[ColumnSetting::Group]);
        if (!group)
            return notNumber(row, ColumnSetting::Group);
        if (*group == 0)
            continue;
        fields.append(key);
        if (options.sumGroup) {
            // Collects one field reference per key, so a and b give "[#a#][#b#]" for the combined
            // footer.
            memo += QStringLiteral("[#") + key + QStringLiteral("#]");
            continue;
        }
        tav::ReportGroup& added = report.addGroup(key, fields);
        if (design.sortFields.trimmed().isEmpty())
            design.sortFields = key;
        tav::ReportBox value;
        value.kind = tav::ReportBoxKind::Field;
        value.dataField = key;
        value.alignColumn = key;
        value.left = 0.4;
        value.top = 0.05;
        value.width = 1.59;
        value.height = 0.4;
        value.bold = false;
        // Only the group's own key is occupied, although the group is formed over all the fields
        // gathered so far.
        dressGroup(added, {key}, options.occupy, value, summed);
    }
    if (options.sumGroup && !fields.isEmpty()) {
        // Added once after the loop, when all keys are known; with a and b the name is "a;b".
        tav::ReportGroup& added = report.addGroup(fields.join(u';'), fields);
        // A sort order already in the design is kept; only a blank one is filled from the group
        // fields.
        if (design.sortFields.trimmed().isEmpty())
            design.sortFields = fields.join(u';');
        tav::ReportBox value;
        value.kind = tav::ReportBoxKind::Memo;
        value.text = memo;
        value.alignment = LeftMiddle;
        value.top = 0.04;
        value.height = 0.4;
        value.width = 0; // spans the footer, as the report title spans its header
        dressGroup(added, fields, options.occupy, value, summed);
    }
    return {};
}

bool moveColumnSetting(ColumnSettingArray& rows, int row, int by)
{
    const int dataRows = int(rows.size()) - 1;
    const int other = row + by;
    // Both places must be data rows, so the closing row can neither move nor be displaced. The two
    // rows trade places; with a step larger than 1 the rows between them stay put.
    if (row < 0 || row >= dataRows || other < 0 || other >= dataRows)
        return false;
    std::swap(rows[row], rows[other]);
    return true;
}

void copyDownColumnSetting(ColumnSettingArray& rows, int column, const QString& value)
{
    // Column 0 holds the key and is refused, since copying it down would make every row describe
    // the same column.
    if (column < 1 || column >= ColumnSetting::ValueCount)
        return;
    // Comparing i + 1 with the size stops before the closing row and also does nothing for an
    // empty array.
    for (int i = 0; i + 1 < rows.size(); ++i)
        rows[i][column] = value;
}
