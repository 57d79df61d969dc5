// Opening a bill window: the controls built, dressed from the field dictionary and the user's
// layouts, the rights read and an empty bill shown, until the window is laid out on screen.
// Target under 150 ms, for the small test window and for the goods receipt. The first opening
// fills the program's caches; the median is over the openings after it.

#include "BillWindow.h"
#include "Grid.h"
#include "OperatorNo.h"
#include "TestDb.h"
#include "frmGoodsIn.h"
#include "BenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using bench::ms;

class SmallBill : public BillWindow
{
public:
    SmallBill() : BillWindow(plan())
    {
        Load();
    }

private:
    static bill::Plan plan()
    {
        bill::Plan s;
        s.formName = QStringLiteral("frmTestBill");
        s.title = QStringLiteral("测试单");
        s.model = QStringLiteral("TestBill");
        s.prefix = QStringLiteral("TB");
        s.header = {{bill::FieldKind::Text, QStringLiteral("dept_no")}, {bill::FieldKind::Text, QStringLiteral("remark")}};
        bill::GridPlan g;
        g.columns = [](tav::Grid& grid) {
            for (const char* c : {"seq_no", "ser_no", "qty", "cost", "remark"})
                grid.addColumn(QString::fromLatin1(c));
        };
        s.grids = {g};
        return s;
    }
};


void measure(const char* name, const std::function<QWidget*()>& open)
{
    std::vector<double> times;
    double first = 0;
    for (int run = 0; run < 21; ++run) {
        QElapsedTimer t;
        t.start();
        QWidget* w = open();
        w->resize(1200, 700);
        w->show();
        QApplication::processEvents();
        const double elapsed = ms(t);
        if (run == 0)
            first = elapsed;
        else
            times.push_back(elapsed);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->hide();
        delete w;
        QApplication::processEvents();
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("  %-22s first %.1f  median %.1f  max %.1f   target < 150  %s\n", name, first, median, times.back(),
                median < 150 ? "within target" : "OVER TARGET");
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString db = testdb::createDatabase();
    QString err;
    if (!testdb::superFile(db, QStringLiteral("tests/db/test_model.sql"), &err)) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(err));
        return 1;
    }
    testdb::connectShared(db);
    if (testdb::login().isEmpty()) {
        std::fprintf(stderr, "cannot log in\n");
        return 1;
    }
    SetOperatorNo(QStringLiteral("ADMIN"));
    std::printf("opening a bill window with an empty bill, 20 openings after the first, ms\n");
    measure("test window", [] { return new SmallBill; });
    measure("goods receipt", [] { return new frmGoodsIn; });
    return 0; // the numbers are read by a person
}
