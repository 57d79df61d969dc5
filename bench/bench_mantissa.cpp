// Rounding 30,000 grid rows to their price tails over five sections: target under 100 ms, with one
// section and one rule question per section. For comparison, the same rows with the engine's
// section cache dropped before every row (one question pair per row), measured on 1,000 rows.

#include "BenchSupport.h"
#include "Grid.h"
#include "GridModel.h"
#include "MantissaHelper.h"
#include "MessageSeam.h"
#include "TestDb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

namespace {

using bench::median;
using bench::ms;

// Five sections that follow one another from 1 to 99999999, each with three rules whose width
// grows with its digit count d: for d = 1 the ranges are 0 to 2, 3 to 5 and 6 to 8 with aims 1, 4
// and 7; for d = 2 they are 0 to 29, 30 to 59 and 60 to 89 with aims 28, 58 and 88.
const char* const kFixture = R"SQL(
set role tavaro_owner;
insert into tbMantissaSetting (bill_no, dept_no, check_status, check_date) values ('WSB', 'D010101', 1, localtimestamp(0));
insert into tbMantissaSetting_dept (bill_no, seq_no, selected, dept_no) values ('WSB', 1, -1, 'D010101');
insert into tbMantissaSetting_section (bill_no, seq_no, section_id, section_begin, section_end, digital) values
  ('WSB', 1, 'B1', 1, 999.99, 1), ('WSB', 2, 'B2', 1000, 9999.99, 2), ('WSB', 3, 'B3', 10000, 99999.99, 2),
  ('WSB', 4, 'B4', 100000, 999999.99, 3), ('WSB', 5, 'B5', 1000000, 99999999, 3);
insert into tbMantissaRule (section_id, seq_no, num_begin, num_end, aim_num)
select s, n, (n - 1) * 10 ^ (d - 1) * 3, n * 10 ^ (d - 1) * 3 - 1, n * 10 ^ (d - 1) * 3 - 2
  from (values ('B1', 1), ('B2', 2), ('B3', 2), ('B4', 3), ('B5', 3)) x(s, d), generate_series(1, 3) n;
)SQL";

void fill(tav::Grid& grid, int rows)
{
    tav::GridModel& m = *grid.model();
    tav::GridModel::Batch batch(m);
    m.clear(rows);
    // One amount per section, so neighbouring rows fall in different sections and all five are
    // needed. The cents come from r % 97: row 0 holds 537.00, row 1 holds 4219.01 and row 100
    // holds 537.03.
    const long long spread[] = {537, 4219, 38421, 512345, 7654321};
    for (int r = 0; r < rows; ++r)
        m.setNumber(r, 0, tav::Decimal::fromMantissa(spread[r % 5] * 100 + r % 97, 2));
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString db = testdb::createDatabase();
    QString err;
    if (!testdb::superScript(db, QString::fromUtf8(kFixture), &err)) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(err));
        return 1;
    }
    testdb::connectShared(db);
    if (testdb::login().isEmpty()) {
        std::fprintf(stderr, "cannot log in\n");
        return 1;
    }
    tav::ScopedRecordingDialogs quiet;
    tav::Grid grid;
    grid.addColumn(QStringLiteral("unit_label_prc"))->setNumeric(true);

    std::vector<double> cached;
    int calls = 0;
    for (int run = 0; run < bench::size(9, 3); ++run) {
        // The run before has changed the prices in place, so the rows are filled afresh, and
        // before the clock starts.
        fill(grid, bench::size(30000, 3000));
        // A new engine per run starts with no cached section; one kept across runs would spare the
        // later runs their server calls.
        MantissaHelper engine;
        QElapsedTimer t;
        t.start();
        engine.AdjustMantissInGrid(grid, QStringLiteral("unit_label_prc"));
        cached.push_back(ms(t));
        calls = engine.ServerCalls();
    }
    std::printf("30,000 rows, 5 sections: median %.1f ms, %d server calls (target < 100 ms)\n",
                median(cached), calls);
    std::printf("first row %s\n", qPrintable(grid.model()->text(0, 0)));

    std::vector<double> uncached;
    for (int run = 0; run < 3; ++run) {
        MantissaHelper engine;
        QElapsedTimer t;
        t.start();
        for (int r = 0; r < 1000; ++r) {
            // Dropping the cache inside the timed loop makes each row pay for its own questions,
            // even when its section came up before.
            engine.Reset();
            engine.Calculate(*grid.model()->number(r, 0));
        }
        uncached.push_back(ms(t));
    }
    // 30,000 rows are 30 times the 1,000 measured, so a median of 200 ms is shown as about 6000
    // ms.
    std::printf("without the section cache: median %.1f ms per 1,000 rows (about %.0f ms for 30,000)\n",
                median(uncached), median(uncached) * 30);
    return 0;
}
