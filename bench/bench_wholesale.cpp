// Saving and checking a wholesale bill of 200 lines (150 single pieces by weight, 50 counted batches
// taken one piece each) and two lines of the customer's metal: target under 300 ms at the server for
// the save and the check together. Server time: the calls of sp_GoodsWholesale_oprt and
// SP_GoodsWholesale_CHECK on an open connection; the uncheck is timed beside them. Each run is a new
// bill of pieces of its own, on a database that holds the stock of every run.
//   bench_wholesale [lines]   (another line count, three in four single pieces; above 200, 5 runs)

#include "BenchSupport.h"
#include "PgConnection.h"
#include "TestDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::median;
using bench::ms;

int kRuns = 15;
int kLines = 200;
int singles() { return kLines * 3 / 4; }

QString fixture()
{
    return QStringLiteral(R"SQL(
set role tavaro_owner;
insert into tbKind_dtl (type_no, kind_no, kind_name, remark) values ('cust_kind', '02', '批发客户', 'C')
on conflict (type_no, kind_no) do update set remark = 'C';
insert into tbcustomer (cust_no, cust_name, cust_kind_no, wholesale_discount) values ('C0001', '金店', '02', 0.9);
insert into tbStoreBox (no, name, parent_no, seq_no, kind) values ('C1', '一号柜', 'D010101', 1, 0),
  ('C1T1', '一号盘', 'C1', 1, 1);
update tbRoleRight set allow_autocheck = 0 where model_no = 'frmGoodsWholesale';
-- gold of 400 a gram on the bills' day: the bills' 380 is within the customer's terms (360) for the
-- pieces, and within what his old gold is worth
insert into tbGoldPrice (price_date, metal_no, price) values ('2024-03-01', 'AU', 400);
insert into tbGoods (ser_no, type, goods_id, goods_name, metal_no, sale_type_no, stock_manage_no, is_single, cost,
                     label_prc)
select format('P%s-%s', r, i), 'goods', 'GR01', '足金戒指', 'AU', 1, 4, -1, 800, 1500
  from generate_series(0, %1) r, generate_series(1, %2) i;
insert into tbGoods (ser_no, type, goods_id, goods_name, sale_type_no, stock_manage_no, is_single, cost, unit_label_prc)
select 'BT' || i, 'goods', 'CH01', '银链', 4, 0, 0, 50, 80 from generate_series(1, %3) i;
select fn_stock_put_lines('D010101', 'C1', 'C1T1', '',
                          (select jsonb_agg(jsonb_build_object('ser_no', ser_no, 'qty', case when is_single <> 0 then 1 else 100 end,
                                                               'wgt', 3, 'metal_wgt', 3, 'cost', 800) order by ser_no)
                             from tbGoods),
                          jsonb_build_object('model', 'GoodsIn', 'form_name', 'frmGoodsIn', 'bill_no', 'RK0001',
                                             'empl_no', 'ADMIN', 'flow_type', 'in'));
insert into tbGoods (ser_no, type, goods_id, goods_name, metal_no, sale_type_no, stock_manage_no, is_single)
values ('MTR1', 'metalmtr', 'M1', '旧金', 'AU', 1, 3, 0), ('MTR2', 'metalmtr', 'M2', '旧金饰', 'AU', 1, 3, 0);
analyze tbGoods; analyze tbGoodsStock;
)SQL")
        .arg(kRuns - 1)
        .arg(singles())
        .arg(kLines - singles());
}

