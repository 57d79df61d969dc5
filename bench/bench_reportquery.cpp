// Opening a report window: the report function's parameters read, the conditions built with their
// captions and lists, the user's department rights applied and the template list filled, until the
// window is laid out on screen. Target under 300 ms on a local server, for head office (no fixed
// choice) and for a shop manager (group, level and department fixed). The first opening fills the
// program's caches; the median is over the openings after it.
//
// Running: a report of 50,000 rows from the server into the working database and its first page on
// screen (target under 2 s), and each sales, salesman, stock-warning and member report answering a
// month of one shop with 3,000 sales (target under 200 ms, the call as the client makes it).

#include "BenchSupport.h"
#include "Helper.h"
#include "OperatorNo.h"
#include "Report.h"
#include "TestDb.h"
#include "frmQuery.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

namespace {

void measure(const char* name, const QString& model, const QString& proc)
{
    std::vector<double> times;
    double first = 0;
    for (int run = 0; run < 21; ++run) {
        QElapsedTimer t;
        t.start();
        auto* w = new frmQuery;
        w->resize(1200, 700);
        w->ShowForm(model, model, proc);
        QApplication::processEvents();
        const double elapsed = bench::ms(t);
        if (run == 0)
            first = elapsed;
        else
            times.push_back(elapsed);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->hide();
        delete w;
        QApplication::processEvents();
    }
    const double median = bench::median(times);
    std::printf("  %-34s first %.1f  median %.1f   target < 300  %s\n", name, first, median,
                median < 300 ? "within target" : "OVER TARGET");
}

// 50,000 rows of fifteen columns, and a month of sales at the demo's first shop.
const char* const RunFixture = R"SQL(
set role tavaro_owner;
create function rpt_BenchRows(dept_no text default null)
returns setof refcursor language plpgsql stable security definer set search_path = public, pg_temp
as $$
declare c refcursor;
begin
  return next fn_dir('result');
  open c for select 'frmGoodsSale' as model_no, 'XS' || lpad(i::text, 8, '0') as bill_no, 'D020101' as dept_no,
                    '天河店' as dept_name, 'S' || i as ser_no, 'G' || (i % 500) as goods_id, '商品' || (i % 500) as goods_name,
                    i % 7 as qty, (i % 97) * 1.25 as wgt, (i % 1000) * 3.5 as label_prc, (i % 1000) * 3.0 as sale_amt,
                    (i % 13) * 1.0 as discount_amt, (i % 1000) * 2.9 as amt, (i % 1000) * 1.7 as cost, '' as image_id
               from generate_series(1, {ROWS}) i;
  return next c;
end $$;
grant execute on function rpt_BenchRows to tavaro_app;
insert into tbModel (model_no, model_name, parent_model_no, img, report_name, seq_no, visible, in_menu)
values ('RB1', '五万行', 'M09', 'report', 'rpt_BenchRows', 99, 1, 1);
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_cost)
select r.role_no, 'RB1', r.right_level, r.allow_run, r.allow_cost from tbRoleRight r where r.model_no = 'R01';
insert into tbGoodsSale (bill_no, bill_date, dept_no, vip_no, check_status)
select 'BX' || lpad(i::text, 8, '0'), current_date - (i % 30) + time '10:00', 'D020101', 'V00000001', 1
  from generate_series(1, 3000) i;
insert into tbGoodsSale_dtl (bill_no, seq_no, ser_no, goods_id, goods_name, qty, wgt, sale_amt, amt, cost)
select 'BX' || lpad(i::text, 8, '0'), n, 'BS' || i || '-' || n, 'AGR001', '银戒指', 1, 4.5, 168, 168, 45
  from generate_series(1, 3000) i, generate_series(1, 2) n;
insert into tbGoodsSale_man (bill_no, seq_no, empl_no, sale_rate)
select 'BX' || lpad(i::text, 8, '0'), 1, 'E0002', 1 from generate_series(1, 3000) i;
insert into tbStockWarnSetting (dept_no, goods_id, lower_warn_qty, upper_warn_qty)
select 'D020101', goods_id, 5, 50 from tbGoodsKind where type = 'goods';
analyze tbGoodsSale, tbGoodsSale_dtl, tbGoodsSale_man, tbStockWarnSetting;
reset role;
)SQL";

void measureRun()
{
    auto* w = new frmQuery;
    w->resize(1200, 700);
    w->ShowForm(QStringLiteral("RB1"), QStringLiteral("RB1"), QStringLiteral("rpt_BenchRows"));
    QApplication::processEvents();
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        w->Query();
        QApplication::processEvents();
        times.push_back(bench::ms(t));
    }
    const double median = bench::median(times);
    std::printf("  %-34s rows %d  median %.1f   target < 2000  %s\n", "50,000 rows to the first page",
                w->reportObject() ? w->reportObject()->recordCount() : -1, median,
                median < 2000 ? "within target" : "OVER TARGET");
    delete w;
}

void measureReports()
{
    const QVariantList month{QStringLiteral("begin_date"), QDate::currentDate().addDays(-30), QStringLiteral("end_date"),
                             QDate::currentDate(), QStringLiteral("dept_no"), QStringLiteral("D020101")};
    const QVariantList shop{QStringLiteral("dept_no"), QStringLiteral("D020101")};
    const struct
    {
        const char* proc;
        const QVariantList* args;
    } reports[] = {{"rpt_GoodsSaleDetail", &month}, {"rpt_GoodsSaleSum", &month}, {"rpt_SaleManSum", &month},
                   {"rpt_StockWarn", &shop},        {"rpt_VipPoints", &shop}};
    for (const auto& r : reports) {
        int rows = 0;
        const double median = bench::medianMs(bench::size(11, 3), [&](int) {
            const tav::RecordSetPtr rs = SharedHelper().ExecuteQueryWithParamArray(QString::fromLatin1(r.proc), *r.args);
            rows = rs ? rs->count() : -1;
        });
        std::printf("  %-34s rows %d  median %.1f   target < 200  %s\n", r.proc, rows, median,
                    median < 200 ? "within target" : "OVER TARGET");
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString db = testdb::createDatabase(QStringLiteral("demo"));
    QString error;
    if (!testdb::superScript(db, QString::fromUtf8(RunFixture).replace(QStringLiteral("{ROWS}"), QString::number(bench::size(50000, 5000))), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    testdb::connectShared(db);
    std::printf("opening a report window (conditions, captions, lists, rights, templates), ms\n");
    for (const char* empl : {"E0010", "E0001"}) {
        if (testdb::login(QString::fromLatin1(empl), testdb::env().demoPassword).isEmpty()) {
            std::fprintf(stderr, "cannot log in as %s\n", empl);
            return 1;
        }
        SetOperatorNo(QString::fromLatin1(empl));
        std::printf(" %s\n", empl);
        measure("stock by place (8 conditions)", QStringLiteral("R01"), QStringLiteral("rpt_GoodsStock"));
        measure("stock totals (6 conditions)", QStringLiteral("R02"), QStringLiteral("rpt_GoodsStockSum"));
    }
    std::printf("running reports as the shop manager E0001, ms\n");
    measureRun();
    measureReports();
    return 0; // the numbers are read by a person
}
