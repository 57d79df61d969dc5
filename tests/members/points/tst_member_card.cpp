// The one rule of a member card, walked through every bill that moves points or money on one: a card
// that is unchecked, expired or not yet valid is refused at the save in the rule's own words, a card
// that ends between the save and the check stops the check, and a good card is saved and checked.
// Every bill model that takes a card is one row of the same table, saved and checked by a clerk's
// workstation through the client's data layer.

#include "DataAccessor.h"
#include "DataSet.h"
#include "ErrorState.h"
#include "Helper.h"
#include "OperatorNo.h"
#include "RecordSet.h"
#include "TestDb.h"

#include "../../selling/sale/SaleFixture.h"

#include <QDate>
#include <QTest>

#include <functional>

namespace {

using Line = QMap<QString, QString>;

// Besides the sale fixture's shop (its approved member V1, its unchecked VX, the pieces P1-P3 in stock):
// cards KOLD (ended yesterday), KNEW (begins tomorrow) and the good cards K1-K6 (one per bill kind, valid
// from a month ago to ten days ahead), each with 1000 points; a clerk K of the shop with every right
// of the bills that take a card, who checks by hand.
const char* const kCards = R"SQL(
set role tavaro_owner;
insert into tbVIP (vip_no, vip_name, vip_level_no, dept_no, begin_date, end_date, check_status) values
  ('KOLD', '过期卡', 'G1', 'D010101', current_date - 30, current_date - 1, 1),
  ('KNEW', '新卡', 'G1', 'D010101', current_date + 1, current_date + 30, 1);
insert into tbVIP (vip_no, vip_name, vip_level_no, dept_no, begin_date, end_date, check_status)
select 'K' || n, '会员' || n, 'G1', 'D010101', current_date - 30, current_date + 10, 1 from generate_series(1, 6) n;
insert into tbVIP_points (vip_no, points_type_no, sum_point, current_point)
select v.vip_no, '99', 1000, 1000 from tbVIP v where v.vip_no in ('KOLD', 'KNEW', 'VX', 'K1', 'K2', 'K3', 'K4', 'K5', 'K6');
insert into tbRole (role_no, role_name) values ('CARDK', '会员店员');
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_add, allow_edit, allow_dele, allow_check,
                         allow_uncheck, allow_autocheck)
select 'CARDK', m, 4, -1, -1, -1, -1, -1, -1, 0
  from unnest(array['frmGoodsSale', 'frmGoodsSelfSale', 'frmVIPPointsRecharge', 'frmVipExchangeGift',
                    'frmVipAjustPoint', 'sysShared']) m;
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, dept_level, dept_level1, role_no) values
  ('K', '会员店员', crypt('pw', gen_salt('bf', 4)), 'D010101', 'D0101', 'D01', 'CARDK');
)SQL";

QString now()
{
    return QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 10:00:00");
}

// What a bill of one model sends for a card: its procedures' model name, its number prefix, and its
// documents in the order its save takes them (main first).
struct Bill
{
    QString model;
    QString prefix;
    std::function<QList<std::pair<QString, QList<Line>>>(const QString& vip)> documents;
};

