// Measures the grid services: filling 30,000 rows of 20 columns from a record set into a cleared
// grid (FillRSToGrid, which ends with the footer sums), the whole-grid fill without progress
// (FillRsToGridNoSplash), and the detail document of the filled grid. Target for each fill: < 1 s.

#include "BenchSize.h"
#include "Grid.h"
#include "GridHelper.h"
#include "RecordSet.h"
#include "TestDb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

using namespace tav;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // the footer sums ask the helper, whose captions and formats come from the database: without one it
    // would stop at its connection message
    testdb::connectShared(testdb::createDatabase());
    const int rows = bench::size(30000, 3000);
    constexpr int columns = 20;

    // A server answer: even fields are numbers, odd fields texts; the first is the line number.
    QVector<FieldInfo> fields;
    for (int c = 0; c < columns; ++c)
        fields.push_back({c == 0 ? QStringLiteral("seq_no") : QStringLiteral("f%1").arg(c),
                          c % 2 == 0 ? FieldType::Numeric : FieldType::Text});
    auto rs = RecordSet::create(fields);
    for (int r = 0; r < rows; ++r) {
        QVector<QVariant> v(columns);
        for (int c = 0; c < columns; ++c)
            v[c] = c % 2 == 0 ? Decimal::fromMantissa(r * 1000 + c, 3).toVariant()
                              : QVariant(QStringLiteral("text %1-%2 ").arg(r).arg(c));
        rs->addRow(v);
    }

    QWidget window;
    window.setObjectName(QStringLiteral("frmBench"));
    auto* grid = new Grid(&window);
    grid->setObjectName(QStringLiteral("listGrid"));
    grid->resize(1200, 700);
    for (int c = 0; c < columns; ++c) {
        GridColumn* col = grid->addColumn(fields[c].name);
        if (c % 2 == 0) {
            col->setNumeric(true);
            col->setNumberFormat(QStringLiteral("###,###,##0.00"));
        }
    }
    window.show();
    app.processEvents();
    GridHelper& gh = SharedGridHelper();

    gh.ClearGrid(*grid);
    QElapsedTimer t;
    t.start();
    const int last = gh.FillRSToGrid(*grid, rs, QStringLiteral("f1"));
    app.processEvents();
    const double fillMs = t.nsecsElapsed() / 1e6;
    std::printf("(a) FillRSToGrid 30,000 x 20 with footer sums: %.0f ms, last row %d (target < 1000 ms)\n", fillMs,
                last);
    std::printf("    footer of f2: %s\n", qPrintable(grid->column(2)->footerText()));

    t.restart();
    gh.FillRsToGridNoSplash(*grid, rs);
    app.processEvents();
    const double noSplashMs = t.nsecsElapsed() / 1e6;
    std::printf("(b) FillRsToGridNoSplash 30,000 x 20 with footer sums: %.0f ms (target < 1000 ms)\n", noSplashMs);

    t.restart();
    const QString doc = gh.BuildDTLXMLNoSplash(*grid);
    std::printf("(c) detail document of 30,001 rows: %.0f ms, %lld characters\n", t.nsecsElapsed() / 1e6,
                static_cast<long long>(doc.size()));
    return (fillMs < 1000 && noSplashMs < 1000) || bench::quick() ? 0 : 1; // a quick run shows that it runs, not its speed
}
