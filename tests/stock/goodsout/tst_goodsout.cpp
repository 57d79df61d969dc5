// Goods out, goods return and move-to-counter against a real database: what a save refuses and what it
// takes from stock, what a check posts and an uncheck gives back or refuses, two workstations at once,
// rights and shops on the server; and the windows' own rules, driven through their controls.

#include "BoundCombo.h"
#include "BoundText.h"
#include "DataAccessor.h"
#include "DataSet.h"
#include "ErrorState.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "StockCommonRegistration.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmGoodsMoveBox.h"
#include "frmGoodsOut.h"
#include "frmGoodsReturn.h"
#include "frmSerFilter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

namespace {

using Line = QMap<QString, QString>;

// Shown where a user's hands reach it.
void showForHands(BillWindow& w)
{
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.resize(1300, 700);
    w.show();
}

// Shop D010101 (counter S1 with trays S1B1, S1B2; counter S3 with tray S3B1) and shop D010102 (S2,
// S2B1). Single rings R1-R7 in S1B1 (cost 800, 3 g), R9 in the other shop, R8 a piece without stock;
// CH1 counted goods (10 pieces, 20 g, cost 500) and AU1 kept by weight (30 g, cost 9000), both in S1B1.
// Customers C0001 and C0002. TB2 works in D010102 and sees only it.
const char* const kFixture = R"SQL(
set role tavaro_owner;
insert into tbKind_dtl (type_no, kind_no, kind_name, remark) values ('cust_kind', '01', '零售客户', 'C')
on conflict (type_no, kind_no) do update set remark = 'C';
insert into tbcustomer (cust_no, cust_name, cust_kind_no) values ('C0001', '张三', '01'), ('C0002', '李四', '01');
insert into tbStoreBox (no, name, parent_no, seq_no, kind) values
  ('S1', '黄金柜', 'D010101', 1, 0), ('S1B1', '一号盘', 'S1', 1, 1), ('S1B2', '二号盘', 'S1', 2, 1),
  ('S3', '钻石柜', 'D010101', 2, 0), ('S3B1', '钻石盘', 'S3', 1, 1),
  ('S2', '测试柜', 'D010102', 1, 0), ('S2B1', '甲盘', 'S2', 1, 1);
insert into tbGoods (ser_no, type, goods_id, goods_name, stock_manage_no, is_single, cost, label_prc, unit_label_prc)
select 'R' || n, 'goods', 'GR01', '足金戒指', 4, -1, 800, 1500, 0 from generate_series(1, 9) n;
insert into tbGoods (ser_no, type, goods_id, goods_name, stock_manage_no, is_single, cost, label_prc, unit_label_prc)
values ('CH1', 'goods', 'CH01', '银链', 0, 0, 500, 0, 80), ('AU1', 'goods', 'AU01', '足金料', 1, 0, 9000, 0, 0);
select fn_stock_put(s, d, st, b, '', q, w, w, c,
                    jsonb_build_object('model', 'GoodsIn', 'form_name', 'frmGoodsIn', 'bill_no', 'RK0001',
                                       'empl_no', 'ADMIN', 'flow_type', 'in'))
  from (values ('CH1', 'D010101', 'S1', 'S1B1', 10, 20, 500), ('AU1', 'D010101', 'S1', 'S1B1', 0, 30, 9000),
               ('R9', 'D010102', 'S2', 'S2B1', 1, 3, 800)) t(s, d, st, b, q, w, c);
select fn_stock_put('R' || n, 'D010101', 'S1', 'S1B1', '', 1, 3, 3, 800,
                    jsonb_build_object('model', 'GoodsIn', 'form_name', 'frmGoodsIn', 'bill_no', 'RK0001',
                                       'empl_no', 'ADMIN', 'flow_type', 'in'))
  from generate_series(1, 7) n;
update tbRoleRight set allow_autocheck = 0
 where model_no in ('frmGoodsOut', 'frmGoodsReturn', 'frmGoodsMoveBox');
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_add, allow_edit, allow_dele, allow_check,
                         allow_uncheck, allow_cost)
select 'TBCLERK', m, 4, -1, -1, -1, -1, 0, 0, 0 from unnest(array['frmGoodsOut', 'frmGoodsReturn', 'frmGoodsMoveBox']) m
on conflict (role_no, model_no) do update set right_level = 4, allow_run = -1, allow_add = -1, allow_check = 0,
  allow_autocheck = 0;
)SQL";

Line outHeader(const QString& cust = QStringLiteral("C0001"), const QString& dept = QStringLiteral("D010101"))
{
    return {{"bill_date", "2024-03-05 10:00:00"}, {"dept_no", dept}, {"cust_no", cust}, {"goods_out_type_no", "01"}};
}

