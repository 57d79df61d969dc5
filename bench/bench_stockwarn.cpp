// The stock warning levels of a shop over 2,000 catalogue entries: the query (target under 200 ms) and
// the save of all 2,000 levels (target under 300 ms), at the server on an open connection, the answer's
// rows fetched. Half of the entries hold levels already.

#include "BenchSupport.h"
#include "PgConnection.h"
#include "TestDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

namespace {

using bench::median;
using bench::ms;

// Catalogue ids are G and five digits, and grid() builds the same form, so every saved line names
// an entry that is here. The second series steps by 2: levels exist for G00001, G00003 and on to
// G01999, so the first save meets entries with levels and entries without.
QString fixture()
{
    return QStringLiteral(R"SQL(
set role tavaro_owner;
insert into tbKind_dtl (type_no, kind_no, kind_name) values ('goods_type', '01', '首饰'), ('metal', 'AU', '足金')
on conflict do nothing;
insert into tbGoodsKind (goods_id, goods_name, goods_type_no, metal_no, sale_kind_no, sale_type_no, stock_manage_no, type)
select 'G' || lpad(i::text, 5, '0'), '商品' || i, '01', 'AU', '', 1, 4, 'goods' from generate_series(1, 2000) i;
insert into tbStockWarnSetting (dept_no, goods_type_no, metal_no, goods_id, lower_warn_qty, upper_warn_qty)
select 'D010101', '01', 'AU', 'G' || lpad(i::text, 5, '0'), 1, 10 from generate_series(1, 2000, 2) i;
analyze tbGoodsKind; analyze tbStockWarnSetting;
)SQL");
}

// The grid document of one save, a line for each catalogue entry. The run number shifts the
// levels, so each save brings other values than the one before: entry 1 gets 1 and 6 in run 0, 2
// and 7 in run 1, 0 and 5 in run 2. The upper level stays 5 above the lower.
QString grid(int run)
{
    QString out = QStringLiteral("<ROOT>\r\n");
    for (int i = 1; i <= 2000; ++i)
        out += QStringLiteral("<DETAIL\r\nseq_no=\"%1\"\r\ngoods_type_name=\"首饰\"\r\nmetal_name=\"足金\"\r\nkind_name=\"\"\r\n"
                              "stone_name=\"\"\r\ngoods_id=\"G%2\"\r\ngoods_name=\"商品%1\"\r\nlower_warn_qty=\"%3\"\r\n"
                              "upper_warn_qty=\"%4\"\r\n></DETAIL>\r\n")
                   .arg(i)
                   .arg(i, 5, 10, QLatin1Char('0'))
                   .arg((i + run) % 3)
                   .arg((i + run) % 3 + 5);
    return out + QStringLiteral("</ROOT>");
}

const QString kMain = QStringLiteral("<ROOT><DETAIL\r\ndept_no=\"D010101\"\r\ngoods_type_no=\"\"\r\nmetal_no=\"\"\r\n"
                                     "stone_no=\"\"\r\nkind_no=\"\"\r\n></DETAIL></ROOT>");

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QString db;
    const QString token = bench::openBenchDatabase(fixture(), &db);
    if (token.isEmpty())
        return 1;
    auto c = testdb::clientConnection(db, token);
    if (!c) {
        std::fprintf(stderr, "cannot connect\n");
        return 1;
    }
    // fetches every cursor an answer names; the number of rows of the last
    auto fetchAll = [&](const tav::StatementResult& r) {
        int n = 0;
        // Row 0 is passed over; the rows after it hold a cursor name in their first column. n is
        // overwritten at each turn, so an answer of three rows makes two fetches and returns the
        // count of the second.
        for (int i = 1; i < r.rows->count(); ++i)
            n = c->exec(QStringLiteral("fetch all from \"%1\"").arg(r.rows->value(i, 0).toString())).rows->count();
        return n;
    };
    const int runs = 15;
    std::vector<double> query, save;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        // Cursors opened by the function end with their transaction, so begin must come before the
        // call and commit after the fetches. Both count in the measured time.
        c->exec(QStringLiteral("begin"));
        auto q = c->exec(QStringLiteral("select * from sp_stockwarnsetting_query(dept_no => $1, goods_type_no => $2, "
                                        "metal_no => $3, stone_no => $4, kind_no => $5)"),
                         {QStringLiteral("D010101"), QString(), QString(), QString(), QString()});
        // The answer must list the entries without levels too, hence 2,000 rows and not 1,000.
        // q.ok is tested first because fetchAll reads the rows.
        if (!q.ok || fetchAll(q) != 2000) {
            std::fprintf(stderr, "query: %s\n", qPrintable(q.error.description));
            return 1;
        }
        c->exec(QStringLiteral("commit"));
        query.push_back(ms(t));

        // Built before the clock restarts, so that putting together 2,000 lines of text does not
        // count as time of the save.
        const QString rows = grid(run);
        t.restart();
        c->exec(QStringLiteral("begin"));
        auto s = c->exec(QStringLiteral("select * from sp_stockwarnsetting_oprt(operatemode => $1, keyvalue => $2, "
                                        "operator => $3, main => $4, grid => $5)"),
                         {QStringLiteral("UPDATE"), QStringLiteral("D010101"), QString(), kMain, rows});
        if (!s.ok || fetchAll(s) != 2000) {
            std::fprintf(stderr, "save: %s\n", qPrintable(s.error.description));
            return 1;
        }
        c->exec(QStringLiteral("commit"));
        save.push_back(ms(t));
    }
    std::printf("stock warning levels of a shop over 2,000 catalogue entries, %d runs, median ms at the server\n",
                runs);
    std::printf("  query %.1f (target < 200)   save %.1f (target < 300)\n", median(query), median(save));
    // Both medians must be below their targets; exactly 200 or 300 counts as over.
    std::printf("  %s\n", median(query) < 200 && median(save) < 300 ? "within target" : "OVER TARGET");
    return 0; // the numbers are read by a person; a slow run must not stop the benches after it
}
