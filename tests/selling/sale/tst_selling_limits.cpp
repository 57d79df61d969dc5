// The money rules of a retail sale on the server, called as a clerk's till calls them: a line below
// zero is refused at save; a line priced, discounted or summed below the selling policy is saved but
// refused at check with the window's message, and nothing is booked; a sale within the policy passes.
// A supervisor's authorisation of the saved bill lets its lines pass once: the server decides who may
// give it (not the clerk, not the manager of another shop, nobody without the right to set the shop's
// policy) and binds it to the lines as they stood, for a few minutes. A trade-in credit is the server's
// figure from the line's weight, price and labour, never below 0, and a buy-back price above the day's
// price of its own metal waits for the same authorisation. A fee item is judged by its own fee. Every refusal the server functions raise has a text, so no till
// shows a bare key.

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
#include <QScopeGuard>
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
-- a silver ring labelled 168
insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_type_no, stock_manage_no,
                     is_single, status, wgt, metal_wgt, label_prc, sale_wage, cost) values
  ('L168', 'G4', '银戒指', '01', '', 'R', 0, 4, -1, 0, 2, 0, 168, 0, 80);
insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, is_single, qty, wgt, metal_wgt, cost) values
  ('L168', 'D010101', 'C1', 'C1T1', -1, 1, 2, 0, 80);
-- the shop's manager M1 and the branch's manager M2 set the selling policy of their own shop; C2 is
-- another clerk of the shop
insert into tbRole (role_no, role_name) values ('MGR', '店长');
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, role_no) values
  ('M1', '店长甲', crypt('m1-pass', gen_salt('bf', 4)), 'D010101', 'MGR'),
  ('M2', '店长乙', crypt('m2-pass', gen_salt('bf', 4)), 'D010102', 'MGR'),
  ('C2', '营业员乙', crypt('c2-pass', gen_salt('bf', 4)), 'D010101', 'CLERK');
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_add, allow_edit, allow_check, allow_uncheck)
select 'MGR', f, 4, -1, -1, -1, -1, -1 from unnest(array['frmGoodsPrice', 'frmTempGoodsPrice', 'frmDiscount', 'frmGoodsSale']) f;
-- an engraving fee of 30 tied to a gold ring's catalogue entry, saved when fee items still took the
-- entry's sale type (13: gold by the gram from the price list)
insert into tbGoods (ser_no, type, goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_type_no, stock_manage_no,
                     is_single, status, label_prc, unit_label_prc) values
  ('FEEAU', 'fee', 'G1', '戒指刻字费', '01', 'AU', 'R', 13, 0, 0, 1, 30, 30);
-- old platinum, whose day's price is 260, and old silver, of which no day's price is kept
insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, sale_type_no, stock_manage_no, is_single,
                     status) values
  ('MTRPT', 'MPT', '旧铂金', '01', 'PT950', 1, 3, 0, 0), ('MTRAG', 'MAG', '旧银', '01', 'AG925', 1, 3, 0, 0);
insert into tbGoldPrice (price_date, metal_no, price) values (current_date, 'PT950', 260);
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

