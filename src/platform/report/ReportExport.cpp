#include "ReportExport.h"

#include "Decimal.h"
#include "ReportPrint.h"
#include "ReportRows.h"

namespace tav {
namespace report_export {

bool isNumeric(const ReportField* f)
{
    return f && (f->type == ReportFieldType::Integer || f->type == ReportFieldType::Float);
}

// A total as the report computes it, over the records [from, to): a number, or the text of a
// smallest or largest value that is no number.
WorkbookCell summaryCell(const Report& report, const ReportBox& b, int from, int to)
{
    const ReportField* f = report.fieldByName(b.dataField);
    if (!f)
        return {};
    const QVariant v = report.summaryValue(b, from, to);
    if (!v.isValid())
        return WorkbookCell(); // a total of unlike things, or nothing to show
    if (b.summary == ReportSummaryFn::Count)
        return WorkbookCell::fromNumber(v.toInt());
    const bool minMax = b.summary == ReportSummaryFn::Min || b.summary == ReportSummaryFn::Max;
    if (const auto dv = toDecimal(v); dv && (!minMax || isNumeric(f)))
        return WorkbookCell::fromNumber(dv->toDouble());
    return WorkbookCell::fromText(report.formatValue(v, f->type, b.format.isEmpty() ? f->format : b.format));
}

// A section's row as the screen shows it: its totals as numbers, its other cells as their texts.
WorkbookRow sectionCells(const Report& report, const ReportSectionRow& section)
{
    WorkbookRow row;
    for (const ReportCell& c : section.cells) {
        if (c.total)
            row.append(summaryCell(report, *c.total, section.from, section.to));
        else
            row.append(c.text.isEmpty() ? WorkbookCell() : WorkbookCell::fromText(c.text));
    }
    return row;
}

WorkbookRow recordRow(const Report& report, const QVector<const ReportColumn*>& columns, const ReportRow& line)
{
    WorkbookRow row;
    const int r = line.record;
    for (const ReportColumn* c : columns) {
        if (occupiedBlank(report, line, c->name)) {
            row.append(WorkbookCell());
            continue;
        }
        const ReportField* f = report.fieldByName(c->dataField);
        const QVariant v = report.recordValue(r, c->dataField);
        if (isNumeric(f) && v.isValid() && !v.isNull()) {
            const auto d = toDecimal(v);
            row.append(d ? WorkbookCell::fromNumber(d->toDouble()) : WorkbookCell());
        } else {
            const QString text = report.displayText(r, c->dataField, c->format);
            row.append(text.isEmpty() ? WorkbookCell() : WorkbookCell::fromText(text));
        }
    }
    return row;
}

} // namespace report_export

Workbook reportWorkbook(const Report& report, const ReportExportOptions& options, const QString& sheetName)
{
    using namespace report_export;
    WorkbookSheet sheet;
    sheet.name = sheetName;
    const ReportDesign& design = report.design();
    const QVector<const ReportColumn*> columns = shownColumns(report);
    if (options.titles) {
        WorkbookRow titles;
        for (const ReportColumn* c : columns)
            titles.append(WorkbookCell::fromText(c->title));
        sheet.rows.append(titles);
    }
    // the rows the screen and the paper show, the same groups with the same sums
    for (const ReportRow& row : reportRows(report)) {
        if (row.isRecord()) {
            if (options.detail)
                sheet.rows.append(recordRow(report, columns, row));
            continue;
        }
        if (!options.groupTotals)
            continue;
        const ReportGroup& group = design.detail.groups[row.group];
        const bool footer = row.kind == ReportRow::Kind::GroupFooter;
        const ReportSectionRow cells =
            sectionRow(report, footer ? group.footer : group.header, columns,
                       footer ? ReportSectionRole::GroupFooter : ReportSectionRole::GroupHeader, row.record, row.from,
                       row.to, group.byFields);
        if (!cells.empty())
            sheet.rows.append(sectionCells(report, cells));
    }
    const int n = report.recordCount();
    if (options.reportTotal && !design.reportFooters.isEmpty()) {
        const ReportSectionRow cells =
            sectionRow(report, design.reportFooters.first(), columns, ReportSectionRole::ReportTotal, n - 1, 0, n);
        if (cells.hasTotal)
            sheet.rows.append(sectionCells(report, cells));
    }
    Workbook book;
    book.sheets.append(sheet);
    return book;
}

ReportResult exportReportXlsx(const Report& report, const QString& fileName, const ReportExportOptions& options,
                              const QString& title)
{
    const WorkbookWriteResult w = writeWorkbook(reportWorkbook(report, options, sheetNameOf(title)), fileName);
    if (!w.ok) {
        // the workbook writer's own words are not the user's: a file that cannot be written is named
        const QString file = fileWriteRefusal(fileName);
        return ReportResult::failure(file.isEmpty() ? QStringLiteral("导出失败：%1").arg(w.error) : file);
    }
    return {};
}

} // namespace tav
