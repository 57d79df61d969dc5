#pragma once
// A report as a workbook: one sheet, the titles of the visible detail columns in their order, then
// the rows as the report shows them on screen and paper (ReportRows): a group's header row, one row
// per record unless the design hides them, after the last record of each group its subtotal row (the
// group footer's boxes under their columns), and at the end the report's total row (the first report
// footer's totals). Numbers become numeric cells, everything else the text the report shows; only
// values are written, never formulas. Hidden columns stay out of the file.

#include "Report.h"
#include "Workbook.h"

namespace tav {

struct ReportExportOptions
{
    bool titles = true;      // the column titles as the first row
    bool detail = true;      // one row per record, where the design shows them
    bool groupTotals = true; // each group's header and subtotal rows, where they show anything
    bool reportTotal = true; // the total row at the end, when the report has totals
};

Workbook reportWorkbook(const Report& report, const ReportExportOptions& options = {},
                        const QString& sheetName = QStringLiteral("Sheet1"));
// The sheet is named after the title (sheetNameOf), "Sheet1" without one.
ReportResult exportReportXlsx(const Report& report, const QString& fileName, const ReportExportOptions& options = {},
                              const QString& title = {});

} // namespace tav
