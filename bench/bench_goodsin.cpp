// Saving and checking a goods receipt of 200 lines (150 single pieces, 50 weight-kept batches):
// target under 300 ms at the server for the save and the check together.
// Server time: the call of sp_GoodsIn_oprt / SP_GoodsIn_CHECK on an open connection (the answer's
// cursors are opened, not fetched). Client time: the same save through the data layer, its 200-line
// answer fetched, then the check. Each run is a new receipt with serials of its own, on a database
// that already holds the stock of the earlier runs.

#include "DataAccessor.h"
#include "PgConnection.h"
#include "TestDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const char* const kFixture = R"SQL(
set role tavaro_owner;
insert into tbKind_dtl (type_no, kind_no, kind_name) values
  ('metal', 'AU', '足金'), ('kind', 'R', '戒指'), ('sale_kind', 'SK1', '一口价'), ('goods_type', '01', '首饰')
on conflict do nothing;
insert into tbGoodsKind (goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_kind_no, sale_type_no,
                         stock_manage_no, type) values
  ('GR01', '足金戒指', '01', 'AU', 'R', 'SK1', 1, 4, 'goods'),
  ('GW01', '足金散件', '01', 'AU', 'R', 'SK1', 1, 1, 'goods');
insert into tbStoreBox (no, name, parent_no, seq_no, kind) values ('C1', '一号柜', 'D010101', 1, 0),
  ('C1T1', '一号盘', 'C1', 1, 1);
update tbRoleRight set allow_autocheck = 0 where role_no = 'ADMIN' and model_no = 'frmGoodsIn';
)SQL";

QString header()
{
    return QStringLiteral("<ROOT><DETAIL\r\nbill_date=\"2024-03-05 10:00:00\"\r\ndept_no=\"D010101\"\r\n"
                          "store_no=\"C1\"\r\nbox_no=\"C1T1\"\r\nsupplier_no=\"\"\r\nmetal_prc=\"520\"\r\n"
                          "remark=\"\"\r\n></DETAIL></ROOT>");
}

