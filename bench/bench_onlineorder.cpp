// The online order desk's query by a range of order dates among 100,000 orders: target under 100 ms at
// the server. "server" runs the answer's cursor to its end where it stands (MOVE: no row leaves the
// server); "client" is the whole call through the client's data layer, every row read into a record
// set. Measured first without the order-date index (as the table came) and then with it.

#include "BenchSupport.h"
#include "DataAccessor.h"
#include "ErrorState.h"
#include "PgConnection.h"
#include "TestDb.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

namespace {

using bench::median;

// 100,000 orders ten minutes apart from 2023-01-01 (about 23 months), every one at the head office.
const char* const kOrders = R"SQL(
set role tavaro_owner;
insert into tbOnlineOrder (ordernumber, onlineorderreference, orderdate, shippingmethod, recipientname, recipienttel,
                           deliveryaddress, deliverycity, customername, totalamount, status, dept_no)
select 'WO' || lpad(n::text, 7, '0'), 'TM' || lpad(n::text, 10, '0'),
       timestamp '2023-01-01 00:00' + n * interval '10 minutes', '顺丰速运', '收货人' || (n % 997),
       '139' || lpad((n % 100000000)::text, 8, '0'), '某路 ' || (n % 500) || ' 号', '广州', '客户' || (n % 997),
       100 + n % 5000, (array[0, 2, 8, 1])[n % 4 + 1], 'D010101'
  from generate_series(1, {ROWS}) n;
analyze tbOnlineOrder;
)SQL";

struct Range
{
    const char* name;
    QDate begin, end;
};

// Median milliseconds of the query over the range run at the server only; -1 on failure.
double timeAtServer(tav::PgConnection& c, const Range& r)
{
    std::vector<double> runs;
    for (int i = 0; i < 15; ++i) {
        QElapsedTimer t;
        t.start();
        c.exec(QStringLiteral("begin"));
        const auto cursors = c.exec(QStringLiteral("select * from sp_onlineorder_query(orderbegindate => $1, "
                                                   "orderenddate => $2)"),
                                    {r.begin, r.end});
        const bool ok = cursors.ok && cursors.rows && cursors.rows->count() > 0 &&
                        c.exec(QStringLiteral("move all in \"%1\"")
                                   .arg(cursors.rows->value(cursors.rows->count() - 1, 0).toString()))
                            .ok;
        c.exec(QStringLiteral("commit"));
        runs.push_back(bench::ms(t));
        if (!ok) {
            std::fprintf(stderr, "query at the server: %s\n", qPrintable(cursors.error.description));
            return -1;
        }
    }
    return median(runs);
}

// Median milliseconds of the query over the range through the data layer; the row count in *rows.
double timeQuery(const Range& r, int* rows)
{
    std::vector<double> runs;
    for (int i = 0; i < 15; ++i) {
        QElapsedTimer t;
        t.start();
        const auto rs = SharedDataAccessor()->ExecuteProcedureOnly(
            QStringLiteral("sp_onlineOrder_query"),
            {QStringLiteral("OrderBeginDate"), r.begin, QStringLiteral("OrderEndDate"), r.end});
        runs.push_back(bench::ms(t));
        if (!rs) {
            std::fprintf(stderr, "query: %s\n", qPrintable(tav::Err::current().description));
            return -1;
        }
        *rows = rs->count();
    }
    return median(runs);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString db = testdb::createDatabase(QStringLiteral("seed"));
    QString err;
    if (!testdb::superScript(db, QString::fromUtf8(kOrders).replace(QStringLiteral("{ROWS}"), QString::number(bench::size(100000, 5000))), &err)) {
        std::fprintf(stderr, "orders: %s\n", qPrintable(err));
        return 1;
    }
    testdb::connectShared(db);
    const QString token = testdb::login();
    auto server = testdb::clientConnection(db, token);
    if (token.isEmpty() || !server) {
        std::fprintf(stderr, "cannot log in\n");
        return 1;
    }
    const Range ranges[] = {{"one day", QDate(2024, 3, 5), QDate(2024, 3, 5)},
                            {"one week", QDate(2024, 3, 4), QDate(2024, 3, 10)},
                            {"one month", QDate(2024, 3, 1), QDate(2024, 3, 31)}};
    std::printf("online orders by order date, 100,000 orders, median ms of 15 calls (target < 100 at the server)\n");
    for (const bool indexed : {false, true}) {
        testdb::superExec(db, indexed ? QStringLiteral("create index tbonlineorder_orderdate_idx on tbOnlineOrder (orderdate)")
                                      : QStringLiteral("drop index tbonlineorder_orderdate_idx"));
        testdb::superExec(db, QStringLiteral("analyze tbOnlineOrder"));
        std::printf("  %s\n", indexed ? "with the order-date index" : "without the order-date index");
        for (const Range& r : ranges) {
            int rows = 0;
            const double atServer = timeAtServer(*server, r);
            const double client = timeQuery(r, &rows);
            if (atServer < 0 || client < 0)
                return 1;
            std::printf("    %-9s %5d orders  server %6.1f  client %6.1f\n", r.name, rows, atServer, client);
        }
    }
    return 0;
}
