// Charting a report of 50,000 rows: the visible fields copied into the chart table, summed per X
// value and drawn on the chart page (window opening), and the refresh that sums and draws again.
// Target under 500 ms each.

#include "BenchSupport.h"
#include "ChartPageView.h"
#include "FrmReportChart.h"
#include "Report.h"
#include "ReportHelper.h"
#include "ReportPrint.h"
#include "SetData.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>

namespace {

// The report is built wholly in memory, without a query. One list drives both the fields and the
// grid columns, so each column's dataField names a field that exists. The moduli fix how many X
// values a chart can have: 20 departments, 7 kinds, or one per row for ser_no. Row 1234 becomes
// 门店14, 款式2, SN00001234, 234.25 and 34.125.
std::unique_ptr<tav::Report> bigReport(int rows)
{
    auto report = std::make_unique<tav::Report>();
    tav::ReportDesign design;
    design.hasDetailGrid = true;
    const QList<std::pair<QString, tav::ReportFieldType>> fields = {
        {QStringLiteral("dept_name"), tav::ReportFieldType::Text},
        {QStringLiteral("kind_name"), tav::ReportFieldType::Text},
        {QStringLiteral("ser_no"), tav::ReportFieldType::Text},
        {QStringLiteral("amt"), tav::ReportFieldType::Float},
        {QStringLiteral("wgt"), tav::ReportFieldType::Float},
    };
    for (const auto& [name, type] : fields) {
        design.fields.append({name, type, {}});
        tav::ReportColumn c;
        c.name = c.dataField = c.title = name;
        design.detail.columns.append(c);
    }
    // The design goes in before the first record, since the values below are set by the field
    // names it declares.
    report->setDesign(design);
    for (int r = 0; r < rows; ++r) {
        const int i = report->appendRecord();
        report->setRecordValue(i, QStringLiteral("dept_name"), QStringLiteral("门店%1").arg(r % 20));
        report->setRecordValue(i, QStringLiteral("kind_name"), QStringLiteral("款式%1").arg(r % 7));
        report->setRecordValue(i, QStringLiteral("ser_no"), QStringLiteral("SN%1").arg(r, 8, 10, QLatin1Char('0')));
        // Amounts are handed over as text. Their fractions, .25 and .125, are exact in binary
        // floating point.
        report->setRecordValue(i, QStringLiteral("amt"), QString::number(r % 1000) + QStringLiteral(".25"));
        report->setRecordValue(i, QStringLiteral("wgt"), QString::number(r % 50) + QStringLiteral(".125"));
    }
    return report;
}

// Paints the first page of the view's current layout into an off-screen image, so the drawing cost
// is measured without a visible window. With no pages, value(0) gives a default page instead of
// failing.
void drawPage(const ChartPageView* view)
{
    QImage image(1123, 794, QImage::Format_RGB32); // A4 landscape at 96 dpi
    image.fill(Qt::white);
    QPainter painter(&image);
    tav::paintReportPage(painter, view->layout().pages.value(0));
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString db = testdb::createDatabase(QStringLiteral("seed"));
    testdb::connectShared(db);
    SetData::SetMessageTitle(QStringLiteral("bench"));
    // the chart template the program ships (without it the window stops at its critical box)
    ReportHelper::SetReportFolder(testdb::sourcePath(QStringLiteral("resources/rp")));
    const auto report = bigReport(50000);
    std::printf("charting a report of 50,000 rows, ms\n");
    std::vector<FrmReportChart*> windows;
    // Each run opens a new window and keeps it: deleting it here would add its teardown to the
    // time, and the refresh below needs one that is already filled.
    const double open = bench::medianMs(5, [&](int) {
        auto* w = new FrmReportChart;
        w->ShowReport(QStringLiteral("bench"), QStringLiteral("bench"), QStringLiteral("access"), *report);
        drawPage(w->viewer());
        windows.push_back(w);
    });
    FrmReportChart* w = windows.front();
    const double refresh = bench::medianMs(5, [&](int) {
        w->findChild<QPushButton*>(QStringLiteral("cmdrefresh"))->click();
        drawPage(w->viewer());
    });
    std::printf("  %-44s median %.1f   target < 500  %s\n", "open: copy, sum, draw", open,
                open < 500 ? "within target" : "OVER TARGET");
    std::printf("  %-44s median %.1f   target < 500  %s\n", "refresh: sum, draw", refresh,
                refresh < 500 ? "within target" : "OVER TARGET");
    // The windows go before main returns, because widgets must not outlive the QApplication.
    for (FrmReportChart* c : windows)
        delete c;
    return 0;
}
