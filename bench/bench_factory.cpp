// Checking a send-to-factory bill of 200 lines and the back-from-factory bill that takes all of them
// back (150 single pieces, 50 counted batches of which 2 of 4 go): target under 300 ms at the server
// for each check. Server time: the call of SP_GoodsOutFactory_CHECK / SP_GoodsReturnFactory_CHECK on
// an open connection. Each run sends pieces of its own, on a database that holds the earlier runs.
//   bench_factory [lines]   (another line count, three in four single pieces; above 200, 5 runs)

#include "BenchSupport.h"
#include "DataAccessor.h"
#include "Helper.h"
#include "PgConnection.h"
#include "TestDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

namespace {

// Adds the pendant kind GC01 and the factory F1 to the shared receipt fixture, which has to supply
// the ring kind GR01. stockPieces joins tbGoodsKind on both ids, so if one were absent its pieces
// would drop out of the stock without an SQL error.
QString factoryFixture()
{
    return bench::receiptFixture() + QStringLiteral(R"SQL(
insert into tbGoodsKind (goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_kind_no, sale_type_no,
                         stock_manage_no, type) values ('GC01', '足金吊坠', '01', 'AU', 'R', 'SK1', 1, 0, 'goods');
insert into tbcustomer (cust_no, cust_name, cust_kind_no) values ('F1', '精工加工厂', '04');
update tbRoleRight set allow_autocheck = 0 where role_no = 'ADMIN';
)SQL");
}

// Set in main from the command line before anything reads it. The stock, the bill lines and the
// expected row count all follow from it.
int kLines = 200;
int singles() { return kLines * 3 / 4; }

// kLines pieces of run `run` in stock: lines 1-150 single rings, 151-200 batches of 4 pendants (for 200).
void stockPieces(const QString& db, int run)
{
    testdb::superExec(db,
                      "insert into tbGoods (ser_no, type, goods_id, goods_name, goods_type_no, metal_no, kind_no, "
                      "sale_kind_no, sale_type_no, stock_manage_no, is_single, wgt, metal_wgt, cost) "
                      "select format('F%s-%s', $1::int, lpad(i::text, 4, '0')), 'goods', k.goods_id, k.goods_name, "
                      "k.goods_type_no, k.metal_no, k.kind_no, k.sale_kind_no, k.sale_type_no, k.stock_manage_no, "
                      "case when i <= $2 then -1 else 0 end, 3, 3, 1000 "
                      "from generate_series(1, $3::int) i join tbGoodsKind k on k.goods_id = case when i <= $2 then 'GR01' else 'GC01' end",
                      {run, singles(), kLines});
    // Takes up the goods just inserted for this run. The doubled percent sign gives format a
    // literal one as the like wildcard, and the dash keeps run 1 from matching a serial such as
    // F10-0001.
    testdb::superExec(db,
                      "insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, is_single, qty, wgt, metal_wgt, cost) "
                      "select g.ser_no, 'D010101', 'C1', 'C1T1', g.is_single, case when g.is_single <> 0 then 1 else 4 end, "
                      "3, 3, 1000 from tbGoods g where g.ser_no like format('F%s-%%', $1::int)",
                      {run});
}

QString outLines(int run)
{
    QString out = QStringLiteral("<ROOT>\r\n");
    for (int i = 1; i <= kLines; ++i)
        out += QStringLiteral("<DETAIL\r\nser_no=\"F%1-%2\"\r\nqty=\"%3\"\r\nwgt=\"0\"\r\n></DETAIL>\r\n")
                   .arg(run)
                   .arg(i, 4, 10, QLatin1Char('0'))
                   .arg(i <= singles() ? 1 : 2);
    return out + QStringLiteral("</ROOT>");
}

// Writes each row as one DETAIL with the column names as attributes, so the rows listed as still
// out become the grid of the back bill. Values go through XMLCodeRepalce, since a raw quote or
// angle bracket would break the document. A null record set gives an empty ROOT.
QString rowsDocument(const tav::RecordSetPtr& rs)
{
    QString out = QStringLiteral("<ROOT>\r\n");
    for (int r = 0; rs && r < rs->count(); ++r) {
        out += QStringLiteral("<DETAIL\r\n");
        for (int c = 0; c < rs->fieldCount(); ++c)
            out += rs->field(c).name + QStringLiteral("=\"") + Helper::XMLCodeRepalce(rs->value(r, c).toString())
                   + QStringLiteral("\"\r\n");
        out += QStringLiteral("></DETAIL>\r\n");
    }
    return out + QStringLiteral("</ROOT>");
}

// The bill number of a save's answer (its cursors read inside the save's transaction).
QString savedBill(tav::PgConnection& c, const QString& sql, const QVariantList& args)
{
    // The transaction must stay open until the fetch is done, because the returned cursors end
    // with it. After an error the rollback releases the connection from the aborted transaction,
    // and the empty result tells the caller to stop.
    c.exec(QStringLiteral("begin"));
    auto r = c.exec(sql, args);
    if (!r.ok) {
        std::fprintf(stderr, "save: %s\n", qPrintable(r.error.description));
        c.exec(QStringLiteral("rollback"));
        return {};
    }
    // The second row of the answer names the cursor whose first row carries bill_no.
    auto m = c.exec(QStringLiteral("fetch all from \"%1\"").arg(r.rows->value(1, 0).toString()));
    const QString bill = m.rows->value(0, QStringLiteral("bill_no")).toString();
    c.exec(QStringLiteral("commit"));
    return bill;
}

// Returns milliseconds, or -1 when the check fails, a value no timing can have. The model is put
// into the SQL text because a function name cannot be a bound parameter; the bill number is bound.
double timedCheck(tav::PgConnection& c, const QString& model, const QString& bill)
{
    QElapsedTimer t;
    t.start();
    auto k = c.exec(QStringLiteral("select * from sp_%1_check(operator => $1, keyvalue => $2, check_value => $3)").arg(model),
                    {QString(), bill, 1});
    if (!k.ok) {
        std::fprintf(stderr, "check %s: %s\n", qPrintable(bill), qPrintable(k.error.description));
        return -1;
    }
    return bench::ms(t);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // With at least 4 lines singles() gives 3 and one batch is left, so both sorts of line occur.
    // Text that is not a number reads as 0 and becomes 4 as well.
    if (argc > 1)
        kLines = std::max(4, QByteArray(argv[1]).toInt());
    QString db;
    const QString token = bench::openBenchDatabase(factoryFixture(), &db);
    if (token.isEmpty())
        return 1;
    auto c = testdb::clientConnection(db, token);
    if (!c) {
        std::fprintf(stderr, "cannot connect\n");
        return 1;
    }
    const QString header = QStringLiteral("<ROOT><DETAIL bill_date=\"2024-03-05 10:00:00\" dept_no=\"D010101\" "
                                          "supplier_no=\"F1\" cust_no=\"F1\" store_no=\"C1\" box_no=\"C1T1\"></DETAIL></ROOT>");
    const int runs = kLines > 200 ? 5 : 9;
    std::vector<double> out, back;
    // The order within a run matters: stock the pieces, save and check the bill out, list what is
    // out, then save and check the bill back. The list is made after the first check, so it shows
    // what that bill sent.
    for (int run = 0; run < runs; ++run) {
        stockPieces(db, run);
        const QString fc = savedBill(*c, QStringLiteral("select * from sp_goodsoutfactory_oprt(operatemode => $1, "
                                                        "keyvalue => $2, operator => $3, main => $4, grid => $5)"),
                                     {QStringLiteral("NEW"), QStringLiteral("FC"), QString(), header, outLines(run)});
        if (fc.isEmpty())
            return 1;
        out.push_back(timedCheck(*c, QStringLiteral("goodsoutfactory"), fc));
        const tav::RecordSetPtr lines = SharedHelper().ExecuteQueryWithParamArray(
            QStringLiteral("sp_GoodsReturnFactory_Get"), {"bill_no", fc, "dept_no", "D010101", "cust_no", "F1"});
        // Each line sent must be listed as one row. Pieces left out by an earlier run would raise
        // the count, so this also makes sure that the back bill has exactly kLines lines.
        if (!lines || lines->count() != kLines) {
            std::fprintf(stderr, "lines still out: %s\n", qPrintable(tav::Err::current().description));
            return 1;
        }
        const QString fchk = savedBill(*c, QStringLiteral("select * from sp_goodsreturnfactory_oprt(operatemode => $1, "
                                                          "keyvalue => $2, operator => $3, main => $4, grid => $5)"),
                                       {QStringLiteral("NEW"), QStringLiteral("FCHK"), QString(), header,
                                        rowsDocument(lines)});
        if (fchk.isEmpty())
            return 1;
        back.push_back(timedCheck(*c, QStringLiteral("goodsreturnfactory"), fchk));
        // Ends the bench before a -1 can reach the medians printed below.
        if (out.back() < 0 || back.back() < 0)
            return 1;
    }
    std::printf("factory bills of %d lines, %d runs, median ms at the server\n", kLines, runs);
    std::printf("  send-to-factory check %.1f (max %.1f)   back-from-factory check %.1f (max %.1f)   target < 300\n",
                bench::median(out), *std::max_element(out.begin(), out.end()), bench::median(back),
                *std::max_element(back.begin(), back.end()));
    if (kLines == 200) // the target is for 200 lines
        std::printf("  %s\n", bench::median(out) < 300 && bench::median(back) < 300 ? "within target" : "OVER TARGET");
    return 0; // the numbers are read by a person; a slow run must not stop the benches after it
}
