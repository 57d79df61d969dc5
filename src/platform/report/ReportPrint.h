#pragma once
// Drawing laid-out pages on a painter, printing a report on a QPrinter (a printer or a PDF file)
// and exchanging the report's page settings with the printer's.

#include "ReportLayout.h"

class QPainter;
class QPrinter;

namespace tav {

// Draws one page; the painter's device decides the scale (its resolution), its origin is the
// paper's top-left corner.
void paintReportPage(QPainter& painter, const ReportPage& page);

// Prints every laid-out page on a printer that is already set up (the print-preview route).
ReportResult printLayout(const ReportLayout& layout, QPrinter& printer);

// The printer takes the report's page settings.
void applyPageSettings(const ReportPageSettings& page, QPrinter& printer);
// The page settings the printer holds.
ReportPageSettings pageSettingsOf(const QPrinter& printer);

// Prints at once, without a dialog: fetches the records, gives the printer the report's stored
// page settings and prints all pages.
ReportResult printReport(Report& report, QPrinter& printer);
// Why a file cannot be written ("无法写入文件“…”：没有写入权限。"), asked of the system by opening it
// for writing without emptying it; "" when it can.
QString fileWriteRefusal(const QString& file);

// Writes the report as a PDF file.
ReportResult writeReportPdf(Report& report, const QString& fileName);

} // namespace tav
