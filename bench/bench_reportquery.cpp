// Opening a report window: the report function's parameters read, the conditions built with their
// captions and lists, the user's department rights applied and the template list filled, until the
// window is laid out on screen. Target under 300 ms on a local server, for head office (no fixed
// choice) and for a shop manager (group, level and department fixed). The first opening fills the
// program's caches; the median is over the openings after it.

#include "BenchSupport.h"
#include "OperatorNo.h"
#include "TestDb.h"
#include "frmQuery.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

namespace {

void measure(const char* name, const QString& model, const QString& proc)
{
    std::vector<double> times;
    double first = 0;
    for (int run = 0; run < 21; ++run) {
        QElapsedTimer t;
        t.start();
        auto* w = new frmQuery;
        w->resize(1200, 700);
        w->ShowForm(model, model, proc);
        QApplication::processEvents();
        const double elapsed = bench::ms(t);
        if (run == 0)
            first = elapsed;
        else
            times.push_back(elapsed);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->hide();
        delete w;
        QApplication::processEvents();
    }
    const double median = bench::median(times);
    std::printf("  %-34s first %.1f  median %.1f   target < 300  %s\n", name, first, median,
                median < 300 ? "within target" : "OVER TARGET");
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString db = testdb::createDatabase(QStringLiteral("demo"));
    testdb::connectShared(db);
    std::printf("opening a report window (conditions, captions, lists, rights, templates), ms\n");
    for (const char* empl : {"E0010", "E0001"}) {
        if (testdb::login(QString::fromLatin1(empl), testdb::env().demoPassword).isEmpty()) {
            std::fprintf(stderr, "cannot log in as %s\n", empl);
            return 1;
        }
        SetOperatorNo(QString::fromLatin1(empl));
        std::printf(" %s\n", empl);
        measure("stock by place (8 conditions)", QStringLiteral("R01"), QStringLiteral("rpt_GoodsStock"));
        measure("stock totals (6 conditions)", QStringLiteral("R02"), QStringLiteral("rpt_GoodsStockSum"));
    }
    return 0; // the numbers are read by a person
}
