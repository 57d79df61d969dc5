// The money the server decides whatever a till sends, called as the till calls it with its own login:
// a selling bill's day (the date right, never a day to come) and prices judged never looser than
// today's; a piece by label plus metal floored at the day's price of its metal, not its label price,
// and one of a metal without a day's price held; trade-ins into a tray never wait for another till's
// open transaction, whatever it sets in its session, a check whose tray or piece another transaction
// really holds answers busy within about a second, a holder left idle, or holding past the bound while it
// works, is ended, a long check never, and nine tills waiting slow nobody else; the uncheck of a
// return against a new sale of the same piece, at the same moment, never leaves the piece sold twice;
// and no selling bill sells a line of neither quantity nor weight.

#include "DataAccessor.h"
#include "Decimal.h"
#include "ErrorState.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "PgConnection.h"
#include "SaleFixture.h"
#include "SellingStrategy.h"
#include "TestDb.h"

#include <QDate>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>

#include <thread>

namespace selling_money {

using Line = QMap<QString, QString>;

// A clerk (C1) who sells and checks by himself; a senior clerk (D1) who may also date a bill, but sets
// no selling policy; the manager M1 who sets it; an engraving fee. Gold was kept at 470 two days ago, 700 yesterday and
// 580 today (the fixture's); 18K gold at 435 today; silver has no day's price. A weighed gold chain, an
// 18K pendant labelled 2,000.00 of 2.07 g sold by label plus metal, a silver pendant sold the same
// way, and a trade customer without a discount.
const char* const kSql = R"SQL(
set role tavaro_owner;
insert into tbKind_dtl (type_no, kind_no, kind_name) values
  ('metal', 'AU750', '18K金'), ('metal', 'AG925', '银'), ('balance_type', '01', '月结')
on conflict do nothing;
insert into tbRole (role_no, role_name) values ('CLERK', '营业员'), ('SENIOR', '资深营业员'), ('MGR', '店长');
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, role_no) values
  ('C1', '营业员', crypt('clerk-pass', gen_salt('bf', 4)), 'D010101', 'CLERK'),
  ('D1', '资深营业员', crypt('senior-pass', gen_salt('bf', 4)), 'D010101', 'SENIOR'),
  ('M1', '店长甲', crypt('m1-pass', gen_salt('bf', 4)), 'D010101', 'MGR');
insert into tbRoleRight (role_no, model_no, allow_run, allow_add, allow_edit, allow_check, allow_uncheck, allow_data)
select r.role_no, f, -1, -1, -1, -1, -1, case when r.role_no = 'CLERK' then 0 else -1 end
  from unnest(array['CLERK', 'SENIOR', 'MGR']) r(role_no)
 cross join unnest(array['frmGoodsSale', 'frmGoodsWholesale', 'frmGoodsSelfSale']) f;
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_edit)
select 'MGR', f, 4, -1, -1 from unnest(array['frmGoodsPrice', 'frmTempGoodsPrice', 'frmDiscount']) f;
insert into tbGoldPrice (price_date, metal_no, price) values
  (current_date - 2, 'AU', 470), (current_date - 1, 'AU', 700), (current_date, 'AU750', 435);
insert into tbcustomer (cust_no, cust_name, cust_kind_no, wholesale_discount) values ('K1', '金店甲', '02', 1);
insert into tbGoods (ser_no, type, goods_id, goods_name, sale_type_no, is_single, status, label_prc, unit_label_prc)
  values ('FEEW', 'fee', 'F1', '刻字费', 0, 0, 1, 50, 50);
insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_type_no, stock_manage_no,
                     is_single, status, wgt, metal_wgt, label_prc, sale_wage, cost) values
  ('WAU', 'G1', '足金手链', '01', 'AU', 'R', 1, 4, -1, 0, 10, 10, 0, 0, 4000),
  ('K18P', 'K18P01', '18K金吊坠', '01', 'AU750', 'R', 16, 4, -1, 0, 2.07, 2.07, 2000, 0, 1200),
  ('AGP', 'AGP01', '银吊坠', '01', 'AG925', 'R', 16, 4, -1, 0, 5, 5, 300, 0, 100);
insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, is_single, qty, wgt, metal_wgt, cost) values
  ('WAU', 'D010101', 'C1', 'C1T1', -1, 1, 10, 10, 4000),
  ('K18P', 'D010101', 'C1', 'C1T1', -1, 1, 2.07, 2.07, 1200),
  ('AGP', 'D010101', 'C1', 'C1T1', -1, 1, 5, 5, 100),
  -- old gold taken in before: the tray's bulk row of it
  ('MTR', 'D010101', 'C1', 'C1T1', 0, 0, 20, 20, 11600);
-- silver beads kept in bulk by the piece: what a line can name and count nothing of; the clerk may give
-- them as gifts for points (the member V1 holds 1,000) and audit the web shop's orders
insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_type_no, stock_manage_no,
                     is_single, status, label_prc, unit_label_prc, cost) values
  ('BEAD', 'B1', '银珠', '01', 'AG925', 'R', 0, 2, 0, 0, 20, 20, 5);
insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, is_single, qty, wgt, metal_wgt, cost) values
  ('BEAD', 'D010101', 'C1', 'C1T1', 0, 50, 50, 50, 250);
insert into tbVIP_points (vip_no, points_type_no, sum_point, current_point) values ('V1', '99', 1000, 1000);
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_add, allow_edit, allow_check, allow_uncheck)
select 'CLERK', f, 1, -1, -1, -1, -1, -1 from unnest(array['frmVipExchangeGift', 'frmOnlineOrderManage']) f;
insert into tbOnlineOrder (ordernumber, onlineorderreference, orderdate, recipientname, totalamount, dept_no) values
  ('WO-1', 'REF-1', localtimestamp(0), '张小明', 40, 'D010101');
insert into tbOnlineOrder_dtl (ordernumber, seq, itemcode, quantity, unitprice, lineamount) values
  ('WO-1', 1, 'BEAD', 2, 20, 40), ('WO-1', 2, 'BEAD', 0, 20, 0);
)SQL";

QString day(int offset) { return QDate::currentDate().addDays(offset).toString(Qt::ISODate) + QStringLiteral(" 10:00:00"); }

// A line of the engraving fee FEEW at its fee of 50: what each bill kind may carry whatever its date.
Line feeLine() { return Line{{"ser_no", "FEEW"}, {"qty", "1"}, {"sale_type_no", "0"}, {"sale_prc", "50"},
                             {"sale_amt", "50"}, {"discount", "1"}, {"discount_amt", "0"}, {"amt", "50"}}; }

// A retail line of a piece by label plus metal at `prc` a gram, composed as the window composes it.
Line labelPlusMetal(const QString& ser, double wgt, double label, double prc)
{
    const QString metal = QString::number(wgt * prc, 'f', 2);
    const QString amt = QString::number(wgt * prc + label, 'f', 2);
    return Line{{"ser_no", ser}, {"qty", "1"}, {"sale_type_no", "16"}, {"label_prc", QString::number(label)},
                {"sale_prc", QString::number(prc)}, {"metal_amt", metal}, {"sale_amt", amt}, {"discount", "1"},
                {"discount_amt", "0"}, {"amt", amt}};
}

// Old gold MTR into tray `tray`: `wgt` grams at `prc` a gram.
Line oldGold(double wgt, double prc, const QString& tray = QStringLiteral("C1T1"))
{
    const QString amt = QString::number(wgt * prc, 'f', 2);
    return Line{{"ser_no", "MTR"}, {"box_no", tray}, {"wgt", QString::number(wgt)}, {"loss_rate", "0"},
                {"return_wgt", QString::number(wgt)}, {"sale_prc", QString::number(prc)}, {"sale_wage", "0"},
                {"sum_wage", "0"}, {"metal_amt", amt}, {"sale_amt", amt}, {"amt", amt}};
}

} // namespace selling_money

namespace sm = selling_money;

class TestSellingMoney : public QObject
{
    Q_OBJECT
    QString db;
    QString token; // the session of the user logged in last by loginAs
    QString lastPlace; // the place the last refused save named
    QString saleMember; // the member of the retail sales save() makes
    std::unique_ptr<tav::ScopedRecordingDialogs> boxes;

