// Measures the data layer against bare libpq:
//  (a) a procedure answering two named results (1 header row, 100 detail rows) through
//      ExecuteProcedure, against the same cursors fetched by bare libpq on an open connection;
//  (b) 1,000 calls through DataAccessor with pooled open/close, against 1,000 with a connect each.

#include "DataAccessor.h"
#include "TestDb.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <vector>

namespace {

using bench::median;
// Times n calls of f one by one and returns microseconds (nanoseconds divided by 1000) in call
// order. The clock is read before push_back stores the value, so the vector's own work stays out,
// while whatever f destroys on its return is counted.
template <class F> std::vector<double> timeEach(int n, F f)
{
    std::vector<double> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        out.push_back(t.nsecsElapsed() / 1000.0);
    }
    return out;
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString db = testdb::createDatabase();
    QString err;
    if (!testdb::superFile(db, QStringLiteral("tests/common/fixtures_protocol.sql"), &err)) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(err));
        return 1;
    }
    testdb::connectShared(db);
    auto da = SharedDataAccessor();

    // (a)
    for (int i = 0; i < 20; ++i)
        da->ExecuteProcedure(QStringLiteral("sp_t_named"), {});
    // The 20 calls before this are not timed, so first-use costs do not enter the median.
    const auto ours = timeEach(bench::size(300, 30), [&] { da->ExecuteProcedure(QStringLiteral("sp_t_named"), {}); });

    const QByteArray conninfo = QStringLiteral("host=127.0.0.1 port=%1 user=%2 password=%3 dbname=%4")
                                    .arg(testdb::env().port).arg(testdb::env().clientUser, testdb::env().clientPassword, db)
                                    .toUtf8();
    // One connection serves all the bare runs, so the baseline of part (a) holds no connect cost.
    PGconn* c = PQconnectdb(conninfo.constData());
    // The procedure answers with one cursor name per row. These cursors live until their
    // transaction ends, so begin must come before the call and commit after the last fetch.
    auto bare = [&] {
        PQclear(PQexec(c, "begin"));
        PGresult* r = PQexec(c, "select * from public.sp_t_named()");
        std::vector<std::string> portals;
        for (int i = 0; i < PQntuples(r); ++i)
            portals.emplace_back(PQgetvalue(r, i, 0));
        PQclear(r);
        for (const auto& p : portals) {
            // The name is quoted because names made up by the server contain spaces and signs that
            // a bare identifier may not have.
            const std::string q = "fetch all from \"" + p + "\"";
            PGresult* f = PQexec(c, q.c_str());
            // Touches each cell, so that reading the values is part of the measured work and not
            // just their transfer.
            for (int row = 0; row < PQntuples(f); ++row)
                for (int col = 0; col < PQnfields(f); ++col)
                    (void)PQgetvalue(f, row, col);
            PQclear(f);
        }
        PQclear(PQexec(c, "commit"));
    };
    for (int i = 0; i < 20; ++i)
        bare();
    const auto raw = timeEach(bench::size(300, 30), bare);
    PQfinish(c);
    const double a1 = median(ours), a2 = median(raw);
    std::printf("(a) named results, 1 + 100 rows: ExecuteProcedure %.0f us, bare libpq %.0f us, ratio %.2f (target <= 1.5)\n",
                a1, a2, a1 / a2);

    // (b)
    const auto pooled = timeEach(bench::size(1000, 100), [&] { da->ExecuteProcedureOnly(QStringLiteral("sp_t_three"), {}); });
    tav::PgSettings s = tav::PgSettings::fromAddress(testdb::serverAddress(), testdb::env().clientUser,
                                                     testdb::env().clientPassword, db);
    // The connection is made inside the timed call and conn also goes out of scope there, so both
    // fall into each sample.
    const auto connecting = timeEach(bench::size(1000, 30), [&] {
        auto conn = tav::PgConnection::connect(s);
        conn->exec(QStringLiteral("begin"));
        conn->exec(QStringLiteral("select * from public.sp_t_three()"));
        conn->exec(QStringLiteral("commit"));
    });
    const double b1 = median(pooled), b2 = median(connecting);
    // The factor is connect time over pooled time: 5,000 us against 100 us would print 50.0x, just
    // on target.
    std::printf("(b) 1000 calls: pooled open/close %.0f us each, connect per call %.0f us each, pooled %.1fx faster (target >= 50x)\n",
                b1, b2, b2 / b1);
    return 0;
}
