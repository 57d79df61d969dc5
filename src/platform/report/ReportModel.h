#pragma once
// The design of a report: sections with their boxes, the detail grid with its columns and nested
// groups, the record-source fields, parameters and page settings. Lengths are centimetres, font
// sizes points. The design is a plain value: it compares, copies and is what a template file holds.

#include <QColor>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

namespace tav {

// What an operation on a report gave: success, or the failure with its text for the user.
struct ReportResult
{
    bool ok = true;
    QString error; // when !ok: what went wrong, for the user
    static ReportResult failure(const QString& message) { return {false, message}; }
};

// Field types by the codes the report templates know them by.
enum class ReportFieldType
{
    Text = 1,
    Integer = 2,
    Float = 3,
    Boolean = 5,
    DateTime = 6
};

struct ReportField
{
    QString name;
    ReportFieldType type = ReportFieldType::Text;
    QString format; // display format ("###,###,##0.00", "yyyy/mm/dd"); empty: the plain value
    bool operator==(const ReportField&) const = default;
};

enum class ReportBoxKind
{
    StaticText,
    Field,
    Memo,
    Summary,
    SystemVar,
    Chart
};
enum class ReportSummaryFn
{
    Sum,
    Count,
    Average,
    Min,
    Max,
    // A running figure (a balance) totalled: the last value of each run added up, a run being the
    // records with one value of the box's key field (an account), in the records' order; without a key
    // the records are one run and the total is their last value.
    SumOfLast
};
enum class ReportSystemVar
{
    Date = 1,
    PageCount = 2,
    PageNumber = 3
};

// What a chart box draws, set by the window that owns the report before each run; never part of
// the template.
struct ReportChartSeries
{
    QString label;
    QVector<double> values; // one per group
    bool operator==(const ReportChartSeries&) const = default;
};

struct ReportChartData
{
    QStringList groupLabels;
    QVector<ReportChartSeries> series;
    bool operator==(const ReportChartData&) const = default;
};

struct ReportBox
{
    ReportBoxKind kind = ReportBoxKind::StaticText;
    QString name;
    QString text;      // static text; a memo's text with "[#name#]" for field or parameter values
    QString dataField; // field, summary
    QString format;    // field, summary, date; empty: the field's own format
    ReportSummaryFn summary = ReportSummaryFn::Sum;
    QString keyField;    // summary SumOfLast: the field a run is kept per
    // summary Sum and SumOfLast: the field naming what each record's figure is counted in (a metal,
    // grams or carats); a total over records of more than one such value means nothing and is none
    QString unitField;
    QString alignColumn; // summary: placed under the detail column of that name
    ReportSystemVar systemVar = ReportSystemVar::PageNumber;
    double left = 0, top = 0, width = 0, height = 0.5; // a width of 0 spans the section
    double fontSize = 0;                               // 0: the report's font size
    bool bold = false;
    int alignment = 0x0001 | 0x0080; // Qt::Alignment, middle left by default
    QColor color;                    // invalid: black
    bool wordWrap = false;
    QMap<QString, QString> chart; // chart boxes: their settings, kept as the designer wrote them
    ReportChartData chartData;    // chart boxes: the values of the present run
    bool operator==(const ReportBox&) const = default;
};

enum class ReportSectionKind
{
    ReportHeader,
    PageHeader,
    PageFooter,
    ReportFooter,
    GroupHeader,
    GroupFooter
};

struct ReportSection
{
    double height = 0.6;
    bool visible = true;
    QColor color; // background; invalid: none
    double fontSize = 0;
    bool bold = false;
    QVector<ReportBox> boxes;
    bool operator==(const ReportSection&) const = default;
};

struct ReportColumn
{
    QString name;
    QString title;
    QString dataField;
    double width = 1.4;
    bool visible = true;
    QString format;    // empty: the field's format
    int alignment = 0; // Qt::Alignment; 0: numbers right, others left
    int titleAlignment = 0; // Qt::Alignment of the title cell; 0: centred
    bool barcode = false;   // the value is drawn as a Code 128 bar code with its text under it
    bool operator==(const ReportColumn&) const = default;
};

struct ReportGroup
{
    QString name;
    QStringList byFields;
    ReportSection header, footer;
    // A header that occupies its columns draws no band of its own: the group's value stands in
    // those columns on the group's first row, and the rows after it leave them blank.
    bool occupyColumn = false;
    QStringList occupiedColumns;
    bool occupyRepeatOnPage = false; // the value is shown again on the first row of a new page
    // kept with the design for the designer; the layout draws occupied cells in the column's look
    bool occupyIncludeFooter = false;
    bool occupySameAsColumn = false;
    bool operator==(const ReportGroup&) const = default;
};

struct ReportDetailGrid
{
    QVector<ReportColumn> columns;
    double titleHeight = 0.6;
    bool titleVisible = true;
    bool titleWordWrap = false;
    double rowHeight = 0.5;
    bool rowWordWrap = false;
    bool rowVisible = true;      // false: only titles, group bands and footers are shown
    QColor alternateColor;       // every second row's background; invalid: none
    bool repeatTitle = true;     // column titles on top of every page
    QVector<ReportGroup> groups; // outermost first
    bool operator==(const ReportDetailGrid&) const = default;
};

enum class ReportOrientation
{
    Portrait = 1,
    Landscape = 2
};

// The nine page values a report and a printer exchange.
struct ReportPageSettings
{
    double leftMargin = 1.5, topMargin = 1.5, rightMargin = 1.5, bottomMargin = 1.5; // cm
    double paperWidth = 21.0, paperHeight = 29.7;                                    // cm, portrait
    int paperSize = 9; // A4, as the printer names sizes
    ReportOrientation orientation = ReportOrientation::Portrait;
    int duplex = 0; // 0 one-sided, 1 long edge, 2 short edge
    bool operator==(const ReportPageSettings&) const = default;
};

struct ReportParameter
{
    QString name;
    QString value;
    bool operator==(const ReportParameter&) const = default;
};

struct ReportDesign
{
    QString title;
    double fontSize = 9;
    QString queryText; // the template's own query on the working database
    QString sortFields; // ";"-separated fields the records are put in order by after each fetch
    QVector<ReportField> fields;
    QVector<ReportParameter> parameters;
    QVector<ReportSection> reportHeaders;
    QVector<ReportSection> pageHeaders; // none or one
    QVector<ReportSection> pageFooters; // none or one
    QVector<ReportSection> reportFooters;
    bool hasDetailGrid = false;
    ReportDetailGrid detail;
    ReportPageSettings page;
    bool operator==(const ReportDesign&) const = default;
};

} // namespace tav