Bill billOf(const QString& kind)
{
    const auto head = [](const QString& vip, Line more = {}) {
        more.insert({{"bill_date", now()}, {"dept_no", "D010101"}, {"vip_no", vip}});
        return more;
    };
    if (kind == u"retail sale")
        return {"GoodsSale", "XS", [head](const QString& vip) {
                    // a gold ring of 5 g at the shop's 600 a gram
                    const Line ring{{"ser_no", "P1"},       {"qty", "1"},       {"wgt", "5"},       {"metal_wgt", "5"},
                                    {"sale_type_no", "1"},  {"sale_prc", "600"}, {"metal_amt", "3000"},
                                    {"sale_amt", "3000"},   {"discount", "1"},   {"amt", "3000"}};
                    return QList<std::pair<QString, QList<Line>>>{
                        {"main", {head(vip)}}, {"grid", {ring}}, {"metal", {}}, {"man", {}}};
                }};
    if (kind == u"self-service sale")
        return {"GoodsSelfSale", "ZX", [head](const QString& vip) {
                    const Line ring{{"goods_name", "足金戒指"}, {"metal_no", "AU"},   {"qty", "1"},
                                    {"wgt", "3"},              {"metal_wgt", "3"}, {"label_prc", "1500"},
                                    {"sale_amt", "1500"},      {"discount", "1"},  {"amt", "1500"}};
                    return QList<std::pair<QString, QList<Line>>>{
                        {"main", {head(vip)}}, {"grid", {ring}}, {"man", {Line{{"empl_no", "K"}, {"sale_rate", "1"}}}}};
                }};
    if (kind == u"points recharge")
        return {"VIPPointsRecharge", "CZ", [head](const QString& vip) {
                    return QList<std::pair<QString, QList<Line>>>{
                        {"main", {head(vip, {{"recharge_amt", "100"}})}},
                        {"grid", {Line{{"points_type_no", "99"}, {"recharge_point", "1000"}}}}};
                }};
    if (kind == u"gift exchange")
        return {"VipExchangeGift", "LP", [head](const QString& vip) {
                    return QList<std::pair<QString, QList<Line>>>{
                        {"main", {head(vip)}},
                        {"grid", {Line{{"ser_no", "P2"}, {"qty", "1"}, {"exchange_point", "800"}, {"box_no", "C1T1"}}}}};
                }};
    // a point adjustment: points put on the card, or taken off it ("points taken off")
    const QString points = kind == u"points taken off" ? QStringLiteral("-10") : QStringLiteral("10");
    return {"VipAjustPoint", "JT", [points](const QString& vip) {
                return QList<std::pair<QString, QList<Line>>>{
                    {"main", {Line{{"bill_date", now()}, {"remark", ""}}}},
                    {"grid", {Line{{"vip_no", vip}, {"points_type_no", "99"}, {"adjust_point", points}}}}};
            }};
}

} // namespace

class TestMemberCard : public QObject
{
    Q_OBJECT
    QString db;

