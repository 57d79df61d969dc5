// Checking a point adjustment of 100 members at the server (target under 150 ms): the check posts
// 100 balance changes and ledger rows under their row locks. Each run checks the bill and then
// unchecks it, so that every run starts from the same balances; both are timed.
//   bench_points [members]   (another count of members on the bill, at most 20,000)

#include "BenchSupport.h"
#include "PgConnection.h"

#include <QByteArray>

#include <algorithm>
#include <cstdio>

namespace {

// Seeds 20,000 members with a balance of 1000 each, saves one adjustment bill through the client
// connection, then times check and uncheck on that bill in pairs. Saving lies outside the timing.
// The two calls must alternate, since each starts from the state the other left. One ok flag runs
// through all the steps, and the medians are printed only if it is still true at the end.
const char* const kMembers = R"SQL(
set role tavaro_owner;
insert into tbVIP (vip_no, vip_name, dept_no, check_status)
select 'B' || lpad(i::text, 6, '0'), '会员' || i, 'D010101', 1 from generate_series(1, 20000) i;
insert into tbVIP_points (vip_no, points_type_no, sum_point, current_point)
select 'B' || lpad(i::text, 6, '0'), '99', 0, 1000 from generate_series(1, 20000) i;
update tbRoleRight set allow_autocheck = 0 where model_no = 'frmVipAjustPoint';
analyze tbVIP;
analyze tbVIP_points;
)SQL";

} // namespace

int main(int argc, char* argv[])
{
    QString db;
    const QString token = bench::openBenchDatabase(QString::fromUtf8(kMembers), &db);
    auto server = token.isEmpty() ? nullptr : testdb::clientConnection(db, token);
    if (!server) {
        std::fprintf(stderr, "cannot connect\n");
        return 1;
    }
    // Text that is no number converts to 0 and is raised to 1, and 50000 is cut to 20000, the
    // number of members seeded. No argument means 100.
    const int lines = argc > 1 ? std::clamp(QByteArray(argv[1]).toInt(), 1, 20000) : 100;
    QList<testdb::DocRow> rows;
    // Steps of 97 spread the lines over the member table: i = 1 gives B000097 and i = 207 gives
    // B000079. As 97 shares no factor with 20,000, no member comes twice up to the full 20,000
    // lines. Odd lines add 25 and even ones take 40, so a balance of 1000 becomes 1025 or 960.
    for (int i = 1; i <= lines; ++i)
        rows << testdb::DocRow{{"vip_no", QStringLiteral("B%1").arg((i * 97 - 1) % 20000 + 1, 6, 10, QLatin1Char('0'))},
                               {"points_type_no", "99"},
                               {"adjust_point", i % 2 ? "25" : "-40"},
                               {"adjust_reason", "bench"}};
    const auto saved = server->exec(
        QStringLiteral("select * from sp_vipajustpoint_oprt(operatemode => 'NEW', keyvalue => 'JT', main => $1, grid => $2)"),
        {testdb::requestDoc({{{"bill_date", "2026-06-01 10:00:00"}, {"remark", ""}}}), testdb::requestDoc(rows)});
    // Over an empty table max gives null, which reads as an empty string, so the test below also
    // catches a save that left no bill.
    const QString bill = testdb::superValue(db, QStringLiteral("select max(bill_no) from tbVipAjustPoint")).toString();
    if (!saved.ok || bill.isEmpty()) {
        std::fprintf(stderr, "save: %s\n", qPrintable(saved.error.description));
        return 1;
    }
    const QString sql = QStringLiteral("select * from sp_vipajustpoint_check(keyvalue => $1, check_value => $2)");
    bool ok = true;
    std::vector<double> checks, unchecks;
    for (int run = 0; run < 21; ++run) {
        // 1 checks the bill and 0 unchecks it; the check has to come first because the bill starts
        // unchecked.
        for (int value : {1, 0}) {
            QElapsedTimer t;
            t.start();
            ok = ok && server->exec(QStringLiteral("begin")).ok;
            const auto r = server->exec(sql, {bill, value});
            // The commit falls inside the timed span, so the cost of making the changes durable is
            // counted along with the call.
            ok = ok && r.ok && server->exec(QStringLiteral("commit")).ok;
            if (!r.ok)
                std::fprintf(stderr, "%s\n", qPrintable(r.error.description));
            (value ? checks : unchecks).push_back(bench::ms(t));
        }
    }
    if (!ok)
        return 1;
    std::printf("point adjustment of %d members, 20,000 members held, median of 21 runs, ms%s\n", lines,
                lines == 100 ? " (target < 150)" : "");
    std::printf("  check   %8.2f\n  uncheck %8.2f\n", bench::median(checks), bench::median(unchecks));
    return 0;
}