// The 60 line columns as the window sends them, numbers formatted, names included.
QString grid(int run)
{
    QString out = QStringLiteral("<ROOT>\r\n");
    for (int i = 1; i <= 200; ++i) {
        const bool weight = i % 4 == 0;
        const QString ser = QStringLiteral("B%1-%2").arg(run).arg(i, 4, 10, QLatin1Char('0'));
        const QString uid = QStringLiteral("%1%2").arg(run, 8, 10, QLatin1Char('0')).arg(i, 24, 10, QLatin1Char('0'));
        out += QStringLiteral(
                   "<DETAIL\r\nseq_no=\"%1\"\r\nser_no=\"%2\"\r\ngoods_id=\"%3\"\r\nstyle_no=\"\"\r\n"
                   "original_ser_no=\"\"\r\ncertificate=\"\"\r\nimage_id=\"\"\r\ngoods_type_no=\"01\"\r\n"
                   "goods_type_name=\"首饰\"\r\nmetal_no=\"AU\"\r\nmetal_name=\"足金\"\r\nkind_no=\"R\"\r\n"
                   "kind_name=\"戒指\"\r\nsale_kind_no=\"SK1\"\r\nsale_kind_name=\"一口价\"\r\nstone_no=\"\"\r\n"
                   "stone_name=\"\"\r\nsale_type_no=\"1\"\r\nsale_type_name=\"\"\r\nstock_manage_no=\"%4\"\r\n"
                   "stock_manage_name=\"\"\r\ngoods_name=\"足金戒指\"\r\ndescription=\"\"\r\nsize=\"12\"\r\n"
                   "color=\"\"\r\nclarity=\"\"\r\ncut=\"\"\r\ndimension=\"\"\r\nastone_name=\"\"\r\n"
                   "qty=\"%5\"\r\nwgt=\"%6\"\r\nmetal_wgt=\"%6\"\r\nmetal_prc=\"520.00\"\r\n"
                   "metal_loss_rate=\"0.0200\"\r\nmetal_loss_wgt=\"0.060\"\r\nmetal_cost=\"1,591.20\"\r\n"
                   "mstone_qty=\"0\"\r\nmstone_wgt=\"0.000\"\r\nmstone_cost=\"0.00\"\r\nmstone_wage=\"0.00\"\r\n"
                   "astone_qty=\"0\"\r\nastone_wgt=\"0.000\"\r\nastone_cost=\"0.00\"\r\nastone_wage=\"0.00\"\r\n"
                   "stone_cost=\"0.00\"\r\nstone_wage=\"0.00\"\r\nwage=\"90.00\"\r\nprocess_wage=\"60.00\"\r\n"
                   "metal_wage=\"30.00\"\r\nplating_wage=\"0.00\"\r\nfittings_cost=\"0.00\"\r\n"
                   "cost=\"1,681.20\"\r\nsale_rate=\"1.3000\"\r\ntax_rate=\"0.0000\"\r\nsale_wage=\"15.00\"\r\n"
                   "unit_label_prc=\"2,185.56\"\r\nlabel_prc=\"2,185.56\"\r\ngoods_status=\"1\"\r\n"
                   "unique_id=\"%7\"\r\nremark=\"\"\r\n></DETAIL>\r\n")
                   .arg(i)
                   .arg(ser, weight ? QStringLiteral("GW01") : QStringLiteral("GR01"))
                   .arg(weight ? 1 : 4)
                   .arg(weight ? QStringLiteral("0") : QStringLiteral("1"), QStringLiteral("3.060"), uid);
    }
    return out + QStringLiteral("</ROOT>");
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString db = testdb::createDatabase();
    QString err;
    if (!testdb::superScript(db, QString::fromUtf8(kFixture), &err)) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(err));
        return 1;
    }
    testdb::connectShared(db);
    const QString token = testdb::login();
    if (token.isEmpty()) {
        std::fprintf(stderr, "cannot log in\n");
        return 1;
    }
    auto c = testdb::clientConnection(db, token);
    if (!c) {
        std::fprintf(stderr, "cannot connect\n");
        return 1;
    }

    const int runs = 15;
    std::vector<double> save, check, both, clientSave, clientCheck;
    for (int run = 0; run < runs; ++run) {
        const QString lines = grid(run);
        QElapsedTimer t;
        t.start();
        // in a transaction, so that the answer's cursors exist and the bill number can be read
        c->exec(QStringLiteral("begin"));
        auto r = c->exec(QStringLiteral("select * from sp_goodsin_oprt(operatemode => $1, keyvalue => $2, "
                                        "operator => $3, main => $4, grid => $5)"),
                         {QStringLiteral("NEW"), QStringLiteral("RK"), QString(), header(), lines});
        if (!r.ok) {
            std::fprintf(stderr, "save: %s\n", qPrintable(r.error.description));
            return 1;
        }
        const QString mainCursor = r.rows->value(1, 0).toString();
        auto m = c->exec(QStringLiteral("fetch all from \"%1\"").arg(mainCursor));
        const QString bill = m.rows->value(0, QStringLiteral("bill_no")).toString();
        c->exec(QStringLiteral("commit"));
        const double tSave = ms(t);
        t.restart();
        auto k = c->exec(QStringLiteral("select * from sp_goodsin_check(operator => $1, keyvalue => $2, check_value => $3)"),
                         {QString(), bill, 1});
        if (!k.ok) {
            std::fprintf(stderr, "check: %s\n", qPrintable(k.error.description));
            return 1;
        }
        const double tCheck = ms(t);
        save.push_back(tSave);
        check.push_back(tCheck);
        both.push_back(tSave + tCheck);

        // the same through the data layer, the answer fetched as the window reads it
        const QString clientLines = grid(1000 + run);
        t.restart();
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_GoodsIn_oprt"),
            {"operatemode", "NEW", "keyvalue", "RK", "operator", "ADMIN", "main", header(), "grid", clientLines});
        const double tc1 = ms(t);
        if (!ds || ds->GetResult(QStringLiteral("Grid"))->count() != 200) {
            std::fprintf(stderr, "client save: %s\n", qPrintable(tav::Err::current().description));
            return 1;
        }
        const QString clientBill = ds->GetResult(QStringLiteral("main"))->value(0, QStringLiteral("bill_no")).toString();
        t.restart();
        if (!SharedDataAccessor()->ExecuteProcedure(QStringLiteral("SP_GoodsIn_CHECK"),
                                                    {"operator", "ADMIN", "keyvalue", clientBill, "check_value", 1})) {
            std::fprintf(stderr, "client check: %s\n", qPrintable(tav::Err::current().description));
            return 1;
        }
        clientSave.push_back(tc1);
        clientCheck.push_back(ms(t));
    }
    std::printf("goods receipt of 200 lines, %d runs, median ms\n", runs);
    std::printf("  server: save %.1f  check %.1f  save+check %.1f (max %.1f)   target < 300\n", median(save),
                median(check), median(both), *std::max_element(both.begin(), both.end()));
    std::printf("  client (data layer, answer fetched): save %.1f  check %.1f\n", median(clientSave),
                median(clientCheck));
    std::printf("  %s\n", median(both) < 300 ? "within target" : "OVER TARGET");
    return 0; // the numbers are read by a person; a slow run must not stop the benches after it
}
