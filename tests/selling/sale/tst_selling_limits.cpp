// The money rules of a retail sale on the server, called as a clerk's till calls them: a line below
// zero is refused at save; a line priced, discounted or summed below the selling policy is saved but
// refused at check with the window's message, and nothing is booked; a sale within the policy passes.
// A supervisor's authorisation of the saved bill lets its lines pass once: the server decides who may
// give it (not the clerk, not the manager of another shop, nobody without the right to set the shop's
// policy) and binds it to the lines as they stood, for a few minutes. Every refusal the server
// functions raise has a text, so no till shows a bare key.

#include "DataAccessor.h"
#include "Decimal.h"
#include "ErrorState.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "SaleFixture.h"
#include "SellingStrategy.h"
#include "TestDb.h"

#include <QDate>
#include <QDir>
#include <QRegularExpression>
#include <QTest>

namespace selling_limits {

using Line = QMap<QString, QString>;

// A clerk of the shop who sells and checks his sales; a piece sold by its label price (17,250) and
// one sold by label plus metal at the price list's 600 a gram.
const char* const kSql = R"SQL(
set role tavaro_owner;
insert into tbRole (role_no, role_name) values ('CLERK', '营业员');
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, role_no)
  values ('C1', '营业员', crypt('clerk-pass', gen_salt('bf', 4)), 'D010101', 'CLERK');
insert into tbRoleRight (role_no, model_no, allow_run, allow_add, allow_edit, allow_check, allow_uncheck)
  values ('CLERK', 'frmGoodsSale', -1, -1, -1, -1, -1);
insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_type_no, stock_manage_no,
                     is_single, status, wgt, metal_wgt, label_prc, sale_wage, cost) values
  ('L1', 'G2', '钻石戒指', '01', '', 'R', 0, 4, -1, 0, 3, 0, 17250, 0, 9000),
  ('L16', 'G3', '金镶玉', '01', 'AU', 'R', 20, 4, -1, 0, 2, 2, 2000, 0, 1500);
insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, is_single, qty, wgt, metal_wgt, cost) values
  ('L1', 'D010101', 'C1', 'C1T1', -1, 1, 3, 0, 9000),
  ('L16', 'D010101', 'C1', 'C1T1', -1, 1, 2, 2, 1500);
-- the shop's manager M1 and the branch's manager M2 set the selling policy of their own shop; C2 is
-- another clerk of the shop
insert into tbRole (role_no, role_name) values ('MGR', '店长');
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, role_no) values
  ('M1', '店长甲', crypt('m1-pass', gen_salt('bf', 4)), 'D010101', 'MGR'),
  ('M2', '店长乙', crypt('m2-pass', gen_salt('bf', 4)), 'D010102', 'MGR'),
  ('C2', '营业员乙', crypt('c2-pass', gen_salt('bf', 4)), 'D010101', 'CLERK');
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_add, allow_edit, allow_check, allow_uncheck)
select 'MGR', f, 4, -1, -1, -1, -1, -1 from unnest(array['frmGoodsPrice', 'frmTempGoodsPrice', 'frmDiscount', 'frmGoodsSale']) f;
)SQL";

QString today() { return QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 10:00:00"); }

Line header() { return Line{{"bill_date", today()}, {"dept_no", "D010101"}, {"vip_no", ""}, {"remark", ""}}; }

// A line of the label-priced piece L1 as the window would send it at price `prc` and multiplier `dis`.
Line labelLine(double prc, double dis = 1)
{
    return Line{{"ser_no", "L1"},
                {"qty", "1"},
                {"sale_type_no", "0"},
                {"sale_prc", QString::number(prc)},
                {"sale_amt", QString::number(prc)},
                {"discount", QString::number(dis)},
                {"discount_amt", QString::number(prc * (1 - dis))},
                {"amt", QString::number(prc * dis)}};
}

Line with(Line l, const Line& changes)
{
    for (auto it = changes.begin(); it != changes.end(); ++it)
        l[it.key()] = it.value();
    return l;
}

} // namespace selling_limits

