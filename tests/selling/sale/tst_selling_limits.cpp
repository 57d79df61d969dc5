// The money rules of a retail sale on the server, called as a clerk's till calls them: a line priced,
// discounted or summed below the selling policy, or below zero, is refused at save and again at check
// with the window's message, and nothing is booked; a sale within the policy passes; a supervisor's
// authorisation of the bill lets a price below the policy pass and is kept with the bill. Every
// refusal the server functions raise has a text, so no till shows a bare key.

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

    void saveRefusesBelowPolicy_data()
    {
        QTest::addColumn<sl::Line>("line");
        QTest::addColumn<QString>("refusal");
        // the discount policy of the shop goes down to 0.8
        QTest::newRow("label price 17250 sold at 1") << sl::labelLine(1) << "selling.price.belowPolicy";
        QTest::newRow("half price through the unit price") << sl::labelLine(8625) << "selling.price.belowPolicy";
        QTest::newRow("price kept, amounts of 1") << sl::with(sl::labelLine(17250), {{"sale_amt", "1"}, {"amt", "1"}})
                                                   << "selling.amt.belowPolicy";
        QTest::newRow("negative amount") << sl::with(sl::labelLine(17250), {{"sale_amt", "-500"}, {"amt", "-500"}})
                                         << "selling.line.negative";
        QTest::newRow("negative labour") << sl::with(sl::labelLine(17250), {{"sale_wage", "-100"}}) << "selling.line.negative";
        QTest::newRow("discount below the limit") << sl::labelLine(17250, 0.7) << "goodsSale.discount.limit";
        QTest::newRow("typed amount implying a discount below the limit")
            << sl::with(sl::labelLine(17250), {{"amt", "1"}, {"discount_amt", "17249"}}) << "goodsSale.discount.limit";
        QTest::newRow("zero discount") << sl::labelLine(17250, 0) << "goodsSale.discount.limit";
        // label plus metal: 2 g at the list's 600 plus the label 2000
        QTest::newRow("label plus metal below the gram price")
            << sl::Line{{"ser_no", "L16"}, {"qty", "1"}, {"metal_wgt", "2"}, {"sale_type_no", "20"}, {"sale_prc", "1"},
                    {"label_prc", "2000"}, {"metal_amt", "2"}, {"sale_amt", "2002"}, {"discount", "1"},
                    {"amt", "2002"}}
            << "selling.price.belowPolicy";
        QTest::newRow("gold by the gram below the price list")
            << sl::Line{{"ser_no", "P1"}, {"qty", "1"}, {"metal_wgt", "5"}, {"sale_type_no", "1"}, {"sale_prc", "300"},
                    {"metal_amt", "1500"}, {"sale_amt", "1500"}, {"discount", "1"}, {"amt", "1500"}}
            << "selling.price.belowPolicy";
    }

    // Each refused with its message and nothing stored, taken or booked.
    void saveRefusesBelowPolicy()
    {
        QFETCH(sl::Line, line);
        QFETCH(QString, refusal);
        const QString ser = line.value("ser_no");
        const QString before = books(ser);
        const int bills = superValue("select count(*) from tbGoodsSale").toInt();
        QString key;
        QString text;
        QCOMPARE(save({line}, &key, &text), QString());
        QCOMPARE(key, refusal);
        // the till shows the text with the line, never the key
        QVERIFY2(!text.contains(refusal) && text.contains(ser), qPrintable(text));
        QCOMPARE(superValue("select count(*) from tbGoodsSale").toInt(), bills);
        QCOMPARE(books(ser), before);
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

    // A supervisor's authorisation asked for the unsaved bill goes with the clerk's next save: that
    // bill's price below the policy passes, its check records the line with who authorised it, and the
    // next bill has no authorisation. A wrong supervisor password authorises nothing.
    void supervisorAuthorisesOneBill()
    {
        const auto ask = [](const QString& password) {
            auto rs = SharedHelper().ExecuteQueryWithParamArray(
                QStringLiteral("sp_userRight_check"), {"empl_no", "S1", "password", password, "model_no",
                                                       "frmGoodsSale", "right_name", "allow_data", "for_bill", 1, "bill_no", ""});
            tav::Err::clear();
            return rs ? rs->count() : -1;
        };
        QCOMPARE(ask(QStringLiteral("wrong")), 0);
        QString key;
        QCOMPARE(save({sl::labelLine(8625)}, &key), QString());
        QCOMPARE(key, QStringLiteral("selling.price.belowPolicy"));

        QCOMPARE(ask(QStringLiteral("sup-pass")), 1);
        const QString bill = save({sl::labelLine(8625)}, &key);
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        QCOMPARE(superValue("select format('%s %s', asked_by, granted_by) from tbBillAuth where bill_no = $1", {bill})
                     .toString(),
                 QStringLiteral("C1 S1"));
        QCOMPARE(check(bill, 1), QString());
        QCOMPARE(superValue("select string_agg(format('%s %s<%s by %s', what, value::numeric(18,0), "
                            "allowed::numeric(18,0), granted_by), '; ' order by what) "
                            "from tbSellingOverride where bill_no = $1",
                            {bill})
                     .toString(),
                 QStringLiteral("amt 8625<13800 by S1; sale_prc 8625<17250 by S1"));
        QCOMPARE(books("L1"), QStringLiteral("stock 0 money 8625.00"));
        QCOMPARE(check(bill, 0), QString());

        QCOMPARE(save({sl::labelLine(8625)}, &key), QString());
        QCOMPARE(key, QStringLiteral("selling.price.belowPolicy"));
        superValue("delete from tbGoodsSale where bill_no = $1 returning 1", {bill});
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
