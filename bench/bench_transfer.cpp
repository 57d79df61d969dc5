// Transfers on the receiving side: a 1,000-line transfer loaded into the check window (target under
// 300 ms), and a check-in of 200 marked lines checked at the server (target under 300 ms).
// Load: frmGoodsCheckIn in NEW, GetGoodsMove of the transfer (the server's lines in transit fetched
// and the grid filled), median of 9 runs; beside it the server call alone through the data layer.
// Check: SP_GoodsCheckIn_CHECK on an open connection for ten check-ins of ten transfers of 200
// single pieces each, median.
// Beside them, the sending side: a transfer of 200 single pieces saved and checked at the server,
// median of 3.
//   bench_transfer [lines]   (another line count of the ten check-ins)

#include "BenchSupport.h"
#include "DataAccessor.h"
#include "ErrorState.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "PgConnection.h"
#include "TestDb.h"
#include "frmGoodsCheckIn.h"

#include <QAbstractButton>
#include <QApplication>
#include <cstdio>

namespace {

// Two shops of the seed chain (the second with a counter and tray to check in to), 3,000 single pieces in transit from the first to the second: one
// transfer of 1,000 lines (DBBIG) and ten of 200 (DB200-00 … DB200-09; as many lines as asked for),
// all checked.
const char* const kTransferFixture = R"SQL(
set role tavaro_owner;
insert into tbDept (dept_no, dept_name, dept_level, dept_level1, seq_no) values ('D010102', '二号店', 'D0101', 'D01', 2);
insert into tbStoreBox (no, name, parent_no, seq_no, kind) values ('C2', '二号柜', 'D010102', 1, 0),
  ('C2T1', '二号盘', 'C2', 1, 1);
insert into tbKind_dtl (type_no, kind_no, kind_name) values ('metal', 'AU', '足金'), ('goods_type', '01', '首饰')
on conflict do nothing;
insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, stock_manage_no, is_single, wgt, metal_wgt,
                     cost, label_prc)
select 'T' || lpad(i::text, 6, '0'), 'GR01', '足金戒指', '01', 'AU', 4, -1, 3.06, 3.06, 1681.2, 2185.56
  from generate_series(1, 1000 + 10 * %1) i;
insert into tbGoodsMove (bill_no, dept_no, out_dept_no, in_dept_no, check_status, create_man)
select 'DBBIG', 'D010101', 'D010101', 'D010102', 1, 'ADMIN'
union all
select 'DB200-' || lpad(r::text, 2, '0'), 'D010101', 'D010101', 'D010102', 1, 'ADMIN' from generate_series(0, 9) r;
insert into tbGoodsMove_dtl (bill_no, seq_no, ser_no, goods_id, goods_name, goods_type_no, metal_no, stock_manage_no,
                             qty, wgt, metal_wgt, cost, label_prc)
select case when i <= 1000 then 'DBBIG' else 'DB200-' || lpad(((i - 1001) / %1)::text, 2, '0') end,
       case when i <= 1000 then i else (i - 1001) % %1 + 1 end,
       'T' || lpad(i::text, 6, '0'), 'GR01', '足金戒指', '01', 'AU', 4, 1, 3.06, 3.06, 1681.2, 2185.56
  from generate_series(1, 1000 + 10 * %1) i;
insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, in_transit_no, is_single, qty, wgt, metal_wgt, cost)
select l.ser_no, 'D010102', '', '', l.bill_no, -1, 1, 3.06, 3.06, 1681.2 from tbGoodsMove_dtl l;
update tbRoleRight set allow_autocheck = 0 where role_no = 'ADMIN' and model_no in ('frmGoodsCheckIn', 'frmGoodsMove');
-- three times as many single pieces at the first shop's counter for the sending side
insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, stock_manage_no, is_single, wgt, metal_wgt,
                     cost, label_prc)
select format('U%s-%s', r, i), 'GR01', '足金戒指', '01', 'AU', 4, -1, 3.06, 3.06, 1681.2, 2185.56
  from generate_series(0, 2) r, generate_series(1, %1) i;
insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, in_transit_no, is_single, qty, wgt, metal_wgt, cost)
select g.ser_no, 'D010101', 'C1', 'C1T1', '', -1, 1, 3.06, 3.06, 1681.2 from tbGoods g where g.ser_no like 'U%';
analyze tbGoods, tbGoodsStock, tbGoodsMove, tbGoodsMove_dtl;
)SQL";