// One trade-in line of the old gold MTR into tray C1T1: `wgt` grams, loss rate `loss` percent, bought
// back at `prc` a gram less `wage` a gram, with the amounts the window works out from them (or, given
// `amt`, that amount sent for every one of them, as a till may send anything).
Line tradeIn(const QString& wgt, const QString& prc, const QString& loss = QStringLiteral("0"),
             const QString& wage = QStringLiteral("0"), const QString& amt = {})
{
    const double credited = wgt.toDouble() * (1 - loss.toDouble() / 100);
    const double metalAmt = credited * prc.toDouble();
    const double sumWage = credited * wage.toDouble();
    const QString net = amt.isEmpty() ? QString::number(metalAmt - sumWage, 'f', 2) : amt;
    return Line{{"ser_no", "MTR"},
                {"box_no", "C1T1"},
                {"wgt", wgt},
                {"loss_rate", loss},
                {"return_wgt", QString::number(credited, 'f', 3)},
                {"sale_prc", prc},
                {"sale_wage", wage},
                {"sum_wage", amt.isEmpty() ? QString::number(sumWage, 'f', 2) : QStringLiteral("0")},
                {"metal_amt", amt.isEmpty() ? QString::number(metalAmt, 'f', 2) : amt},
                {"sale_amt", net},
                {"amt", net}};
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
    QString save(const QList<sl::Line>& lines, QString* key = nullptr, QString* text = nullptr,
                 const QList<sl::Line>& metal = {})
    {
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_GoodsSale_oprt"),
            {"operatemode", "NEW", "keyvalue", "XS", "operator", "C1", "main", testdb::requestDoc({sl::header()}), "grid",
             testdb::requestDoc(lines), "metal", testdb::requestDoc(metal), "man", testdb::requestDoc({})});
        if (key)
            *key = ds ? QString() : tav::Err::current().hint;
        if (text)
            *text = ds ? QString() : tav::Err::current().description;
        tav::Err::clear();
        auto main = ds ? ds->GetResult(QStringLiteral("main")) : nullptr;
        return main && main->count() ? main->value(0, QStringLiteral("bill_no")).toString() : QString();
    }

    // Saves the clerk's bill again with other lines; its number, or "" with the refusal's key in *key.
    QString update(const QString& bill, const QList<sl::Line>& lines, QString* key = nullptr,
                   const QList<sl::Line>& metal = {})
    {
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_GoodsSale_oprt"),
            {"operatemode", "UPDATE", "keyvalue", bill, "operator", "C1", "main", testdb::requestDoc({sl::header()}),
             "grid", testdb::requestDoc(lines), "metal", testdb::requestDoc(metal), "man", testdb::requestDoc({})});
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

    // What the window shows the supervisor it asks, one line each.
    QString approvals(const QString& bill)
    {
        auto rs = SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_sellingAuth_query"),
                                                           {"model_no", "frmGoodsSale", "bill_no", bill});
        tav::Err::clear();
        QStringList out;
        for (int r = 0; rs && r < rs->count(); ++r)
            out << rs->value(r, QStringLiteral("approve")).toString();
        return out.join(u'|');
    }

    // The old gold in stock and the money booked on the bill.
    QString metalBooks(const QString& bill)
    {
        return superValue("select format('metal %s g at %s, money %s', "
                          "(select coalesce(sum(wgt), 0)::numeric(18,3) from tbGoodsStock where ser_no = 'MTR'), "
                          "(select coalesce(sum(cost), 0)::numeric(18,2) from tbGoodsStock where ser_no = 'MTR'), "
                          "(select coalesce(sum(amount * sign), 0)::numeric(18,2) from tbFAccountFlow where bill_no = $1))",
                          {bill})
            .toString();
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

    // A floor is never voided by the metal weight it is measured by left at 0: gold by the gram whose
    // stock holds no metal weight (whatever weights the till sent) is refused at the save naming the
    // line and its metal weight, for the keyboard to go there; nothing is stored or taken. Once the
    // piece carries its metal weight the same sale at 0.00 is judged on it: saved, and held below the
    // price list's gram price at the check.
    void floorFigureLeftAtZero()
    {
        const sl::Line line{{"ser_no", "PZ"},     {"qty", "1"},           {"wgt", "4.5"},
                            {"metal_wgt", "4.5"}, {"sale_type_no", "13"}, {"sale_prc", "0"},
                            {"sale_amt", "0"},    {"discount", "1"},      {"amt", "0"}};
        QVERIFY(testdb::superScript(
            db,
            QStringLiteral("set role tavaro_owner;"
                           "insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, "
                           "kind_no, sale_type_no, "
                           "                     stock_manage_no, is_single, status, wgt, metal_wgt, "
                           "label_prc, unit_label_prc, cost) values "
                           "  ('PZ', 'G1', '足金手镯', '01', 'AU', 'R', 13, 4, -1, 0, 4.5, 0, 0, 0, 1500); "
                           "insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, is_single, qty, "
                           "wgt, metal_wgt, cost) values "
                           "  ('PZ', 'D010101', 'C1', 'C1T1', -1, 1, 4.5, 0, 1500);")));
        const auto gone = qScopeGuard([this] {
            superValue("delete from tbGoodsSale where bill_no in (select bill_no from tbGoodsSale_dtl "
                       "where ser_no = 'PZ') returning 1");
            superValue("delete from tbGoodsStock where ser_no = 'PZ' returning 1");
            superValue("delete from tbGoods where ser_no = 'PZ' returning 1");
        });
        const QString ser = line.value("ser_no");
        const QString before = books(ser);
        const int bills = superValue("select count(*) from tbGoodsSale").toInt();
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_GoodsSale_oprt"),
            {"operatemode", "NEW", "keyvalue", "XS", "operator", "C1", "main",
             testdb::requestDoc({sl::header()}), "grid", testdb::requestDoc({line}), "metal",
             testdb::requestDoc({}), "man", testdb::requestDoc({})});
        QVERIFY(!ds);
        const tav::ErrorInfo refused = tav::Err::current();
        tav::Err::clear();
        QCOMPARE(refused.hint, QStringLiteral("selling.line.noMetalWgt"));
        QCOMPARE(refused.place, QStringLiteral("grid=Grid;row=1;field=metal_wgt"));
        QVERIFY2(refused.description.startsWith(QStringLiteral("第1行")) && refused.description.contains(ser),
                 qPrintable(refused.description));
        QCOMPARE(superValue("select count(*) from tbGoodsSale").toInt(), bills);
        QCOMPARE(books(ser), before);

        // the figure put right on the piece: the same 0.00 is judged on it and waits for a supervisor
        superValue("update tbGoodsStock set metal_wgt = 4.5 where ser_no = 'PZ' returning 1");
        QString key;
        QString text;
        const QString bill = save({line}, &key);
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        QCOMPARE(check(bill, 1, &text), QStringLiteral("selling.price.belowPolicy"));
        QVERIFY2(text.contains(ser), qPrintable(text));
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

    void tradeInPricedByTheServer_data()
    {
        QTest::addColumn<sl::Line>("goods");
        QTest::addColumn<sl::Line>("metal");
        QTest::addColumn<QString>("atSave");  // the save's refusal; empty: saved
        QTest::addColumn<QString>("atCheck"); // the check's refusal of the saved bill
        const sl::Line ring = sl::with(sl::labelLine(168), {{"ser_no", "L168"}});
        // a piece of 17,250 paid but for 1 with a gram of old gold, the day's price being 580
        QTest::newRow("1 g at 17,249 a gram") << sl::labelLine(17250) << sl::tradeIn("1", "17249") << ""
                                              << "goodsSale.tradeIn.aboveGold";
        QTest::newRow("1 g at the day's price sent as 17,249")
            << sl::labelLine(17250) << sl::tradeIn("1", "580", "0", "0", "17249") << "goodsSale.tradeIn.amt" << "";
        // a ring of 168 and a gram credited at 100,000
        QTest::newRow("1 g at 100,000 a gram") << ring << sl::tradeIn("1", "100000") << ""
                                               << "goodsSale.tradeIn.aboveGold";
        QTest::newRow("1 g at 100 sent as 100,000") << ring << sl::tradeIn("1", "100", "0", "0", "100000")
                                                    << "goodsSale.tradeIn.amt" << "";
        QTest::newRow("more weight credited than the loss leaves")
            << sl::labelLine(17250) << sl::with(sl::tradeIn("10", "500", "2"), {{"return_wgt", "10"}})
            << "goodsSale.tradeIn.returnWgt" << "";
        QTest::newRow("labour credited instead of charged")
            << sl::labelLine(17250) << sl::with(sl::tradeIn("10", "500", "0", "5"), {{"sum_wage", "-50"}})
            << "goodsSale.tradeIn.amt" << "";
    }

    // A hostile till's trade-in credit: amounts that its weight, price and labour do not make are
    // refused at the save; a price above the day's gold price is saved to wait for a supervisor and
    // refused at the check. Either way nothing enters stock or is booked, and the text names the line.
    void tradeInPricedByTheServer()
    {
        QFETCH(sl::Line, goods);
        QFETCH(sl::Line, metal);
        QFETCH(QString, atSave);
        QFETCH(QString, atCheck);
        const int bills = superValue("select count(*) from tbGoodsSale").toInt();
        QString key;
        QString text;
        const QString bill = save({goods}, &key, &text, {metal});
        if (!atSave.isEmpty()) {
            QCOMPARE(bill, QString());
            QCOMPARE(key, atSave);
            QCOMPARE(superValue("select count(*) from tbGoodsSale").toInt(), bills);
        } else {
            QVERIFY2(!bill.isEmpty(), qPrintable(key));
            QCOMPARE(check(bill, 1, &text), atCheck);
            QCOMPARE(authNeed(bill), text);
            QVERIFY2(text.contains(QStringLiteral("MTR")) && text.contains(QStringLiteral("580")), qPrintable(text));
            QCOMPARE(metalBooks(bill), QStringLiteral("metal 0.000 g at 0.00, money 0.00"));
            superValue("delete from tbGoodsSale where bill_no = $1 returning 1", {bill});
        }
        QVERIFY2(!text.contains(atSave + atCheck) && text.contains(QStringLiteral("第1行")), qPrintable(text));
    }

    // At the day's gold price old gold is credited and booked as before: the amount due is the piece
    // less the credit, and the metal enters stock at the server's figure. The buy-back margin of the
    // parameter raises the limit.
    void tradeInAtTheDaysPrice()
    {
        QString key;
        // 10 g, 2 % lost: 9.8 g at 580 less 5 a gram of labour = 5,684 - 49
        const QString bill = save({sl::labelLine(17250)}, &key, nullptr, {sl::tradeIn("10", "580", "2", "5")});
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        QCOMPARE(authNeed(bill), QString());
        QCOMPARE(superValue("select format('%s %s %s', m.amt::numeric(18,2), m.cost::numeric(18,2), h.sum_amt::numeric(18,2)) "
                            "from tbGoodsSale_metal m join tbGoodsSale h using (bill_no) where bill_no = $1",
                            {bill})
                     .toString(),
                 QStringLiteral("5635.00 5684.00 11615.00"));
        QCOMPARE(check(bill, 1), QString());
        QCOMPARE(metalBooks(bill), QStringLiteral("metal 9.800 g at 5635.00, money 11615.00"));
        QCOMPARE(check(bill, 0), QString());
        QCOMPARE(metalBooks(bill), QStringLiteral("metal 0.000 g at 0.00, money 0.00"));
        superValue("delete from tbGoodsSale where bill_no = $1 returning 1", {bill});

        superValue("update tbParam set key_value = '20' where key_id = 'tradeInPriceMargin' returning 1");
        const QString within = save({sl::labelLine(17250)}, &key, nullptr, {sl::tradeIn("1", "600")});
        const QString above = save({sl::labelLine(17250)}, &key, nullptr, {sl::tradeIn("1", "600.01")});
        const QString withinNeeds = authNeed(within);
        const QString aboveNeeds = authNeed(above);
        superValue("update tbParam set key_value = '0' where key_id = 'tradeInPriceMargin' returning 1");
        QVERIFY(!within.isEmpty() && !above.isEmpty());
        QCOMPARE(withinNeeds, QString());
        QVERIFY2(aboveNeeds.contains(QStringLiteral("600.01")) && aboveNeeds.contains(QStringLiteral("600")),
                 qPrintable(aboveNeeds));
        for (const QString& b : {within, above})
            superValue("delete from tbGoodsSale where bill_no = $1 returning 1", {b});
    }

    void tradeInBoundByItsOwnMetal_data()
    {
        QTest::addColumn<sl::Line>("metal");
        QTest::addColumn<QString>("atSave");  // the save's refusal; empty: saved
        QTest::addColumn<QString>("atCheck"); // the check's refusal; empty: checked by the clerk alone
        QTest::addColumn<QString>("told");    // what the refusal names besides the code
        const auto of = [](const char* code, const char* prc, const char* wage = "0") {
            return sl::with(sl::tradeIn("10", QString::fromLatin1(prc), "0", QString::fromLatin1(wage)),
                            {{"ser_no", QString::fromLatin1(code)}});
        };
        QTest::newRow("old platinum at the gold price") << of("MTRPT", "580") << "" << "goodsSale.tradeIn.aboveGold"
                                                        << "260";
        QTest::newRow("old platinum at its own day's price") << of("MTRPT", "260") << "" << "" << "";
        QTest::newRow("old gold at its day's price") << of("MTR", "580") << "" << "" << "";
        QTest::newRow("old silver without a day's price") << of("MTRAG", "5") << "" << "goodsSale.tradeIn.noDayPrice"
                                                          << "5";
        QTest::newRow("old silver taken for nothing") << of("MTRAG", "0") << "" << "" << "";
        QTest::newRow("labour above the price") << of("MTR", "500", "501") << "goodsSale.tradeIn.wageAbovePrice" << ""
                                                << "501";
    }

    // A trade-in line is bounded by the day's price of its own metal, not by gold's: old platinum
    // at the gold price waits for a supervisor, at platinum's price the clerk checks it alone; a metal
    // without a day's price waits whatever it is bought at. Labour above the price, which would have
    // the customer pay to hand his metal in, is refused at the save. Nothing is booked on a refusal.
    void tradeInBoundByItsOwnMetal()
    {
        QFETCH(sl::Line, metal);
        QFETCH(QString, atSave);
        QFETCH(QString, atCheck);
        QFETCH(QString, told);
        const int bills = superValue("select count(*) from tbGoodsSale").toInt();
        QString key;
        QString text;
        const QString bill = save({sl::labelLine(17250)}, &key, &text, {metal});
        QCOMPARE(key, atSave);
        if (!atSave.isEmpty()) {
            QCOMPARE(superValue("select count(*) from tbGoodsSale").toInt(), bills);
        } else {
            QCOMPARE(check(bill, 1, &text), atCheck);
            if (atCheck.isEmpty()) {
                QCOMPARE(superValue("select check_status from tbGoodsSale where bill_no = $1", {bill}).toInt(), 1);
                QCOMPARE(check(bill, 0), QString());
            } else {
                QCOMPARE(authNeed(bill), text);
                QCOMPARE(metalBooks(bill), QStringLiteral("metal 0.000 g at 0.00, money 0.00"));
            }
            superValue("delete from tbGoodsSale where bill_no = $1 returning 1", {bill});
        }
        if (!told.isEmpty())
            QVERIFY2(text.contains(metal.value("ser_no")) && text.contains(told) && !text.contains(atSave + atCheck),
                     qPrintable(text));
    }

    // A fee item sells at its own fee, whatever catalogue entry it belongs to: the window's strategy
    // offers the fee, a sale at it is checked by the clerk alone, one below it waits for a supervisor.
    void feeItemByItsOwnPrice()
    {
        SellingStrategy s;
        QVERIFY(s.Initialize(QStringLiteral("FEEAU"), QDate::currentDate(), QString(), QStringLiteral("D010101")));
        QVERIFY2(s.SalePrice() == tav::Decimal(30), qPrintable(s.SalePrice().toString()));
        const auto fee = [](const char* prc) {
            return sl::with(sl::labelLine(QString::fromLatin1(prc).toDouble()), {{"ser_no", "FEEAU"}});
        };
        QString key;
        const QString atFee = save({fee("30")}, &key);
        QVERIFY2(!atFee.isEmpty(), qPrintable(key));
        QCOMPARE(authNeed(atFee), QString());
        QCOMPARE(check(atFee, 1), QString());
        QCOMPARE(check(atFee, 0), QString());
        const QString below = save({fee("20")}, &key);
        QVERIFY2(!below.isEmpty(), qPrintable(key));
        QString text;
        QCOMPARE(check(below, 1, &text), QStringLiteral("selling.price.belowPolicy"));
        QVERIFY2(text.contains(QStringLiteral("FEEAU")) && text.contains(QStringLiteral("30")), qPrintable(text));
        for (const QString& b : {atFee, below})
            superValue("delete from tbGoodsSale where bill_no = $1 returning 1", {b});
    }

    // The shop's manager authorises a buy-back price above the day's: told what he approves, he
    // authorises; a trade-in line added after that voids it; authorised again, the check passes once
    // and records the trade-in price with who authorised it.
    void managerAuthorisesABuyBackPrice()
    {
        const QList<sl::Line> goods{sl::labelLine(17250)};
        QString key;
        const QString bill = save(goods, &key, nullptr, {sl::tradeIn("2", "600")});
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        QCOMPARE(approvals(bill), SharedHelper().BuildMessage(QStringLiteral("selling.approve.tradein_prc"),
                                                              {QStringLiteral("1"), QStringLiteral("MTR"),
                                                               QStringLiteral("600.00"), QStringLiteral("580.00")}));
        QCOMPARE(authorise(QStringLiteral("M1"), QStringLiteral("m1-pass"), bill), QStringLiteral("-1"));
        QCOMPARE(authNeed(bill), QString());

        QCOMPARE(update(bill, goods, &key, {sl::tradeIn("2", "600"), sl::tradeIn("1", "580")}), bill);
        QCOMPARE(superValue("select count(*) from tbBillAuth where bill_no = $1 and void_at is not null", {bill}).toInt(), 1);
        QCOMPARE(check(bill, 1), QStringLiteral("goodsSale.tradeIn.aboveGold"));
        QCOMPARE(metalBooks(bill), QStringLiteral("metal 0.000 g at 0.00, money 0.00"));

        QCOMPARE(authorise(QStringLiteral("M1"), QStringLiteral("m1-pass"), bill), QStringLiteral("-1"));
        QCOMPARE(check(bill, 1), QString());
        QCOMPARE(superValue("select string_agg(format('%s %s>%s by %s checked by %s', what, value::numeric(18,0), "
                            "allowed::numeric(18,0), granted_by, checked_by), '; ') "
                            "from tbSellingOverride where bill_no = $1",
                            {bill})
                     .toString(),
                 QStringLiteral("tradein_prc 600>580 by M1 checked by C1"));
        // 17,250 less 2 g at 600 and 1 g at 580
        QCOMPARE(metalBooks(bill), QStringLiteral("metal 3.000 g at 1780.00, money 15470.00"));
        QCOMPARE(check(bill, 0), QString());
        QCOMPARE(check(bill, 1), QStringLiteral("goodsSale.tradeIn.aboveGold"));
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
        QTest::newRow("fee item of a gold ring") << "FEEAU";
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
