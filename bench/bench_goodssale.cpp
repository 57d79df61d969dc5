// The retail sale with 1,000,000 pieces in the shop's stock. Two figures:
// 1. Scan to priced line: a serial typed into the sale window's scan box until its line stands priced
//    by its policy (duplicate test, goods view, other open sales, stock look-up, policy, line formulas,
//    totals; the line editor answered at once). Target under 5 ms. A new bill every 20 scans, started
//    by the scan as at the till.
// 2. 32 tills checking sales at once, each on a connection of its own: checks per second over all of
//    them (target at least 300), with one in ten sales holding a piece another till's sale holds as
//    well; every such piece must leave stock once.
// 3. The coupon look-up of the coupon dialog (sp_GoodsSale_CashNoRs through the data layer) among
//    10,000 checked coupon batches. Target under 5 ms.
// The generator writes the rows in bulk as the superuser.

#include "BenchSupport.h"
#include "DataAccessor.h"
#include "GoodsSaleLines.h"
#include "GoodsSaleRegistration.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "PgConnection.h"
#include "ServerDataConnection.h"
#include "TestDb.h"
#include "frmGoodsSale.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

const char* const kGenerator = R"SQL(
set session_replication_role = replica;
set role tavaro_owner;
insert into tbKind_dtl (type_no, kind_no, kind_name) values ('metal', 'AU', '足金') on conflict do nothing;
insert into tbStoreBox (no, name, parent_no, seq_no, kind) values ('C1', '一号柜', 'D010101', 1, 0),
  ('C1T1', '一号盘', 'C1', 1, 1);
insert into tbGoods (ser_no, type, goods_id, goods_name, goods_type_no, metal_no, sale_type_no, stock_manage_no,
                     is_single, wgt, metal_wgt, label_prc, sale_wage, cost)
select 'S' || lpad(n::text, 8, '0'), 'goods', 'G1', '足金戒指', '01', 'AU', (array[13, 15, 12, 28])[n % 4 + 1], 4, -1,
       2 + (n % 1500) / 100.0, 2 + (n % 1500) / 100.0, round((2 + (n % 1500) / 100.0) * 613), 15,
       round((2 + (n % 1500) / 100.0) * 400)
  from generate_series(1, %1) n;
insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, is_single, qty, wgt, metal_wgt, cost)
select g.ser_no, 'D010101', 'C1', 'C1T1', -1, 1, g.wgt, g.metal_wgt, g.cost from tbGoods g where g.ser_no like 'S%';
insert into tbDiscount (bill_no, dept_no, begin_date, end_date, check_status) values
  ('ZK1', 'D010101', current_date - 30, current_date + 30, 1);
insert into tbDiscount_dept (bill_no, seq_no, selected, dept_no) values ('ZK1', 1, -1, 'D010101');
insert into tbDiscount_dtl (bill_no, seq_no, default_dis, max_dis) values ('ZK1', 1, 1, 0.8);
insert into tbGoodsPrice (bill_no, dept_no, check_status) values ('JG1', 'D010101', 1);
insert into tbGoodsPrice_dept (bill_no, seq_no, selected, dept_no) values ('JG1', 1, -1, 'D010101');
insert into tbGoodsPrice_dtl (bill_no, seq_no, metal_no, sale_prc, sale_wage) values ('JG1', 1, 'AU', 600, 0);
insert into tbFAccount (faccount_no, faccount_name, faccount_type_no, dept_no, seq_no) values
  ('0101', '现金', '01', 'D010101', 1);
update tbRoleRight set allow_autocheck = 0 where role_no = 'ADMIN' and model_no = 'frmGoodsSale';
insert into tbCashTicketManage (bill_no, dept_no, check_status, check_date)
select 'XJQ' || lpad(b::text, 6, '0'), 'D010101', 1, localtimestamp(0) - b * interval '1 minute'
  from generate_series(1, 10000) b;
insert into tbCashTicketManage_dept (bill_no, seq_no, selected, dept_no)
select 'XJQ' || lpad(b::text, 6, '0'), 1, -1, 'D010101' from generate_series(1, 10000) b;
insert into tbCashTicketManage_dtl (bill_no, seq_no, cash_id_begin, cash_id_end, cash_value, begin_date, end_date, reused)
select 'XJQ' || lpad(b::text, 6, '0'), 1, 'C' || lpad((b * 1000)::text, 8, '0'), 'C' || lpad((b * 1000 + 999)::text, 8, '0'),
       50 + b % 5 * 50, current_date - 30, current_date + 30, (b % 2)::smallint
  from generate_series(1, 10000) b;
