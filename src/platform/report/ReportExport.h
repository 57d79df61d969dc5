#pragma once
// A report's records as a workbook: one sheet, the titles of the visible detail columns in their
// order, then one row per record. Numbers become numeric cells, everything else the text the report
// shows; only values are written, never formulas. Hidden columns stay out of the file.

#include "Report.h"
#include "Workbook.h"

namespace tav {

Workbook reportWorkbook(const Report& report, const QString& sheetName = QStringLiteral("Sheet1"));
ReportResult exportReportXlsx(const Report& report, const QString& fileName);

} // namespace tav
