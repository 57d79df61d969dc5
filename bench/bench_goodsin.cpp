// Saving and checking a goods receipt of 200 lines (150 single pieces, 50 weight-kept batches):
// target under 300 ms at the server for the save and the check together.
// Server time: the call of sp_GoodsIn_oprt / SP_GoodsIn_CHECK on an open connection (the answer's
// cursors are opened, not fetched). Client time: the same save through the data layer, its 200-line
// answer fetched, then the check. Each run is a new receipt with serials of its own, on a database
// that already holds the stock of the earlier runs.

#include "DataAccessor.h"
#include "PgConnection.h"
#include "TestDb.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::median;
using bench::ms;


// 200 receipt lines with serials of run `run`.
QString grid(int run)
{
    return bench::receiptLines(
        200, [&](int i) { return QStringLiteral("B%1-%2").arg(run).arg(i, 4, 10, QLatin1Char('0')); },
        [&](int i) { return QStringLiteral("%1%2").arg(run, 8, 10, QLatin1Char('0')).arg(i, 24, 10, QLatin1Char('0')); });
}



} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QString db;
    const QString token = bench::openReceiptDatabase(&db);
    if (token.isEmpty())
        return 1;
    auto c = testdb::clientConnection(db, token);
    if (!c) {
        std::fprintf(stderr, "cannot connect\n");
        return 1;
    }

    const int runs = bench::size(15, 3);
    std::vector<double> save, check, both, clientSave, clientCheck;
    for (int run = 0; run < runs; ++run) {
        const QString lines = grid(run);
        QElapsedTimer t;
        t.start();
        // in a transaction, so that the answer's cursors exist and the bill number can be read
        c->exec(QStringLiteral("begin"));
        auto r = c->exec(QStringLiteral("select * from sp_goodsin_oprt(operatemode => $1, keyvalue => $2, "
                                        "operator => $3, main => $4, grid => $5)"),
                         {QStringLiteral("NEW"), QStringLiteral("RK"), QString(), bench::receiptHeader(), lines});
        if (!r.ok) {
            std::fprintf(stderr, "save: %s\n", qPrintable(r.error.description));
            return 1;
        }
        const QString mainCursor = r.rows->value(1, 0).toString();
        auto m = c->exec(QStringLiteral("fetch all from \"%1\"").arg(mainCursor));
        const QString bill = m.rows->value(0, QStringLiteral("bill_no")).toString();
        c->exec(QStringLiteral("commit"));
        const double tSave = ms(t);
        t.restart();
        auto k = c->exec(QStringLiteral("select * from sp_goodsin_check(operator => $1, keyvalue => $2, check_value => $3)"),
                         {QString(), bill, 1});
        if (!k.ok) {
            std::fprintf(stderr, "check: %s\n", qPrintable(k.error.description));
            return 1;
        }
        const double tCheck = ms(t);
        save.push_back(tSave);
        check.push_back(tCheck);
        both.push_back(tSave + tCheck);

        // the same through the data layer, the answer fetched as the window reads it
        const QString clientLines = grid(1000 + run);
        t.restart();
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_GoodsIn_oprt"),
            {"operatemode", "NEW", "keyvalue", "RK", "operator", "ADMIN", "main", bench::receiptHeader(), "grid", clientLines});
        const double tc1 = ms(t);
        if (!ds || ds->GetResult(QStringLiteral("Grid"))->count() != 200) {
            std::fprintf(stderr, "client save: %s\n", qPrintable(tav::Err::current().description));
            return 1;
        }
        const QString clientBill = ds->GetResult(QStringLiteral("main"))->value(0, QStringLiteral("bill_no")).toString();
        t.restart();
        if (!SharedDataAccessor()->ExecuteProcedure(QStringLiteral("SP_GoodsIn_CHECK"),
                                                    {"operator", "ADMIN", "keyvalue", clientBill, "check_value", 1})) {
            std::fprintf(stderr, "client check: %s\n", qPrintable(tav::Err::current().description));
            return 1;
        }
        clientSave.push_back(tc1);
        clientCheck.push_back(ms(t));
    }
    std::printf("goods receipt of 200 lines, %d runs, median ms\n", runs);
    std::printf("  server: save %.1f  check %.1f  save+check %.1f (max %.1f)   target < 300\n", median(save),
                median(check), median(both), *std::max_element(both.begin(), both.end()));
    std::printf("  client (data layer, answer fetched): save %.1f  check %.1f\n", median(clientSave),
                median(clientCheck));
    std::printf("  %s\n", median(both) < 300 ? "within target" : "OVER TARGET");
    return 0; // the numbers are read by a person; a slow run must not stop the benches after it
}
