// Stocktaking at shop scale, through the client's data layer as the windows call it: a snapshot of
// 200,000 stock rows (target under 3 s), one scan stored and answered (the piece look-up, the line id
// and the line store; target under 20 ms), and the differences of 50,000 counted lines against the
// snapshot (target under 1 s). Four trays of 50,000 single pieces each; the count of the first tray
// misses 500 of its pieces and finds 500 of the second tray.

#include "BenchSupport.h"
#include "CheckStockLines.h"
#include "DataAccessor.h"
#include "DataSet.h"
#include "ErrorState.h"
#include "Grid.h"
#include "Helper.h"
#include "OperatorNo.h"
#include "TestDb.h"

#include <QApplication>
#include <cstdio>

namespace {

// %1 is the total number of pieces and %2 the number per tray. box_no comes from integer division:
// with 50,000 per tray, piece 50,000 gets 1 + 49,999 / 50,000 = 1, so C1T1, and piece 50,001 gets
// C1T2. The four trays made here have to match the factor 4 in main, or stock would point at a box
// that has no row. The analyze calls refresh the planner's statistics after the bulk load.
const char* const kShop = R"SQL(
set role tavaro_owner;
insert into tbStoreBox (no, name, parent_no, seq_no, kind) values ('C1', '一号柜', 'D010101', 1, 0);
insert into tbStoreBox (no, name, parent_no, seq_no, kind)
select 'C1T' || t, t || '号盘', 'C1', t, 1 from generate_series(1, 4) t;
update tbRoleRight set allow_autocheck = 0 where model_no = 'frmGoodsCheckStock';
insert into tbGoods (ser_no, type, goods_id, goods_name, stock_manage_no, is_single, wgt, label_prc)
select 'P' || lpad(i::text, 7, '0'), 'goods', 'GR01', '足金戒指', 4, -1, 3.5, 1999 from generate_series(1, %1) i;
insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, in_transit_no, is_single, qty, wgt, metal_wgt, cost,
                          update_date, last_model, last_bill_no)
select 'P' || lpad(i::text, 7, '0'), 'D010101', 'C1', 'C1T' || (1 + (i - 1) / %2), '', -1, 1, 3.5, 3.5, 1000,
       localtimestamp(0), 'GoodsIn', 'RK00000001'
  from generate_series(1, %1) i;
analyze tbGoods;
analyze tbGoodsStock;
)SQL";