// A stock line as the window sends it after a look-up; the cost typed here is never the stored one.
Line piece(const QString& ser, const QString& qty = QStringLiteral("1"), const QString& wgt = QStringLiteral("0"),
           const QString& box = QStringLiteral("S1B1"))
{
    return {{"ser_no", ser}, {"qty", qty}, {"wgt", wgt}, {"box_no", box}, {"cost", "1"}};
}

struct ModelSql
{
    QString oprt, check;
};

ModelSql sqlOf(const QString& model)
{
    return {QStringLiteral("select * from sp_%1_oprt(operatemode => $1, keyvalue => $2, operator => $3, main => $4, "
                           "grid => $5)")
                .arg(model),
            QStringLiteral("select * from sp_%1_check(operator => $1, keyvalue => $2, check_value => $3)").arg(model)};
}

QString prefixOf(const QString& model)
{
    return model == u"GoodsOut" ? QStringLiteral("CK") : model == u"GoodsReturn" ? QStringLiteral("HK")
                                                                                     : QStringLiteral("YG");
}

} // namespace

class TestGoodsOut : public QObject
{
    Q_OBJECT
    QString db;
    QString admin;  // session of ADMIN (all shops, every right)
    QString clerk;  // session of TB2 (shop D010102 only, no check right)
    std::unique_ptr<tav::ScopedRecordingDialogs> boxes;