    QString value(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values).toString();
    }

    // A new bill of the kind for the card, saved by the clerk: its number, or "!" and the refusal's key
    // and its text.
    QString save(const Bill& bill, const QString& vip)
    {
        QVariantList args{"operatemode", "NEW", "keyvalue", bill.prefix, "operator", "K"};
        for (const auto& [name, rows] : bill.documents(vip))
            args << name << testdb::requestDoc(rows);
        tav::Err::clear();
        auto ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_%1_oprt").arg(bill.model), args);
        const QString why = ds ? QString() : QStringLiteral("!") + tav::Err::current().hint + u' '
                                                + tav::Err::current().description;
        tav::Err::clear();
        auto main = ds ? ds->GetResult(QStringLiteral("main")) : nullptr;
        return main && main->count() ? main->value(0, QStringLiteral("bill_no")).toString() : why;
    }

    // Checks the bill as the clerk: "" when done, else the refusal's key and text.
    QString check(const Bill& bill, const QString& no)
    {
        tav::Err::clear();
        auto ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("SP_%1_CHECK").arg(bill.model),
                                                         {"operator", "K", "keyvalue", no, "check_value", 1});
        const QString why = ds ? QString() : tav::Err::current().hint + u' ' + tav::Err::current().description;
        tav::Err::clear();
        return why;
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(sale_fixture::kSql), &err), qPrintable(err));
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(sale_fixture::kGoldByPriceList), &err), qPrintable(err));
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kCards), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        QVERIFY(!testdb::login(QStringLiteral("K"), QStringLiteral("pw")).isEmpty());
        SetOperatorNo(QStringLiteral("K"));
        ReleaseSharedHelper();
    }

    void cleanupTestCase()
    {
        testdb::logout();
        ReleaseSharedHelper();
    }

    // Every bill that takes a member card, one row each, with the good card it is saved with.
    void everyBillTakesOnlyAUsableCard_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("takingBack");
        QTest::newRow("零售单") << "retail sale" << "K1" << false;
        QTest::newRow("自助销售单") << "self-service sale" << "K2" << false;
        QTest::newRow("积分充值单") << "points recharge" << "K3" << false;
        QTest::newRow("积分兑换礼品单") << "gift exchange" << "K4" << false;
        QTest::newRow("积分调整 adding") << "points added" << "K5" << false;
        QTest::newRow("积分调整 taking off") << "points taken off" << "K6" << true;
    }

    // A bill on an unchecked, an expired or a not-yet card is refused at its save in the till's words
    // (the dates as yyyy/mm/dd) and nothing is stored; a good card's bill is saved, its check refused
    // while the card is unchecked, ended or not yet begun meanwhile, and checked once it is good again. Taking points off a
    // card (an adjustment down) only needs the card to exist: a dead card's points can still be
    // corrected.
    void everyBillTakesOnlyAUsableCard()
    {
        QFETCH(QString, kind);
        QFETCH(QString, card);
        QFETCH(bool, takingBack);
        const Bill bill = billOf(kind);
        const QString table = QStringLiteral("tb") + bill.model;
        const QString stored = QStringLiteral("select count(*) from %1").arg(table);
        const QString day = QStringLiteral("select to_char(current_date %1, 'YYYY/MM/DD')");
        const std::pair<QString, QString> refused[] = {
            {"VX", QStringLiteral("会员卡VX未审核，不能使用！")},
            {"KOLD", QStringLiteral("会员卡KOLD的有效期到%1为止，已过期！").arg(value(day.arg("- 1")))},
            {"KNEW", QStringLiteral("会员卡KNEW的有效期从%1开始，尚未生效！").arg(value(day.arg("+ 1")))},
            {"NOBODY", QStringLiteral("会员卡NOBODY不存在！")}};
        for (const auto& [vip, said] : refused) {
            const QString before = value(stored);
            const QString answer = save(bill, vip);
            if (takingBack && vip != u"NOBODY") {
                QVERIFY2(!answer.startsWith(u'!'), qPrintable(vip + u' ' + answer));
                continue;
            }
            QVERIFY2(answer.startsWith(u'!') && answer.endsWith(u' ' + said), qPrintable(vip + u' ' + answer));
            QCOMPARE(value(stored), before);
        }

        const QString no = save(bill, card);
        QVERIFY2(!no.startsWith(u'!'), qPrintable(no));
        // the card stops being usable between the save and the check: unchecked, ended, or moved to
        // begin later; each stops the check, which posts nothing
        const std::pair<const char*, const char*> turns[] = {
            {"check_status = 0", "goodsSale.vip.unchecked "},
            {"end_date = current_date - 1", "goodsSale.vip.expired "},
            {"begin_date = current_date + 1", "goodsSale.vip.notYet "}};
        for (const auto& [change, key] : turns) {
            QVERIFY(testdb::superScript(db, QStringLiteral("set role tavaro_owner; update tbVIP set %1 where vip_no = '%2';")
                                                .arg(QLatin1String(change), card)));
            const QString refusal = check(bill, no);
            QVERIFY(testdb::superScript(db, QStringLiteral("set role tavaro_owner; update tbVIP set check_status = 1, "
                                                           "begin_date = current_date - 30, end_date = current_date + 10 "
                                                           "where vip_no = '%1';")
                                                .arg(card)));
            if (takingBack) {
                QCOMPARE(refusal, QString());
                break;
            }
            QVERIFY2(refusal.startsWith(QLatin1String(key)), qPrintable(refusal));
            QCOMPARE(value(QStringLiteral("select check_status from %1 where bill_no = $1").arg(table), {no}),
                     QStringLiteral("0"));
            QCOMPARE(value("select count(*) from tbVipPointFlow where bill_no = $1", {no}), QStringLiteral("0"));
        }
        if (!takingBack)
            QCOMPARE(check(bill, no), QString());
        QCOMPARE(value(QStringLiteral("select check_status from %1 where bill_no = $1").arg(table), {no}),
                 QStringLiteral("1"));
    }

    // A recharge dated back to a day the card was valid on is refused all the same: the card must be usable
    // today as well as on the bill's day.
    void aBillDatedBackTakesNoDeadCard()
    {
        const Bill bill = billOf(QStringLiteral("points recharge"));
        testdb::superValue(db, "update tbRoleRight set allow_data = -1 where role_no = 'CARDK' returning 1");
        QVERIFY(testdb::superScript(db, QStringLiteral("set role tavaro_owner; update tbVIP set begin_date = current_date - 30, "
                                                       "end_date = current_date - 1 where vip_no = 'K3';")));
        auto documents = bill.documents(QStringLiteral("K3"));
        documents[0].second[0]["bill_date"] = QDate::currentDate().addDays(-5).toString(Qt::ISODate);
        const Bill backDated{bill.model, bill.prefix, [documents](const QString&) { return documents; }};
        const QString answer = save(backDated, QStringLiteral("K3"));
        QVERIFY(testdb::superScript(db, QStringLiteral("set role tavaro_owner; update tbVIP set end_date = current_date + 10 "
                                                       "where vip_no = 'K3';")));
        testdb::superValue(db, "update tbRoleRight set allow_data = 0 where role_no = 'CARDK' returning 1");
        QVERIFY2(answer.startsWith(QLatin1String("!goodsSale.vip.expired ")), qPrintable(answer));
    }
};

QTEST_MAIN(TestMemberCard)
#include "tst_member_card.moc"