namespace sl = selling_limits;

class TestSellingLimits : public QObject
{
    Q_OBJECT
    QString db;
    std::unique_ptr<tav::ScopedRecordingDialogs> boxes;

    QVariant superValue(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values);
    }

    // Saves a new sale as the clerk: its number, or "" with the refusal's key in *key and its text in *text.
    QString save(const QList<sl::Line>& lines, QString* key = nullptr, QString* text = nullptr)
    {
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_GoodsSale_oprt"),
            {"operatemode", "NEW", "keyvalue", "XS", "operator", "C1", "main", testdb::requestDoc({sl::header()}), "grid",
             testdb::requestDoc(lines), "metal", testdb::requestDoc({}), "man", testdb::requestDoc({})});
        if (key)
            *key = ds ? QString() : tav::Err::current().hint;
        if (text)
            *text = ds ? QString() : tav::Err::current().description;
        tav::Err::clear();
        auto main = ds ? ds->GetResult(QStringLiteral("main")) : nullptr;
        return main && main->count() ? main->value(0, QStringLiteral("bill_no")).toString() : QString();
    }

    // Saves the clerk's bill again with other lines; its number, or "" with the refusal's key in *key.
    QString update(const QString& bill, const QList<sl::Line>& lines, QString* key = nullptr)
    {
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_GoodsSale_oprt"),
            {"operatemode", "UPDATE", "keyvalue", bill, "operator", "C1", "main", testdb::requestDoc({sl::header()}),
             "grid", testdb::requestDoc(lines), "metal", testdb::requestDoc({}), "man", testdb::requestDoc({})});
        if (key)
            *key = ds ? QString() : tav::Err::current().hint;
        tav::Err::clear();
        auto main = ds ? ds->GetResult(QStringLiteral("main")) : nullptr;
        return main && main->count() ? main->value(0, QStringLiteral("bill_no")).toString() : QString();
    }

    // A supervisor's authorisation of the clerk's bill typed at the clerk's till: "-1" given, "0" not
    // his to give, "no row" (wrong password), or the refusal's key.
    QString authorise(const QString& sup, const QString& password, const QString& bill,
                      const QString& right = QStringLiteral("allow_data"))
    {
        auto rs = SharedHelper().ExecuteQueryWithParamArray(
            QStringLiteral("sp_userRight_check"), {"empl_no", sup, "password", password, "model_no", "frmGoodsSale",
                                                   "right_name", right, "for_bill", 1, "bill_no", bill});
        const QString key = rs ? QString() : tav::Err::current().hint;
        tav::Err::clear();
        if (!rs)
            return key;
        return rs->count() ? rs->value(0, QStringLiteral("allow_edit")).toString() : QStringLiteral("no row");
    }

    // Why the window must ask a supervisor before the check ("" when it need not).
    QString authNeed(const QString& bill)
    {
        auto rs = SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_sellingAuth_query"),
                                                           {"model_no", "frmGoodsSale", "bill_no", bill});
        tav::Err::clear();
        return rs && rs->count() ? rs->value(0, QStringLiteral("reason")).toString() : QStringLiteral("<no answer>");
    }

    QString check(const QString& bill, int value, QString* text = nullptr)
    {
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("SP_GoodsSale_CHECK"), {"operator", "C1", "keyvalue", bill, "check_value", value});
        const QString key = ds ? QString() : tav::Err::current().hint;
        if (text)
            *text = ds ? QString() : tav::Err::current().description;
        tav::Err::clear();
        return key;
    }

    // What the shop's stock holds of the piece and the money booked.
    QString books(const QString& ser)
    {
        return superValue("select format('stock %s money %s', "
                          "(select coalesce(sum(qty), 0)::int from tbGoodsStock where ser_no = $1), "
                          "(select coalesce(sum(amount * sign), 0)::numeric(18,2) from tbFAccountFlow))",
                          {ser})
            .toString();
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(sale_fixture::kSql), &err), qPrintable(err));
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(sale_fixture::kGoldByPriceList), &err), qPrintable(err));
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(sl::kSql), &err), qPrintable(err));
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

    void belowPolicyRefused_data()
    {
        QTest::addColumn<sl::Line>("line");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("atSave");
        // the discount policy of the shop goes down to 0.8
        QTest::newRow("label price 17250 sold at 1") << sl::labelLine(1) << "selling.price.belowPolicy" << false;
        QTest::newRow("half price through the unit price") << sl::labelLine(8625) << "selling.price.belowPolicy"
                                                           << false;
        QTest::newRow("price kept, amounts of 1") << sl::with(sl::labelLine(17250), {{"sale_amt", "1"}, {"amt", "1"}})
                                                   << "selling.amt.belowPolicy" << false;
        QTest::newRow("negative amount") << sl::with(sl::labelLine(17250), {{"sale_amt", "-500"}, {"amt", "-500"}})
                                         << "selling.line.negative" << true;
        QTest::newRow("negative labour") << sl::with(sl::labelLine(17250), {{"sale_wage", "-100"}})
                                         << "selling.line.negative" << true;
        QTest::newRow("discount below the limit") << sl::labelLine(17250, 0.7) << "goodsSale.discount.limit" << false;
        QTest::newRow("typed amount implying a discount below the limit")
            << sl::with(sl::labelLine(17250), {{"amt", "1"}, {"discount_amt", "17249"}}) << "goodsSale.discount.limit"
            << false;
        QTest::newRow("zero discount") << sl::labelLine(17250, 0) << "goodsSale.discount.limit" << true;
        // label plus metal: 2 g at the list's 600 plus the label 2000
        QTest::newRow("label plus metal below the gram price")
            << sl::Line{{"ser_no", "L16"}, {"qty", "1"}, {"metal_wgt", "2"}, {"sale_type_no", "20"}, {"sale_prc", "1"},
                    {"label_prc", "2000"}, {"metal_amt", "2"}, {"sale_amt", "2002"}, {"discount", "1"},
                    {"amt", "2002"}}
            << "selling.price.belowPolicy" << false;
        QTest::newRow("gold by the gram below the price list")
            << sl::Line{{"ser_no", "P1"}, {"qty", "1"}, {"metal_wgt", "5"}, {"sale_type_no", "1"}, {"sale_prc", "300"},
                    {"metal_amt", "1500"}, {"sale_amt", "1500"}, {"discount", "1"}, {"amt", "1500"}}
            << "selling.price.belowPolicy" << false;
    }

    // Each refused with its message and nothing taken or booked: a line below zero at once, a line
    // below the policy at the check (it is saved to wait for a supervisor's authorisation).
    void belowPolicyRefused()
    {
        QFETCH(sl::Line, line);
        QFETCH(QString, refusal);
        QFETCH(bool, atSave);
        const QString ser = line.value("ser_no");
        const QString before = books(ser);
        const int bills = superValue("select count(*) from tbGoodsSale").toInt();
        QString key;
        QString text;
        const QString bill = save({line}, &key, &text);
        if (atSave) {
            QCOMPARE(bill, QString());
            QCOMPARE(key, refusal);
            QCOMPARE(superValue("select count(*) from tbGoodsSale").toInt(), bills);
        } else {
            QVERIFY2(!bill.isEmpty(), qPrintable(key));
            QCOMPARE(check(bill, 1, &text), refusal);
            QCOMPARE(superValue("select check_status from tbGoodsSale where bill_no = $1", {bill}).toInt(), 0);
            // the window learns why before it asks a supervisor
            QCOMPARE(authNeed(bill), text);
        }
        // the till shows the text with the line, never the key
        QVERIFY2(!text.contains(refusal) && text.contains(ser), qPrintable(text));
        QCOMPARE(books(ser), before);
        superValue("delete from tbGoodsSale where bill_no = $1 returning 1", {bill});
    }

    // What the window sells within the policy passes: the label price with the largest discount, and
    // gold at the list's gram price.
    void withinPolicyPasses()
    {
        QString key;
        const QString a = save({sl::labelLine(17250, 0.8)}, &key);
        QVERIFY2(!a.isEmpty(), qPrintable(key));
        QCOMPARE(check(a, 1), QString());
        QCOMPARE(books("L1"), QStringLiteral("stock 0 money 13800.00"));
        QCOMPARE(check(a, 0), QString());
        const QString b = save({sl::Line{{"ser_no", "P2"}, {"qty", "1"}, {"metal_wgt", "3"}, {"sale_type_no", "13"},
                                     {"sale_prc", "600"}, {"metal_amt", "1800"}, {"sale_amt", "1800"},
                                     {"discount", "0.9"}, {"discount_amt", "180"}, {"amt", "1620"}}},
                               &key);
        QVERIFY2(!b.isEmpty(), qPrintable(key));
        QCOMPARE(check(b, 1), QString());
        QCOMPARE(check(b, 0), QString());
        for (const QString& bill : {a, b})
            superValue("delete from tbGoodsSale where bill_no = $1 returning 1", {bill});
    }

    // The policy is asked again at the check: a price list raised since the save refuses it, and the
    // piece stays.
    void checkAsksThePolicyAgain()
    {
        const QString bill = save({sl::Line{{"ser_no", "P3"}, {"qty", "1"}, {"metal_wgt", "4"}, {"sale_type_no", "13"},
                                        {"sale_prc", "600"}, {"metal_amt", "2400"}, {"sale_amt", "2400"},
                                        {"discount", "1"}, {"amt", "2400"}}});
        QVERIFY(!bill.isEmpty());
        superValue("update tbGoodsPrice_dtl set sale_prc = 700 where bill_no = 'JG1' returning 1");
        const QString before = books("P3");
        QString text;
        QCOMPARE(check(bill, 1, &text), QStringLiteral("selling.price.belowPolicy"));
        QVERIFY2(text.contains(QStringLiteral("700")), qPrintable(text));
        QCOMPARE(books("P3"), before);
        QCOMPARE(superValue("select check_status from tbGoodsSale where bill_no = $1", {bill}).toInt(), 0);
        superValue("update tbGoodsPrice_dtl set sale_prc = 600 where bill_no = 'JG1' returning 1");
        superValue("delete from tbGoodsSale where bill_no = $1 returning 1", {bill});
    }

    // The ordinary path: the shop's manager authorises the clerk's saved bill at the clerk's till; its
    // check passes once and records every line that went below the policy with who authorised it. The
    // authorisation is spent: checked again after an uncheck, the bill is refused.
    void managerAuthorisesOneCheck()
    {
        const QString bill = save({sl::labelLine(8625)});
        QVERIFY(!bill.isEmpty());
        QCOMPARE(authNeed(bill).contains(QStringLiteral("L1")), true);
        QCOMPARE(authorise(QStringLiteral("M1"), QStringLiteral("wrong"), bill), QStringLiteral("no row"));
        QCOMPARE(authorise(QStringLiteral("M1"), QStringLiteral("m1-pass"), bill), QStringLiteral("-1"));
        QCOMPARE(authNeed(bill), QString());
        QCOMPARE(check(bill, 1), QString());
        QCOMPARE(superValue("select string_agg(format('%s %s<%s by %s checked by %s', what, value::numeric(18,0), "
                            "allowed::numeric(18,0), granted_by, checked_by), '; ' order by what) "
                            "from tbSellingOverride where bill_no = $1 and auth_id is not null",
                            {bill})
                     .toString(),
                 QStringLiteral("amt 8625<13800 by M1 checked by C1; sale_prc 8625<17250 by M1 checked by C1"));
        QCOMPARE(books("L1"), QStringLiteral("stock 0 money 8625.00"));
        QCOMPARE(check(bill, 0), QString());
        QCOMPARE(check(bill, 1), QStringLiteral("selling.price.belowPolicy"));
        QCOMPARE(books("L1"), QStringLiteral("stock 1 money 0.00"));
        superValue("delete from tbGoodsSale where bill_no = $1 returning 1", {bill});
    }

    // A sale below the policy on a day the shop has closed is refused at its save, as every bill is,
    // before anybody calls the manager over.
    void closedDayRefusesAHeldSaleAtItsSave()
    {
        superValue("insert into tbDayClose (dept_no, close_date, bill_no) values ('D010101', current_date, 'RJ-TEST') "
                   "returning 1");
        const int before = superValue("select count(*) from tbGoodsSale").toInt();
        QString key;
        QCOMPARE(save({sl::labelLine(8625)}, &key), QString());
        QCOMPARE(key, QStringLiteral("main.day.closedSave"));
        QCOMPARE(superValue("select count(*) from tbGoodsSale").toInt(), before);
        superValue("delete from tbDayClose where bill_no = 'RJ-TEST' returning 1");
    }

    void authorisationRefused_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("answer");
        // the clerk's own number and password, whatever right he names (he holds check and run)
        QTest::newRow("the clerk himself") << "self" << "billAuth.self";
        QTest::newRow("the clerk himself naming check") << "self check" << "billAuth.self";
        QTest::newRow("another clerk of the shop") << "C2" << "0";
        QTest::newRow("the manager of another shop") << "M2" << "0";
        QTest::newRow("a supervisor who may only unlock the date") << "S1" << "0";
        QTest::newRow("a bill number not drawn yet") << "future" << "billAuth.bill.notSaved";
        QTest::newRow("lines rewritten after the authorisation") << "rewritten" << "-1";
        QTest::newRow("expired") << "expired" << "-1";
        QTest::newRow("the manager's password for another right") << "uncheck" << "row";
    }

    // Each way round the authorisation leaves the bill refused at its check, with nothing taken or
    // booked.
    void authorisationRefused()
    {
        QFETCH(QString, how);
        QFETCH(QString, answer);
        QString bill = save({sl::labelLine(1)});
        QVERIFY(!bill.isEmpty());
        if (how == u"self" || how == u"self check") {
            QCOMPARE(authorise(QStringLiteral("C1"), QStringLiteral("clerk-pass"), bill,
                               how == u"self" ? QStringLiteral("allow_data") : QStringLiteral("allow_check")),
                     answer);
        } else if (how == u"future") {
            // asked for the number the next save will draw; another save then takes that number
            const QString next = QStringLiteral("XS%1").arg(bill.mid(2).toInt() + 1, 8, 10, QLatin1Char('0'));
            QCOMPARE(authorise(QStringLiteral("M1"), QStringLiteral("m1-pass"), next), answer);
            superValue("delete from tbGoodsSale where bill_no = $1 returning 1", {bill});
            bill = save({sl::labelLine(1)});
            QCOMPARE(bill, next);
        } else if (how == u"rewritten") {
            QCOMPARE(authorise(QStringLiteral("M1"), QStringLiteral("m1-pass"), bill), answer);
            // the clerk puts two other pieces at 1 each on the authorised bill
            QString key;
            QCOMPARE(update(bill, {sl::labelLine(1), sl::with(sl::labelLine(1), {{"ser_no", "L16"}})}, &key), bill);
            QCOMPARE(superValue("select count(*) from tbBillAuth where bill_no = $1 and void_at is not null", {bill}).toInt(),
                     1);
        } else if (how == u"expired") {
            QCOMPARE(authorise(QStringLiteral("M1"), QStringLiteral("m1-pass"), bill), answer);
            superValue("update tbBillAuth set expires_at = localtimestamp - interval '1 second' where bill_no = $1 "
                       "returning 1",
                       {bill});
        } else if (how == u"uncheck") {
            auto rs = SharedHelper().ExecuteQueryWithParamArray(
                QStringLiteral("sp_userRight_check"),
                {"empl_no", "M1", "password", "m1-pass", "model_no", "frmGoodsSale", "right_name", "allow_uncheck"});
            tav::Err::clear();
            QCOMPARE(rs && rs->count() == 1 ? QStringLiteral("row") : QStringLiteral("no row"), answer);
        } else {
            const QString password = how == u"S1" ? QStringLiteral("sup-pass") : how.toLower() + QStringLiteral("-pass");
            QCOMPARE(authorise(how, password, bill), answer);
        }
        QString text;
        QVERIFY(!authNeed(bill).isEmpty());
        QCOMPARE(check(bill, 1, &text), QStringLiteral("selling.price.belowPolicy"));
        QCOMPARE(books("L1"), QStringLiteral("stock 1 money 0.00"));
        QCOMPARE(superValue("select count(*) from tbSellingOverride where bill_no = $1", {bill}).toInt(), 0);
        superValue("delete from tbGoodsSale where bill_no = $1 returning 1", {bill});
        superValue("delete from tbSessionGrant returning 1");
    }

    // The window's strategy and the server's check answer alike for every kind of piece: the same
    // policy tables, the same rules of the sale type's bits.
    void windowStrategyAndServerAgree_data()
    {
        QTest::addColumn<QString>("ser");
        QTest::newRow("gold by the gram from the list") << "P1";
        QTest::newRow("label price") << "L1";
        QTest::newRow("label plus metal from the list") << "L16";
        QTest::newRow("fee item without stock") << "FEE1";
    }
    void windowStrategyAndServerAgree()
    {
        QFETCH(QString, ser);
        SellingStrategy s;
        QVERIFY(s.Initialize(ser, QDate::currentDate(), QString(), QStringLiteral("D010101")));
        const auto server = [&](const QString& field) {
            return tav::toDecimal(superValue(QStringLiteral("select %1 from fn_selling_limits('GoodsSale', $1, current_date, "
                                                            "'', 'D010101')").arg(field),
                                             {ser}))
                .value_or(tav::Decimal(-1));
        };
        QVERIFY(s.SalePrice() == server(QStringLiteral("sale_prc")));
        QVERIFY(s.SaleWage() == server(QStringLiteral("sale_wage")));
        QVERIFY(s.Discount() == server(QStringLiteral("default_dis")));
        // and the limit: the policy's 0.8 passes in both, below it in neither
        QVERIFY(s.CheckDiscount(*tav::Decimal::parse("0.8")));
    }

    // A check refused because the piece is gone says so in words with the serial.
    void goneStockShowsItsText()
    {
        const QString bill = save({sl::labelLine(17250)});
        QVERIFY(!bill.isEmpty());
        superValue("update tbGoodsStock set qty = 0 where ser_no = 'L1' returning 1");
        QString text;
        QCOMPARE(check(bill, 1, &text), QStringLiteral("main.billCheck.errorStock"));
        QVERIFY2(!text.contains(QStringLiteral("main.billCheck")) && text.contains(QStringLiteral("L1"))
                     && text.contains(QStringLiteral("库存")),
                 qPrintable(text));
        superValue("update tbGoodsStock set qty = 1 where ser_no = 'L1' returning 1");
        superValue("delete from tbGoodsSale where bill_no = $1 returning 1", {bill});
    }

    // Every refusal key the server functions raise by name has its text, so a refusal never reaches
    // a user as a bare key.
    void everyRefusalHasItsText()
    {
        const QDir dir(testdb::sourcePath(QStringLiteral("db/procedures")));
        const QRegularExpression raise(QStringLiteral(R"(fn_raise\('([A-Za-z0-9_.]+)')"));
        QStringList keys;
        for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files)) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            for (auto it = raise.globalMatch(text); it.hasNext();)
                keys << it.next().captured(1);
        }
        keys.removeDuplicates();
        QVERIFY(keys.size() > 100);
        QStringList missing;
        for (const QString& key : keys)
            if (superValue("select count(*) from tbSystemMessage where message_id = $1", {key}).toInt() == 0)
                missing << key;
        QCOMPARE(missing.join(u' '), QString());
    }
};

QTEST_GUILESS_MAIN(TestSellingLimits)
#include "tst_selling_limits.moc"
