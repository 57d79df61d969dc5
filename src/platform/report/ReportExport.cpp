#include "ReportExport.h"

#include "Decimal.h"

namespace tav {

Workbook reportWorkbook(const Report& report, const QString& sheetName)
{
    WorkbookSheet sheet;
    sheet.name = sheetName;
    QVector<const ReportColumn*> columns;
    for (const ReportColumn& c : report.design().detail.columns)
        if (c.visible)
            columns.append(&c);
    WorkbookRow titles;
    for (const ReportColumn* c : columns)
        titles.append(WorkbookCell::fromText(c->title));
    sheet.rows.append(titles);
    for (int r = 0; r < report.recordCount(); ++r) {
        WorkbookRow row;
        for (const ReportColumn* c : columns) {
            const ReportField* f = report.fieldByName(c->dataField);
            const QVariant v = report.recordValue(r, c->dataField);
            const bool numeric =
                f && (f->type == ReportFieldType::Integer || f->type == ReportFieldType::Float);
            if (numeric && v.isValid() && !v.isNull()) {
                const auto d = toDecimal(v);
                row.append(d ? WorkbookCell::fromNumber(d->toDouble()) : WorkbookCell());
            } else {
                const QString text = report.displayText(r, c->dataField, c->format);
                row.append(text.isEmpty() ? WorkbookCell() : WorkbookCell::fromText(text));
            }
        }
        sheet.rows.append(row);
    }
    Workbook book;
    book.sheets.append(sheet);
    return book;
}

ReportResult exportReportXlsx(const Report& report, const QString& fileName)
{
    const WorkbookWriteResult w = writeWorkbook(reportWorkbook(report), fileName);
    if (!w.ok)
        return ReportResult::failure(QStringLiteral("导出失败：%1").arg(w.error));
    return {};
}

} // namespace tav
