/*
 * Builds a default printed layout for a bill window from the columns of its two views. columnsOf
 * fetches the column descriptions, isHidden filters them, and typeOf and formatOf decide how a
 * value prints. BuildBaseBillLayout then places header fields in two columns at the top, line
 * fields in a detail grid and sums in the footer. The select list grows in the same loops that
 * register the report fields, so the names in the query and those in the report must stay in step.
 */
#include "BillBaseLayout.h"

#include "DataAccessor.h"
#include "ErrorState.h"
#include "Helper.h"
#include "HelperFormats.h"
#include "Report.h"
#include "ReportHelper.h"

namespace bill_base_layout {

// Bookkeeping columns of the working tables that a printed bill never shows.
bool isHidden(const QString& field)
{
    static const QStringList hidden{QStringLiteral("x"), QStringLiteral("check_status"), QStringLiteral("create_man"),
                                    QStringLiteral("edit_man"), QStringLiteral("check_man"),
                                    QStringLiteral("create_date"), QStringLiteral("edit_date")};
    if (hidden.contains(field, Qt::CaseInsensitive))
        return true;
    // codes stand beside their names; the bill's own number is the one code a bill shows
    return field.endsWith(QStringLiteral("_no"), Qt::CaseInsensitive) &&
           field.compare(QStringLiteral("bill_no"), Qt::CaseInsensitive) != 0 &&
           field.compare(QStringLiteral("seq_no"), Qt::CaseInsensitive) != 0;
}

QString quoted(const QString& name)
{
    // Doubles embedded quotes, as SQL asks for in a quoted identifier: a"b becomes "a""b".
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

tav::ReportFieldType typeOf(const tav::FieldInfo& f)
{
    if (HelperFormats::FieldTypeIsNumeric(f))
        return tav::ReportFieldType::Float;
    if (HelperFormats::FieldTypeIsDatetime(f))
        return tav::ReportFieldType::DateTime;
    return tav::ReportFieldType::Text;
}

// A field printed as the window shows it: numbers and dates in the format of the window's dictionary
// (money 2 decimals, weights 3, …; a date without a kind as a date), other fields as they are.
QString formatOf(const QString& windowName, const QString& field, tav::ReportFieldType type)
{
    const Helper& h = SharedHelper();
    const FieldConfig entry = h.GetFieldConfig(windowName, field);
    // The dictionary's format is used only when the entry's control kind fits the column type and
    // a format is set; a date column listed under another control falls back to the default
    // pattern.
    if (type == tav::ReportFieldType::DateTime)
        return entry.controlType() == u"TDBDate" && !entry.FormatNo().trimmed().isEmpty()
                   ? h.GetFromatString(entry.FormatNo())
                   : QStringLiteral("yyyy/mm/dd");
    if (type == tav::ReportFieldType::Float)
        return entry.controlType() == u"TDBNumber" && !entry.FormatNo().trimmed().isEmpty()
                   ? h.GetFromatString(entry.FormatNo())
                   : QStringLiteral("#,##0.00");
    return {};
}

// Runs a query for at most one row, because just the column descriptions are wanted. The error
// state is cleared afterwards, so probing for a view that does not exist leaves no error behind;
// callers test the result for null.
tav::RecordSetPtr columnsOf(const QString& table)
{
    const tav::RecordSetPtr rs =
        SharedDataAccessor()->Execute(QStringLiteral("select * from %1 limit 1").arg(quoted(table)), true);
    tav::Err::clear();
    return rs;
}

} // namespace bill_base_layout

std::unique_ptr<tav::Report> BuildBaseBillLayout(const QString& windowName, const QString& title)
{
    using namespace bill_base_layout;
    const QString headerTable = windowName + QStringLiteral("_view");
    const QString lineTable = windowName + QStringLiteral("_Grid_view");
    const tav::RecordSetPtr header = columnsOf(headerTable);
    // Without header columns there is no layout. Missing lines are tolerated: the grid stays
    // without columns and the query reads the header view alone.
    if (!header)
        return nullptr;
    const tav::RecordSetPtr lines = columnsOf(lineTable);

    auto report = std::make_unique<tav::Report>();
    tav::ReportDesign& design = report->design();
    design.title = title;
    design.fontSize = 9;
    design.parameters = {{QStringLiteral("companyName"), QString()}, {QStringLiteral("billName"), QString()}};

    QStringList select;
    tav::ReportSection& top = report->insertReportHeader();
    tav::ReportBox company;
    company.kind = tav::ReportBoxKind::Memo;
    company.name = QStringLiteral("Title");
    company.text = QStringLiteral("[#companyName#]");
    company.height = 0.8;
    company.fontSize = 15;
    company.bold = true;
    company.alignment = Qt::AlignCenter;
    top.boxes.append(company);
    // Copied from the company box, so it keeps the kind and the centred alignment; only what
    // differs is set again.
    tav::ReportBox billName = company;
    billName.name = QStringLiteral("BillName");
    billName.text = QStringLiteral("[#billName#]");
    billName.top = 0.8;
    billName.height = 0.6;
    billName.fontSize = 12;
    billName.bold = false;
    top.boxes.append(billName);
    // Counts the fields actually shown, so hidden columns leave no holes in the arrangement.
    int placed = 0;
    for (int i = 0; i < header->fieldCount(); ++i) {
        const tav::FieldInfo& f = header->field(i);
        if (isHidden(f.name))
            continue;
        // The prefix keeps header fields apart from line fields, which are registered under their
        // plain names and may be called the same.
        const QString name = QStringLiteral("h_") + f.name;
        select << QStringLiteral("h.%1 as %2").arg(quoted(f.name), quoted(name));
        report->addField(name, typeOf(f), formatOf(windowName, f.name, typeOf(f)));
        // Even counts go left, odd ones right, and integer division gives the row. The fourth
        // field (placed = 3) lands at left 9.0 and y = 1.6 + 1 * 0.55 = 2.15.
        const double left = (placed % 2) * 9.0, y = 1.6 + (placed / 2) * 0.55;
        tav::ReportBox label;
        label.name = QStringLiteral("lbl_") + f.name;
        label.text = f.name;
        label.left = left;
        label.top = y;
        label.width = 2.2;
        tav::ReportBox value;
        value.kind = tav::ReportBoxKind::Field;
        value.name = QStringLiteral("fld_") + f.name;
        value.dataField = name;
        value.left = left + 2.2;
        value.top = y;
        value.width = 6.6;
        top.boxes << label << value;
        ++placed;
    }
    // Rounds up to full rows: five fields need (5 + 1) / 2 = 3 rows, giving 1.7 + 3 * 0.55 = 3.35.
    top.height = 1.7 + ((placed + 1) / 2) * 0.55;

    tav::ReportSection& footer = report->insertReportFooter();
    footer.height = 0.6;
    report->insertDetailGrid();
    design.detail.titleHeight = 0.6;
    design.detail.rowHeight = 0.5;
    for (int i = 0; lines && i < lines->fieldCount(); ++i) {
        const tav::FieldInfo& f = lines->field(i);
        // The bill number is left out here because it would repeat the same value on each line;
        // the header shows it.
        if (isHidden(f.name) || f.name.compare(QStringLiteral("bill_no"), Qt::CaseInsensitive) == 0)
            continue;
        select << QStringLiteral("l.") + quoted(f.name);
        const tav::ReportFieldType type = typeOf(f);
        report->addField(f.name, type, formatOf(windowName, f.name, type));
        report->addColumn(f.name, f.name, f.name, f.name == u"seq_no" ? 1.0 : 2.0);
        // Gives each numeric column a sum under its own grid column, except the line number. Sums
        // that make no sense are taken out again at the end, which is why that step must follow
        // this loop.
        if (type == tav::ReportFieldType::Float && f.name != u"seq_no") {
            tav::ReportBox sum;
            sum.kind = tav::ReportBoxKind::Summary;
            sum.name = QStringLiteral("sum_") + f.name;
            sum.dataField = f.name;
            sum.alignColumn = f.name;
            sum.bold = true;
            sum.alignment = Qt::AlignRight | Qt::AlignVCenter;
            footer.boxes.append(sum);
        }
    }
    tav::ReportSection& pageFooter = report->insertPageFooter();
    tav::ReportBox number;
    number.kind = tav::ReportBoxKind::SystemVar;
    number.systemVar = tav::ReportSystemVar::PageNumber;
    number.name = QStringLiteral("PageNumber");
    number.alignment = Qt::AlignCenter;
    number.top = 0.1;
    number.height = 0.4;
    pageFooter.boxes.append(number);
    // The cross join puts the header's values on each line row, so one result set feeds both
    // header and grid. Lines appear once each only if the header yields a single row. The ordering
    // relies on the line view having a seq_no column.
    design.queryText = lines ? QStringLiteral("select %1 from %2 l cross join %3 h order by l.seq_no")
                                   .arg(select.join(QStringLiteral(", ")), quoted(lineTable), quoted(headerTable))
                             : QStringLiteral("select %1 from %2 h").arg(select.join(QStringLiteral(", ")), quoted(headerTable));
    // a total only where one means something, by the bill window's dictionary (no sum of a price)
    SharedReportHelper().DropMeaninglessTotals(*report, windowName);
    return report;
}