    QVariant value(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values);
    }

    tav::StatementResult call(const QString& token, const QString& sql, const QVariantList& values)
    {
        return testdb::concurrently(db, {{token, sql, values}}).front();
    }

    // Saves a new bill of the model as the session's user; its number, or "" with the refusal's key
    // (and the error text in *text).
    QString save(const QString& model, const Line& header, const QList<Line>& lines, QString* key = nullptr,
                 const QString& token = {}, QString* text = nullptr)
    {
        const QString table = QStringLiteral("tb") + model;
        const QString before = value(QStringLiteral("select coalesce(max(bill_no), '') from %1").arg(table)).toString();
        const auto r = call(token.isEmpty() ? admin : token, sqlOf(model).oprt,
                            {"NEW", prefixOf(model), QString(), testdb::requestDoc({header}), testdb::requestDoc(lines)});
        if (key)
            *key = r.ok ? QString() : r.error.hint;
        if (text)
            *text = r.ok ? QString() : r.error.description;
        if (!r.ok)
            return {};
        const QString after = value(QStringLiteral("select max(bill_no) from %1").arg(table)).toString();
        return after != before ? after : QString();
    }

    // Checks (1) or unchecks (0); "" when done, else the refusal's key.
    QString check(const QString& model, const QString& bill, int v, const QString& token = {})
    {
        const auto r = call(token.isEmpty() ? admin : token, sqlOf(model).check, {QString(), bill, v});
        return r.ok ? QString() : r.error.hint;
    }

    // Stock of a serial as "store/box qty wgt cost" per row of its shop(s).
    QString stock(const QString& ser)
    {
        return value(QStringLiteral("select string_agg(format('%s/%s %s %s %s', store_no, box_no, qty::numeric(18,1), "
                                    "wgt::numeric(18,1), cost::numeric(18,2)), '; ' order by dept_no, store_no, box_no) "
                                    "from tbGoodsStock where ser_no = $1"),
                     {ser})
            .toString();
    }

    int returnable(const QString& ser, const QString& dept, const QString& cust, QString* outNo = nullptr)
    {
        auto ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_GoodsOut_Get"),
                                                         {"ser_no", ser, "dept_no", dept, "cust_no", cust});
        if (!ds)
            return -1;
        auto rs = ds->GetResult(QStringLiteral("result"));
        if (outNo && rs && rs->count())
            *outNo = rs->value(0, QStringLiteral("goods_out_no")).toString();
        return rs ? rs->count() : -1;
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superFile(db, QStringLiteral("tests/db/test_model.sql"), &err), qPrintable(err));
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kFixture), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        clerk = testdb::login(QStringLiteral("TB2"), QStringLiteral("test1"));
        admin = testdb::login();
        QVERIFY(!clerk.isEmpty() && !admin.isEmpty());
        boxes = std::make_unique<tav::ScopedRecordingDialogs>();
        RegisterStockCommonWindows(); // the pickers behind the windows' buttons
    }

    void cleanupTestCase()
    {
        boxes.reset();
        ReleaseSharedHelper();
    }

    // Single pieces, counted goods and goods kept by weight leave the shop's stock by exactly the
    // amounts of the lines, at the costs the server takes from stock; the uncheck puts them back.
    void goodsOutTakesTheLinesAndUncheckRestoresThem()
    {
        QString key;
        const QString bill = save(QStringLiteral("GoodsOut"), outHeader(),
                                  {piece("R1", "1", "0"), piece("CH1", "3", "0"), piece("AU1", "0", "12.5")}, &key);
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        QCOMPARE(value("select string_agg(format('%s %s %s %s', ser_no, qty::numeric(18,1), wgt::numeric(18,1), "
                       "cost::numeric(18,2)), ', ' order by ser_no) from tbGoodsOut_dtl where bill_no = $1", {bill})
                     .toString(),
                 QStringLiteral("AU1 0.0 12.5 3750.00, CH1 3.0 6.0 150.00, R1 1.0 3.0 800.00"));
        QCOMPARE(stock("R1"), QStringLiteral("S1/S1B1 1.0 3.0 800.00")); // saving posts nothing

        QCOMPARE(check(QStringLiteral("GoodsOut"), bill, 1), QString());
        QCOMPARE(stock("R1"), QString());
        QCOMPARE(stock("CH1"), QStringLiteral("S1/S1B1 7.0 14.0 350.00"));
        QCOMPARE(stock("AU1"), QStringLiteral("S1/S1B1 0.0 17.5 5250.00"));
        QCOMPARE(value("select string_agg(distinct flow_type, ',') || count(*) from tbStockFlow "
                       "where model = 'GoodsOut' and bill_no = $1", {bill}).toString(),
                 QStringLiteral("out3"));

        QCOMPARE(check(QStringLiteral("GoodsOut"), bill, 0), QString());
        QCOMPARE(stock("R1"), QStringLiteral("S1/S1B1 1.0 3.0 800.00"));
        QCOMPARE(stock("CH1"), QStringLiteral("S1/S1B1 10.0 20.0 500.00"));
        QCOMPARE(stock("AU1"), QStringLiteral("S1/S1B1 0.0 30.0 9000.00"));
    }

    void saveRefusesAndStoresNothing_data()
    {
        QTest::addColumn<QString>("cust");
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("named"); // what the error text must name
        QTest::newRow("no customer") << "" << QList<Line>{piece("R2")} << "main.mustInput.empty" << "";
        QTest::newRow("unknown customer") << "C9999" << QList<Line>{piece("R2")} << "main.cust.notExists" << "C9999";
        // a save is told where the goods are, in its own words (a save is no check)
        QTest::newRow("piece of another shop") << "C0001" << QList<Line>{piece("R9", "1", "0", "S2B1")}
                                               << "stock.line.notInShop" << "R9";
        QTest::newRow("piece no longer in stock") << "C0001" << QList<Line>{piece("R2"), piece("R8")}
                                                  << "stock.line.notInShop" << "R8";
        QTest::newRow("more than the counted stock") << "C0001" << QList<Line>{piece("CH1", "11")}
                                                     << "stock.line.short" << "CH1";
        QTest::newRow("weight goods without weight") << "C0001" << QList<Line>{piece("AU1", "1", "0")}
                                                     << "stock.line.nothing" << "AU1";
        QTest::newRow("single piece twice") << "C0001" << QList<Line>{piece("R2"), piece("r2")}
                                            << "main.singleSerNo.remainExit" << "R2";
        QTest::newRow("unknown serial") << "C0001" << QList<Line>{piece("NOPE")} << "main.serNo.notExists" << "NOPE";
    }

    void saveRefusesAndStoresNothing()
    {
        QFETCH(QString, cust);
        QFETCH(QList<Line>, lines);
        QFETCH(QString, key);
        QFETCH(QString, named);
        const int bills = value("select count(*) from tbGoodsOut").toInt();
        QString got, text;
        QCOMPARE(save(QStringLiteral("GoodsOut"), outHeader(cust), lines, &got, {}, &text), QString());
        QCOMPARE(got, key);
        QVERIFY2(text.contains(named, Qt::CaseInsensitive), qPrintable(text));
        QCOMPARE(value("select count(*) from tbGoodsOut").toInt(), bills);
    }

    // Two workstations check goods outs of the same piece at once: one takes it, the other is refused
    // naming the serial, and the piece left stock once.
    void twoWorkstationsCheckOutsOfOnePiece()
    {
        QString key;
        const QString a = save(QStringLiteral("GoodsOut"), outHeader(), {piece("R3")}, &key);
        const QString b = save(QStringLiteral("GoodsOut"), outHeader(QStringLiteral("C0002")), {piece("R3")}, &key);
        QVERIFY2(!a.isEmpty() && !b.isEmpty(), qPrintable(key));
        const auto results = testdb::concurrently(
            db, {{admin, sqlOf("GoodsOut").check, {QString(), a, 1}}, {admin, sqlOf("GoodsOut").check, {QString(), b, 1}}});
        QStringList refused;
        for (const auto& r : results)
            if (!r.ok)
                refused << r.error.hint + QLatin1Char(' ') + QString(r.error.description.contains("R3") ? "R3" : "");
        QCOMPARE(refused, QStringList{QStringLiteral("main.billCheck.errorStock R3")});
        QCOMPARE(value("select count(*) from tbStockFlow where ser_no = 'R3' and flow_type = 'out'").toInt(), 1);
        QCOMPARE(stock("R3"), QString());
        QCOMPARE(value("select sum(check_status) from tbGoodsOut where bill_no in ($1, $2)", {a, b}).toInt(), 1);
    }

    // A return finds only lines of checked goods outs of that customer and shop; partial returns of
    // counted and weighed goods never add up to more than went out, even when checked at once; once a
    // return is checked, the goods out can no longer be unchecked.
    void returnsStayWithinWhatWentOut()
    {
        QString key;
        const QString out = save(QStringLiteral("GoodsOut"), outHeader(),
                                 {piece("R4"), piece("CH1", "4"), piece("AU1", "0", "10")}, &key);
        QVERIFY2(!out.isEmpty(), qPrintable(key));
        const QString unchecked = save(QStringLiteral("GoodsOut"), outHeader(), {piece("R5")}, &key);
        QVERIFY(!unchecked.isEmpty());
        QCOMPARE(returnable("R4", "D010101", "C0001"), 0); // not checked yet
        QCOMPARE(check(QStringLiteral("GoodsOut"), out, 1), QString());

        QString found;
        QCOMPARE(returnable("R4", "D010101", "C0001", &found), 1);
        QCOMPARE(found, out);
        QCOMPARE(returnable("r4", "D010101", "C0002"), 0); // another customer
        QCOMPARE(returnable("R4", "D010102", "C0001"), 0); // another shop
        QCOMPARE(returnable("R4", "D010101", ""), 0);      // no customer chosen
        QCOMPARE(returnable("R5", "D010101", "C0001"), 0); // its goods out is not checked

        const Line header{{"bill_date", "2024-03-06 10:00:00"}, {"dept_no", "D010101"}, {"store_no", "S1"},
                          {"box_no", "S1B2"}, {"cust_no", "C0001"}};
        auto back = [&](const QString& ser, int seq, const QString& qty, const QString& wgt) {
            return Line{{"ser_no", ser}, {"goods_out_no", out}, {"goods_out_seq_no", QString::number(seq)},
                        {"qty", qty}, {"wgt", wgt}, {"cost", "1"}};
        };
        // lines of out are numbered in document order: R4 1, CH1 2, AU1 3
        const QString first = save(QStringLiteral("GoodsReturn"), header,
                                   {back("R4", 1, "1", "0"), back("CH1", 2, "1", "9"), back("AU1", 3, "0", "4")}, &key);
        QVERIFY2(!first.isEmpty(), qPrintable(key));
        QCOMPARE(value("select string_agg(format('%s %s %s %s', ser_no, qty::numeric(18,1), wgt::numeric(18,1), "
                       "cost::numeric(18,2)), ', ' order by ser_no) from tbGoodsReturn_dtl where bill_no = $1", {first})
                     .toString(),
                 QStringLiteral("AU1 0.0 4.0 1200.00, CH1 1.0 2.0 50.00, R4 1.0 3.0 800.00"));
        QCOMPARE(check(QStringLiteral("GoodsReturn"), first, 1), QString());
        QCOMPARE(stock("R4"), QStringLiteral("S1/S1B2 1.0 3.0 800.00"));

        // another customer's return of these lines, and more than is left, are refused at save
        Line other = header;
        other["cust_no"] = "C0002";
        QCOMPARE(save(QStringLiteral("GoodsReturn"), other, {back("CH1", 2, "1", "0")}, &key), QString());
        QCOMPARE(key, QStringLiteral("goodsout.goods.noStock"));
        QCOMPARE(save(QStringLiteral("GoodsReturn"), header, {back("CH1", 2, "4", "0")}, &key), QString());
        QCOMPARE(key, QStringLiteral("goodsReturn.amount.exceed"));
        QCOMPARE(save(QStringLiteral("GoodsReturn"), header, {back("R4", 1, "1", "0")}, &key), QString());
        QCOMPARE(key, QStringLiteral("goodsout.goods.noStock")); // already back

        // two returns of all that is left, checked at once: one of them
        const QString a = save(QStringLiteral("GoodsReturn"), header, {back("CH1", 2, "3", "0"), back("AU1", 3, "0", "6")});
        const QString b = save(QStringLiteral("GoodsReturn"), header, {back("CH1", 2, "3", "0"), back("AU1", 3, "0", "6")});
        QVERIFY(!a.isEmpty() && !b.isEmpty());
        QStringList refused;
        for (const auto& r : testdb::concurrently(db, {{admin, sqlOf("GoodsReturn").check, {QString(), a, 1}},
                                                       {admin, sqlOf("GoodsReturn").check, {QString(), b, 1}}}))
            if (!r.ok)
                refused << r.error.hint;
        QCOMPARE(refused, QStringList{QStringLiteral("goodsReturn.amount.exceed")});
        QCOMPARE(value("select format('%s %s', sum(returned_qty)::numeric(18,1), sum(returned_wgt)::numeric(18,1)) "
                       "from tbGoodsOut_dtl where bill_no = $1 and ser_no in ('CH1', 'AU1')", {out}).toString(),
                 QStringLiteral("4.0 18.0")); // CH1 4 pieces and their 8 g, AU1 10 g: what went out
        QCOMPARE(stock("CH1"), QStringLiteral("S1/S1B1 6.0 12.0 300.00; S1/S1B2 4.0 8.0 200.00"));
        QCOMPARE(returnable("CH1", "D010101", "C0001"), 0);

        // the goods out cannot be unchecked any more, and the refusal changes nothing
        const QString before = stock("CH1") + stock("R4");
        QCOMPARE(check(QStringLiteral("GoodsOut"), out, 0), QStringLiteral("main.bill.referenced"));
        QCOMPARE(value("select check_status from tbGoodsOut where bill_no = $1", {out}).toInt(), 1);
        QCOMPARE(stock("CH1") + stock("R4"), before);
        // unchecking the return gives the amounts back to the goods out line
        QCOMPARE(check(QStringLiteral("GoodsReturn"), first, 0), QString());
        QCOMPARE(returnable("R4", "D010101", "C0001"), 1);
    }

    // Move to counter: the pieces stand at the target after the check and their history shows the
    // move; the uncheck puts them back unless they moved on since.
    void moveToCounterAndBack()
    {
        const Line header{{"bill_date", "2024-03-07 10:00:00"}, {"dept_no", "D010101"}, {"store_no", "S3"},
                          {"box_no", "S3B1"}};
        QString key;
        QCOMPARE(save(QStringLiteral("GoodsMoveBox"), Line{{"dept_no", "D010101"}, {"store_no", "S2"}}, {piece("R6")}, &key),
                 QString());
        QCOMPARE(key, QStringLiteral("main.store.notInDept"));
        QCOMPARE(save(QStringLiteral("GoodsMoveBox"), Line{{"dept_no", "D010101"}, {"store_no", "S1"}, {"box_no", "S1B1"}},
                      {piece("R6")}, &key),
                 QString());
        QCOMPARE(key, QStringLiteral("goodsMoveBox.samePlace"));

        const QString bill = save(QStringLiteral("GoodsMoveBox"), header, {piece("R6"), piece("CH1", "2")}, &key);
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        QCOMPARE(check(QStringLiteral("GoodsMoveBox"), bill, 1), QString());
        QCOMPARE(stock("R6"), QStringLiteral("S3/S3B1 1.0 3.0 800.00"));
        QCOMPARE(stock("CH1"), QStringLiteral("S1/S1B1 4.0 8.0 200.00; S1/S1B2 3.0 6.0 150.00; S3/S3B1 2.0 4.0 100.00"));
        QCOMPARE(value("select string_agg(format('%s>%s', from_box, to_box), ',') from tbStockFlow "
                       "where ser_no = 'R6' and flow_type = 'move'").toString(),
                 QStringLiteral("S1B1>S3B1"));

        QCOMPARE(check(QStringLiteral("GoodsMoveBox"), bill, 0), QString());
        QCOMPARE(stock("R6"), QStringLiteral("S1/S1B1 1.0 3.0 800.00"));
        QCOMPARE(check(QStringLiteral("GoodsMoveBox"), bill, 1), QString());

        const QString onward = save(QStringLiteral("GoodsMoveBox"),
                                    Line{{"dept_no", "D010101"}, {"store_no", "S1"}, {"box_no", "S1B2"}},
                                    {piece("R6", "1", "0", "S3B1")}, &key);
        QVERIFY2(!onward.isEmpty(), qPrintable(key));
        QCOMPARE(check(QStringLiteral("GoodsMoveBox"), onward, 1), QString());
        QCOMPARE(check(QStringLiteral("GoodsMoveBox"), bill, 0), QStringLiteral("main.billCheck.errorStock"));
        QCOMPARE(stock("R6"), QStringLiteral("S1/S1B2 1.0 3.0 800.00"));
    }

    // The server refuses a user of another shop and a user without the check right, whatever the
    // window would have allowed.
    void otherShopAndMissingRightRefusedByTheServer()
    {
        QString key;
        QCOMPARE(save(QStringLiteral("GoodsOut"), outHeader(), {piece("R7")}, &key, clerk), QString());
        QCOMPARE(key, QStringLiteral("main.dept.noRight"));
        const auto get = call(clerk, QStringLiteral("select * from sp_goodsout_get(ser_no => $1, dept_no => $2, cust_no => $3)"),
                              {"R4", "D010101", "C0001"});
        QVERIFY(!get.ok);
        QCOMPARE(get.error.hint, QStringLiteral("main.dept.noRight"));

        const QString own = save(QStringLiteral("GoodsOut"), outHeader(QStringLiteral("C0001"), QStringLiteral("D010102")),
                                 {piece("R9", "1", "0", "S2B1")}, &key, clerk);
        QVERIFY2(!own.isEmpty(), qPrintable(key));
        QCOMPARE(check(QStringLiteral("GoodsOut"), own, 1, clerk), QStringLiteral("main.operate.noRight"));
        QCOMPARE(stock("R9"), QStringLiteral("S2/S2B1 1.0 3.0 800.00"));
        // nor may he check a bill of the head office
        const QString head = save(QStringLiteral("GoodsOut"), outHeader(), {piece("R7")}, &key);
        QVERIFY(!head.isEmpty());
        testdb::superExec(db, "update tbRoleRight set allow_check = -1 where role_no = 'TBCLERK' and model_no = 'frmGoodsOut'");
        QVERIFY(!check(QStringLiteral("GoodsOut"), head, 1, clerk).isEmpty());
        QCOMPARE(stock("R7"), QStringLiteral("S1/S1B1 1.0 3.0 800.00"));
    }

    // ---- the windows ----

    // The return's scan: nothing is sent before a customer is chosen or for an empty scan; a line found
    // fixes the customer; the same serial twice is refused by the window.
    void returnWindowScan()
    {
        QString key;
        const QString out = save(QStringLiteral("GoodsOut"), outHeader(QStringLiteral("C0002")), {piece("R2")}, &key);
        QVERIFY2(!out.isEmpty(), qPrintable(key));
        QCOMPARE(check(QStringLiteral("GoodsOut"), out, 1), QString());

        frmGoodsReturn w;
        showForHands(w);
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        QVERIFY(w.Handler().IsNew());
        QCOMPARE(w.Combo(0)->tag(), QStringLiteral("D010101"));
        tav::GridModel& m = *w.listGrid()->model();
        auto scan = [&](const QString& code) {
            (*boxes)->clear();
            if (!user::type(w.ScanBox(), code) || !user::press(Qt::Key_Return))
                return QStringList{QStringLiteral("the scan could not be typed")};
            return (*boxes)->texts();
        };
        QCOMPARE(scan(QStringLiteral("  ")), QStringList());
        QCOMPARE(scan(QStringLiteral("R2")).size(), 1); // choose a customer first
        QCOMPARE(m.dataRowCount(), 0);

        QVERIFY(user::pick(w.Combo(2), QStringLiteral("C0001")));
        QCOMPARE(scan(QStringLiteral("R2")).size(), 1); // nothing of this customer to return
        QCOMPARE(m.dataRowCount(), 0);
        QVERIFY(w.Combo(2)->isEnabled());

        QVERIFY(user::pick(w.Combo(2), QStringLiteral("C0002")));
        // the piece went out from 一号盘; it comes back to the tray the bill names
        QVERIFY(user::pick(w.Combo(3), QStringLiteral("S3")));
        QVERIFY(user::pick(w.Combo(4), QStringLiteral("S3B1")));
        QCOMPARE(scan(QStringLiteral("r2")), QStringList());
        QCOMPARE(m.dataRowCount(), 1);
        QCOMPARE(m.text(0, m.columnIndex(QStringLiteral("goods_out_no"))), out);
        const auto trayShown = [&m] {
            return m.text(0, m.columnIndex(QStringLiteral("box_no"))) + u'/' +
                   m.text(0, m.columnIndex(QStringLiteral("box_name")));
        };
        QCOMPARE(trayShown(), QStringLiteral("S3B1/钻石盘"));
        QVERIFY(user::pick(w.Combo(3), QStringLiteral("S1")));
        QVERIFY(user::pick(w.Combo(4), QStringLiteral("S1B2")));
        QCOMPARE(trayShown(), QStringLiteral("S1B2/二号盘"));
        QVERIFY(!w.Combo(2)->isEnabled());
        const QStringList again = scan(QStringLiteral("R2"));
        QCOMPARE(again.size(), 1);
        QVERIFY2(again.front().contains(QStringLiteral("R2")), qPrintable(again.front()));
        QCOMPARE(m.dataRowCount(), 1);
    }

    // Declining the delete question leaves the bill shown.
    void returnWindowDeclinedDeleteStays()
    {
        const QString out = save(QStringLiteral("GoodsOut"), outHeader(), {piece("R5")});
        QCOMPARE(check(QStringLiteral("GoodsOut"), out, 1), QString());
        const QString ret = save(QStringLiteral("GoodsReturn"),
                                 {{"dept_no", "D010101"}, {"store_no", "S1"}, {"box_no", "S1B1"}, {"cust_no", "C0001"}},
                                 {{{"ser_no", "R5"}, {"goods_out_no", out}, {"goods_out_seq_no", "1"}, {"qty", "1"}}});
        QVERIFY(!ret.isEmpty());
        const QString later = save(QStringLiteral("GoodsReturn"),
                                   {{"dept_no", "D010101"}, {"store_no", "S1"}, {"box_no", "S1B1"}, {"cust_no", "C0001"}},
                                   {{{"ser_no", "R5"}, {"goods_out_no", out}, {"goods_out_seq_no", "1"}, {"qty", "1"}}});
        QVERIFY(!later.isEmpty());
        frmGoodsReturn w;
        showForHands(w);
        QVERIFY(user::type(&w, QStringLiteral("bill_no"), ret));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(w.KeyControl()->text(), ret);
        (*boxes)->inputs.push_back(std::nullopt);
        QVERIFY(user::click(&w, QStringLiteral("cmddele")));
        QVERIFY((*boxes)->inputs.empty()); // the question was asked
        QCOMPARE(w.KeyControl()->text(), ret);
        QCOMPARE(value("select count(*) from tbGoodsReturn where bill_no = $1", {ret}).toInt(), 1);
    }

    // Scanning the same single piece twice into a goods out leaves one line.
    void goodsOutWindowScansASinglePieceOnce()
    {
        frmGoodsOut w;
        showForHands(w);
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        QVERIFY(w.Handler().IsNew());
        QVERIFY(user::pick(w.Combo(1), QStringLiteral("C0001")));
        QCOMPARE(w.Combo(1)->tag(), QStringLiteral("C0001"));
        for (int i = 0; i < 2; ++i) {
            QVERIFY(user::type(w.ScanBox(), QStringLiteral("R7")));
            QVERIFY(user::click(&w, QStringLiteral("cmdOK")));
        }
        const tav::GridModel& m = *w.listGrid()->model();
        QCOMPARE(m.dataRowCount(), 1);
        QCOMPARE(m.text(0, m.columnIndex(QStringLiteral("box_no"))), QStringLiteral("S1B1"));
    }

    // The scan box takes scans only while a bill is entered or edited: in a shown bill (goods out,
    // return, move to a counter) it is closed and says why; Edit opens it and a scan adds the line.
    void scanBoxFollowsTheMode()
    {
        const QString why = QString::fromUtf8("不允许此操作，请在编辑或新建状态下进行此操作");
        const QString out = save(QStringLiteral("GoodsOut"), outHeader(), {piece("R7")});
        QVERIFY(!out.isEmpty());
        frmGoodsReturn ret;
        frmGoodsMoveBox move;
        frmGoodsOut w;
        for (BillWindow* b : std::initializer_list<BillWindow*>{&ret, &move, &w}) {
            b->setAttribute(Qt::WA_DeleteOnClose, false);
            b->resize(1300, 700);
            b->show();
            QVERIFY(b->Handler().isView());
            QVERIFY2(!user::whyNotUsable(b->ScanBox(), true).isEmpty(), qPrintable(b->objectName()));
            QVERIFY(!user::whyNotUsable(b->Button("cmdOK"), false).isEmpty());
            QCOMPARE(b->ScanBox()->toolTip(), why);
            // the hint is read whole: in the box itself only while it fits there
            const QString shown = b->ScanBox()->placeholderText();
            QVERIFY2(shown.isEmpty() || b->ScanBox()->fontMetrics().horizontalAdvance(shown) < b->ScanBox()->width(),
                     qPrintable(b->objectName()));
        }
        QVERIFY(user::type(&w, QStringLiteral("bill_no"), out));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(w.KeyControl()->text(), out);
        QVERIFY(!user::whyNotUsable(w.ScanBox(), true).isEmpty());

        QVERIFY(user::click(&w, QStringLiteral("cmdedit")));
        QVERIFY(w.Handler().IsUpdate());
        QCOMPARE(w.ScanBox()->toolTip(), QString());
        QVERIFY(user::type(&w, QStringLiteral("txtInput"), QStringLiteral("R6")));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(w.listGrid()->model()->dataRowCount(), 2);
        QCOMPARE(user::focusedName(), QStringLiteral("txtInput"));
    }

    // A goods out put together through its own buttons: the serial filter lists the shop's rings, the
    // stock picker adds counted goods after them, and the save sends what the grid shows with the
    // customer chosen.
    void goodsOutThroughItsPickers()
    {
        frmGoodsOut w;
        showForHands(w);
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        QVERIFY(user::pick(w.Combo(1), QStringLiteral("C0002")));
        QVERIFY(user::click(&w, QStringLiteral("cmdFilterSerNo")));
        frmSerFilter& filter = frmSerFilter::Instance();
        QVERIFY(filter.isVisible());
        QVERIFY(user::click(&filter, QStringLiteral("cmdClear")));
        QVERIFY(user::type(filter.Text(1), QStringLiteral("R1")));
        QVERIFY(user::type(filter.Text(2), QStringLiteral("R9")));
        QVERIFY(user::click(&filter, QStringLiteral("cmdOK")));
        filter.close();
        const tav::Grid& g = *w.listGrid();
        const int rings = g.model()->dataRowCount();
        QVERIFY2(rings > 0, qPrintable((*boxes)->texts().join(u'|')));
        for (int r = 0; r < rings; ++r)
            QVERIFY(user::cellText(&g, r, QStringLiteral("ser_no")).startsWith(u'R'));

        QVERIFY(user::click(&w, QStringLiteral("cmdInputSerNo")));
        QWidget* picker = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == u"frmGoodsStockShow" && top->isVisible())
                picker = top;
        QVERIFY(picker);
        QVERIFY(user::type(picker, QStringLiteral("txtInput"), QStringLiteral("CH1")));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(user::focusedName(), QStringLiteral("txt_qty"));
        QVERIFY(user::typeHere(QStringLiteral("2")));
        QVERIFY(user::click(picker, QStringLiteral("cmdOK")));
        picker->close();
        QCOMPARE(g.model()->dataRowCount(), rings + 1);
        QCOMPARE(user::cellText(&g, rings, QStringLiteral("ser_no")), QStringLiteral("CH1"));

        (*boxes)->clear();
        QVERIFY(user::click(&w, QStringLiteral("cmdsave")));
        QVERIFY2(w.Handler().isView(), qPrintable((*boxes)->texts().join(u'|')));
        const QString bill = w.KeyControl()->text().trimmed();
        QCOMPARE(value("select cust_no from tbGoodsOut where bill_no = $1", {bill}).toString(), QStringLiteral("C0002"));
        QStringList shown;
        for (int r = 0; r < g.rowCount(); ++r)
            if (const QString ser = user::cellText(&g, r, QStringLiteral("ser_no")); !ser.isEmpty())
                shown << ser;
        QCOMPARE(value("select string_agg(ser_no, ',' order by seq_no) from tbGoodsOut_dtl where bill_no = $1", {bill})
                     .toString(),
                 shown.join(u','));
        QCOMPARE(value("select qty::int from tbGoodsOut_dtl where bill_no = $1 and ser_no = 'CH1'", {bill}).toInt(), 2);
    }

    // The target counter and tray the user picks reach the server with the scanned piece, and the check
    // puts the piece there.
    void moveBoxTakesThePickedCounterAndTray()
    {
        const QString ring = value("select min(ser_no) from tbGoodsStock where dept_no = 'D010101' and box_no = 'S1B1' "
                                   "and ser_no like 'R%'")
                                 .toString();
        QVERIFY(!ring.isEmpty());
        frmGoodsMoveBox w;
        showForHands(w);
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        QCOMPARE(w.Combo(0)->tag(), QStringLiteral("D010101"));
        QVERIFY(user::pick(w.Combo(1), QStringLiteral("S3")));
        QVERIFY(user::pick(w.Combo(2), QStringLiteral("S3B1")));
        QVERIFY(user::type(w.ScanBox(), ring));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(user::cellText(w.listGrid(), 0, QStringLiteral("ser_no")), ring);
        (*boxes)->clear();
        QVERIFY(user::click(&w, QStringLiteral("cmdsave")));
        QVERIFY2(w.Handler().isView(), qPrintable((*boxes)->texts().join(u'|')));
        const QString bill = w.KeyControl()->text().trimmed();
        QCOMPARE(value("select store_no || '/' || box_no from tbGoodsMoveBox where bill_no = $1", {bill}).toString(),
                 QStringLiteral("S3/S3B1"));
        QVERIFY(user::click(&w, QStringLiteral("cmdcheck")));
        QCOMPARE(stock(ring), QStringLiteral("S3/S3B1 1.0 3.0 800.00"));
        // the next new bill's target is chosen anew: nothing of the bill shown before stays
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        QCOMPARE(w.Combo(1)->tag() + w.Combo(2)->tag(), QString());
        QCOMPARE(w.Combo(1)->text() + w.Combo(2)->text(), QString());
        (*boxes)->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(&w, QStringLiteral("cmdcancel")));
    }

    // Only the lines that hold a piece are numbered, in their order.
    void moveBoxNumbersFilledLinesOnly()
    {
        frmGoodsMoveBox w;
        // lines as a save finds them, numbered by the window itself
        tav::GridModel& m = *w.listGrid()->model();
        m.clear(5);
        const int ser = m.columnIndex(QStringLiteral("ser_no"));
        const int seq = m.columnIndex(QStringLiteral("seq_no"));
        m.setText(0, ser, QStringLiteral("R1"));
        m.setText(1, seq, QStringLiteral("7"));
        m.setText(2, ser, QStringLiteral("CH1"));
        w.NumberLines();
        QStringList numbers;
        for (int r = 0; r < m.rowCount(); ++r)
            numbers << m.text(r, seq);
        QCOMPARE(numbers, (QStringList{"1", "", "2", "", ""}));
    }
};

QTEST_MAIN(TestGoodsOut)
#include "tst_goodsout.moc"
