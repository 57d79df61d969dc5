#include "ReportExport.h"

#include "Decimal.h"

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

// A total row: each summary box of the section under its column; the label in the first column
// that carries no total.
WorkbookRow totalRow(const Report& report, const QVector<const ReportColumn*>& columns, const ReportSection& section,
                     const QString& label, int from, int to, bool* any)
{
    WorkbookRow row(columns.size());
    QVector<bool> underTotal(columns.size(), false);
    *any = false;
    for (int c = 0; c < columns.size(); ++c)
        if (const ReportBox* b = totalUnder(section, *columns[c])) {
            row[c] = summaryCell(report, *b, from, to);
            underTotal[c] = true;
            *any = true;
        }
    // a column whose total is none stays empty: the label never reads as its total
    for (int c = 0; c < columns.size(); ++c)
        if (!underTotal[c] && row[c].isEmpty()) {
            row[c] = WorkbookCell::fromText(label);
            break;
        }
    return row;
}

WorkbookRow recordRow(const Report& report, const QVector<const ReportColumn*>& columns, int r)
{
    WorkbookRow row;
    for (const ReportColumn* c : columns) {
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
    QVector<const ReportColumn*> columns;
    for (const ReportColumn& c : design.detail.columns)
        if (c.visible)
            columns.append(&c);
    if (options.titles) {
        WorkbookRow titles;
        for (const ReportColumn* c : columns)
            titles.append(WorkbookCell::fromText(c->title));
        sheet.rows.append(titles);
    }
    const auto& groups = design.detail.groups;
    auto sameKey = [&](int g, int a, int b) {
        for (const QString& f : groups[g].byFields)
            if (report.recordValue(a, f) != report.recordValue(b, f))
                return false;
        return true;
    };
    auto groupLabel = [&](int g, int r) {
        QStringList key;
        for (const QString& f : groups[g].byFields)
            key << report.displayText(r, f);
        return key.join(u' ') + QStringLiteral(" 小计");
    };
    auto closeGroups = [&](int fromLevel, int end, QVector<int>& starts) {
        for (int g = int(groups.size()) - 1; g >= fromLevel; --g) {
            if (!options.groupTotals || !groups[g].footer.visible)
                continue;
            bool any = false;
            WorkbookRow row = totalRow(report, columns, groups[g].footer, groupLabel(g, end - 1), starts[g], end, &any);
            if (any)
                sheet.rows.append(row);
        }
    };
    const int n = report.recordCount();
    QVector<int> starts(groups.size(), 0);
    for (int r = 0; r < n; ++r) {
        if (r > 0) {
            int changed = int(groups.size());
            for (int g = 0; g < groups.size(); ++g)
                if (!sameKey(g, r - 1, r)) {
                    changed = g;
                    break;
                }
            closeGroups(changed, r, starts);
            for (int g = changed; g < groups.size(); ++g)
                starts[g] = r;
        }
        if (options.detail)
            sheet.rows.append(recordRow(report, columns, r));
    }
    if (n > 0)
        closeGroups(0, n, starts);
    if (options.reportTotal && !design.reportFooters.isEmpty()) {
        bool any = false;
        WorkbookRow row = totalRow(report, columns, design.reportFooters.first(), QStringLiteral("合计"), 0, n, &any);
        if (any)
            sheet.rows.append(row);
    }
    Workbook book;
    book.sheets.append(sheet);
    return book;
}

ReportResult exportReportXlsx(const Report& report, const QString& fileName, const ReportExportOptions& options,
                              const QString& title)
{
    const WorkbookWriteResult w = writeWorkbook(reportWorkbook(report, options, sheetNameOf(title)), fileName);
    if (!w.ok)
        return ReportResult::failure(QStringLiteral("导出失败：%1").arg(w.error));
    return {};
}

} // namespace tav
