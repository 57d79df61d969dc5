#pragma once
// What the bench programs share: the median of timed runs, elapsed milliseconds, and the goods
// receipt's documents as the window sends them.

#include "BenchSize.h"
#include "PgConnection.h"
#include "TestDb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

inline double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// The processor time the server process of connection c has spent so far, in milliseconds, read from
// /proc/<pid>/schedstat (the benches' cluster runs on this machine): a figure that other programs
// running on a busy machine change far less than the time on the clock. Negative when it cannot be read.
class ServerCpu
{
public:
    explicit ServerCpu(tav::PgConnection& c)
    {
        const auto r = c.exec(QStringLiteral("select pg_backend_pid()"));
        if (r.ok && r.rows && r.rows->count() > 0)
            path_ = QStringLiteral("/proc/%1/schedstat").arg(r.rows->value(0, 0).toInt());
    }
    double ms() const
    {
        QFile f(path_);
        if (path_.isEmpty() || !f.open(QIODevice::ReadOnly))
            return -1;
        return f.readLine().split(' ').value(0).toDouble() / 1e6;
    }

private:
    QString path_;
};

// The median in milliseconds of n runs of f(i), i = 0 … n-1.
template <class F> double medianMs(int n, F f)
{
    std::vector<double> out;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        t.start();
        f(i);
        out.push_back(ms(t));
    }
    return median(out);
}

// Saves a new bill through procedure `proc` (an …_oprt) as its window does: in a transaction, so that
// the answer's cursors exist and the number can be read from its "main" list (fetchAll: every list
// fetched, as the window reads them). `more`: documents after the grid, by argument name. The bill
// number, or empty with the reason printed; *elapsed gets the milliseconds at the server.
inline QString saveNewBill(tav::PgConnection& c, const QString& proc, const QString& prefix, const QString& main,
                           const QString& grid, double* elapsed, const QList<QPair<QString, QString>>& more = {},
                           bool fetchAll = false)
{
    QString sql = QStringLiteral("select * from %1(operatemode => $1, keyvalue => $2, operator => $3, main => $4, "
                                 "grid => $5")
                      .arg(proc);
    QVariantList args{QStringLiteral("NEW"), prefix, QString(), main, grid};
    for (const auto& [name, doc] : more) {
        args << doc;
        sql += QStringLiteral(", %1 => $%2").arg(name).arg(args.size());
    }
    sql += u')';
    QElapsedTimer t;
    t.start();
    c.exec(QStringLiteral("begin"));
    const auto r = c.exec(sql, args);
    if (!r.ok) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(proc), qPrintable(r.error.description));
        c.exec(QStringLiteral("rollback"));
        return {};
    }
    QString bill;
    for (int i = 1; i < r.rows->count() && (i == 1 || fetchAll); ++i) {
        const auto f = c.exec(QStringLiteral("fetch all from \"%1\"").arg(r.rows->value(i, 0).toString()));
        if (i == 1 && f.ok)
            bill = f.rows->value(0, QStringLiteral("bill_no")).toString();
    }
    c.exec(QStringLiteral("commit"));
    *elapsed = ms(t);
    return bill;
}

// Checks (1) or unchecks (0) bill `bill` through procedure `proc` (an …_check): the milliseconds at the
// server, or -1 with the reason printed.
inline double checkBill(tav::PgConnection& c, const QString& proc, const QString& bill, int value = 1)
{
    QElapsedTimer t;
    t.start();
    const auto k = c.exec(QStringLiteral("select * from %1(operator => $1, keyvalue => $2, check_value => $3)").arg(proc),
                          {QString(), bill, value});
    if (!k.ok) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(proc), qPrintable(k.error.description));
        return -1;
    }
    return ms(t);
}

// A new bill saved through `oprt` and checked through `check` as above, each timed: check is -1 (the
// reason printed) when either step failed.
struct SavedBill
{
    QString bill;
    double save = -1;
    double check = -1;
};
inline SavedBill saveAndCheck(tav::PgConnection& c, const QString& oprt, const QString& check, const QString& prefix,
                              const QString& main, const QString& grid,
                              const QList<QPair<QString, QString>>& more = {}, bool fetchAll = false)
{
    SavedBill out;
    out.bill = saveNewBill(c, oprt, prefix, main, grid, &out.save, more, fetchAll);
    if (!out.bill.isEmpty())
        out.check = checkBill(c, check, out.bill);
    return out;
}

// The serial of line i (1..) of run `run` among the stock the goods out and wholesale fixtures make:
// the first `singles` lines single pieces P<run>-<i>, the others batches BT<i - singles>.
inline QString stockSerial(int run, int i, int singles)
{
    return i <= singles ? QStringLiteral("P%1-%2").arg(run).arg(i) : QStringLiteral("BT%1").arg(i - singles);
}

// What a receipt of receiptLines() needs in a seed database: the catalogue entries GR01 (single
// pieces) and GW01 (kept by weight), the demo shop's first counter and tray, and checks by hand.
inline QString receiptFixture()
{
    return QStringLiteral(R"SQL(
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
)SQL");
}

// A new seed database with the fixture script run on it as superuser, the shared data-access object on
// it and ADMIN logged in: the session token, or empty (the reason printed) when a step failed.
// *database names the copy.
inline QString openBenchDatabase(const QString& fixture, QString* database)
{
    *database = testdb::createDatabase();
    QString err;
    if (!testdb::superScript(*database, fixture, &err)) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(err));
        return {};
    }
    testdb::connectShared(*database);
    const QString token = testdb::login();
    if (token.isEmpty())
        std::fprintf(stderr, "cannot log in\n");
    return token;
}

// The same with the receipt fixture.
inline QString openReceiptDatabase(QString* database) { return openBenchDatabase(receiptFixture(), database); }

// The header of a receipt at the demo shop's first counter and tray.
inline QString receiptHeader()
{
    return QStringLiteral("<ROOT><DETAIL\r\nbill_date=\"2024-03-05 10:00:00\"\r\ndept_no=\"D010101\"\r\n"
                          "store_no=\"C1\"\r\nbox_no=\"C1T1\"\r\nsupplier_no=\"\"\r\nmetal_prc=\"520\"\r\n"
                          "remark=\"\"\r\n></DETAIL></ROOT>");
}

// n receipt lines of the 60 columns the window sends, numbers formatted and names included; every
// fourth line a batch kept by weight. serial(i) and uniqueId(i) name line i (1..n).
inline QString receiptLines(int n, const std::function<QString(int)>& serial,
                            const std::function<QString(int)>& uniqueId)
{
    QString out = QStringLiteral("<ROOT>\r\n");
    out.reserve(n * 2200 + 32);
    for (int i = 1; i <= n; ++i) {
        const bool weight = i % 4 == 0;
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
                   .arg(serial(i), weight ? QStringLiteral("GW01") : QStringLiteral("GR01"))
                   .arg(weight ? 1 : 4)
                   .arg(weight ? QStringLiteral("0") : QStringLiteral("1"), QStringLiteral("3.060"), uniqueId(i));
    }
    return out + QStringLiteral("</ROOT>");
}

} // namespace bench