    QVariant superValue(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values);
    }

    void loginAs(const QString& empl, const QString& password)
    {
        testdb::logout();
        token = testdb::login(empl, password);
        QVERIFY(!token.isEmpty());
        ReleaseSharedHelper();
    }

    // Saves a new bill of `model` (GoodsSale, GoodsWholesale, GoodsSelfSale, VipExchangeGift) as the
    // logged-in user: its number, or "" with the refusal's key in *key (and the place it names in
    // lastPlace).
    QString save(const QString& model, const QString& date, const QList<sm::Line>& lines, QString* key = nullptr,
                 const QList<sm::Line>& metal = {})
    {
        sm::Line head{{"bill_date", date}, {"dept_no", "D010101"}, {"remark", ""}};
        QVariantList args{"operatemode", "NEW", "operator", "", "grid", testdb::requestDoc(lines)};
        if (model == u"GoodsWholesale") {
            head.insert({{"cust_no", "K1"}, {"balance_type_no", "01"}, {"metal_prc", metal.isEmpty() ? "0" : metal[0]["sale_prc"]},
                         {"wholesale_discount", "1"}, {"amt", "0"}});
            args << "keyvalue" << "PF" << "metal" << testdb::requestDoc(metal);
        } else if (model == u"GoodsSale") {
            head.insert("vip_no", saleMember);
            args << "keyvalue" << "XS" << "metal" << testdb::requestDoc(metal);
        } else if (model == u"VipExchangeGift") {
            head.insert("vip_no", "V1");
            args << "keyvalue" << "LP";
        } else {
            head.insert("vip_no", "");
            args << "keyvalue" << "ZX";
        }
        args << "main" << testdb::requestDoc({head});
        auto ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_%1_oprt").arg(model), args);
        if (key)
            *key = ds ? QString() : tav::Err::current().hint;
        lastPlace = ds ? QString() : tav::Err::current().place;
        tav::Err::clear();
        auto main = ds ? ds->GetResult(QStringLiteral("main")) : nullptr;
        return main && main->count() ? main->value(0, QStringLiteral("bill_no")).toString() : QString();
    }

    // Checks (1) or unchecks (0) a bill: "" when done, else the refusal's key.
    QString check(const QString& model, const QString& bill, int value)
    {
        auto ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("SP_%1_CHECK").arg(model),
                                                         {"operator", "", "keyvalue", bill, "check_value", value});
        const QString hint = ds ? QString() : tav::Err::current().hint;
        tav::Err::clear();
        return hint;
    }

    // Checks (1) or unchecks (0) a bill as check() does, also giving the text the till is shown.
    QString checkSaying(const QString& model, const QString& bill, int value, QString* text)
    {
        auto ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("SP_%1_CHECK").arg(model),
                                                         {"operator", "", "keyvalue", bill, "check_value", value});
        const QString hint = ds ? QString() : tav::Err::current().hint;
        *text = ds ? QString() : tav::Err::current().description;
        tav::Err::clear();
        return hint;
    }

    // The old gold in tray `tray` as the clerk's stock view shows it (its rows' weight, "" when it has
    // none), and as the ledger of its flows adds up.
    QPair<QString, double> oldGoldIn(const QString& tray)
    {
        auto c = testdb::clientConnection(db, token);
        const auto r = c->exec(QStringLiteral("select sum(wgt)::numeric(18,2)::text from tbGoodsStock_View "
                                              "where ser_no = 'MTR' and box_no = $1"), {tray});
        return {r.ok && r.rows->count() ? r.rows->value(0, 0).toString() : QStringLiteral("?"),
                superValue("select coalesce(sum(f.sign * f.wgt * case when f.to_box = $1 then 1 else -1 end), 0)::float8 "
                           "from tbStockFlow f where f.ser_no = 'MTR' and $1 in (f.to_box, f.from_box)", {tray}).toDouble()};
    }

    int checked(const QString& model, const QString& bill)
    {
        return superValue(QStringLiteral("select check_status from tb%1 where bill_no = $1").arg(model), {bill}).toInt();
    }

    // Checks `bill` again and again, as a clerk does who is told to try later, until it goes through or
    // `withinMs` have passed: whether it went through. Every answer comes within a few seconds and is
    // either done or the busy refusal `busyKey` in the system's words (never a time-out).
    bool checkUntilDone(const QString& bill, const QString& busyKey, int withinMs)
    {
        QElapsedTimer all;
        all.start();
        while (all.elapsed() < withinMs) {
            QElapsedTimer one;
            one.start();
            QString text;
            const QString key = checkSaying(QStringLiteral("GoodsSale"), bill, 1, &text);
            if (one.elapsed() > 5000) {
                qWarning("a check took %lld ms: %s", one.elapsed(), qPrintable(text));
                return false;
            }
            if (key.isEmpty())
                return true;
            if (key != busyKey || !text.contains(QStringLiteral("正被另一台收银机的单据处理"))) {
                qWarning("refused with %s: %s", qPrintable(key), qPrintable(text));
                return false;
            }
            QTest::qWait(300);
        }
        return false;
    }

    // A till's login and the number of its server session, with a connection of its own.
    std::pair<std::unique_ptr<tav::PgConnection>, int> till(const QString& empl, const QString& password)
    {
        const QString tok = testdb::login(empl, password);
        auto c = tok.isEmpty() ? nullptr : testdb::clientConnection(db, tok);
        const auto pid = c ? c->exec(QStringLiteral("select pg_backend_pid()")) : tav::StatementResult{};
        return {std::move(c), pid.ok ? pid.rows->value(0, 0).toInt() : 0};
    }

    // A piece of its own for a test: an 18K pendant as K18P, in stock in C1T1, sold as K18P is.
    QString pendant(const QString& ser)
    {
        superValue("insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_type_no, "
                   "stock_manage_no, is_single, status, wgt, metal_wgt, label_prc, sale_wage, cost) "
                   "select $1, goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_type_no, stock_manage_no, "
                   "is_single, status, wgt, metal_wgt, label_prc, sale_wage, cost from tbGoods where ser_no = 'K18P' returning 1",
                   {ser});
        superValue("insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, is_single, qty, wgt, metal_wgt, cost) "
                   "values ($1, 'D010101', 'C1', 'C1T1', -1, 1, 2.07, 2.07, 1200) returning 1", {ser});
        return ser;
    }

    bool alive(int pid) { return superValue("select count(*) from pg_stat_activity where pid = $1", {pid}).toInt() == 1; }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(sale_fixture::kSql), &err), qPrintable(err));
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(sm::kSql), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        QVERIFY(!testdb::login(QStringLiteral("C1"), QStringLiteral("clerk-pass")).isEmpty());
        ReleaseSharedHelper();
        boxes = std::make_unique<tav::ScopedRecordingDialogs>();
    }

    void cleanupTestCase()
    {
        boxes.reset();
        testdb::logout();
    }

    void init()
    {
        saleMember.clear();
        loginAs(QStringLiteral("C1"), QStringLiteral("clerk-pass"));
    }

    // ---- the day of a selling bill ----

    void sellingBillDate_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("refusal");
        for (const char* model : {"GoodsSale", "GoodsWholesale", "GoodsSelfSale"}) {
            QTest::addRow("%s yesterday by a clerk", model) << model << "C1" << -1 << "goodsSale.date.noRight";
            QTest::addRow("%s tomorrow by a clerk", model) << model << "C1" << 1 << "selling.date.future";
            QTest::addRow("%s tomorrow with the date right", model) << model << "D1" << 1 << "selling.date.future";
            QTest::addRow("%s in three years with the date right", model) << model << "D1" << 1100 << "selling.date.future";
            QTest::addRow("%s yesterday with the date right", model) << model << "D1" << -1 << "";
            QTest::addRow("%s today by a clerk", model) << model << "C1" << 0 << "";
        }
    }

    // Another day than the chain's needs the date right on every selling bill, a day to come nobody's;
    // a refused bill stores nothing.
    void sellingBillDate()
    {
        QFETCH(QString, model);
        QFETCH(QString, user);
        QFETCH(int, offset);
        QFETCH(QString, refusal);
        if (user == u"D1")
            loginAs(QStringLiteral("D1"), QStringLiteral("senior-pass"));
        sm::Line line = sm::feeLine();
        if (model == u"GoodsSelfSale")
            line = sm::Line{{"goods_name", "手工银戒"}, {"qty", "1"}, {"sale_prc", "100"}, {"sale_amt", "100"},
                            {"discount", "1"}, {"discount_amt", "0"}, {"amt", "100"}};
        const int before = superValue(QStringLiteral("select count(*) from tb%1").arg(model)).toInt();
        QString key;
        const QString bill = save(model, sm::day(offset), {line}, &key);
        QCOMPARE(key, refusal);
        QCOMPARE(superValue(QStringLiteral("select count(*) from tb%1").arg(model)).toInt(),
                 before + (refusal.isEmpty() ? 1 : 0));
        if (!bill.isEmpty())
            superValue(QStringLiteral("delete from tb%1 where bill_no = $1 returning 1").arg(model), {bill});
    }

    // No selling bill stands before the shop's books began, not even by the holder of the date right; a
    // fee sale dated in year 1 or 1900 stores nothing.
    void sellingBillBeforeTheBooks_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("date");
        for (const char* model : {"GoodsSale", "GoodsWholesale", "GoodsSelfSale"})
            for (const char* date : {"0001-01-01 10:00:00", "1900-01-01 10:00:00"})
                QTest::addRow("%s %.10s", model, date) << model << date;
    }
    void sellingBillBeforeTheBooks()
    {
        QFETCH(QString, model);
        QFETCH(QString, date);
        loginAs(QStringLiteral("D1"), QStringLiteral("senior-pass"));
        sm::Line line = sm::feeLine();
        if (model == u"GoodsSelfSale")
            line = sm::Line{{"goods_name", "手工银戒"}, {"qty", "1"}, {"sale_prc", "100"}, {"sale_amt", "100"},
                            {"discount", "1"}, {"discount_amt", "0"}, {"amt", "100"}};
        const int before = superValue(QStringLiteral("select count(*) from tb%1").arg(model)).toInt();
        QString key;
        QCOMPARE(save(model, date, {line}, &key), QString());
        QCOMPARE(key, QStringLiteral("main.billDate.beforeBooks"));
        QCOMPARE(superValue(QStringLiteral("select count(*) from tb%1").arg(model)).toInt(), before);
    }

    void refusedSellingBillsSpendNoNumber_data()
    {
        QTest::addColumn<QString>("model");
        for (const char* model : {"GoodsSale", "GoodsWholesale", "GoodsSelfSale"})
            QTest::addRow("%s", model) << model;
    }
    // A selling bill is written under its number at once; the bills refused after their lines were
    // written (a day to come, a day before the books) give it back, so the bill stored after them takes
    // the number after the last one stored.
    void refusedSellingBillsSpendNoNumber()
    {
        QFETCH(QString, model);
        loginAs(QStringLiteral("D1"), QStringLiteral("senior-pass"));
        sm::Line line = sm::feeLine();
        if (model == u"GoodsSelfSale")
            line = sm::Line{{"goods_name", "手工银戒"}, {"qty", "1"}, {"sale_prc", "100"}, {"sale_amt", "100"},
                            {"discount", "1"}, {"discount_amt", "0"}, {"amt", "100"}};
        QString key;
        const QString first = save(model, sm::day(0), {line}, &key);
        QVERIFY2(!first.isEmpty(), qPrintable(key));
        QCOMPARE(save(model, sm::day(1), {line}, &key), QString());
        QCOMPARE(key, QStringLiteral("selling.date.future"));
        QCOMPARE(save(model, QStringLiteral("1900-01-01 10:00:00"), {line}, &key), QString());
        QCOMPARE(key, QStringLiteral("main.billDate.beforeBooks"));
        const QString next = save(model, sm::day(0), {line}, &key);
        QVERIFY2(!next.isEmpty(), qPrintable(key));
        QCOMPARE(next, first.left(2) + QStringLiteral("%1").arg(first.mid(2).toLongLong() + 1, first.size() - 2, 10, QChar(u'0')));
        superValue(QStringLiteral("delete from tb%1 where bill_no in ($1, $2) returning 1").arg(model), {first, next});
    }

    // A piece registered without stock that another shop sold: the clerk scanning it is told it is sold,
    // and the number of the bill that sold it only when he may read that bill (his own shop's). The same
    // for a piece standing on an unchecked bill: another shop's bill comes without its number.
    void soldElsewhereNamesNoBillOfAnotherShop()
    {
        QVERIFY(testdb::superScript(db, QStringLiteral(
            "insert into tbDept (dept_no, dept_name, dept_level, dept_level1, seq_no) values ('D019901', '远方店', 'D0101', 'D01', 9) "
            "on conflict do nothing; "
            "insert into tbGoods (ser_no, goods_id, goods_name, type, is_single, status, label_prc) "
            "values ('PNS', 'G1', '登记无库存件', 'goods', -1, 1, 100) on conflict do nothing; "
            "insert into tbGoodsSale (bill_no, bill_date, dept_no, check_status, create_man, create_date, check_man, check_date) "
            "values ('XSFAR0001', localtimestamp(0), 'D019901', 1, 'ADMIN', localtimestamp(0), 'ADMIN', localtimestamp(0)); "
            "insert into tbGoodsSale_dtl (bill_no, seq_no, ser_no, qty, sale_type_no, discount) values ('XSFAR0001', 1, 'PNS', 1, 0, 1); "
            "insert into tbGoodsWholesale (bill_no, bill_date, dept_no, cust_no, check_status, create_man, create_date) "
            "values ('PFFAR0001', localtimestamp(0), 'D019901', 'K1', 0, 'ADMIN', localtimestamp(0)); "
            "insert into tbGoodsWholesale_dtl (bill_no, seq_no, ser_no, qty, discount) values ('PFFAR0001', 1, 'WAU', 1, 1)")));
        const auto reset = qScopeGuard([&] {
            testdb::superScript(db, QStringLiteral("delete from tbGoodsSale_dtl where bill_no = 'XSFAR0001'; "
                                                   "delete from tbGoodsSale where bill_no = 'XSFAR0001'; "
                                                   "delete from tbGoodsWholesale_dtl where bill_no = 'PFFAR0001'; "
                                                   "delete from tbGoodsWholesale where bill_no = 'PFFAR0001'"));
        });
        const auto scan = [] {
            tav::Err::clear();
            SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_GoodsSale_SerNoUnsold"),
                                                      {QStringLiteral("ser_no"), QStringLiteral("PNS"), QStringLiteral("bill_no"), QString()});
            const QString told = tav::Err::current().hint + u'|' + tav::Err::current().description;
            tav::Err::clear();
            return told;
        };
        const auto onBills = [] {
            const tav::RecordSetPtr rs = SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_GoodsSale_CheckSerNO"),
                                                                                   {QStringLiteral("ser_no"), QStringLiteral("WAU")});
            return rs && rs->count() ? rs->value(0, QStringLiteral("bill_no")).toString() + u'|'
                                           + rs->value(0, QStringLiteral("dept_no")).toString() + u'|'
                                           + rs->value(0, QStringLiteral("bill_kind")).toString()
                                     : QStringLiteral("none");
        };
        // C1 works in 总部 only
        QCOMPARE(scan(), QStringLiteral("goodsSale.serNo.soldElsewhere|条码PNS已售出，不能再次销售！"));
        QCOMPARE(onBills(), QStringLiteral("||批发单"));
        // the same bills in his own shop are his to read
        testdb::superScript(db, QStringLiteral("update tbGoodsSale set dept_no = 'D010101' where bill_no = 'XSFAR0001'; "
                                               "update tbGoodsWholesale set dept_no = 'D010101' where bill_no = 'PFFAR0001'"));
        QVERIFY2(scan().startsWith(QStringLiteral("goodsSale.serNo.sold|")) && scan().contains(QStringLiteral("XSFAR0001")),
                 qPrintable(scan()));
        QCOMPARE(onBills(), QStringLiteral("PFFAR0001|D010101|批发单"));
    }

    void pricesNeverLooserThanToday_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QList<sm::Line>>("lines");
        QTest::addColumn<QList<sm::Line>>("metal");
        QTest::addColumn<QString>("refusal");
        const sm::Line chain475{{"ser_no", "WAU"}, {"qty", "1"}, {"wgt", "10"}, {"metal_wgt", "10"}, {"sale_type_no", "1"},
                                {"sale_prc", "475"}, {"metal_amt", "4750"}, {"sale_amt", "4750"}, {"discount", "1"},
                                {"discount_amt", "0"}, {"amt", "4750"}};
        // yesterday's 700 would credit 7,000 for 5,800 of today's gold
        QTest::newRow("wholesale customer's metal at yesterday's 700")
            << "GoodsWholesale" << -1 << QList<sm::Line>{sm::feeLine()} << QList<sm::Line>{sm::oldGold(10, 700)}
            << "goodsSale.tradeIn.aboveGold";
        QTest::newRow("retail trade-in at yesterday's 700")
            << "GoodsSale" << -1 << QList<sm::Line>{sm::feeLine()} << QList<sm::Line>{sm::oldGold(10, 700)}
            << "goodsSale.tradeIn.aboveGold";
        // two days back gold stood at 470: today's 580 is the floor
        QTest::newRow("weighed gold at 475 dated two days back")
            << "GoodsWholesale" << -2 << QList<sm::Line>{chain475} << QList<sm::Line>{} << "selling.price.belowPolicy";
        QTest::newRow("wholesale customer's metal at today's 580, dated yesterday")
            << "GoodsWholesale" << -1 << QList<sm::Line>{sm::feeLine()} << QList<sm::Line>{sm::oldGold(10, 580)} << "";
    }

    // A bill dated another day by a user with the date right is held for a supervisor wherever it
    // credits more, or charges less, than today's prices allow: the clerk's check is refused and nothing
    // is checked.
    void pricesNeverLooserThanToday()
    {
        QFETCH(QString, model);
        QFETCH(int, offset);
        QFETCH(QList<sm::Line>, lines);
        QFETCH(QList<sm::Line>, metal);
        QFETCH(QString, refusal);
        loginAs(QStringLiteral("D1"), QStringLiteral("senior-pass"));
        QString key;
        const QString bill = save(model, sm::day(offset), lines, &key, metal);
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        QCOMPARE(check(model, bill, 1), refusal);
        QCOMPARE(checked(model, bill), refusal.isEmpty() ? 1 : 0);
        if (refusal.isEmpty())
            QCOMPARE(check(model, bill, 0), QString());
        superValue(QStringLiteral("delete from tb%1 where bill_no = $1 returning 1").arg(model), {bill});
    }

    // ---- fee items on a wholesale bill ----

    // A wholesale customer pays engraving as a retail customer does: a fee on two lines of one bill and
    // on a second bill at once, each at its fee, checked by the clerk alone without stock; below its fee
    // it waits for a supervisor; the return of one gives it back without stock.
    void feeOnWholesale()
    {
        QString key;
        const QString a = save(QStringLiteral("GoodsWholesale"), sm::day(0), {sm::feeLine(), sm::feeLine()}, &key);
        QVERIFY2(!a.isEmpty(), qPrintable(key));
        const QString b = save(QStringLiteral("GoodsWholesale"), sm::day(0), {sm::feeLine()}, &key);
        QVERIFY2(!b.isEmpty(), qPrintable(key));
        QCOMPARE(superValue("select string_agg(format('%s %s %s', qty::int, box_no, amt::numeric(18,2)), ', ' order by seq_no) "
                            "from tbGoodsWholesale_dtl where bill_no = $1", {a}).toString(),
                 QStringLiteral("1  50.00, 1  50.00"));
        QCOMPARE(check(QStringLiteral("GoodsWholesale"), a, 1), QString());
        QCOMPARE(check(QStringLiteral("GoodsWholesale"), b, 1), QString());
        QCOMPARE(superValue("select count(*) from tbGoodsStock where ser_no = 'FEEW'").toInt(), 0);
        QCOMPARE(superValue("select amt::numeric(18,2)::text from tbGoodsWholesale where bill_no = $1", {a}).toString(),
                 QStringLiteral("100.00"));
        // taken back: a refund without stock
        const QString back = save(QStringLiteral("GoodsWholesale"), sm::day(0),
                                  {sm::Line{{"ser_no", "FEEW"}, {"qty", "-1"}, {"goods_sale_no", a}, {"goods_sale_seq_no", "1"}}},
                                  &key);
        QVERIFY2(!back.isEmpty(), qPrintable(key));
        QCOMPARE(check(QStringLiteral("GoodsWholesale"), back, 1), QString());
        QCOMPARE(superValue("select count(*) from tbGoodsStock where ser_no = 'FEEW'").toInt(), 0);
        for (const QString& bill : {back, b, a})
            QCOMPARE(check(QStringLiteral("GoodsWholesale"), bill, 0), QString());
        // below its fee
        sm::Line cheap = sm::feeLine();
        for (const char* f : {"sale_prc", "sale_amt", "amt"})
            cheap[QString::fromLatin1(f)] = QStringLiteral("5");
        const QString c = save(QStringLiteral("GoodsWholesale"), sm::day(0), {cheap}, &key);
        QVERIFY2(!c.isEmpty(), qPrintable(key));
        QCOMPARE(check(QStringLiteral("GoodsWholesale"), c, 1), QStringLiteral("selling.price.belowPolicy"));
        for (const QString& bill : {back, b, a, c})
            superValue("delete from tbGoodsWholesale where bill_no = $1 returning 1", {bill});
    }

    // ---- a selling line of nothing ----

    void sellingLineOfNothing_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<sm::Line>("nothing");
        QTest::addColumn<sm::Line>("good");
        const sm::Line bead0{{"ser_no", "BEAD"}, {"box_no", "C1T1"}, {"qty", "0"}, {"wgt", "0"}, {"sale_type_no", "0"},
                             {"sale_prc", "20"}, {"sale_amt", "0"}, {"discount", "1"}, {"discount_amt", "0"}, {"amt", "0"}};
        const sm::Line hand{{"goods_name", "手工金镯"}, {"qty", "0"}, {"wgt", "0"}, {"sale_prc", "0"}, {"sale_amt", "0"},
                            {"discount", "1"}, {"discount_amt", "0"}, {"amt", "0"}};
        sm::Line hand100 = hand;
        hand100.insert({{"sale_amt", "100"}, {"amt", "100"}});
        sm::Line tenGrams = hand;
        tenGrams.insert({{"wgt", "10"}, {"sale_prc", "580"}, {"sale_amt", "5800"}, {"amt", "5800"}});
        sm::Line bead1 = bead0;
        bead1.insert({{"qty", "1"}, {"sale_amt", "20"}, {"amt", "20"}});
        QTest::newRow("零售单") << "GoodsSale" << bead0 << bead1;
        QTest::newRow("批发单") << "GoodsWholesale" << bead0 << bead1;
        QTest::newRow("自助销售单 price 0") << "GoodsSelfSale" << hand << tenGrams;
        QTest::newRow("自助销售单 amount 100") << "GoodsSelfSale" << hand100 << tenGrams;
        // a weight below what the grid shows (0.000 g) is no weight
        sm::Line speck = tenGrams;
        speck.insert("wgt", "0.0001");
        QTest::newRow("自助销售单 0.0001 g") << "GoodsSelfSale" << speck << tenGrams;
        sm::Line beadSpeck = bead0;
        beadSpeck.insert({{"wgt", "0.0004"}, {"sale_amt", "20"}, {"amt", "20"}});
        QTest::newRow("零售单 0.0004 g") << "GoodsSale" << beadSpeck << bead1;
        QTest::newRow("积分兑换礼品单") << "VipExchangeGift"
                                 << sm::Line{{"ser_no", "BEAD"}, {"box_no", "C1T1"}, {"qty", "0"}, {"exchange_point", "0"}}
                                 << sm::Line{{"ser_no", "BEAD"}, {"box_no", "C1T1"}, {"qty", "1"}, {"exchange_point", "10"}};
        QTest::newRow("网络订单") << "OnlineOrder" << sm::Line{} << sm::Line{};
    }

    // Every bill that sells refuses a line of neither quantity nor weight, naming the line and putting
    // the keyboard on its quantity, and stores nothing; the same bill with a line that counts is stored.
    // A bill stored with such a line before the rule is still shown, and its check is refused.
    void sellingLineOfNothing()
    {
        QFETCH(QString, model);
        QFETCH(sm::Line, nothing);
        QFETCH(sm::Line, good);
        if (model == u"OnlineOrder") {
            // the web shop's order arrives with a line of no quantity: shown, and refused at its audit
            auto shown = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_onlineOrder_detail_query"),
                                                                {"orderNumber", "WO-1"});
            QVERIFY(shown);
            const auto audit = [] {
                auto ds = SharedDataAccessor()->ExecuteProcedure(
                    QStringLiteral("sp_onlineOrder_oprt"),
                    {"operator", QString(), "orderNumber", "WO-1", "operateNo", "01", "operateStatus", 2});
                const QString key = ds ? QString() : tav::Err::current().hint;
                tav::Err::clear();
                return key;
            };
            QCOMPARE(audit(), QStringLiteral("onlineOrder.line.noQty"));
            QCOMPARE(superValue("select status from tbOnlineOrder where ordernumber = 'WO-1'").toInt(), 0);
            superValue("update tbOnlineOrder_dtl set quantity = 1 where ordernumber = 'WO-1' and seq = 2 returning 1");
            QCOMPARE(audit(), QString());
            return;
        }
        const QString table = QStringLiteral("tb%1_dtl").arg(model);
        const int before = superValue(QStringLiteral("select count(*) from %1").arg(table)).toInt();
        QString key;
        QCOMPARE(save(model, sm::day(0), {good, nothing}, &key), QString());
        QCOMPARE(key, QStringLiteral("selling.line.nothing"));
        QCOMPARE(lastPlace, QStringLiteral("grid=Grid;row=2;field=qty"));
        QCOMPARE(superValue(QStringLiteral("select count(*) from %1").arg(table)).toInt(), before);

        const QString bill = save(model, sm::day(0), {good}, &key);
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        // stored before the rule: shown as it is, never checked
        superValue(QStringLiteral("update %1 set qty = $2::numeric, wgt = $3::numeric where bill_no = $1 returning 1").arg(table),
                   {bill, nothing.value("qty", "0"), nothing.value("wgt", "0")});
        auto shown = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_%1_show").arg(model),
                                                            {"operatemode", "BYNO", "keyvalue", bill, "operator", ""});
        QVERIFY2(shown && shown->GetResult(QStringLiteral("Grid")) && shown->GetResult(QStringLiteral("Grid"))->count() == 1,
                 qPrintable(tav::Err::current().description));
        tav::Err::clear();
        QCOMPARE(check(model, bill, 1), QStringLiteral("selling.line.nothing"));
        QCOMPARE(checked(model, bill), 0);
        superValue(QStringLiteral("delete from tb%1 where bill_no = $1 returning 1").arg(model), {bill});
    }

    // ---- a piece by label plus metal ----

    void labelPlusMetalByTheDaysPrice_data()
    {
        QTest::addColumn<sm::Line>("line");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("18K pendant: 2,000.00 plus 2.07 g at 435") << sm::labelPlusMetal("K18P", 2.07, 2000, 435) << "";
        QTest::newRow("18K pendant at 400 a gram") << sm::labelPlusMetal("K18P", 2.07, 2000, 400)
                                                   << "selling.price.belowPolicy";
        // no day's price of silver: whatever the clerk types waits for a supervisor
        QTest::newRow("silver pendant at a typed 5 a gram") << sm::labelPlusMetal("AGP", 5, 300, 5)
                                                            << "selling.price.noDayPrice";
        QTest::newRow("silver pendant at a typed 5,000 a gram") << sm::labelPlusMetal("AGP", 5, 300, 5000)
                                                                << "selling.price.noDayPrice";
    }

    // A retail line of label plus metal meets the day's price of its metal by the gram, not its label
    // price: at that price it is checked by its clerk alone, below it, or of a metal without a day's
    // price at any price, it waits for a supervisor.
    void labelPlusMetalByTheDaysPrice()
    {
        QFETCH(sm::Line, line);
        QFETCH(QString, refusal);
        QString key;
        const QString bill = save(QStringLiteral("GoodsSale"), sm::day(0), {line}, &key);
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        QCOMPARE(check(QStringLiteral("GoodsSale"), bill, 1), refusal);
        if (refusal.isEmpty())
            QCOMPARE(check(QStringLiteral("GoodsSale"), bill, 0), QString());
        superValue("delete from tbGoodsSale where bill_no = $1 returning 1", {bill});
    }

    // The window's strategy prices the 18K pendant at the day's price of 18K gold a gram, never its
    // label price, and a silver one at nothing for the clerk to type.
    void strategyPricesByTheGramFromTheServer()
    {
        SellingStrategy strategy;
        QVERIFY(strategy.Initialize(QStringLiteral("K18P"), QDate::currentDate(), QString(), QStringLiteral("D010101")));
        QVERIFY2(strategy.SalePrice() == tav::Decimal(435), qPrintable(strategy.SalePrice().toString()));
        QVERIFY(strategy.Initialize(QStringLiteral("AGP"), QDate::currentDate(), QString(), QStringLiteral("D010101")));
        QVERIFY(strategy.SalePrice().isZero());
    }

    // ---- tills that do not wait on each other ----

    // Something other than a till (here the administrator at the console) keeps the tray's old-gold row
    // in an open transaction, as a take from the tray would: a check that puts old gold there says the
    // tray is busy (instead of waiting out its statement time-out), checks nothing, and goes through once
    // the holder is done; nobody but a till's session is ever ended.
    void busyTrayAnswersAtOnce()
    {
        QString key;
        const QString bill = save(QStringLiteral("GoodsSale"), sm::day(0), {sm::feeLine()}, &key, {sm::oldGold(2, 580)});
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        auto other = testdb::superConnection(db);
        QVERIFY(other->exec(QStringLiteral("begin")).ok);
        QVERIFY(other->exec(QStringLiteral("update tbGoodsStock set wgt = wgt where ser_no = 'MTR' and box_no = 'C1T1'")).ok);
        QCOMPARE(check(QStringLiteral("GoodsSale"), bill, 1), QStringLiteral("stock.tray.busy"));
        QCOMPARE(checked(QStringLiteral("GoodsSale"), bill), 0);
        QVERIFY(other->exec(QStringLiteral("rollback")).ok);
        QCOMPARE(check(QStringLiteral("GoodsSale"), bill, 1), QString());
        QCOMPARE(superValue("select wgt::numeric(18,0)::text from tbGoodsStock where ser_no = 'MTR' and box_no = 'C1T1'")
                     .toString(),
                 QStringLiteral("22"));
        QCOMPARE(check(QStringLiteral("GoodsSale"), bill, 0), QString());
    }

    // A piece registered without stock, sold and taken back: the manager unchecks the return while a
    // new sale of it is checked at the same moment. Twenty rounds; in none is the piece left on two
    // checked sales, and in each one of the two goes through.
    void returnUncheckAndNewSaleTakeTurns()
    {
        const QString managerToken = testdb::login(QStringLiteral("M1"), QStringLiteral("m1-pass"));
        const QString clerk = testdb::login(QStringLiteral("C1"), QStringLiteral("clerk-pass"));
        QVERIFY(!managerToken.isEmpty() && !clerk.isEmpty());
        ReleaseSharedHelper();
        const QString sql = QStringLiteral("select * from sp_goodssale_check(operator => $1, keyvalue => $2, check_value => $3)");
        for (int round = 0; round < 20; ++round) {
            const QString ser = QStringLiteral("REG%1").arg(round);
            superValue("insert into tbGoods (ser_no, goods_id, goods_name, sale_type_no, is_single, status, label_prc) "
                       "values ($1, 'G1', '登记商品', 0, -1, 1, 800) returning 1", {ser});
            const sm::Line piece{{"ser_no", ser}, {"qty", "1"}, {"sale_type_no", "0"}, {"sale_prc", "800"},
                                 {"sale_amt", "800"}, {"discount", "1"}, {"discount_amt", "0"}, {"amt", "800"}};
            QString key;
            const QString first = save(QStringLiteral("GoodsSale"), sm::day(0), {piece}, &key);
            QVERIFY2(!first.isEmpty(), qPrintable(key));
            QCOMPARE(check(QStringLiteral("GoodsSale"), first, 1), QString());
            const QString back = save(QStringLiteral("GoodsSale"), sm::day(0),
                                      {sm::Line{{"ser_no", ser}, {"qty", "-1"}, {"goods_sale_no", first},
                                                {"goods_sale_seq_no", "1"}}}, &key);
            QVERIFY2(!back.isEmpty(), qPrintable(key));
            QCOMPARE(check(QStringLiteral("GoodsSale"), back, 1), QString());
            const QString again = save(QStringLiteral("GoodsSale"), sm::day(0), {piece}, &key);
            QVERIFY2(!again.isEmpty(), qPrintable(key));
            int done = 0;
            for (const auto& r : testdb::concurrently(db, {{managerToken, sql, {QString(), back, 0}},
                                                           {clerk, sql, {QString(), again, 1}}}))
                done += r.ok ? 1 : 0;
            QCOMPARE(done, 1);
            QCOMPARE(superValue("select sum(l.qty)::int from tbGoodsSale_dtl l join tbGoodsSale h using (bill_no) "
                                "where l.ser_no = $1 and h.check_status = 1", {ser}).toInt(), 1);
        }
    }
    // ---- no till's open transaction stops another's trade-ins or sales ----

    void tradeInsNeverWaitForAnOpenCheck_data()
    {
        QTest::addColumn<QString>("tray");
        QTest::addColumn<QString>("immediate"); // the deferred constraints the holder sets immediate, if any
        QTest::newRow("tray with old gold") << "C1T1" << QString();
        QTest::newRow("tray without a stock row yet") << "C1T2" << QString();
        // a till that sets the fold to land at once in its session: it still lands at the commit
        QTest::newRow("holder folding at once") << "C1T1" << "all";
        QTest::newRow("holder folding at once into a tray without a row") << "C1T2" << "tbgoodsstockadd_fold";
    }

    // One till checks a sale with old gold into a tray inside a transaction it keeps open; meanwhile the
    // other till's ten trade-ins into that tray and its sale of a piece all check, none refused, and the
    // tray's stock is what the flows add up to, before and after.
    void tradeInsNeverWaitForAnOpenCheck()
    {
        QFETCH(QString, tray);
        QFETCH(QString, immediate);
        superValue("insert into tbStoreBox (no, name, parent_no, seq_no, kind) values ('C1T2', '二号盘', 'C1', 2, 1) "
                   "on conflict do nothing returning 1");
        const QString piece = QStringLiteral("HELD%1%2").arg(tray, immediate.isEmpty() ? QString() : QStringLiteral("I"));
        superValue("insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_type_no, "
                   "stock_manage_no, is_single, status, wgt, metal_wgt, label_prc, sale_wage, cost) "
                   "select $1, goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_type_no, stock_manage_no, "
                   "is_single, status, wgt, metal_wgt, label_prc, sale_wage, cost from tbGoods where ser_no = 'K18P' returning 1",
                   {piece});
        superValue("insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, is_single, qty, wgt, metal_wgt, cost) "
                   "values ($1, 'D010101', 'C1', 'C1T1', -1, 1, 2.07, 2.07, 1200) returning 1", {piece});
        const auto before = oldGoldIn(tray);

        const QString holderToken = testdb::login(QStringLiteral("D1"), QStringLiteral("senior-pass"));
        QVERIFY(!holderToken.isEmpty());
        loginAs(QStringLiteral("C1"), QStringLiteral("clerk-pass"));
        QString key;
        const QString held = save(QStringLiteral("GoodsSale"), sm::day(0), {sm::feeLine()}, &key, {sm::oldGold(2, 580, tray)});
        QVERIFY2(!held.isEmpty(), qPrintable(key));
        auto holder = testdb::clientConnection(db, holderToken);
        QVERIFY(holder);
        QVERIFY(holder->exec(QStringLiteral("begin")).ok);
        if (!immediate.isEmpty())
            QVERIFY(holder->exec(QStringLiteral("set constraints %1 immediate").arg(immediate)).ok);
        const auto h = holder->exec(QStringLiteral("select * from sp_goodssale_check(operator => '', keyvalue => $1, "
                                                   "check_value => 1)"), {held});
        QVERIFY2(h.ok, qPrintable(h.error.description));

        QList<QString> bills;
        for (int i = 0; i < 10; ++i) {
            const QString bill = save(QStringLiteral("GoodsSale"), sm::day(0), {sm::feeLine()}, &key, {sm::oldGold(1, 580, tray)});
            QVERIFY2(!bill.isEmpty(), qPrintable(key));
            QElapsedTimer t;
            t.start();
            QString text;
            QCOMPARE(checkSaying(QStringLiteral("GoodsSale"), bill, 1, &text), QString());
            QVERIFY2(t.elapsed() < 10000, qPrintable(QString::number(t.elapsed()))); // answered, not waited out
            bills << bill;
        }
        const QString sale = save(QStringLiteral("GoodsSale"), sm::day(0), {sm::labelPlusMetal(piece, 2.07, 2000, 435)}, &key);
        QVERIFY2(!sale.isEmpty(), qPrintable(key));
        QCOMPARE(check(QStringLiteral("GoodsSale"), sale, 1), QString());
        bills << sale;

        // the holder commits, its trade-in with it
        QVERIFY(holder->exec(QStringLiteral("commit")).ok);
        QCOMPARE(checked(QStringLiteral("GoodsSale"), held), 1);
        const auto after = oldGoldIn(tray);
        const double added = 12;
        QCOMPARE(after.first, QString::number(before.first.toDouble() + added, 'f', 2));
        QCOMPARE(after.second, before.second + added);
        QCOMPARE(superValue("select count(*) from tbGoodsStockAdd").toInt(), 0);
        QCOMPARE(superValue("select count(*) from tbGoodsStock where ser_no = $1", {piece}).toInt(), 0);
        bills.prepend(held);
        for (const QString& bill : bills) {
            QCOMPARE(check(QStringLiteral("GoodsSale"), bill, 0), QString());
            superValue("delete from tbGoodsSale where bill_no = $1 returning 1", {bill});
        }
        const auto undone = oldGoldIn(tray);
        QCOMPARE(undone, before);
    }

    // A till keeps a transaction open with a statement running in it. First it checks a trade-in into a
    // tray with the fold set to land at once: that holds nothing, and the other till's trade-ins go
    // through. Then it unchecks an earlier trade-in there, which holds the tray's row, and works on: nine
    // tills checking trade-ins into that tray at once are answered within about a second each, and
    // meanwhile a login and a plain sale's save each take well under the wait. Once it has held the row
    // longer than the bound (here shortened to two seconds), the holder is ended although it works: of
    // the other till's trade-ins, at most the first is refused.
    void workingHolderBounded()
    {
        superValue("insert into tbStoreBox (no, name, parent_no, seq_no, kind) values ('C1T3', '三号盘', 'C1', 3, 1) "
                   "on conflict do nothing returning 1");
        const auto bounds = qScopeGuard([this] {
            superValue("update tbParam set key_value = '30' where key_id = 'lockHoldMaxSec' returning 1");
            superValue("update tbParam set key_value = '1000' where key_id = 'lockWaitMs' returning 1");
        });
        const QString holderToken = testdb::login(QStringLiteral("D1"), QStringLiteral("senior-pass"));
        QVERIFY(!holderToken.isEmpty());
        loginAs(QStringLiteral("C1"), QStringLiteral("clerk-pass"));
        const QString tray = QStringLiteral("C1T3");
        QString key;
        const QString earlier = save(QStringLiteral("GoodsSale"), sm::day(0), {sm::feeLine()}, &key, {sm::oldGold(3, 580, tray)});
        QVERIFY2(!earlier.isEmpty(), qPrintable(key));
        QCOMPARE(check(QStringLiteral("GoodsSale"), earlier, 1), QString());
        const QString held = save(QStringLiteral("GoodsSale"), sm::day(0), {sm::feeLine()}, &key, {sm::oldGold(2, 580, tray)});
        QVERIFY2(!held.isEmpty(), qPrintable(key));
        auto tradeIn = [&] {
            const QString bill = save(QStringLiteral("GoodsSale"), sm::day(0), {sm::feeLine()}, &key, {sm::oldGold(1, 580, tray)});
            return bill;
        };

        auto holder = testdb::clientConnection(db, holderToken);
        QVERIFY(holder);
        const auto pid = holder->exec(QStringLiteral("select pg_backend_pid()"));
        QVERIFY(pid.ok);
        const int holderPid = pid.rows->value(0, 0).toInt();
        QVERIFY(holder->exec(QStringLiteral("begin")).ok);
        QVERIFY(holder->exec(QStringLiteral("set constraints all immediate")).ok);
        // and whatever names it sets in its session, it cannot answer the fold's question for the server nor
        // spare itself the mark of when it began to hold
        for (const char* name : {"tavaro.fold_probe", "tavaro.held_since"})
            QVERIFY(holder->exec(QStringLiteral("select set_config($1, 'asked', false)"), {QString::fromLatin1(name)}).ok);
        const QString call = QStringLiteral("select * from sp_goodssale_check(operator => '', keyvalue => $1, check_value => $2)");
        const auto h = holder->exec(call, {held, 1});
        QVERIFY2(h.ok, qPrintable(h.error.description));
        tav::StatementResult working;
        std::thread busy;
        std::thread nine;
        const auto joined = qScopeGuard([&] {
            // a failure leaves no thread behind: the holder's long statement is ended
            superValue("select count(pg_terminate_backend(pid)) from pg_stat_activity where pid = $1", {holderPid});
            for (std::thread* t : {&busy, &nine})
                if (t->joinable())
                    t->join();
        });
        busy = std::thread([&] { working = holder->exec(QStringLiteral("select pg_sleep(3)")); });
        QTest::qWait(200);
        for (int i = 0; i < 2; ++i) {
            const QString bill = tradeIn();
            QVERIFY2(!bill.isEmpty(), qPrintable(key));
            QCOMPARE(check(QStringLiteral("GoodsSale"), bill, 1), QString());
        }
        busy.join();
        QVERIFY(working.ok);

        // now it takes the earlier trade-in back out of the tray, holding the tray's row, and works on
        const auto u = holder->exec(call, {earlier, 0});
        QVERIFY2(u.ok, qPrintable(u.error.description));
        busy = std::thread([&] { working = holder->exec(QStringLiteral("select pg_sleep(60)")); });
        QTest::qWait(200);
        std::vector<testdb::Call> waiters;
        for (int i = 0; i < 9; ++i) {
            const QString bill = tradeIn();
            QVERIFY2(!bill.isEmpty(), qPrintable(key));
            waiters.push_back({testdb::login(QStringLiteral("C1"), QStringLiteral("clerk-pass")), call, {bill, 1}});
        }
        ReleaseSharedHelper();
        // the same login and save with nobody waiting, on this machine now
        QElapsedTimer t;
        t.start();
        loginAs(QStringLiteral("C1"), QStringLiteral("clerk-pass"));
        const qint64 loginAlone = t.restart();
        QVERIFY(!save(QStringLiteral("GoodsSale"), sm::day(0), {sm::feeLine()}, &key).isEmpty());
        const qint64 saveAlone = t.elapsed();
        // (the waits made longer here, so that the login and the save come while all nine wait)
        superValue("update tbParam set key_value = '4000' where key_id = 'lockWaitMs' returning 1");
        std::vector<tav::StatementResult> answers;
        QElapsedTimer waited;
        waited.start();
        nine = std::thread([&] { answers = testdb::concurrently(db, waiters); });
        QTest::qWait(2000);
        t.restart();
        loginAs(QStringLiteral("C1"), QStringLiteral("clerk-pass"));
        const qint64 loginMs = t.restart();
        const QString plain = save(QStringLiteral("GoodsSale"), sm::day(0), {sm::feeLine()}, &key);
        const qint64 saveMs = t.elapsed();
        nine.join();
        const qint64 nineMs = waited.elapsed();
        QVERIFY2(!plain.isEmpty(), qPrintable(key));
        // the waiters cost them less than a second (a busy test machine makes both slow alike)
        QVERIFY2(loginMs < loginAlone + 1000 && saveMs < saveAlone + 1000,
                 qPrintable(QStringLiteral("login %1 ms (%2 ms alone), save %3 ms (%4 ms alone)")
                                .arg(loginMs).arg(loginAlone).arg(saveMs).arg(saveAlone)));
        QVERIFY2(nineMs < 15000, qPrintable(QString::number(nineMs)));
        superValue("update tbParam set key_value = '1000' where key_id = 'lockWaitMs' returning 1");
        for (const auto& a : answers) {
            QVERIFY(!a.ok);
            QVERIFY2(a.error.description.contains(QStringLiteral("正被另一台收银机的单据处理")), qPrintable(a.error.description));
        }

        // held longer than the bound: ended although it works, and the trade-ins go through
        superValue("update tbParam set key_value = '2' where key_id = 'lockHoldMaxSec' returning 1");
        int refused = 0;
        for (int i = 0; i < 4; ++i) {
            const QString bill = tradeIn();
            QVERIFY2(!bill.isEmpty(), qPrintable(key));
            const QString answer = check(QStringLiteral("GoodsSale"), bill, 1);
            QVERIFY2(answer.isEmpty() || (i == 0 && answer == u"stock.tray.busy"), qPrintable(answer));
            refused += answer.isEmpty() ? 0 : 1;
            QTest::qWait(500);
        }
        QVERIFY(refused <= 1);
        busy.join();
        QVERIFY(!working.ok);
        QCOMPARE(checked(QStringLiteral("GoodsSale"), held), 0);
        QCOMPARE(checked(QStringLiteral("GoodsSale"), earlier), 1);
        QCOMPARE(superValue("select count(*) from tbGoodsStockAdd").toInt(), 0);
        const auto stock = oldGoldIn(tray);
        QCOMPARE(stock.first.toDouble(), stock.second);
    }

    // A check that runs long (here held up by the administrator's lock on the ledger) keeps the piece it
    // took longer than the bound: another till's check of that piece is told it is busy, and the long
    // check is never ended for it; it goes through once the ledger is free.
    void longCheckNeverEnded()
    {
        const auto bound = qScopeGuard([this] {
            superValue("update tbParam set key_value = '30' where key_id = 'lockHoldMaxSec' returning 1");
        });
        superValue("update tbParam set key_value = '1' where key_id = 'lockHoldMaxSec' returning 1");
        const QString managerToken = testdb::login(QStringLiteral("M1"), QStringLiteral("m1-pass"));
        QVERIFY(!managerToken.isEmpty());
        loginAs(QStringLiteral("C1"), QStringLiteral("clerk-pass"));
        const QString ser = QStringLiteral("REGLONG");
        superValue("insert into tbGoods (ser_no, goods_id, goods_name, sale_type_no, is_single, status, label_prc) "
                   "values ($1, 'G1', '登记商品', 0, -1, 1, 800) returning 1", {ser});
        const sm::Line piece{{"ser_no", ser}, {"qty", "1"}, {"sale_type_no", "0"}, {"sale_prc", "800"},
                             {"sale_amt", "800"}, {"discount", "1"}, {"discount_amt", "0"}, {"amt", "800"}};
        QString key;
        const QString first = save(QStringLiteral("GoodsSale"), sm::day(0), {piece}, &key);
        const QString second = save(QStringLiteral("GoodsSale"), sm::day(0), {piece}, &key);
        QVERIFY2(!first.isEmpty() && !second.isEmpty(), qPrintable(key));

        auto admin = testdb::superConnection(db);
        QVERIFY(admin->exec(QStringLiteral("begin")).ok);
        QVERIFY(admin->exec(QStringLiteral("lock table tbStockFlow in exclusive mode")).ok);
        auto holder = testdb::clientConnection(db, managerToken);
        QVERIFY(holder);
        tav::StatementResult longCheck;
        std::thread running([&] {
            longCheck = holder->exec(QStringLiteral("select * from sp_goodssale_check(operator => '', keyvalue => $1, "
                                                    "check_value => 1)"), {first});
        });
        const auto released = qScopeGuard([&] {
            admin->exec(QStringLiteral("commit"));
            if (running.joinable())
                running.join();
        });
        QTest::qWait(2500);
        QString text;
        QCOMPARE(checkSaying(QStringLiteral("GoodsSale"), second, 1, &text), QStringLiteral("stock.piece.busy"));
        // nor does a program's heartbeat, which looks at every wait, end it
        QVERIFY(SharedDataAccessor()->ExecuteProcedureOnly(QStringLiteral("sp_session_alive"), {}));
        QCOMPARE(checkSaying(QStringLiteral("GoodsSale"), second, 1, &text), QStringLiteral("stock.piece.busy"));
        QVERIFY(admin->exec(QStringLiteral("commit")).ok);
        running.join();
        QVERIFY2(longCheck.ok, qPrintable(longCheck.error.description));
        QCOMPARE(checked(QStringLiteral("GoodsSale"), first), 1);
        QCOMPARE(checked(QStringLiteral("GoodsSale"), second), 0);
    }

    // A till holds a piece by checking its sale inside a transaction it keeps open; then, inside a
    // savepoint, it runs other checks under statement time-outs of its own so short that they are
    // cancelled part way (whatever point of the check each cancel hits), rolls back to the savepoint and
    // works on. No cancelled check leaves it looking like the server's own work: the other till's check
    // of the piece is told it is busy, in words, until the holder has held it past the bound, and then
    // goes through; the holder is ended.
    void cancelledCheckSparesNoHolder()
    {
        const auto bound = qScopeGuard([this] {
            superValue("update tbParam set key_value = '30' where key_id = 'lockHoldMaxSec' returning 1");
        });
        const QString piece = pendant(QStringLiteral("CANCEL1"));
        QString key;
        const QString held = save(QStringLiteral("GoodsSale"), sm::day(0), {sm::labelPlusMetal(piece, 2.07, 2000, 435)}, &key);
        const QString other = save(QStringLiteral("GoodsSale"), sm::day(0), {sm::feeLine()}, &key);
        const QString again = save(QStringLiteral("GoodsSale"), sm::day(0), {sm::labelPlusMetal(piece, 2.07, 2000, 435)}, &key);
        QVERIFY2(!held.isEmpty() && !other.isEmpty() && !again.isEmpty(), qPrintable(key));

        auto [holder, holderPid] = till(QStringLiteral("D1"), QStringLiteral("senior-pass"));
        QVERIFY(holder);
        ReleaseSharedHelper();
        const QString call = QStringLiteral("select count(*) from sp_goodssale_check(operator => '', keyvalue => $1, check_value => 1)");
        QVERIFY(holder->exec(QStringLiteral("set idle_in_transaction_session_timeout = 0")).ok);
        QVERIFY(holder->exec(QStringLiteral("set statement_timeout = 0")).ok);
        QVERIFY(holder->exec(QStringLiteral("begin")).ok);
        const auto h = holder->exec(call, {held});
        QVERIFY2(h.ok, qPrintable(h.error.description));
        int cancelled = 0;
        for (int ms = 40; ms >= 1; --ms) {
            QVERIFY(holder->exec(QStringLiteral("savepoint s")).ok);
            QVERIFY(holder->exec(QStringLiteral("set local statement_timeout = '%1ms'").arg(ms)).ok);
            const auto c = holder->exec(call, {other});
            cancelled += !c.ok && c.error.description.contains(QStringLiteral("statement timeout")) ? 1 : 0;
            QVERIFY(holder->exec(QStringLiteral("rollback to savepoint s")).ok);
        }
        QVERIFY(cancelled > 0);
        QVERIFY(holder->exec(QStringLiteral("set statement_timeout = 0")).ok);
        tav::StatementResult working;
        std::thread busy([&] { working = holder->exec(QStringLiteral("select pg_sleep(120)")); });
        const auto joined = qScopeGuard([&] {
            superValue("select count(pg_terminate_backend(pid)) from pg_stat_activity where pid = $1", {holderPid});
            if (busy.joinable())
                busy.join();
        });
        QTest::qWait(200);

        loginAs(QStringLiteral("C1"), QStringLiteral("clerk-pass"));
        QString text;
        QCOMPARE(checkSaying(QStringLiteral("GoodsSale"), again, 1, &text), QStringLiteral("stock.piece.busy"));
        QVERIFY2(text.contains(piece), qPrintable(text));
        superValue("update tbParam set key_value = '2' where key_id = 'lockHoldMaxSec' returning 1");
        QVERIFY(checkUntilDone(again, QStringLiteral("stock.piece.busy"), 20000));
        QVERIFY(!alive(holderPid));
        QCOMPARE(checked(QStringLiteral("GoodsSale"), held), 0);
        QCOMPARE(checked(QStringLiteral("GoodsSale"), again), 1);
    }

    void memberHeldByAnOpenCheck_data()
    {
        QTest::addColumn<bool>("idle");
        QTest::newRow("holder working") << false;
        QTest::newRow("holder idle, its own idle time-out off") << true;
    }

    // A till checks a sale for member V1 and keeps its transaction open, working or idle: the other
    // till's check of a sale for V1 is answered within a few seconds each time, told the card is busy
    // in words or done, and goes through once the holder has held it past the bound (an idle one at
    // once); the holder is ended, and V1's points are those of the sale that went through.
    void memberHeldByAnOpenCheck()
    {
        QFETCH(bool, idle);
        const auto bound = qScopeGuard([this] {
            superValue("update tbParam set key_value = '30' where key_id = 'lockHoldMaxSec' returning 1");
        });
        saleMember = QStringLiteral("V1");
        const double before = superValue("select current_point::float8 from tbVIP_points where vip_no = 'V1'").toDouble();
        QString key;
        const QString held = save(QStringLiteral("GoodsSale"), sm::day(0), {sm::feeLine()}, &key);
        const QString mine = save(QStringLiteral("GoodsSale"), sm::day(0), {sm::feeLine()}, &key);
        QVERIFY2(!held.isEmpty() && !mine.isEmpty(), qPrintable(key));

        auto [holder, holderPid] = till(QStringLiteral("D1"), QStringLiteral("senior-pass"));
        QVERIFY(holder);
        loginAs(QStringLiteral("C1"), QStringLiteral("clerk-pass"));
        QVERIFY(holder->exec(QStringLiteral("set idle_in_transaction_session_timeout = 0")).ok);
        QVERIFY(holder->exec(QStringLiteral("begin")).ok);
        const auto h = holder->exec(QStringLiteral("select count(*) from sp_goodssale_check(operator => '', keyvalue => $1, "
                                                   "check_value => 1)"), {held});
        QVERIFY2(h.ok, qPrintable(h.error.description));
        tav::StatementResult working;
        std::thread busy;
        const auto joined = qScopeGuard([&] {
            superValue("select count(pg_terminate_backend(pid)) from pg_stat_activity where pid = $1", {holderPid});
            if (busy.joinable())
                busy.join();
        });
        if (!idle) {
            busy = std::thread([&] { working = holder->exec(QStringLiteral("select pg_sleep(120)")); });
            QTest::qWait(200);
            QString text;
            QCOMPARE(checkSaying(QStringLiteral("GoodsSale"), mine, 1, &text), QStringLiteral("vip.points.busy"));
            QVERIFY2(text.contains(QStringLiteral("会员卡V1")), qPrintable(text));
            superValue("update tbParam set key_value = '2' where key_id = 'lockHoldMaxSec' returning 1");
        }
        QVERIFY(checkUntilDone(mine, QStringLiteral("vip.points.busy"), 20000));
        QVERIFY(!alive(holderPid));
        QCOMPARE(checked(QStringLiteral("GoodsSale"), held), 0);
        QCOMPARE(superValue("select current_point::float8 from tbVIP_points where vip_no = 'V1'").toDouble(), before + 5);
        QCOMPARE(check(QStringLiteral("GoodsSale"), mine, 0), QString());
    }

    // A wait that no waiter judges itself (here an administrator's plain row lock request behind a till
    // that holds a piece and works on): the next heartbeat of any program applies the same bound, and the
    // holder is ended once it has held the piece past it; the administrator's request then goes through.
    void everyWaitIsBounded()
    {
        const auto bound = qScopeGuard([this] {
            superValue("update tbParam set key_value = '30' where key_id = 'lockHoldMaxSec' returning 1");
        });
        const QString piece = pendant(QStringLiteral("SWEEP1"));
        QString key;
        const QString held = save(QStringLiteral("GoodsSale"), sm::day(0), {sm::labelPlusMetal(piece, 2.07, 2000, 435)}, &key);
        QVERIFY2(!held.isEmpty(), qPrintable(key));
        auto [holder, holderPid] = till(QStringLiteral("D1"), QStringLiteral("senior-pass"));
        QVERIFY(holder);
        loginAs(QStringLiteral("C1"), QStringLiteral("clerk-pass"));
        QVERIFY(holder->exec(QStringLiteral("begin")).ok);
        const auto h = holder->exec(QStringLiteral("select count(*) from sp_goodssale_check(operator => '', keyvalue => $1, "
                                                   "check_value => 1)"), {held});
        QVERIFY2(h.ok, qPrintable(h.error.description));
        tav::StatementResult working;
        std::thread busy([&] { working = holder->exec(QStringLiteral("select pg_sleep(120)")); });
        auto admin = testdb::superConnection(db);
        tav::StatementResult waited;
        std::thread waiting([&] { waited = admin->exec(QStringLiteral("select ser_no from tbGoods where ser_no = $1 for update"), {piece}); });
        const auto joined = qScopeGuard([&] {
            superValue("select count(pg_terminate_backend(pid)) from pg_stat_activity where pid = $1", {holderPid});
            for (std::thread* t : {&busy, &waiting})
                if (t->joinable())
                    t->join();
        });
        superValue("update tbParam set key_value = '2' where key_id = 'lockHoldMaxSec' returning 1");
        QElapsedTimer t;
        t.start();
        while (alive(holderPid) && t.elapsed() < 20000) {
            QTest::qWait(500);
            QVERIFY(SharedDataAccessor()->ExecuteProcedureOnly(QStringLiteral("sp_session_alive"), {}));
        }
        QVERIFY(!alive(holderPid));
        waiting.join();
        QVERIFY2(waited.ok, qPrintable(waited.error.description));
        busy.join();
        QVERIFY(!working.ok);
    }

    // A manager's uncheck of a return, kept open, holds the piece: another till's check of a new sale of
    // it is refused in the system's words within about a second while the holder works, and goes
    // through once the holder, idle in its transaction, has been ended.
    void heldPieceAnsweredPromptly()
    {
        const QString managerToken = testdb::login(QStringLiteral("M1"), QStringLiteral("m1-pass"));
        QVERIFY(!managerToken.isEmpty());
        loginAs(QStringLiteral("C1"), QStringLiteral("clerk-pass"));
        const QString ser = QStringLiteral("REGHELD");
        superValue("insert into tbGoods (ser_no, goods_id, goods_name, sale_type_no, is_single, status, label_prc) "
                   "values ($1, 'G1', '登记商品', 0, -1, 1, 800) returning 1", {ser});
        const sm::Line piece{{"ser_no", ser}, {"qty", "1"}, {"sale_type_no", "0"}, {"sale_prc", "800"},
                             {"sale_amt", "800"}, {"discount", "1"}, {"discount_amt", "0"}, {"amt", "800"}};
        QString key;
        const QString first = save(QStringLiteral("GoodsSale"), sm::day(0), {piece}, &key);
        QVERIFY2(!first.isEmpty(), qPrintable(key));
        QCOMPARE(check(QStringLiteral("GoodsSale"), first, 1), QString());
        const QString back = save(QStringLiteral("GoodsSale"), sm::day(0),
                                  {sm::Line{{"ser_no", ser}, {"qty", "-1"}, {"goods_sale_no", first},
                                            {"goods_sale_seq_no", "1"}}}, &key);
        QVERIFY2(!back.isEmpty(), qPrintable(key));
        QCOMPARE(check(QStringLiteral("GoodsSale"), back, 1), QString());
        const QString again = save(QStringLiteral("GoodsSale"), sm::day(0), {piece}, &key);
        QVERIFY2(!again.isEmpty(), qPrintable(key));

        auto holder = testdb::clientConnection(db, managerToken);
        QVERIFY(holder);
        QVERIFY(holder->exec(QStringLiteral("begin")).ok);
        const auto u = holder->exec(QStringLiteral("select * from sp_goodssale_check(operator => '', keyvalue => $1, "
                                                   "check_value => 0)"), {back});
        QVERIFY2(u.ok, qPrintable(u.error.description));

        // the holder works on (a statement of four seconds): refused, in words
        tav::StatementResult working;
        std::thread busy([&] { working = holder->exec(QStringLiteral("select pg_sleep(4)")); });
        QTest::qWait(300);
        // (refused while the holder still worked: answered well before its statement ended)
        QString text;
        QCOMPARE(checkSaying(QStringLiteral("GoodsSale"), again, 1, &text), QStringLiteral("stock.piece.busy"));
        busy.join();
        QVERIFY(working.ok);
        QVERIFY2(text.contains(QStringLiteral("正被另一台收银机的单据处理")) && text.contains(ser), qPrintable(text));
        QCOMPARE(checked(QStringLiteral("GoodsSale"), again), 0);

        // now idle in its transaction: ended, and the sale goes through
        QElapsedTimer t;
        t.start();
        QCOMPARE(checkSaying(QStringLiteral("GoodsSale"), again, 1, &text), QString());
        QVERIFY2(t.elapsed() < 10000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(!holder->exec(QStringLiteral("commit")).ok);
        QCOMPARE(checked(QStringLiteral("GoodsSale"), back), 1);
        QCOMPARE(superValue("select sum(l.qty)::int from tbGoodsSale_dtl l join tbGoodsSale h using (bill_no) "
                            "where l.ser_no = $1 and h.check_status = 1", {ser}).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSellingMoney)
#include "tst_selling_money.moc"
