// Checking a dismantling of 100 pieces into 300 material lines (100 metal, 200 stone, each a
// material kind that becomes a new material piece): target under 300 ms at the server for the check.
// Server time: the call of SP_GoodsSplit_CHECK on an open connection; the save is timed beside it.
// Each run dismantles 100 pieces of its own, on a database that holds the stock of the earlier runs.
//   bench_split [pieces]   (another count of pieces, into as many metal and twice as many stone lines;
//                           above 100, 5 runs)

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

const char* const kSplitBenchFixture = R"SQL(
set role tavaro_owner;
insert into tbGoodsKind (goods_id, goods_name, goods_type_no, type, stock_manage_no) values
  ('JM01', '足金料', 'M1', 'metalmtr', 1), ('SD01', '钻石料', 'S1', 'stonemtr', 3), ('SR02', '红宝石料', 'S1', 'stonemtr', 3);
insert into tbStoreBox (no, name, parent_no, seq_no, kind) values ('C1', '一号柜', 'D010101', 1, 0),
  ('C1T1', '一号盘', 'C1', 1, 1), ('C9', '旧料柜', 'D010101', 9, 0), ('C9T1', '旧料盘', 'C9', 1, 1);
update tbRoleRight set allow_autocheck = 0 where role_no = 'ADMIN' and model_no = 'frmGoodsSplit';
)SQL";

QString splitBenchDoc(int n, const std::function<QString(int)>& row)
{
    QString out = QStringLiteral("<ROOT>\r\n");
    for (int i = 0; i < n; ++i)
        out += QStringLiteral("<DETAIL\r\n") + row(i) + QStringLiteral("\r\n></DETAIL>\r\n");
    return out + QStringLiteral("</ROOT>");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int pieces = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 100;
    QString db;
    const QString token = bench::openBenchDatabase(QString::fromUtf8(kSplitBenchFixture), &db);
    if (token.isEmpty())
        return 1;
    auto c = testdb::clientConnection(db, token);
    if (!c) {
        std::fprintf(stderr, "cannot connect\n");
        return 1;
    }
    const QString header = QStringLiteral("<ROOT><DETAIL\r\nbill_date=\"2024-03-05 10:00:00\"\r\ndept_no=\"D010101\"\r\n"
                                          "store_no=\"C9\"\r\nbox_no=\"C9T1\"\r\nremark=\"\"\r\n></DETAIL></ROOT>");
    const QString metal = splitBenchDoc(pieces, [](int i) {
        return QStringLiteral("metalmtr_no=\"JM01\"\r\nmetalmtr_wgt=\"%1\"\r\nmetalmtr_wgt_prc=\"400\"\r\nmetalmtr_cost=\"%2\"")
            .arg(3 + i % 5)
            .arg((3 + i % 5) * 400);
    });
    const QString stone = splitBenchDoc(2 * pieces, [](int i) {
        return QStringLiteral("stonemtr_no=\"%1\"\r\nstonemtr_qty=\"%2\"\r\nstonemtr_wgt=\"0.1\"\r\nstonemtr_qty_prc=\"100\"\r\n"
                              "stonemtr_cost=\"%3\"")
            .arg(i % 2 ? QStringLiteral("SR02") : QStringLiteral("SD01"))
            .arg(1 + i % 3)
            .arg((1 + i % 3) * 100);
    });

    const int runs = pieces > 100 ? 5 : 11;
    std::vector<double> save, check;
    for (int run = 0; run < runs; ++run) {
        testdb::superExec(db, QStringLiteral(
            "insert into tbGoods (ser_no, goods_id, goods_name, type, stock_manage_no, is_single, cost) "
            "select format('S%s-%s', $1::int, g), 'GR01', '钻石戒指', 'goods', 4, -1, 3000 from generate_series(1, $2::int) g;"),
            {run, pieces});
        testdb::superExec(db, QStringLiteral(
            "insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, in_transit_no, is_single, qty, wgt, metal_wgt, cost) "
            "select format('S%s-%s', $1::int, g), 'D010101', 'C1', 'C1T1', '', -1, 1, 5, 4.5, 3000 from generate_series(1, $2::int) g"),
            {run, pieces});
        const QString grid = splitBenchDoc(pieces, [run](int i) {
            return QStringLiteral("ser_no=\"S%1-%2\"\r\nqty=\"1\"\r\nbox_no=\"C1T1\"").arg(run).arg(i + 1);
        });
        const auto b = bench::saveAndCheck(*c, QStringLiteral("sp_goodssplit_oprt"), QStringLiteral("sp_goodssplit_check"),
                                           QStringLiteral("CH"), header, grid,
                                           {{QStringLiteral("metal"), metal}, {QStringLiteral("stone"), stone}});
        if (b.check < 0)
            return 1;
        save.push_back(b.save);
        check.push_back(b.check);
    }
    std::printf("dismantling of %d pieces into %d material lines, %d runs, median ms\n", pieces, 3 * pieces, runs);
    std::printf("  server: save %.1f  check %.1f (max %.1f)   target < 300 for the check\n", median(save), median(check),
                *std::max_element(check.begin(), check.end()));
    if (pieces == 100) // the target is for 100 pieces
        std::printf("  %s\n", median(check) < 300 ? "within target" : "OVER TARGET");
    return 0; // the numbers are read by a person
}