QString lines(int run)
{
    QString out = QStringLiteral("<ROOT>\r\n");
    for (int i = 1; i <= kLines; ++i) {
        const QString ser = bench::stockSerial(run, i, singles());
        // 3 g at 380 a gram and 12 labour, or a counted piece at 80 less 10 %
        const QString amounts =
            i <= singles() ? QStringLiteral("sale_type_no=\"1\"\r\nsale_prc=\"380\"\r\nsale_wage=\"12\"\r\n"
                                      "metal_amt=\"1140\"\r\nsum_wage=\"12\"\r\nsale_amt=\"1152\"\r\n"
                                      "discount=\"1\"\r\namt=\"1152\"\r\n")
                     : QStringLiteral("sale_type_no=\"4\"\r\nsale_prc=\"80\"\r\nsale_amt=\"80\"\r\n"
                                      "discount=\"0.9\"\r\ndiscount_amt=\"8\"\r\namt=\"72\"\r\n");
        out +=
            QStringLiteral(
                "<DETAIL\r\nseq_no=\"%1\"\r\nser_no=\"%2\"\r\nqty=\"1\"\r\nwgt=\"0\"\r\nbox_no=\"C1T1\"\r\n%3"
                "></DETAIL>\r\n")
                .arg(i)
                .arg(ser, amounts);
    }
    return out + QStringLiteral("</ROOT>");
}

const QString kHeader =
    QStringLiteral("<ROOT><DETAIL\r\nbill_date=\"2024-03-05 10:00:00\"\r\ndept_no=\"D010101\"\r\n"
                   "cust_no=\"C0001\"\r\nmetal_prc=\"380\"\r\nwholesale_discount=\"0.9\"\r\n"
                   "remark=\"\"\r\n></DETAIL></ROOT>");

QString metalLines()
{
    QString out = QStringLiteral("<ROOT>\r\n");
    for (int i = 1; i <= 2; ++i)
        out +=
            QStringLiteral("<DETAIL\r\nseq_no=\"%1\"\r\nser_no=\"MTR%1\"\r\nwgt=\"10\"\r\nloss_rate=\"2\"\r\n"
                           "return_wgt=\"9.8\"\r\nreturn_wage=\"3\"\r\nsum_wage=\"29.4\"\r\ncost=\"3724\"\r\n"
                           "box_no=\"C1T1\"\r\n></DETAIL>\r\n")
                .arg(i);
    return out + QStringLiteral("</ROOT>");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc > 1)
        kLines = std::max(4, QByteArray(argv[1]).toInt());
    if (kLines > 200)
        kRuns = 5;
    QString db;
    const QString token = bench::openBenchDatabase(fixture(), &db);
    if (token.isEmpty())
        return 1;
    auto c = testdb::clientConnection(db, token);
    if (!c) {
        std::fprintf(stderr, "cannot connect\n");
        return 1;
    }
    std::vector<double> save, check, both, uncheck;
    for (int run = 0; run < kRuns; ++run) {
        const QString checker = QStringLiteral("sp_goodswholesale_check");
        const auto b = bench::saveAndCheck(*c, QStringLiteral("sp_goodswholesale_oprt"), checker, QStringLiteral("PF"),
                                           kHeader, lines(run), {{QStringLiteral("metal"), metalLines()}});
        if (b.check < 0)
            return 1;
        const QString& bill = b.bill;
        save.push_back(b.save);
        check.push_back(b.check);
        double took = 0;
        both.push_back(save.back() + check.back());
        // every other bill is unchecked again (timed) and checked once more, so later runs find the
        // batches as busy as a shop's
        if (run % 2 == 0) {
            if ((took = bench::checkBill(*c, checker, bill, 0)) < 0)
                return 1;
            uncheck.push_back(took);
            bench::checkBill(*c, checker, bill);
        }
    }
    std::printf("wholesale bill of %d lines (%d single pieces, %d batches) and 2 metal lines, %d runs, "
                "median ms at the server\n",
                kLines, singles(), kLines - singles(), kRuns);
    std::printf("  save %.1f   check %.1f   save and check %.1f (max %.1f)   target < 300   uncheck %.1f\n",
                median(save), median(check), median(both), *std::max_element(both.begin(), both.end()),
                median(uncheck));
    if (kLines == 200) // the target is for 200 lines
        std::printf("  %s\n", median(both) < 300 ? "within target" : "OVER TARGET");
    return 0; // the numbers are read by a person; a slow run must not stop the benches after it
}
