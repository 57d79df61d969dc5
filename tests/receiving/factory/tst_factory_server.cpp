// Sending pieces to a factory, taking them back and settling with the supplier, on the server through
// the client's data layer: what a save refuses, what a check moves in stock, in the send-to-factory
// lines and on the supplier's account, what an uncheck gives back or refuses, and two workstations
// doing the same thing at once.

#include "DataAccessor.h"
#include "Helper.h"
#include "HelperClock.h"
#include "MessageSeam.h"
#include "TestDb.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTest>
#include <chrono>
#include <thread>

namespace {

using Line = QMap<QString, QString>;

const char* const kFactoryFixture = R"SQL(
set role tavaro_owner;
insert into tbKind_dtl (type_no, kind_no, kind_name) values
  ('metal', 'AU', '足金'), ('metal', 'AU750', '18K金'), ('kind', 'R', '戒指'), ('sale_kind', 'SK1', '一口价'),
  ('goods_type', '01', '首饰'), ('goods_type', '91', '金料')
on conflict do nothing;
insert into tbGoodsKind (goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_kind_no, sale_type_no,
                         stock_manage_no, type) values
  ('GR01', '足金戒指', '01', 'AU', 'R', 'SK1', 1, 4, 'goods'),
  ('GC01', '足金吊坠', '01', 'AU', 'R', 'SK1', 1, 0, 'goods'),
  ('GW01', '足金散件', '01', 'AU', 'R', 'SK1', 1, 1, 'goods'),
  ('GR75', '18K金戒指', '01', 'AU750', 'R', 'SK1', 1, 4, 'goods'),
  ('M-AU', '足金金料', '91', 'AU', '', 'SK1', 0, 1, 'metalmtr');
insert into tbcustomer (cust_no, cust_name, cust_kind_no) values
  ('S1', '金源供应', '03'), ('F1', '精工加工厂', '04'), ('C1', '散客', '01');
insert into tbStoreBox (no, name, parent_no, seq_no, kind) values ('C1', '一号柜', 'D010101', 1, 0), ('C1T1', '一号盘', 'C1', 1, 1);
-- saves here are not checked at once: the tests check them themselves
update tbRoleRight set allow_autocheck = 0 where role_no = 'ADMIN';
)SQL";

QString escFactory(QString v)
{
    return v.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;").replace('"', "&quot;");
}

QString docOf(const QList<Line>& rows)
{
    QString out = QStringLiteral("<ROOT>\r\n");
    for (const Line& row : rows) {
        out += QStringLiteral("<DETAIL\r\n");
        for (auto it = row.begin(); it != row.end(); ++it)
            out += it.key() + QStringLiteral("=\"") + escFactory(it.value()) + QStringLiteral("\"\r\n");
        out += QStringLiteral("></DETAIL>\r\n");
    }
    return out + QStringLiteral("</ROOT>");
}

QList<Line> linesOf(const tav::RecordSetPtr& rs)
{
    QList<Line> out;
    for (int r = 0; rs && r < rs->count(); ++r) {
        Line l;
        for (int c = 0; c < rs->fieldCount(); ++c) {
            const QVariant v = rs->value(r, c);
            l[rs->field(c).name.toLower()] = v.typeId() == QMetaType::QDateTime
                                                 ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                                 : v.toString();
        }
        out << l;
    }
    return out;
}

const Line kOutHeader{{"bill_date", "2024-03-05 10:00:00"}, {"dept_no", "D010101"}, {"supplier_no", "F1"}};
const Line kBackHeader{{"bill_date", "2024-03-06 10:00:00"}, {"dept_no", "D010101"}, {"cust_no", "F1"},
                       {"store_no", "C1"}, {"box_no", "C1T1"}};

Line outLine(const QString& ser, const QString& qty, const QString& wgt = "0")
{
    return Line{{"ser_no", ser}, {"qty", qty}, {"wgt", wgt}};
}

} // namespace

class TestFactoryServer : public QObject
{
    Q_OBJECT
    QString db;
    QString token;
    std::unique_ptr<tav::ScopedRecordingDialogs> boxes;

    QVariant value(const QString& sql, const QVariantList& values = {}) { return testdb::superValue(db, sql, values); }

    // A piece (or a material piece, by its catalogue entry's type) of goods_id in stock at D010101/C1/C1T1.
    void piece(const QString& ser, const QString& goods, const QString& qty, const QString& wgt, const QString& cost)
    {
        QVERIFY(testdb::superExec(db,
                                  "insert into tbGoods (ser_no, type, goods_id, goods_name, goods_type_no, metal_no, kind_no, "
                                  "sale_kind_no, sale_type_no, stock_manage_no, is_single, wgt, metal_wgt, cost) "
                                  "select $1, k.type, k.goods_id, k.goods_name, k.goods_type_no, k.metal_no, k.kind_no, "
                                  "k.sale_kind_no, k.sale_type_no, k.stock_manage_no, "
                                  "case when k.stock_manage_no & 4 <> 0 then -1 else 0 end, $3::numeric, $3::numeric, "
                                  "$4::numeric from tbGoodsKind k where k.goods_id = $2",
                                  {ser, goods, wgt, cost})
                    .ok);
        QVERIFY(testdb::superExec(db,
                                  "insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, is_single, qty, wgt, "
                                  "metal_wgt, cost) select g.ser_no, 'D010101', 'C1', 'C1T1', g.is_single, $2::numeric, "
                                  "$3::numeric, $3::numeric, $4::numeric from tbGoods g where g.ser_no = $1",
                                  {ser, qty, wgt, cost})
                    .ok);
    }

    // The key of the server's refusal; its text when it has none (a fault rather than a refusal).
    static QString refusal()
    {
        const auto& e = tav::Err::current();
        return e.hint.isEmpty() ? QStringLiteral("<%1>").arg(e.description) : e.hint;
    }