// The header names tray C1T1, the same tray the differences are asked for later, and ties the bill
// to the snapshot through its number.
QString header(const QString& stock)
{
    return QStringLiteral("<ROOT><DETAIL bill_date=\"2026-12-14 09:00:00\" dept_no=\"D010101\" store_no=\"C1\" "
                          "box_no=\"C1T1\" stock_no=\"%1\" remark=\"\"></DETAIL></ROOT>")
        .arg(stock);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QString db;
    // pieces on a tray (the quick run: 2,000)
    const int tray = bench::size(50000, 2000);
    // The first arg replaces both %1 marks with the total (200,000 for trays of 50,000) and the
    // second fills %2. An empty token ends the run; db is kept for the direct superuser statements
    // below.
    const QString token = bench::openBenchDatabase(QString::fromUtf8(kShop).arg(4 * tray).arg(tray), &db);
    if (token.isEmpty())
        return 1;
    SetOperatorNo(QStringLiteral("ADMIN"));
    Helper& helper = SharedHelper();

    QString stock;
    // A failing call leaves through std::exit, since a plain return would let its time count as a
    // sample. stock is overwritten by each run, so the bill and the differences below work on the
    // last snapshot.
    const double snapshotMs = bench::medianMs(3, [&](int) {
        const auto rs = helper.ExecuteQueryWithParamArray(QStringLiteral("sp_goodsHistoryStock_save"),
                                                          {QStringLiteral("stock_name"), QStringLiteral("月末盘点"),
                                                           QStringLiteral("operator"), QStringLiteral("ADMIN")});
        if (!rs || rs->count() == 0) {
            std::fprintf(stderr, "snapshot: %s\n", qPrintable(tav::Err::current().description));
            std::exit(1);
        }
        stock = rs->value(0, QStringLiteral("stock_no")).toString();
    });
    // The row count is read back from the stored snapshot for this stock_no, so the printed line
    // shows the size really measured, in the quick run as well.
    std::printf("snapshot of %s stock rows: %.0f ms (median of 3; target < 3000)\n",
                qPrintable(testdb::superValue(db, QStringLiteral("select count(*) from tbGoodsHistoryStock_dtl "
                                                                 "where stock_no = $1"), {stock}).toString()),
                snapshotMs);

    const DataSetPtr started = SharedDataAccessor()->ExecuteProcedure(
        QStringLiteral("sp_GoodsCheckStock_oprt"),
        {"operatemode", "NEW", "keyvalue", "PD", "operator", "ADMIN", "main", header(stock)});
    if (!started) {
        std::fprintf(stderr, "start: %s\n", qPrintable(tav::Err::current().description));
        return 1;
    }
    const QString bill = started->GetResult(QStringLiteral("main"))->value(0, QStringLiteral("bill_no")).toString();

    // Scans as the window makes them, into a grid that already holds 500 lines.
    tav::Grid grid;
    CheckStockLines::AddLineColumns(grid);
    // The callback reads bill by reference, so bill must outlive lines.
    CheckStockLines lines(grid, [&bill] { return bill; });
    // Pads to seven digits as lpad does in kShop, so 501 becomes P0000501; another width would
    // miss the stock rows.
    auto scan = [&lines](int i) {
        if (!lines.Scan(QStringLiteral("P%1").arg(i, 7, 10, QLatin1Char('0')), tav::Decimal(1), tav::Decimal(0))) {
            std::fprintf(stderr, "scan %d: %s\n", i, qPrintable(tav::Err::current().description));
            std::exit(1);
        }
    };
    for (int i = 1; i <= bench::size(500, 50); ++i)
        scan(i);
    // The offset of 501 moves the timed scans past pieces 1 to 500, which the loop above has
    // already put on the bill, so no timed scan repeats one of those serials.
    const double scanMs = bench::medianMs(bench::size(200, 20), [&](int i) { scan(501 + i); });
    std::printf("one scan stored and answered: %.2f ms (median of 200; target < 20)\n", scanMs);

    // 50,000 counted lines: the first tray without its last 500 pieces, and 500 pieces of the second.
    testdb::superExec(db, QStringLiteral(
                              "insert into tbGoodsCheckStock_dtl (bill_no, seq_no, id, ser_no, goods_id, goods_name, qty, wgt, label_prc) "
                              "select $1, 1000 + i, 'B' || lpad(i::text, 11, '0'), 'P' || lpad(s::text, 7, '0'), 'GR01', '足金戒指', 1, 3.5, 1999 "
                              "from (select row_number() over () as i, s from (select generate_series(701, $2::int - 500) as s "
                              "union all select generate_series($2::int + 1, $2::int + 500)) x) y"),
                      {bill, tray});
    // In the full run the insert above adds pieces 701 to 49,500 (48,800 rows) and 50,001 to
    // 50,500, so 49,300 lines that join the 700 scanned ones to make 50,000. The statistics are
    // refreshed before the timing so that the planner knows this size.
    testdb::superExec(db, QStringLiteral("analyze tbGoodsCheckStock_dtl"));
    int rows = 0;
    // The differences are asked for by box and snapshot number, without the bill number. rows
    // keeps the count of the last run for the printed line.
    const double diffMs = bench::medianMs(5, [&](int) {
        const auto rs = helper.ExecuteQueryWithParamArray(QStringLiteral("sp_GoodsCheckStockDiff_Get"),
                                                          {QStringLiteral("box_no"), QStringLiteral("C1T1"),
                                                           QStringLiteral("stock_no"), stock});
        if (!rs) {
            std::fprintf(stderr, "differences: %s\n", qPrintable(tav::Err::current().description));
            std::exit(1);
        }
        rows = rs->count();
    });
    std::printf("differences of %s counted lines: %d rows, %.0f ms (median of 5; target < 1000)\n",
                qPrintable(testdb::superValue(db, QStringLiteral("select count(*) from tbGoodsCheckStock_dtl where bill_no = $1"),
                                              {bill}).toString()),
                rows, diffMs);
    return 0;
}
