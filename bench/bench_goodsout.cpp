// Checking a goods out of 200 lines (150 single pieces, 50 counted batches taken one piece each):
// target under 300 ms at the server. Server time: the call of SP_GoodsOut_CHECK on an open
// connection. The save before it (lines filled from stock) and the uncheck are timed beside it. Each
// run is a new goods out of pieces of its own, on a database that holds the stock of every run.
// Beside them, the goods return that brings back every line of the run's goods out: its save and check.
//   bench_goodsout [lines]   (another line count, three in four single pieces; above 200, 5 runs)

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
insert into tbKind_dtl (type_no, kind_no, kind_name, remark) values ('cust_kind', '01', '零售客户', 'C')
on conflict (type_no, kind_no) do update set remark = 'C';
insert into tbcustomer (cust_no, cust_name, cust_kind_no) values ('C0001', '张三', '01');
insert into tbStoreBox (no, name, parent_no, seq_no, kind) values ('C1', '一号柜', 'D010101', 1, 0),
  ('C1T1', '一号盘', 'C1', 1, 1);
update tbRoleRight set allow_autocheck = 0 where model_no = 'frmGoodsOut';
insert into tbGoods (ser_no, type, goods_id, goods_name, stock_manage_no, is_single, cost, label_prc)
select format('P%s-%s', r, i), 'goods', 'GR01', '足金戒指', 4, -1, 800, 1500
  from generate_series(0, %1) r, generate_series(1, %2) i;
insert into tbGoods (ser_no, type, goods_id, goods_name, stock_manage_no, is_single, cost, unit_label_prc)
select 'BT' || i, 'goods', 'CH01', '银链', 0, 0, 50, 80 from generate_series(1, %3) i;
select fn_stock_put_lines('D010101', 'C1', 'C1T1', '',
                          (select jsonb_agg(jsonb_build_object('ser_no', ser_no, 'qty', case when is_single <> 0 then 1 else 100 end,
                                                               'wgt', 3, 'metal_wgt', 3, 'cost', 800) order by ser_no)
                             from tbGoods),
                          jsonb_build_object('model', 'GoodsIn', 'form_name', 'frmGoodsIn', 'bill_no', 'RK0001',
                                             'empl_no', 'ADMIN', 'flow_type', 'in'));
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
        out += QStringLiteral("<DETAIL\r\nseq_no=\"%1\"\r\nser_no=\"%2\"\r\nqty=\"1\"\r\nwgt=\"0\"\r\nbox_no=\"C1T1\"\r\n"
                              "></DETAIL>\r\n")
                   .arg(i)
                   .arg(ser);
    }
    return out + QStringLiteral("</ROOT>");
}

// A goods return of every line of goods out `bill` (its lines numbered as lines() numbers them).
QString returnLines(int run, const QString& bill)
{
    QString out = QStringLiteral("<ROOT>\r\n");
    for (int i = 1; i <= kLines; ++i) {
        const QString ser = bench::stockSerial(run, i, singles());
        out += QStringLiteral("<DETAIL\r\nseq_no=\"%1\"\r\nser_no=\"%2\"\r\ngoods_out_no=\"%3\"\r\n"
                              "goods_out_seq_no=\"%1\"\r\nqty=\"1\"\r\nwgt=\"0\"\r\ncost=\"1\"\r\n></DETAIL>\r\n")
                   .arg(i)
                   .arg(ser, bill);
    }
    return out + QStringLiteral("</ROOT>");
}

const QString kReturnHeader =
    QStringLiteral("<ROOT><DETAIL\r\nbill_date=\"2024-03-06 10:00:00\"\r\ndept_no=\"D010101\"\r\nstore_no=\"C1\"\r\n"
                   "box_no=\"C1T1\"\r\ncust_no=\"C0001\"\r\nremark=\"\"\r\n></DETAIL></ROOT>");

const QString kHeader = QStringLiteral("<ROOT><DETAIL\r\nbill_date=\"2024-03-05 10:00:00\"\r\ndept_no=\"D010101\"\r\n"
                                       "cust_no=\"C0001\"\r\ngoods_out_type_no=\"01\"\r\nremark=\"\"\r\n></DETAIL></ROOT>");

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
    std::vector<double> save, check, uncheck, returnSave, returnCheck;
    for (int run = 0; run < kRuns; ++run) {
        const QString checker = QStringLiteral("sp_goodsout_check");
        const auto out = bench::saveAndCheck(*c, QStringLiteral("sp_goodsout_oprt"), checker, QStringLiteral("CK"),
                                             kHeader, lines(run));
        if (out.check < 0)
            return 1;
        const QString& bill = out.bill;
        save.push_back(out.save);
        check.push_back(out.check);
        double took = 0;
        // every other bill is unchecked again (timed) and checked once more, so later runs find the
        // batches as busy as a shop's
        if (run % 2 == 0) {
            if ((took = bench::checkBill(*c, checker, bill, 0)) < 0)
                return 1;
            uncheck.push_back(took);
            bench::checkBill(*c, checker, bill);
        }

        const auto back = bench::saveAndCheck(*c, QStringLiteral("sp_goodsreturn_oprt"),
                                              QStringLiteral("sp_goodsreturn_check"), QStringLiteral("HK"),
                                              kReturnHeader, returnLines(run, bill));
        if (back.check < 0)
            return 1;
        returnSave.push_back(back.save);
        returnCheck.push_back(back.check);
    }
    std::printf("goods out of %d lines (%d single pieces, %d batches), %d runs, median ms at the server\n", kLines,
                singles(), kLines - singles(), kRuns);
    std::printf("  save %.1f   check %.1f (max %.1f)   target < 300   uncheck %.1f\n", median(save), median(check),
                *std::max_element(check.begin(), check.end()), median(uncheck));
    if (kLines == 200) // the target is for 200 lines
        std::printf("  %s\n", median(check) < 300 ? "within target" : "OVER TARGET");
    std::printf("  goods return of all its lines: save %.1f (max %.1f)   check %.1f (max %.1f)\n", median(returnSave),
                *std::max_element(returnSave.begin(), returnSave.end()), median(returnCheck),
                *std::max_element(returnCheck.begin(), returnCheck.end()));
    return 0; // the numbers are read by a person; a slow run must not stop the benches after it
}