reset role;
set session_replication_role = origin;
analyze;
)SQL";

QString serial(int n) { return QStringLiteral("S%1").arg(n, 8, 10, QLatin1Char('0')); }

// The pieces in stock (the quick run: 20,000).
int pieces() { return bench::size(1000000, 20000); }

// A sale of piece n at the price list's 600 a gram (600 a piece for one priced by the piece, the label
// price on top for one of label plus metal), as the window sends it: within the selling policy.
QString saleLine(int n)
{
    const double wgt = 2 + (n % 1500) / 100.0;
    const double label = std::round(wgt * 613);
    const int kind = n % 4; // 13 and 15 by weight, 12 by the piece, 28 label plus metal
    const double amt = kind == 2 ? 600 : kind == 3 ? wgt * 600 + label : wgt * 600;
    return QStringLiteral("<ROOT><DETAIL ser_no=\"%1\" qty=\"1\" wgt=\"%2\" metal_wgt=\"%2\" "
                          "sale_prc=\"600\" sale_amt=\"%3\" discount=\"1\" discount_amt=\"0\" amt=\"%3\">"
                          "</DETAIL></ROOT>")
        .arg(serial(n))
        .arg(wgt, 0, 'f', 2)
        .arg(amt, 0, 'f', 2);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QString db;
    std::printf("generating %d pieces in stock ...\n", pieces());
    std::fflush(stdout);
    QElapsedTimer gen;
    gen.start();
    const QString token = bench::openBenchDatabase(QString::fromUtf8(kGenerator).arg(pieces()), &db);
    if (token.isEmpty())
        return 1;
    std::printf("generated in %.0f s\n", gen.elapsed() / 1000.0);
    SetOperatorNo(QStringLiteral("ADMIN"));
    ServerDataConnection::SetSessionToken(token);
    RegisterGoodsSaleWindows();

    // 1. scan to priced line
    tav::ScopedRecordingDialogs rec;
    frmGoodsSale window;
    window.show();
    int unpriced = 0;
    std::vector<double> scans;
    for (int i = 0; i < bench::size(300, 30); ++i) {
        // a scan in VIEW starts the new bill itself, as at the till (one scan in 20 pays for it)
        if (i % 20 == 0 && !window.Handler().isView())
            window.Handler().CancelBill();
        const QString ser = serial(1 + (i * 7919) % pieces());
        QElapsedTimer t;
        t.start();
        window.ScanSerNo(ser);
        scans.push_back(bench::ms(t));
        const int row = window.listGrid()->model()->dataRowCount() - 1;
        if (row < 0 || window.Lines().Number(*window.listGrid(), row, QStringLiteral("amt")).isZero())
            ++unpriced;
    }
    window.Handler().CancelBill();
    std::printf("scan to priced line: %.2f ms median, %.2f ms slowest of 300 (%d unpriced; target < 5 ms)\n",
                bench::median(scans), *std::max_element(scans.begin(), scans.end()), unpriced);
    // "scan" as the argument: the scan figure alone (for profiling its statements)
    if (argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("scan"))
        return unpriced == 0 ? 0 : 1;

    // 2. 32 tills: each checks its own sales; one sale in ten holds a piece of another till's sale
    const int tills = 32, perTill = bench::size(40, 10);
    auto c = testdb::clientConnection(db, token);
    std::vector<std::vector<QString>> bills(tills);
    int shared = 0;
    for (int t = 0; t < tills; ++t) {
        for (int k = 0; k < perTill; ++k) {
            const int own = pieces() / 2 + t * perTill + k;
            const bool clash = k % 10 == 9;
            // the piece of the next till's sale before this one's place, which that till sells too
            const int piece = clash ? pieces() / 2 + ((t + 1) % tills) * perTill + k - 1 : own;
            shared += clash ? 1 : 0;
            auto r = c->exec(QStringLiteral("select count(*) from sp_goodssale_oprt(operatemode => 'NEW', keyvalue => 'XS', "
                                            "main => $1, grid => $2, metal => '<ROOT></ROOT>', man => '<ROOT></ROOT>')"),
                             {QStringLiteral("<ROOT><DETAIL bill_date=\"%1\" dept_no=\"D010101\"></DETAIL></ROOT>")
                                  .arg(QDate::currentDate().toString(Qt::ISODate)),
                              saleLine(piece)});
            if (!r.ok) {
                std::fprintf(stderr, "save failed: %s\n", qPrintable(r.error.description));
                return 1;
            }
        }
    }
    // (the tables are read as the superuser: the client role reads them only through the functions)
    auto numbers = testdb::superExec(db, QStringLiteral("select bill_no::text from tbGoodsSale where check_status = 0 order by bill_no"));
    if (!numbers.ok || !numbers.rows || numbers.rows->count() != tills * perTill) {
        std::fprintf(stderr, "saved sales missing: %s %d\n", qPrintable(numbers.error.description),
                     numbers.rows ? numbers.rows->count() : -1);
        return 1;
    }
    for (int i = 0; i < numbers.rows->count(); ++i)
        bills[i / perTill].push_back(numbers.rows->value(i, 0).toString());

    std::atomic<int> ok{0}, refused{0}, other{0};
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    QElapsedTimer wall;
    for (int t = 0; t < tills; ++t)
        threads.emplace_back([&, t] {
            auto conn = testdb::clientConnection(db, token);
            ++ready;
            while (ready.load() < tills)
                std::this_thread::yield();
            for (const QString& bill : bills[t]) {
                auto r = conn->exec(QStringLiteral("select count(*) from sp_goodssale_check(keyvalue => $1, check_value => 1)"),
                                    {bill});
                if (r.ok)
                    ++ok;
                else if (r.error.hint == u"main.billCheck.errorStock")
                    ++refused;
                else
                    ++other;
            }
        });
    while (ready.load() < tills)
        std::this_thread::yield();
    wall.start();
    for (auto& th : threads)
        th.join();
    const double seconds = wall.nsecsElapsed() / 1e9;
    auto twice = testdb::superExec(db, QStringLiteral("select count(*) from (select ser_no from tbStockFlow where flow_type = 'sale' "
                                        "and sign = 1 group by ser_no having count(*) > 1) x"));

    // 3. coupon look-up
    int unknown = 0;
    std::vector<double> coupons;
    for (int i = 0; i < bench::size(300, 30); ++i) {
        const QString code = QStringLiteral("C%1").arg(((i * 37) % 10000 + 1) * 1000 + i % 1000, 8, 10, QLatin1Char('0'));
        QElapsedTimer t;
        t.start();
        const tav::RecordSetPtr rs = SharedHelper().ExecuteQueryWithParamArray(
            QStringLiteral("sp_GoodsSale_CashNoRs"), {QStringLiteral("cash_no"), code, QStringLiteral("dept_no"),
                                                     QStringLiteral("D010101"), QStringLiteral("bill_date"),
                                                     QDate::currentDate()});
        coupons.push_back(bench::ms(t));
        if (!rs || rs->count() != 1)
            ++unknown;
    }

    if (QFile f(QStringLiteral("/proc/loadavg")); f.open(QIODevice::ReadOnly))
        std::printf("\nload average while measuring: %s", f.readAll().constData());
    std::printf("scan to priced line: %.2f ms median, %.2f ms slowest of 300 (%d unpriced; target < 5 ms)\n",
                bench::median(scans), *std::max_element(scans.begin(), scans.end()), unpriced);
    std::printf("%d tills checking %d sales: %.0f checks a second (%d checked, %d refused for a piece sold at the "
                "other till, %d other failures; %d sales share a piece; target >= 300/s)\n",
                tills, tills * perTill, (ok + refused) / seconds, ok.load(), refused.load(), other.load(), shared);
    std::printf("coupon look-up among 10,000 batches: %.2f ms median (%d not found; target < 5 ms)\n",
                bench::median(coupons), unknown);
    std::printf("pieces taken from stock twice: %s\n",
                twice.ok && twice.rows ? qPrintable(twice.rows->value(0, 0).toString()) : "?");
    return 0;
}
