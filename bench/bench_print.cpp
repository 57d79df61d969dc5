// Previewing a goods receipt of 200 lines from its print button: the chooser opens, Preview opens
// the print window, which loads the shipped template, reads the receipt from the working tables and
// lays out and draws the pages. Target under 500 ms from the button press. The first run fills the
// program's caches; the median is over the runs after it.
#include "BenchSupport.h"
#include "DataAccessor.h"
#include "GoodsInRegistration.h"
#include "OperatorNo.h"
#include "PrintingRegistration.h"
#include "ReportHelper.h"
#include "ReportPrintViewer.h"
#include "TestDb.h"
#include "frmGoodsIn.h"
#include "frmPrint.h"
#include "frmPrintBill.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace {


// Saves a 200-line receipt through the data layer, shows it in its window and then presses the
// real buttons eleven times, timing each pass from the first click. The print window is not handed
// back by the clicks, so it is looked up by type among the visible top-level widgets; null means
// that none is open. Each pass closes its preview before the next begins, otherwise the lookup
// could find an older window.
frmPrint* openPreview()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<frmPrint*>(w); p && p->isVisible())
            return p;
    return nullptr;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QString db;
    if (bench::openReceiptDatabase(&db).isEmpty())
        return 1;
    SetOperatorNo(QStringLiteral("ADMIN"));
    // The two generators turn a line number into padded strings, distinct for each line: 7 gives
    // P-0007 and, from the second, 31 zeros followed by a 7.
    const QString lines = bench::receiptLines(
        200, [](int i) { return QStringLiteral("P-%1").arg(i, 4, 10, QLatin1Char('0')); },
        [](int i) { return QStringLiteral("%1").arg(i, 32, 10, QLatin1Char('0')); });
    auto ds = SharedDataAccessor()->ExecuteProcedure(
        QStringLiteral("sp_GoodsIn_oprt"),
        {"operatemode", "NEW", "keyvalue", "RK", "operator", "ADMIN", "main", bench::receiptHeader(), "grid", lines});
    if (!ds) {
        std::fprintf(stderr, "save failed\n");
        return 1;
    }
    // The save's reply carries the number of the new bill, which ShowBill needs below.
    const QString bill = ds->GetResult(QStringLiteral("main"))->value(0, QStringLiteral("bill_no")).toString();

    QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/rp"));
    QFile::copy(testdb::sourcePath(QStringLiteral("resources/rp/GoodsIn.grf")), dir.path() + QStringLiteral("/rp/GoodsIn.grf"));
    // The template is copied to a temporary folder, and the folder is set before the first preview
    // asks for a template.
    ReportHelper::SetReportFolder(dir.path() + QStringLiteral("/rp"));
    RegisterGoodsInWindows();
    RegisterPrintingWindows();

    frmGoodsIn window;
    window.resize(1200, 700);
    window.show();
    window.ShowBill(bill);
    // Handles the events left from showing the window, so that they don't fall into the first
    // timed run.
    QApplication::processEvents();

    std::vector<double> times;
    double first = 0;
    int pages = 0;
    // Eleven passes: the first is reported on its own and the other ten give the median.
    for (int run = 0; run < 11; ++run) {
        QElapsedTimer t;
        t.start();
        window.findChild<QAbstractButton*>(QStringLiteral("cmdprint"))->click();
        frmPrintBill::Instance()->findChild<QAbstractButton*>(QStringLiteral("PusPreview"))->click();
        // Lets the preview's pending events, its painting among them, run inside the timed span.
        QApplication::processEvents();
        frmPrint* preview = openPreview();
        // A preview with another record count would give a time for different work, so the run
        // stops instead of reporting it.
        if (!preview || !preview->CurrentReport() || preview->CurrentReport()->recordCount() != 200) {
            std::fprintf(stderr, "no preview of 200 lines\n");
            return 1;
        }
        // The time is taken before the page count and the close, which are not part of it.
        const double elapsed = bench::ms(t);
        pages = preview->GRPrintViewer()->pageCount();
        if (run == 0)
            first = elapsed;
        else
            times.push_back(elapsed);
        preview->close();
        QApplication::processEvents();
        // With no exec loop running, processEvents can leave deferred deletes waiting. Sending
        // them here destroys widgets released with deleteLater before the next run starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const double median = bench::median(times);
    std::printf("preview of a 200-line receipt (%d pages) from the print button, ms\n", pages);
    std::printf("  first %.1f  median %.1f   target < 500  %s\n", first, median,
                median < 500 ? "within target" : "OVER TARGET");
    return 0;
}
