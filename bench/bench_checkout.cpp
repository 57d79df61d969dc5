// The return dialog's query among 1,000,000 retail sale lines (250,000 checked sales of four lines, every
// hundredth line partly returned already): by a scanned serial number and by a sale's number, target under
// 20 ms. "server" runs the answer's cursor to its end where it stands; "client" is the whole call through
// the client's data layer, every row read into a record set.

#include "BenchSupport.h"
#include "DataAccessor.h"
#include "ErrorState.h"
#include "PgConnection.h"
#include "TestDb.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

const char* const kSales = R"SQL(
set role tavaro_owner;
insert into tbStoreBox (no, name, parent_no, seq_no, kind) values ('C1', '一号柜', 'D010101', 1, 0),
  ('C1T1', '一号盘', 'C1', 1, 1);
insert into tbGoodsSale (bill_no, bill_date, dept_no, check_status, sum_amt)
select 'XS' || lpad(n::text, 8, '0'), timestamp '2024-01-01' + n * interval '2 minutes', 'D010101', 1, 4000
  from generate_series(1, %1) n;
insert into tbGoodsSale_dtl (bill_no, seq_no, ser_no, goods_name, stock_manage_no, qty, wgt, metal_wgt, cost, amt,
                             sale_amt, store_no, box_no)
select 'XS' || lpad(((n - 1) / 4 + 1)::text, 8, '0'), (n - 1) % 4 + 1, 'S' || lpad(n::text, 9, '0'), '足金戒指',
       case when n % 4 = 0 then 1 else 4 end, case when n % 4 = 0 then 1 else 3 end, 6, 6, 900, 1000, 1000, 'C1', 'C1T1'
  from generate_series(1, %2) n;
insert into tbGoodsSale (bill_no, bill_date, dept_no, check_status, sum_amt)
select 'XT' || lpad(n::text, 8, '0'), timestamp '2024-06-01' + n * interval '2 minutes', 'D010101', 1, -300
  from generate_series(1, %3) n;
insert into tbGoodsSale_dtl (bill_no, seq_no, ser_no, goods_name, stock_manage_no, qty, wgt, metal_wgt, cost, amt,
                             sale_amt, store_no, box_no, goods_sale_no, goods_sale_seq_no)
select 'XT' || lpad(n::text, 8, '0'), 1, 'S' || lpad((n * 100 - 99)::text, 9, '0'), '足金戒指', 4, -1, -2, -2, -300,
       -333.33, -333.33, 'C1', 'C1T1', 'XS' || lpad(((n * 100 - 100) / 4 + 1)::text, 8, '0'), 1
  from generate_series(1, %3) n;
analyze tbGoodsSale;
analyze tbGoodsSale_dtl;
)SQL";

struct Query
{
    const char* name;
    const char* field;
    QString value;
};

// Returns the median of 25 runs, or -1 as soon as one fails, with the reason printed. *rows keeps
// the row count of the last run.
double atServer(tav::PgConnection& c, const Query& q, int* rows)
{
    std::vector<double> runs;
    for (int i = 0; i < 25; ++i) {
        QElapsedTimer t;
        t.start();
        // The answer names cursors that live only until the transaction ends, so the call and the
        // fetch share one transaction, and both its ends are in the measured time.
        c.exec(QStringLiteral("begin"));
        // An argument's name cannot be a bound value, so it is put into the text; the value itself
        // is bound as $1.
        const auto cursors = c.exec(QStringLiteral("select * from sp_goodssalereturn_get(%1 => $1)").arg(QString::fromLatin1(q.field)),
                                    {q.value});
        const bool ok = cursors.ok && cursors.rows && cursors.rows->count() > 0;
        // The last cursor named is the one read. When the call fails or names none, its own result
        // stands in, so the check below reports its error.
        const auto fetched = ok ? c.exec(QStringLiteral("fetch all in \"%1\"")
                                             .arg(cursors.rows->value(cursors.rows->count() - 1, 0).toString()))
                                : cursors;
        // Also ends a transaction that an error has aborted; PostgreSQL then rolls it back.
        c.exec(QStringLiteral("commit"));
        runs.push_back(bench::ms(t));
        if (!fetched.ok) {
            std::fprintf(stderr, "%s: %s\n", q.name, qPrintable(fetched.error.description));
            return -1;
        }
        *rows = fetched.rows ? fetched.rows->count() : 0;
    }
    return bench::median(runs);
}

// Makes 25 runs like atServer, so that the two medians compare.
double throughClient(const Query& q)
{
    return bench::medianMs(25, [&](int) {
        SharedDataAccessor()->ExecuteProcedureOnly(QStringLiteral("sp_GoodsSaleReturn_Get"),
                                                   {QString::fromLatin1(q.field), q.value});
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString db;
    // the quick run: a hundredth of the sales
    const int scale = bench::size(1, 100);
    // The three counts shrink together, which keeps the script's ratios: the quick run has 2,500
    // sales, 10,000 lines and 100 returns.
    const QString token = bench::openBenchDatabase(
        QString::fromUtf8(kSales).arg(250000 / scale).arg(1000000 / scale).arg(10000 / scale), &db);
    if (token.isEmpty())
        return 1;
    auto conn = testdb::clientConnection(db, token);
    if (!conn)
        return 1;
    // Serial 500001 is the line return 5001 took from (5001 * 100 - 99), and 5001 in the quick run
    // that of return 51. Serials 777777 and 7777 do not end in 01, so no return touches them.
    // Dividing by scale keeps every key within the rows made.
    const Query queries[] = {{"serial, partly returned", "ser_no", QStringLiteral("S%1").arg(500000 / scale + 1, 9, 10, QLatin1Char('0'))},
                             {"serial", "ser_no", QStringLiteral("S%1").arg(777777 / scale, 9, 10, QLatin1Char('0'))},
                             {"sale number", "bill_no", QStringLiteral("XS%1").arg(123456 / scale, 8, 10, QLatin1Char('0'))}};
    std::printf("return query among %d sale lines (target < 20 ms)\n", 1000000 / scale);
    for (const Query& q : queries) {
        int rows = 0;
        const double server = atServer(*conn, q, &rows);
        if (server < 0)
            return 1;
        const double client = throughClient(q);
        std::printf("  %-26s rows %d   server %7.2f ms   client %7.2f ms\n", q.name, rows, server, client);
    }
    return 0;
}