// A check-in document of every open line of the transfer, all marked checked.
QString checkInLines(const QString& transfer)
{
    const tav::RecordSetPtr lines = SharedHelper().ExecuteQueryWithParamArray(
        QStringLiteral("sp_GoodsMove_Get"), {QStringLiteral("bill_no"), transfer});
    QString out = QStringLiteral("<ROOT>\r\n");
    for (int r = 0; lines && r < lines->count(); ++r)
        out += QStringLiteral(
                   "<DETAIL\r\nser_no=\"%1\"\r\ngoods_move_seq_no=\"%2\"\r\nqty=\"1\"\r\nwgt=\"3.060\"\r\n"
                   "checked=\"-1\"\r\ncheck_in_status=\"0\"\r\n></DETAIL>\r\n")
                   .arg(lines->value(r, QStringLiteral("ser_no")).toString(),
                        lines->value(r, QStringLiteral("goods_move_seq_no")).toString());
    return out + QStringLiteral("</ROOT>");
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 200;
    QString db;
    const QString token =
        bench::openBenchDatabase(bench::receiptFixture() + QString::fromUtf8(kTransferFixture).arg(lines), &db);
    if (token.isEmpty())
        return 1;
    SetOperatorNo(QStringLiteral("ADMIN"));
    tav::ScopedRecordingDialogs boxes;

    // ---- load into the check window ----
    frmGoodsCheckIn window;
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(1300, 700);
    window.show();
    window.findChild<QAbstractButton*>(QStringLiteral("cmdadd"))->click();
    int rows = 0;
    const double load = bench::medianMs(9, [&](int) {
        window.GetGoodsMove(QStringLiteral("DBBIG"));
        const tav::GridModel& m = *window.listGrid()->model();
        const int serial = m.columnIndex(u"ser_no");
        rows = 0;
        for (int r = 0; r < m.rowCount(); ++r)
            rows += m.isBlank(r, serial) ? 0 : 1;
    });
    const double serverLoad = bench::medianMs(9, [&](int) {
        SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_GoodsMove_Get"),
                                                  {QStringLiteral("bill_no"), QStringLiteral("DBBIG")});
    });
    if (rows != 1000 || !boxes->shown.empty()) {
        std::fprintf(stderr, "load: %d lines, %zu boxes %s\n", rows, boxes->shown.size(),
                     qPrintable(boxes->texts().join('|')));
        return 1;
    }

    // ---- 200-line (or `lines`) check-ins checked at the server ----
    QStringList bills;
    for (int r = 0; r < 10; ++r) {
        const QString transfer = QStringLiteral("DB200-%1").arg(r, 2, 10, QLatin1Char('0'));
        const QString header =
            QStringLiteral("<ROOT><DETAIL\r\nbill_date=\"2024-03-06 09:00:00\"\r\ndept_no=\"D010102\"\r\n"
                           "goods_move_no=\"%1\"\r\nstore_no=\"C2\"\r\nbox_no=\"C2T1\"\r\nremark=\"\"\r\n></DETAIL></ROOT>")
                .arg(transfer);
        DataSetPtr ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_GoodsCheckIn_oprt"), {"operatemode", "NEW", "keyvalue", "YS", "operator", "",
                                                     "main", header, "grid", checkInLines(transfer)});
        auto main = ds ? ds->GetResult(QStringLiteral("main")) : nullptr;
        if (!main || main->count() != 1) {
            std::fprintf(stderr, "check-in save failed: %s\n", qPrintable(tav::Err::current().description));
            return 1;
        }
        bills << main->value(0, QStringLiteral("bill_no")).toString();
    }
    auto c = testdb::clientConnection(db, token);
    if (!c)
        return 1;
    const double check = bench::medianMs(int(bills.size()), [&](int i) {
        auto k = c->exec(QStringLiteral("select * from sp_goodscheckin_check(operator => $1, keyvalue => $2, "
                                        "check_value => $3)"),
                         {QString(), bills[i], 1});
        if (!k.ok)
            std::fprintf(stderr, "check: %s\n", qPrintable(k.error.description));
    });
    // ---- transfers saved and checked at the sending shop ----
    std::vector<double> sendSave, sendCheck;
    for (int run = 0; run < 3; ++run) {
        QString grid = QStringLiteral("<ROOT>\r\n");
        for (int i = 1; i <= lines; ++i)
            grid += QStringLiteral("<DETAIL\r\nseq_no=\"%1\"\r\nser_no=\"U%2-%1\"\r\nqty=\"1\"\r\nwgt=\"0\"\r\n"
                                   "></DETAIL>\r\n")
                        .arg(i)
                        .arg(run);
        grid += QStringLiteral("</ROOT>");
        const QString header =
            QStringLiteral("<ROOT><DETAIL\r\nbill_date=\"2024-03-05 10:00:00\"\r\nout_dept_no=\"D010101\"\r\n"
                           "in_dept_no=\"D010102\"\r\nremark=\"\"\r\n></DETAIL></ROOT>");
        const auto sent = bench::saveAndCheck(*c, QStringLiteral("sp_goodsmove_oprt"),
                                              QStringLiteral("sp_goodsmove_check"), QStringLiteral("DB"), header, grid);
        if (sent.check < 0)
            return 1;
        sendSave.push_back(sent.save);
        sendCheck.push_back(sent.check);
    }

    const QString arrived =
        testdb::superValue(db, QStringLiteral("select count(*) from tbGoodsStock "
                                              "where dept_no = 'D010102' and in_transit_no = ''"))
            .toString();

    std::printf(
        "1,000-line transfer into the check window: %.1f ms (server call alone %.1f ms), target < 300 ms\n",
        load, serverLoad);
    std::printf("%d-line check-in checked at the server: %.1f ms%s (%s pieces arrived)\n", lines, check,
                lines == 200 ? ", target < 300 ms" : "", qPrintable(arrived));
    std::printf("%d-line transfer at the sending shop: save %.1f ms, check %.1f ms (median of 3)\n", lines,
                bench::median(sendSave), bench::median(sendCheck));
    return 0;
}