    // A save; the bill number, or "" with the refusal's key in *key.
    QString save(const QString& model, const Line& header, const QList<Line>& lines, QString* key = nullptr,
                 const QString& mode = "NEW", const QString& bill = {}, const QList<Line>& amounts = {})
    {
        static const QHash<QString, QString> prefix{
            {"GoodsOutFactory", "FC"}, {"GoodsReturnFactory", "FCHK"}, {"GoodsInSettlement", "RKJS"}, {"GoodsIn", "RK"},
            {"MetalMtrOut", "JLCK"}, {"MetalMtrIn", "JLRK"}};
        QVariantList params{"operatemode", mode, "keyvalue", bill.isEmpty() ? prefix.value(model) : bill,
                            "operator", "ADMIN", "main", docOf({header}), "grid", docOf(lines)};
        if (model == u"GoodsInSettlement")
            params << "amt" << docOf(amounts);
        auto ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_%1_oprt").arg(model), params);
        if (key)
            *key = ds ? QString() : refusal();
        auto main = ds ? ds->GetResult(QStringLiteral("main")) : nullptr;
        return main && main->count() ? main->value(0, QStringLiteral("bill_no")).toString() : QString();
    }

    // Checks (1) or unchecks (0); "" when done, else the refusal's key.
    QString check(const QString& model, const QString& bill, int v)
    {
        auto ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("SP_%1_CHECK").arg(model),
                                                         {"operator", "ADMIN", "keyvalue", bill, "check_value", v});
        return ds ? QString() : refusal();
    }

    QList<Line> stillOut(const QString& fc)
    {
        auto rs = SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_GoodsReturnFactory_Get"),
                                                           {"bill_no", fc, "dept_no", "D010101", "cust_no", "F1"});
        return linesOf(rs);
    }

    QString stock(const QString& ser)
    {
        return value("select coalesce(string_agg(format('%s %s %s', dept_no, qty::numeric(18,1), wgt::numeric(18,1)), "
                     "'; ' order by dept_no), '') from tbGoodsStock where ser_no = $1",
                     {ser})
            .toString();
    }

    // A checked send-to-factory bill of the lines; its number.
    QString sentToFactory(const QList<Line>& lines)
    {
        QString key;
        const QString fc = save("GoodsOutFactory", kOutHeader, lines, &key);
        [&] { QVERIFY2(!fc.isEmpty(), qPrintable(key + ' ' + tav::Err::current().description)); }();
        const QString checked = check("GoodsOutFactory", fc, 1);
        [&] { QVERIFY2(checked.isEmpty(), qPrintable(checked + ' ' + tav::Err::current().description)); }();
        return fc;
    }

    // The proposal of a settlement for a source bill: (main, Grid, Amt), empty when refused.
    std::tuple<Line, QList<Line>, QList<Line>> proposal(const QString& source, QString* key = nullptr)
    {
        auto ds = SharedHelper().ExecuteQuery(QStringLiteral("SP_GoodsInSettlementData_get"),
                                              {"OPERATEMODE", "INI", "KEYVALUE", source, "OPERATOR", "ADMIN"});
        if (key)
            *key = ds ? QString() : tav::Err::current().hint;
        if (!ds)
            return {};
        const QList<Line> main = linesOf(ds->GetResult(QStringLiteral("main")));
        return {main.value(0), linesOf(ds->GetResult(QStringLiteral("Grid"))), linesOf(ds->GetResult(QStringLiteral("Amt")))};
    }

    QString settle(const QString& source, QString* key = nullptr)
    {
        auto [main, grid, amt] = proposal(source, key);
        if (main.isEmpty())
            return {};
        return save("GoodsInSettlement", main, grid, key, "NEW", {}, amt);
    }

    struct HeldAnswer
    {
        QString key, text;   // the return check's refusal and its words
        qint64 ms = 0;       // how long it took
        bool holderWorked = false;
    };

    // `model`'s bill `held` checked by another connection of the till inside a transaction it keeps open
    // and works on for four seconds more; meanwhile the return `back` is checked. The holder's transaction
    // is rolled back after.
    HeldAnswer checkWhileHeld(const char* model, const QString& held, const QString& back)
    {
        HeldAnswer a;
        auto holder = testdb::clientConnection(db, token);
        if (!holder || !holder->exec(QStringLiteral("begin")).ok)
            return a;
        const auto h = holder->exec(QStringLiteral("select * from sp_%1_check(operator => '', keyvalue => $1, "
                                                   "check_value => 1)").arg(QString::fromLatin1(model).toLower()),
                                    {held});
        if (!h.ok) {
            a.text = h.error.description;
            return a;
        }
        tav::StatementResult working;
        std::thread busy([&] { working = holder->exec(QStringLiteral("select pg_sleep(4)")); });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        QElapsedTimer t;
        t.start();
        a.key = check("GoodsReturnFactory", back, 1);
        a.ms = t.elapsed();
        a.text = tav::Err::current().description;
        busy.join();
        a.holderWorked = working.ok;
        holder->exec(QStringLiteral("rollback"));
        return a;
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kFactoryFixture), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        token = testdb::login();
        QVERIFY(!token.isEmpty());
        SetHelperClock([] { return QDate(2024, 3, 5); });
        ReleaseSharedHelper();
        boxes = std::make_unique<tav::ScopedRecordingDialogs>();
    }

    void cleanupTestCase()
    {
        boxes.reset();
        SetHelperClock({});
        ReleaseSharedHelper();
    }

    // Receipt → proposal → save → check: the supplier is owed; the receipt stays checked while a
    // settlement refers to it, and can be unchecked once the settlement is gone.
    void receiptSettledWithTheSupplier()
    {
        QString key;
        const Line header{{"bill_date", "2024-03-05 10:00:00"}, {"dept_no", "D010101"}, {"supplier_no", "S1"},
                           {"store_no", "C1"}, {"box_no", "C1T1"}};
        Line l1{{"ser_no", "RS-1"}, {"goods_id", "GR01"}, {"goods_name", "足金戒指"}, {"metal_no", "AU"},
                {"sale_kind_no", "SK1"}, {"sale_type_no", "1"}, {"stock_manage_no", "4"}, {"qty", "1"},
                {"metal_wgt", "10"}, {"metal_loss_wgt", "10.5"}, {"metal_cost", "3150"}, {"wage", "50"},
                {"stone_cost", "200"}, {"cost", "3400"}};
        Line l2 = l1;
        l2["ser_no"] = "RS-2";
        l2["metal_loss_wgt"] = "4.5";
        l2["metal_cost"] = "1350";
        l2["stone_cost"] = "0";
        const QString rk = save("GoodsIn", header, {l1, l2}, &key);
        QVERIFY2(!rk.isEmpty(), qPrintable(key + tav::Err::current().description));

        proposal(rk, &key);
        QCOMPARE(key, QStringLiteral("GoodsIn.Settle.BillNoChecked")); // unchecked source
        QCOMPARE(check("GoodsIn", rk, 1), QString());

        auto [main, grid, amt] = proposal(rk, &key);
        QCOMPARE(key, QString());
        QCOMPARE(main["relation_bill_no"], rk);
        QCOMPARE(main["relation_model"], QStringLiteral("GoodsIn"));
        QCOMPARE(main["supplier_no"], QStringLiteral("S1"));
        QCOMPARE(grid.size(), 1);
        QCOMPARE(grid[0]["material_no"], QStringLiteral("AU"));
        QCOMPARE(grid[0]["wgt"].toDouble(), 15.0); // weight with loss
        QCOMPARE(grid[0]["settle_amt"].toDouble(), 4500.0);
        QCOMPARE(grid[0]["wgt_prc"].toDouble(), 300.0);
        QStringList amounts;
        for (const Line& a : amt)
            amounts << a["account_item_no"] + '=' + QString::number(a["settle_amt"].toDouble());
        QCOMPARE(amounts, (QStringList{"01=100", "02=200"}));

        const QString js = save("GoodsInSettlement", main, grid, &key, "NEW", {}, amt);
        QVERIFY2(js.startsWith(u"RKJS"), qPrintable(key + tav::Err::current().description));
        proposal(rk, &key);
        QCOMPARE(key, QStringLiteral("GoodsInSettlement.source.settled"));
        // even an unchecked settlement holds its source
        QCOMPARE(check("GoodsIn", rk, 0), QStringLiteral("GoodsIn.Settle.SettleBillExist"));

        QCOMPARE(check("GoodsInSettlement", js, 1), QString());
        QCOMPARE(value("select sum(amt) from tbCustAccountFlow where cust_no = 'S1' and bill_no = $1", {js}).toDouble(),
                 -4800.0);
        // the metal in his goods is his: owed to him by weight, with the same sign as the money
        QCOMPARE(value("select count(*) from tbCustAccountFlow where bill_no = $1 and material_no = 'AU' "
                       "and wgt = -15 and qty = 0", {js}).toInt(), 1);
        QCOMPARE(check("GoodsInSettlement", js, 0), QString());
        QCOMPARE(value("select sum(sign * amt) from tbCustAccountFlow where bill_no = $1", {js}).toDouble(), 0.0);

        QCOMPARE(save("GoodsInSettlement", main, {}, &key, "DELE", js), QString());
        QCOMPARE(key, QString());
        QCOMPARE(check("GoodsIn", rk, 0), QString());
    }

    // A factory's metal nets: 30 g of gold issued to it as a bar code, its rings sent for re-work, 10 g
    // of unused gold returned, the rings back (the gold one 0.23 g heavier, the 18K one as it went) and
    // settled. What the factory holds is what it was given less what came back, under one key per metal:
    // our own rings' metal books nothing, the 18K ring no line at all.
    void factoryMetalNets()
    {
        piece("JL-AU", "M-AU", "0", "50", "20000");
        piece("MN-AU", "GR01", "1", "5", "2000");
        piece("MN-18K", "GR75", "1", "2.9", "1500");
        const auto balance = [&] {
            return value("select coalesce(string_agg(format('%s %s %s', material_no, w, a), ',' order by material_no), '') "
                         "from (select f.material_no, sum(f.wgt)::numeric(18,2) as w, sum(f.amt)::numeric(18,2) as a "
                         "from tbCustAccountFlow f where f.cust_no = 'F1' and f.sign = 1 and f.settled_by = '' "
                         "and not exists (select 1 from tbCustAccountFlow r where r.reverses = f.flow_id) "
                         "group by f.material_no) b")
                .toString();
        };

        QString key;
        const QString issue = save("MetalMtrOut", {{"bill_date", "2024-03-05 09:00:00"}, {"dept_no", "D010101"},
                                                  {"supplier_no", "F1"}},
                                   {{{"metalmtr_no", "JL-AU"}, {"qty", "0"}, {"wgt", "30"}}}, &key);
        QVERIFY2(!issue.isEmpty(), qPrintable(key));
        QCOMPARE(check("MetalMtrOut", issue, 1), QString());
        QCOMPARE(balance(), QStringLiteral("AU 30.00 12000.00"));

        const QString fc = sentToFactory({outLine("MN-AU", "1"), outLine("MN-18K", "1")});
        QCOMPARE(balance(), QStringLiteral("AU 30.00 12000.00")); // our pieces at the factory are our stock

        const QString back_metal = save("MetalMtrIn", {{"bill_date", "2024-03-05 16:00:00"}, {"dept_no", "D010101"},
                                                      {"supplier_no", "F1"}, {"store_no", "C1"}, {"box_no", "C1T1"}},
                                        {{{"metal_id", "M-AU"}, {"qty", "0"}, {"wgt", "10"}, {"wgt_prc", "400"}}}, &key);
        QVERIFY2(!back_metal.isEmpty(), qPrintable(key));
        QCOMPARE(check("MetalMtrIn", back_metal, 1), QString());
        QCOMPARE(balance(), QStringLiteral("AU 20.00 8000.00"));

        QList<Line> out = stillOut(fc);
        QCOMPARE(out.size(), 2);
        out[0]["metal_wgt"] = "5.23";
        out[0]["wgt"] = "5.23";
        out[0]["metal_prc"] = "400";
        out[0]["metal_cost"] = "92"; // the 0.23 g added
        out[0]["wage"] = "60";
        out[1]["wage"] = "40";
        const QString back = save("GoodsReturnFactory", kBackHeader, out, &key);
        QVERIFY2(!back.isEmpty(), qPrintable(key + tav::Err::current().description));
        QCOMPARE(check("GoodsReturnFactory", back, 1), QString());
        QCOMPARE(balance(), QStringLiteral("AU 20.00 8000.00")); // a return posts nothing to the partner

        auto [main, grid, amt] = proposal(back, &key);
        QCOMPARE(key, QString());
        QCOMPARE(grid.size(), 1); // the gold the factory put in; the 18K ring came back as it went
        QCOMPARE(grid[0]["material_no"], QStringLiteral("AU"));
        QCOMPARE(grid[0]["wgt"].toDouble(), 0.23);
        QCOMPARE(grid[0]["wgt_prc"].toDouble(), 400.0);
        QCOMPARE(grid[0]["settle_amt"].toDouble(), 92.0);
        QCOMPARE(amt.size(), 1);
        QCOMPARE(amt[0]["settle_amt"].toDouble(), 100.0);
        const QString js = save("GoodsInSettlement", main, grid, &key, "NEW", {}, amt);
        QVERIFY2(!js.isEmpty(), qPrintable(key + tav::Err::current().description));
        QCOMPARE(check("GoodsInSettlement", js, 1), QString());
        QCOMPARE(balance(), QStringLiteral(" 0.00 -100.00,AU 19.77 7908.00"));

        // the partner balance report reads the same (up to today: the settlement is dated the day it is made)
        auto ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("rpt_CustAccount"),
                                                         {"dept_no", "D010101", "cust_no", "F1"});
        QVERIFY2(ds, qPrintable(tav::Err::current().description));
        QStringList report;
        for (const Line& r : linesOf(ds->GetResult(QStringLiteral("result"))))
            report << QStringLiteral("%1 %2 %3").arg(r["material_name"], QString::number(r["wgt"].toDouble()),
                                                     QString::number(r["amt"].toDouble()));
        QCOMPARE(report, (QStringList{" 0 -100", "足金 19.77 7908"}));

        // each step undone gives back exactly what it booked
        QCOMPARE(check("GoodsInSettlement", js, 0), QString());
        QCOMPARE(balance(), QStringLiteral("AU 20.00 8000.00"));
        QCOMPARE(check("MetalMtrIn", back_metal, 0), QString());
        QCOMPARE(balance(), QStringLiteral("AU 30.00 12000.00"));
    }

    // Two workstations save a settlement for the same source at once: one settlement exists.
    void twoSettlementsOfOneSourceAtOnce()
    {
        QString key;
        const Line header{{"bill_date", "2024-03-05 10:00:00"}, {"dept_no", "D010101"}, {"supplier_no", "S1"},
                           {"store_no", "C1"}, {"box_no", "C1T1"}};
        const Line l{{"ser_no", "TW-1"}, {"goods_id", "GR01"}, {"goods_name", "足金戒指"}, {"metal_no", "AU"},
                     {"sale_kind_no", "SK1"}, {"sale_type_no", "1"}, {"stock_manage_no", "4"}, {"qty", "1"},
                     {"metal_loss_wgt", "2"}, {"metal_cost", "600"}, {"cost", "600"}};
        const QString rk = save("GoodsIn", header, {l}, &key);
        QVERIFY2(!rk.isEmpty(), qPrintable(key));
        QCOMPARE(check("GoodsIn", rk, 1), QString());
        auto [main, grid, amt] = proposal(rk, &key);
        QVERIFY(!main.isEmpty());
        const QString sql = QStringLiteral("select * from sp_goodsinsettlement_oprt(operatemode => $1, keyvalue => $2, "
                                           "operator => $3, main => $4, grid => $5, amt => $6)");
        const QVariantList args{"NEW", "RKJS", QString(), docOf({main}), docOf(grid), docOf(amt)};
        QStringList refused;
        for (const auto& r : testdb::concurrently(db, {{token, sql, args}, {token, sql, args}}))
            if (!r.ok)
                refused << r.error.hint;
        QCOMPARE(refused, QStringList{QStringLiteral("GoodsInSettlement.source.settled")});
        QCOMPARE(value("select count(*) from tbGoodsInSettlement where relation_bill_no = $1", {rk}).toInt(), 1);
    }

    // Pieces go to the factory and come back in parts: what is still out is offered, the pieces come
    // back with their new costs, an uncheck gives the old values back, a settlement holds the return.
    void piecesToTheFactoryAndBack()
    {
        piece("FP-1", "GR01", "1", "5", "1000");
        piece("FB-1", "GC01", "5", "0", "500");
        piece("FW-1", "GW01", "0", "10", "3000");
        const QString fc = sentToFactory({outLine("FP-1", "1"), outLine("FB-1", "2"), outLine("FW-1", "0", "4")});
        QCOMPARE(stock("FP-1"), QString());
        QCOMPARE(stock("FB-1"), QStringLiteral("D010101 3.0 0.0"));
        QCOMPARE(stock("FW-1"), QStringLiteral("D010101 0.0 6.0"));
        auto ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_serNo_flow"), {"ser_no", "FP-1"});
        QVERIFY2(ds, qPrintable(tav::Err::current().description));
        auto flows = ds->GetResult(QStringLiteral("result"));
        QVERIFY(flows && flows->count() == 1);
        QCOMPARE(flows->value(0, QStringLiteral("bill_no")).toString(), fc);
        // the history names the factory as the place the piece went to
        QCOMPARE(flows->value(0, QStringLiteral("end_position")).toString(), QStringLiteral("精工加工厂"));
        QVERIFY(!flows->value(0, QStringLiteral("begin_position")).toString().isEmpty());

        QList<Line> out = stillOut(fc);
        QCOMPARE(out.size(), 3);
        QCOMPARE(out[1]["original_qty"].toDouble(), 2.0);
        QCOMPARE(out[1]["original_cost"].toDouble(), 200.0);
        QCOMPARE(out[2]["original_wgt"].toDouble(), 4.0);
        QCOMPARE(out[2]["original_cost"].toDouble(), 1200.0);

        // the ring comes back with 0.5 g more gold at 200 and labour; one of the two pendants comes back
        Line ring = out[0];
        ring["metal_wgt"] = "5.5";
        ring["metal_prc"] = "200";
        ring["wgt"] = "5.5";
        ring["wage"] = "80";
        Line pendant = out[1];
        pendant["original_qty"] = "1";
        pendant["qty"] = "1";
        QString key;
        const QString back = save("GoodsReturnFactory", kBackHeader, {ring, pendant}, &key);
        QVERIFY2(!back.isEmpty(), qPrintable(key + tav::Err::current().description));
        QCOMPARE(value("select cost from tbGoodsReturnFactory_dtl where bill_no = $1 and seq_no = 1", {back}).toDouble(),
                 1180.0);
        QCOMPARE(value("select original_cost from tbGoodsReturnFactory_dtl where bill_no = $1 and seq_no = 2", {back})
                     .toDouble(),
                 100.0);
        QCOMPARE(check("GoodsReturnFactory", back, 1), QString());
        QCOMPARE(stock("FP-1"), QStringLiteral("D010101 1.0 5.5"));
        // and as the place it came back from
        ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_serNo_flow"), {"ser_no", "FP-1"});
        flows = ds ? ds->GetResult(QStringLiteral("result")) : nullptr;
        QVERIFY(flows && flows->count() == 2);
        QCOMPARE(flows->value(1, QStringLiteral("begin_position")).toString(), QStringLiteral("精工加工厂"));
        QVERIFY(!flows->value(1, QStringLiteral("end_position")).toString().isEmpty());
        QCOMPARE(stock("FB-1"), QStringLiteral("D010101 4.0 0.0"));
        QCOMPARE(value("select cost from tbGoods where ser_no = 'FP-1'").toDouble(), 1180.0);

        out = stillOut(fc);
        QCOMPARE(out.size(), 2); // the ring is back; one pendant and the metal are still out
        QCOMPARE(out[0]["ser_no"], QStringLiteral("FB-1"));
        QCOMPARE(out[0]["original_qty"].toDouble(), 1.0);
        QCOMPARE(check("GoodsOutFactory", fc, 0), QStringLiteral("main.bill.referenced"));

        const QString js = settle(back, &key);
        QVERIFY2(!js.isEmpty(), qPrintable(key + tav::Err::current().description));
        QCOMPARE(value("select relation_model from tbGoodsInSettlement where bill_no = $1", {js}).toString(),
                 QStringLiteral("GoodsReturnFactory"));
        QCOMPARE(check("GoodsReturnFactory", back, 0), QStringLiteral("GoodsIn.Settle.SettleBillExist"));
        QCOMPARE(save("GoodsInSettlement", {}, {}, &key, "DELE", js), QString());

        QCOMPARE(check("GoodsReturnFactory", back, 0), QString());
        QCOMPARE(value("select cost from tbGoods where ser_no = 'FP-1'").toDouble(), 1000.0);
        QCOMPARE(stock("FP-1"), QString());
        QCOMPARE(stock("FB-1"), QStringLiteral("D010101 3.0 0.0"));
        QCOMPARE(stillOut(fc).size(), 3);
        QCOMPARE(check("GoodsOutFactory", fc, 0), QString());
        QCOMPARE(stock("FP-1"), QStringLiteral("D010101 1.0 5.0"));
    }

    // A round trip to the factory keeps each piece's cost build-up and adds the factory's labour where
    // the bill puts it: a ring back with a processing fee of 50 keeps its metal, stones, setting and
    // fittings and has 80 + 50 of processing; metal kept by weight comes back at its cost to the cent whatever the
    // window worked out from a rounded cost per gram; a batch back in three parts adds up to its cost.
    void roundTripKeepsTheCostBuildUp()
    {
        QVERIFY(testdb::superExec(db, "insert into tbGoods (ser_no, type, goods_id, goods_name, goods_type_no, metal_no, "
                                      "kind_no, sale_kind_no, sale_type_no, stock_manage_no, is_single, wgt, metal_wgt, "
                                      "metal_prc, metal_cost, mstone_qty, mstone_cost, mstone_wage, astone_qty, astone_cost, "
                                      "astone_wage, stone_cost, stone_wage, process_wage, wage, fittings_cost, cost) "
                                      "select 'RT-RING', 'goods', k.goods_id, k.goods_name, k.goods_type_no, k.metal_no, "
                                      "k.kind_no, k.sale_kind_no, k.sale_type_no, k.stock_manage_no, -1, 5, 5, 13.14, "
                                      "65.70, 1, 500, 10, 2, 300, 2.5, 800, 15, 80, 95, 200, 1160.70 "
                                      "from tbGoodsKind k where k.goods_id = 'GR01'")
                    .ok);
        QVERIFY(testdb::superExec(db, "insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, is_single, qty, wgt, "
                                      "metal_wgt, cost) values ('RT-RING', 'D010101', 'C1', 'C1T1', -1, 1, 5, 5, 1160.70)")
                    .ok);
        piece("RT-GOLD", "GW01", "0", "3.7", "1922.1");
        piece("RT-BATCH", "GC01", "3", "0", "1000");
        const QString fc = sentToFactory({outLine("RT-RING", "1"), outLine("RT-GOLD", "0", "3.7"),
                                          outLine("RT-BATCH", "3")});
        QList<Line> out = stillOut(fc);
        QCOMPARE(out.size(), 3);
        // the window: a fee of 50 typed on the ring runs its labour and cost steps; the gold's weight
        // typed again runs the original cost from the rounded cost per gram (3.7 × 519.4865)
        Line ring = out[0];
        ring["process_wage"] = "50";
        ring["wage"] = "50";
        ring["cost"] = QString::number(ring["original_cost"].toDouble() + 50, 'f', 2);
        Line gold = out[1];
        gold["original_cost"] = "1922.1001";
        gold["cost"] = "1922.1001";
        Line part = out[2];
        part["original_qty"] = "1";
        part["qty"] = "1";
        QString key;
        const QString back = save("GoodsReturnFactory", kBackHeader, {ring, gold, part}, &key);
        QVERIFY2(!back.isEmpty(), qPrintable(key + tav::Err::current().description));
        QCOMPARE(check("GoodsReturnFactory", back, 1), QString());

        const auto buildUp = [&](const QString& ser) {
            return value("select format('metal %s mstone %s/%s astone %s/%s stone %s/%s fittings %s process %s "
                         "per gram %s plating %s wage %s cost %s', metal_cost::numeric(18,2), mstone_cost::numeric(18,2), "
                         "mstone_wage::numeric(18,2), astone_cost::numeric(18,2), astone_wage::numeric(18,2), "
                         "stone_cost::numeric(18,2), stone_wage::numeric(18,2), fittings_cost::numeric(18,2), "
                         "process_wage::numeric(18,2), metal_wage::numeric(18,2), plating_wage::numeric(18,2), "
                         "wage::numeric(18,2), cost) from tbGoods where ser_no = $1",
                         {ser})
                .toString();
        };
        const auto stockCost = [&](const QString& ser) {
            return value("select sum(cost)::text from tbGoodsStock where ser_no = $1", {ser}).toString();
        };
        QCOMPARE(buildUp("RT-RING"),
                 QStringLiteral("metal 65.70 mstone 500.00/10.00 astone 300.00/2.50 stone 800.00/15.00 fittings 200.00 "
                                "process 130.00 per gram 0.00 plating 0.00 wage 145.00 cost 1210.7000"));
        QCOMPARE(stockCost("RT-RING"), QStringLiteral("1210.7000"));
        QCOMPARE(buildUp("RT-GOLD"), QStringLiteral("metal 0.00 mstone 0.00/0.00 astone 0.00/0.00 stone 0.00/0.00 "
                                                    "fittings 0.00 process 0.00 per gram 0.00 plating 0.00 wage 0.00 "
                                                    "cost 1922.1000"));
        QCOMPARE(stockCost("RT-GOLD"), QStringLiteral("1922.1000"));

        // the other two pieces of the batch come back one at a time: the three parts make 1000
        for (int i = 0; i < 2; ++i) {
            out = stillOut(fc);
            QCOMPARE(out.size(), 1);
            part = out[0];
            part["original_qty"] = "1";
            part["qty"] = "1";
            const QString more = save("GoodsReturnFactory", kBackHeader, {part}, &key);
            QVERIFY2(!more.isEmpty(), qPrintable(key + tav::Err::current().description));
            QCOMPARE(check("GoodsReturnFactory", more, 1), QString());
        }
        QCOMPARE(value("select string_agg(original_cost::text, ' ' order by bill_no) from tbGoodsReturnFactory_dtl "
                       "where out_factory_ser_no = 'RT-BATCH'")
                     .toString(),
                 QStringLiteral("333.3333 333.3334 333.3333"));
        QCOMPARE(value("select sum(original_cost)::text from tbGoodsReturnFactory_dtl where out_factory_ser_no = 'RT-BATCH'")
                     .toString(),
                 QStringLiteral("1000.0000"));
    }

    // Back from the factory, a piece's metal cost is its old metal cost and only what the factory added
    // (or kept: a negative addition) at the price typed for it, whatever the caller sent as the line's
    // metal cost; metal added or kept without a price is refused. The loss weight follows the metal
    // weight and the loss rate it went out with; the settlement takes the metal added at that price.
    // The ring went out as the receipt costed it: 5.23 g with 3 % loss (5.387 g) at 560, labour 99.87.
    void metalAddedCostedAlone_data()
    {
        QTest::addColumn<QString>("metal");  // the metal weight typed on the line
        QTest::addColumn<QString>("price");  // the metal price typed ("" none)
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("piece");      // the piece after the check: metal cost, cost, loss weight, rate
        QTest::addColumn<QStringList>("settled"); // the proposal's metal lines: material weight price amount
        QTest::newRow("0.10 g added at 560") << "5.33" << "560" << ""
                                            << "3072.72 3172.59 5.490 0.0300" << QStringList{"AU 0.100 560.00 56.00"};
        QTest::newRow("0.10 g kept at 500") << "5.13" << "500" << ""
                                           << "2966.72 3066.59 5.284 0.0300" << QStringList{"AU -0.100 500.00 -50.00"};
        QTest::newRow("the metal as it went, no price") << "5.23" << "" << ""
                                                       << "3016.72 3116.59 5.387 0.0300" << QStringList{};
        QTest::newRow("gold added without a price") << "5.33" << "" << "GoodsReturnFactory.metalPrice.empty"
                                                   << "" << QStringList{};
    }
    void metalAddedCostedAlone()
    {
        QFETCH(QString, metal);
        QFETCH(QString, price);
        QFETCH(QString, refused);
        QFETCH(QString, piece);
        QFETCH(QStringList, settled);
        const QString ser = QStringLiteral("MA-%1").arg(QTest::currentDataTag()).left(40);
        QVERIFY(testdb::superExec(db, "insert into tbGoods (ser_no, type, goods_id, goods_name, goods_type_no, metal_no, "
                                      "kind_no, sale_kind_no, sale_type_no, stock_manage_no, is_single, wgt, metal_wgt, "
                                      "metal_prc, metal_loss_rate, metal_loss_wgt, metal_cost, process_wage, wage, cost) "
                                      "select $1, 'goods', k.goods_id, k.goods_name, k.goods_type_no, k.metal_no, k.kind_no, "
                                      "k.sale_kind_no, k.sale_type_no, k.stock_manage_no, -1, 5.387, 5.23, 560, 0.03, 5.387, "
                                      "3016.72, 99.87, 99.87, 3116.59 from tbGoodsKind k where k.goods_id = 'GR01'",
                                  {ser})
                    .ok);
        QVERIFY(testdb::superExec(db, "insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, is_single, qty, wgt, "
                                      "metal_wgt, cost) values ($1, 'D010101', 'C1', 'C1T1', -1, 1, 5.387, 5.23, 3116.59)",
                                  {ser})
                    .ok);
        const QString fc = sentToFactory({outLine(ser, "1")});
        QList<Line> out = stillOut(fc);
        QCOMPARE(out.size(), 1);
        // the line starts from the piece as it went: its metal, loss rate and loss weight, no price
        QCOMPARE(QStringLiteral("%1 %2 %3 %4").arg(out[0]["metal_wgt"], out[0]["metal_loss_rate"], out[0]["metal_loss_wgt"],
                                                   out[0]["metal_prc"]),
                 QStringLiteral("5.2300 0.030000 5.3870 "));
        Line ring = out[0];
        ring["metal_wgt"] = metal;
        ring["metal_prc"] = price;
        // what a careless caller sends: the whole metal costed again
        const double whole = metal.toDouble() * price.toDouble();
        ring["metal_cost"] = QString::number(whole, 'f', 2);
        ring["cost"] = QString::number(whole + 3116.59, 'f', 2);
        QString key;
        const QString back = save("GoodsReturnFactory", kBackHeader, {ring}, &key);
        QCOMPARE(key, refused);
        if (!refused.isEmpty())
            return;
        QCOMPARE(check("GoodsReturnFactory", back, 1), QString());
        QCOMPARE(value("select format('%s %s %s %s', metal_cost::numeric(18,2), cost::numeric(18,2), "
                       "metal_loss_wgt::numeric(18,3), metal_loss_rate::numeric(18,4)) from tbGoods where ser_no = $1",
                       {ser})
                     .toString(),
                 piece);
        QCOMPARE(value("select cost::numeric(18,2)::text from tbGoodsStock where ser_no = $1", {ser}).toString(),
                 piece.section(' ', 1, 1));

        auto [main, grid, amt] = proposal(back, &key);
        QCOMPARE(key, QString());
        QStringList lines;
        for (const Line& g : grid)
            lines << QStringLiteral("%1 %2 %3 %4").arg(g["material_no"], QString::number(g["wgt"].toDouble(), 'f', 3),
                                                       QString::number(g["wgt_prc"].toDouble(), 'f', 2),
                                                       QString::number(g["settle_amt"].toDouble(), 'f', 2));
        QCOMPARE(lines, settled);
        if (settled.isEmpty())
            return;
        // settled, the factory's account holds the metal it put in and its value
        const QString js = save("GoodsInSettlement", main, grid, &key, "NEW", {}, amt);
        QVERIFY2(!js.isEmpty(), qPrintable(key));
        QCOMPARE(check("GoodsInSettlement", js, 1), QString());
        QCOMPARE(value("select string_agg(format('%s %s %s', material_no, wgt::numeric(18,3), amt::numeric(18,2)), ',') "
                       "from tbCustAccountFlow where bill_no = $1 and material_no <> ''",
                       {js})
                     .toString(),
                 "AU " + QString::number(-settled[0].section(' ', 1, 1).toDouble(), 'f', 3) + ' '
                     + QString::number(-settled[0].section(' ', 3, 3).toDouble(), 'f', 2));
    }

    void sendRefused_data()
    {
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("key");
        QTest::newRow("counted goods beyond their stock row")
            << QList<Line>{outLine("SR-B", "3"), outLine("SR-B", "3")} << "F1" << "GoodsOutFactory.stock.exceed";
        QTest::newRow("a single piece twice")
            << QList<Line>{outLine("SR-P", "1"), outLine("SR-P", "1")} << "F1" << "main.singleSerNo.remainExit";
        QTest::newRow("a piece not in stock") << QList<Line>{outLine("SR-GONE", "1")} << "F1"
                                              << "stock.line.notInShop";
        QTest::newRow("a partner that is no factory") << QList<Line>{outLine("SR-P", "1")} << "C1"
                                                      << "factory.partner.invalid";
    }
    void sendRefused()
    {
        QFETCH(QList<Line>, lines);
        QFETCH(QString, header);
        QFETCH(QString, key);
        if (!value("select count(*) from tbGoods where ser_no = 'SR-B'").toInt()) {
            piece("SR-B", "GC01", "5", "0", "500");
            piece("SR-P", "GR01", "1", "3", "900");
            piece("SR-GONE", "GR01", "1", "3", "900");
            testdb::superExec(db, "delete from tbGoodsStock where ser_no = 'SR-GONE'");
        }
        Line h = kOutHeader;
        h["supplier_no"] = header;
        const int before = value("select count(*) from tbGoodsOutFactory").toInt();
        QString refused;
        QCOMPARE(save("GoodsOutFactory", h, lines, &refused), QString());
        QCOMPARE(refused, key);
        QCOMPARE(value("select count(*) from tbGoodsOutFactory").toInt(), before);
    }

    void returnRefused_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("key");
        QTest::newRow("one line taken twice") << "twice" << "GoodsReturnFactory.line.repeat";
        QTest::newRow("more than is out") << "more" << "GoodsReturnFactory.exceed";
        QTest::newRow("a line of no send-to-factory bill") << "unknown" << "GoodsReturnFactory.source.invalid";
        QTest::newRow("a typed serial of a single piece") << "single" << "goodsReturnFactory.IsSingel.message";
    }
    void returnRefused()
    {
        QFETCH(QString, change);
        QFETCH(QString, key);
        if (!value("select count(*) from tbGoods where ser_no = 'RR-B'").toInt()) {
            piece("RR-B", "GC01", "5", "0", "500");
            piece("RR-P", "GR01", "1", "3", "900");
            QVERIFY(!sentToFactory({outLine("RR-B", "2")}).isEmpty());
        }
        const QString fc = value("select bill_no from tbGoodsOutFactory_dtl where ser_no = 'RR-B'").toString();
        QList<Line> lines = stillOut(fc);
        QCOMPARE(lines.size(), 1);
        if (change == u"twice")
            lines << lines[0];
        else if (change == u"more")
            lines[0]["original_qty"] = "3";
        else if (change == u"unknown")
            lines[0]["goods_out_factory_seq_no"] = "9";
        else
            lines[0]["ser_no"] = "RR-P";
        QString refused;
        QCOMPARE(save("GoodsReturnFactory", kBackHeader, lines, &refused), QString());
        QCOMPARE(refused, key);
    }

    // Two send-to-factory bills with the same piece checked at once: one wins.
    void twoDispatchesOfOnePieceAtOnce()
    {
        piece("TD-1", "GR01", "1", "3", "900");
        QString key;
        const QString a = save("GoodsOutFactory", kOutHeader, {outLine("TD-1", "1")}, &key);
        const QString b = save("GoodsOutFactory", kOutHeader, {outLine("TD-1", "1")}, &key);
        QVERIFY(!a.isEmpty() && !b.isEmpty());
        const QString sql = QStringLiteral("select * from sp_goodsoutfactory_check(operator => $1, keyvalue => $2, "
                                           "check_value => $3)");
        QStringList refused;
        for (const auto& r : testdb::concurrently(db, {{token, sql, {QString(), a, 1}}, {token, sql, {QString(), b, 1}}}))
            if (!r.ok)
                refused << r.error.hint;
        QCOMPARE(refused, QStringList{QStringLiteral("main.billCheck.errorStock")});
        QCOMPARE(value("select count(*) from tbStockFlow where ser_no = 'TD-1' and flow_type = 'factory_out'").toInt(), 1);
    }

    // Two returns of one send-to-factory line checked at once never take back more than went out.
    void twoReturnsOfOneLineAtOnce()
    {
        piece("TR-B", "GC01", "4", "0", "400");
        const QString fc = sentToFactory({outLine("TR-B", "3")});
        const QList<Line> lines = stillOut(fc);
        QString key;
        const QString a = save("GoodsReturnFactory", kBackHeader, lines, &key);
        const QString b = save("GoodsReturnFactory", kBackHeader, lines, &key);
        QVERIFY2(!a.isEmpty() && !b.isEmpty(), qPrintable(key));
        const QString sql = QStringLiteral("select * from sp_goodsreturnfactory_check(operator => $1, keyvalue => $2, "
                                           "check_value => $3)");
        QStringList refused;
        for (const auto& r : testdb::concurrently(db, {{token, sql, {QString(), a, 1}}, {token, sql, {QString(), b, 1}}}))
            if (!r.ok)
                refused << r.error.hint;
        QCOMPARE(refused, QStringList{QStringLiteral("GoodsReturnFactory.exceed")});
        QCOMPARE(value("select returned_qty from tbGoodsOutFactory_dtl where bill_no = $1", {fc}).toDouble(), 3.0);
        QCOMPARE(stock("TR-B"), QStringLiteral("D010101 4.0 0.0"));
    }

    // A return whose check makes a new serial that another till's open receipt check is making at that
    // moment is told within about a second that the serial is busy, naming it, and makes nothing; once
    // that receipt is given up, the return goes through and brings the piece in under the new serial.
    void serialBeingMadeAnsweredPromptly()
    {
        piece("NS-B", "GC01", "4", "0", "400");
        const QString fc = sentToFactory({outLine("NS-B", "2")});
        QList<Line> lines = stillOut(fc);
        QCOMPARE(lines.size(), 1);
        lines[0]["ser_no"] = "NEWSER-1";
        QString key;
        const QString back = save("GoodsReturnFactory", kBackHeader, lines, &key);
        QVERIFY2(!back.isEmpty(), qPrintable(key + tav::Err::current().description));
        const Line header{{"bill_date", "2024-03-05 10:00:00"},
                          {"dept_no", "D010101"},
                          {"supplier_no", "S1"},
                          {"store_no", "C1"},
                          {"box_no", "C1T1"}};
        const Line made{
            {"ser_no", "NEWSER-1"},  {"goods_id", "GC01"},  {"goods_name", "足金吊坠"}, {"metal_no", "AU"},
            {"sale_kind_no", "SK1"}, {"sale_type_no", "1"}, {"stock_manage_no", "0"},   {"qty", "1"},
            {"cost", "100"}};
        const QString rk = save("GoodsIn", header, {made}, &key);
        QVERIFY2(!rk.isEmpty(), qPrintable(key + tav::Err::current().description));

        const HeldAnswer a = checkWhileHeld("GoodsIn", rk, back);
        QCOMPARE(a.key, QStringLiteral("stock.piece.busy"));
        QVERIFY2(a.text.contains(QStringLiteral("条码NEWSER-1正被另一台收银机的单据处理")), qPrintable(a.text));
        QVERIFY2(a.ms < 3500, qPrintable(QString::number(a.ms))); // answered, not waited out
        QVERIFY(a.holderWorked); // the receipt's till, working within the bound, is left alone
        QCOMPARE(value("select count(*) from tbGoods where ser_no = 'NEWSER-1'").toInt(), 0);
        QCOMPARE(value("select returned_qty from tbGoodsOutFactory_dtl where bill_no = $1", {fc}).toDouble(),
                 0.0);

        QCOMPARE(check("GoodsReturnFactory", back, 1), QString());
        QCOMPARE(stock("NEWSER-1"), QStringLiteral("D010101 2.0 0.0"));
        QCOMPARE(value("select source_model from tbGoods where ser_no = 'NEWSER-1'").toString(),
                 QStringLiteral("GoodsReturnFactory"));
    }

    // A return whose send-to-factory line another till's open check of another return holds is told so
    // within about a second, naming the send-to-factory bill; it goes through once that till lets go.
    void sentBillHeldAnsweredPromptly()
    {
        piece("NS-H", "GC01", "4", "0", "400");
        const QString fc = sentToFactory({outLine("NS-H", "2")});
        const QList<Line> lines = stillOut(fc);
        QCOMPARE(lines.size(), 1);
        QString key;
        const QString first = save("GoodsReturnFactory", kBackHeader, lines, &key);
        const QString second = save("GoodsReturnFactory", kBackHeader, lines, &key);
        QVERIFY2(!first.isEmpty() && !second.isEmpty(), qPrintable(key + tav::Err::current().description));

        const HeldAnswer a = checkWhileHeld("GoodsReturnFactory", first, second);
        QCOMPARE(a.key, QStringLiteral("factory.outBill.busy"));
        QVERIFY2(a.text.contains(QStringLiteral("发厂单%1正被另一台电脑的单据处理").arg(fc)), qPrintable(a.text));
        QVERIFY2(a.ms < 3500, qPrintable(QString::number(a.ms))); // answered, not waited out
        QVERIFY(a.holderWorked);
        QCOMPARE(check("GoodsReturnFactory", second, 1), QString());
    }

    // Without the check right the server refuses the check of every model.
    void checkNeedsTheRight_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("form");
        QTest::newRow("send to factory") << "GoodsOutFactory" << "frmGoodsOutFactory";
        QTest::newRow("back from factory") << "GoodsReturnFactory" << "frmGoodsReturnFactory";
        QTest::newRow("settlement") << "GoodsInSettlement" << "frmGoodsInSettlement";
    }
    void checkNeedsTheRight()
    {
        QFETCH(QString, model);
        QFETCH(QString, form);
        testdb::superExec(db, "update tbRoleRight set allow_check = 0 where role_no = 'ADMIN' and model_no = $1", {form});
        const QString refused = check(model, QStringLiteral("NOSUCH"), 1);
        testdb::superExec(db, "update tbRoleRight set allow_check = -1 where role_no = 'ADMIN' and model_no = $1", {form});
        QCOMPARE(refused, QStringLiteral("main.operate.noRight"));
    }
};

QTEST_MAIN(TestFactoryServer)
#include "tst_factory_server.moc"
