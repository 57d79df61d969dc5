// Point adjustments, points recharges and gift exchanges against a real database: what each bill moves
// (balances, points ledger, cash account, stock) on check and gives back on uncheck, the balances the
// server recomputes whatever the window sent, refusals that post nothing, two workstations at once and
// the check right; and the three windows' own rules, driven through their controls.

#include "BillWindow.h"
#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "MembersRegistration.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "PointsRegistration.h"
#include "RecordSet.h"
#include "Report.h"
#include "TestDb.h"
#include "UserInput.h"
#include "FormRegistry.h"
#include "GoodsSaleRegistration.h"
#include "formHandler.h"
#include "frmVIPPointsRecharge.h"
#include "frmVipAjustPoint.h"
#include "frmVipExchangeGift.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QScopeGuard>
#include <QDate>
#include <QTest>

namespace {

using Line = QMap<QString, QString>;

// Shop D010101 (counter P1, tray P1B1) holds the single gifts G1-G6 (cost 100, 2 g). Members M1-M9 of
// the shop with their type-"99" balances (M9 has no points row); points type "88" besides "99". The
// shop's cash account PCASH. PCLERK may do everything on the three windows but check a gift exchange.
const char* const kFixture = R"SQL(
set role tavaro_owner;
insert into tbKind_dtl (type_no, kind_no, kind_name) values ('points_type', '88', '充值积分')
on conflict (type_no, kind_no) do nothing;
insert into tbFAccount (faccount_no, faccount_name, faccount_type_no, dept_no) values ('PCASH', '积分收款', '01', 'D010101');
insert into tbStoreBox (no, name, parent_no, seq_no, kind) values ('P1', '礼品柜', 'D010101', 1, 0), ('P1B1', '礼品盘', 'P1', 1, 1);
insert into tbVIP (vip_no, vip_name, dept_no, check_status) select 'M' || n, '会员' || n, 'D010101', 1 from generate_series(1, 9) n;
insert into tbVIP_points (vip_no, points_type_no, sum_point, current_point)
select 'M' || n, '99', 0, case n when 1 then 120 when 2 then 20 else 100 end from generate_series(1, 8) n;
-- cards no bill may use: ended yesterday, not checked, beginning tomorrow
insert into tbVIP (vip_no, vip_name, dept_no, begin_date, end_date, check_status) values
  ('MOLD', '过期会员', 'D010101', current_date - 30, current_date - 1, 1), ('MX', '未审会员', 'D010101', null, null, 0),
  ('MNEW', '新会员', 'D010101', current_date + 1, null, 1);
insert into tbVIP_points (vip_no, points_type_no, sum_point, current_point)
select v, '99', 100, 100 from unnest(array['MOLD', 'MX', 'MNEW']) v;
insert into tbGoods (ser_no, type, goods_id, goods_name, stock_manage_no, is_single, cost, label_prc, unit_label_prc)
select 'G' || n, 'goods', 'GF01', '礼品挂件', 4, -1, 100, 300, 0 from generate_series(1, 6) n;
select fn_stock_put('G' || n, 'D010101', 'P1', 'P1B1', '', 1, 2, 2, 100,
                    jsonb_build_object('model', 'GoodsIn', 'form_name', 'frmGoodsIn', 'bill_no', 'RK0001',
                                       'empl_no', 'ADMIN', 'flow_type', 'in'))
  from generate_series(1, 6) n;
update tbRoleRight set allow_autocheck = 0
 where model_no in ('frmVipAjustPoint', 'frmVIPPointsRecharge', 'frmVipExchangeGift');
insert into tbRole (role_no, role_name) values ('PCLERK', '积分店员');
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_add, allow_edit, allow_dele, allow_check,
                         allow_uncheck)
select 'PCLERK', m.model_no, 1, -1, -1, -1, -1, case when m.model_no = 'frmVipExchangeGift' then 0 else -1 end, -1
  from tbModel m;
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, dept_level, dept_level1, role_no) values
  ('PC1', '积分店员', crypt('pw', gen_salt('bf', 4)), 'D010101', 'D0101', 'D01', 'PCLERK');
)SQL";

const QString kShop = QStringLiteral("D010101");

Line header(const QString& vip = {})
{
    Line h{{"bill_date", "2026-06-01 10:00:00"}, {"dept_no", kShop}, {"remark", ""}};
    if (!vip.isEmpty())
        h.insert(QStringLiteral("vip_no"), vip);
    return h;
}

// A member's adjustment line as the window sends it; the points it shows are never the stored ones.
Line adjust(const QString& vip, const QString& points)
{
    return {{"vip_no", vip}, {"points_type_no", "99"}, {"current_point", "999"}, {"adjust_point", points},
            {"left_point", "999"}};
}

Line gift(const QString& ser, const QString& points)
{
    return {{"ser_no", ser}, {"qty", "1"}, {"exchange_point", points}, {"box_no", "P1B1"}};
}

QString sqlOf(const QString& model, bool check)
{
    return check ? QStringLiteral("select * from sp_%1_check(operator => $1, keyvalue => $2, check_value => $3)").arg(model)
                 : QStringLiteral("select * from sp_%1_oprt(operatemode => $1, keyvalue => $2, operator => $3, "
                                  "main => $4, grid => $5)")
                       .arg(model);
}

QString prefixOf(const QString& model)
{
    return model == u"VipAjustPoint" ? QStringLiteral("JT") : model == u"VipExchangeGift" ? QStringLiteral("LP")
                                                                                           : QStringLiteral("CZ");
}

// A database message with its places filled, as the message boxes show it.
QString msg(const QString& key, const QStringList& args = {})
{
    QString text = SharedHelper().GetMessage(key);
    for (int i = 0; i < args.size(); ++i)
        text.replace(QStringLiteral("{%1}").arg(i), args[i]);
    return text;
}

QString cell(const tav::Grid* grid, int row, const char* field)
{
    return grid->model()->text(row, grid->columnIndex(QString::fromLatin1(field))).trimmed();
}

} // namespace

class TestMembersPoints : public QObject
{
    Q_OBJECT
    QString db;
    QString admin; // ADMIN: every right
    QString clerk; // PC1: no check right on gift exchanges
    std::unique_ptr<tav::ScopedRecordingDialogs> boxes;

    QString value(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values).toString();
    }

    tav::StatementResult call(const QString& token, const QString& sql, const QVariantList& values)
    {
        return testdb::concurrently(db, {{token, sql, values}}).front();
    }

    // Saves a new bill as ADMIN; its number, or "!" and the refusal's key.
    QString save(const QString& model, const Line& head, const QList<Line>& lines)
    {
        const QString table = QStringLiteral("tb") + model;
        const QString before = value(QStringLiteral("select coalesce(max(bill_no), '') from %1").arg(table));
        const auto r = call(admin, sqlOf(model, false),
                            {"NEW", prefixOf(model), QString(), testdb::requestDoc({head}), testdb::requestDoc(lines)});
        if (!r.ok)
            return QStringLiteral("!") + r.error.hint;
        const QString after = value(QStringLiteral("select max(bill_no) from %1").arg(table));
        return after != before ? after : QStringLiteral("!nothing saved");
    }

    // Checks (1) or unchecks (0); "" when done, else the refusal's key.
    QString check(const QString& model, const QString& bill, int v, const QString& token = {})
    {
        const auto r = call(token.isEmpty() ? admin : token, sqlOf(model, true), {QString(), bill, v});
        return r.ok ? QString() : r.error.hint;
    }

    QString balance(const QString& vip, const QString& type = QStringLiteral("99"))
    {
        return value("select coalesce((select trim_scale(current_point)::text from tbVIP_points "
                     "where vip_no = $1 and points_type_no = $2), 'none')",
                     {vip, type});
    }

    // The points ledger of a bill: the sum of sign × points, and the number of rows.
    QString ledger(const QString& model, const QString& bill)
    {
        return value("select coalesce(trim_scale(sum(sign * points))::text, '0') || '/' || count(*) "
                     "from tbVipPointFlow where model = $1 and bill_no = $2",
                     {model, bill});
    }

    QString inStock(const QString& ser)
    {
        return value("select count(*) from tbGoodsStock where ser_no = $1", {ser});
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kFixture), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        clerk = testdb::login(QStringLiteral("PC1"), QStringLiteral("pw"));
        admin = testdb::login();
        QVERIFY(!clerk.isEmpty() && !admin.isEmpty());
        SetOperatorNo(QStringLiteral("ADMIN"));
        RegisterPointsWindows();
        RegisterMembersWindows();
        RegisterGoodsSaleWindows();
        boxes = std::make_unique<tav::ScopedRecordingDialogs>();
    }

    void cleanupTestCase()
    {
        boxes.reset();
        ReleaseSharedHelper();
    }

    // ---- the server ----

    // An adjustment stores the balances it finds, not those sent; its check moves each balance and the
    // ledger by exactly the lines, a second check posts nothing, the uncheck gives everything back.
    void adjustmentPostsAndReverses()
    {
        const QString bill = save("VipAjustPoint", header(), {adjust("M3", "-30"), adjust("m4", "45.5")});
        QVERIFY2(!bill.startsWith(u'!'), qPrintable(bill));
        QCOMPARE(value("select string_agg(vip_no || ':' || trim_scale(current_point) || '+' || trim_scale(adjust_point) "
                       "|| '=' || trim_scale(left_point), ',' order by seq_no) from tbVipAjustPoint_dtl where bill_no = $1",
                       {bill}),
                 QStringLiteral("M3:100+-30=70,M4:100+45.5=145.5"));
        QCOMPARE(value("select dept_no from tbVipAjustPoint where bill_no = $1", {bill}), kShop);
        QCOMPARE(balance("M3"), QStringLiteral("100")); // saving posts nothing

        QCOMPARE(check("VipAjustPoint", bill, 1), QString());
        QCOMPARE(balance("M3"), QStringLiteral("70"));
        QCOMPARE(balance("M4"), QStringLiteral("145.5"));
        QCOMPARE(ledger("VipAjustPoint", bill), QStringLiteral("15.5/2"));
        QCOMPARE(check("VipAjustPoint", bill, 1), QStringLiteral("main.bill.checked"));
        QCOMPARE(ledger("VipAjustPoint", bill), QStringLiteral("15.5/2"));

        QCOMPARE(check("VipAjustPoint", bill, 0), QString());
        QCOMPARE(balance("M3"), QStringLiteral("100"));
        QCOMPARE(balance("M4"), QStringLiteral("100"));
        QCOMPARE(ledger("VipAjustPoint", bill), QStringLiteral("0/4"));
        QCOMPARE(check("VipAjustPoint", bill, 0), QStringLiteral("main.bill.unchecked"));
        QCOMPARE(ledger("VipAjustPoint", bill), QStringLiteral("0/4"));
    }

    // Refusals of an adjustment: the save's, a card taken below zero refused by its save and, in the
    // same words, by its check when the balance fell since; an uncheck that would leave a balance below
    // zero. A refused check posts nothing at all.
    void adjustmentRefusals()
    {
        QCOMPARE(save("VipAjustPoint", header(), {adjust("M3", "5"), adjust("M3", "6")}),
                 QStringLiteral("!vipAjustPoint.searchVipNo.message"));
        QCOMPARE(save("VipAjustPoint", header(), {adjust("NOBODY", "5")}), QStringLiteral("!goodsSale.vip.notExists"));

        // M2 holds 20: taking 50 is refused when it is saved, naming the line, the member and his points
        const QString bills = value("select count(*) from tbVipAjustPoint");
        const auto refused = call(admin, sqlOf("VipAjustPoint", false),
                                  {"NEW", prefixOf("VipAjustPoint"), QString(), testdb::requestDoc({header()}),
                                   testdb::requestDoc({adjust("M5", "10"), adjust("M2", "-50")})});
        QVERIFY(!refused.ok);
        QCOMPARE(refused.error.hint, QStringLiteral("vipAjustPoint.point.shortage"));
        QCOMPARE(refused.error.description, QStringLiteral("第2行会员M2的积分只有20.00，不够扣减50.00！"));
        QCOMPARE(refused.error.place, QStringLiteral("grid=Grid;row=2;field=adjust_point"));
        QCOMPARE(value("select count(*) from tbVipAjustPoint"), bills);
        // saved while he had them, checked once another bill took them: the check says the same
        const QString below = save("VipAjustPoint", header(), {adjust("M5", "10"), adjust("M2", "-15")});
        QVERIFY2(!below.startsWith(u'!'), qPrintable(below));
        const QString first = save("VipAjustPoint", header(), {adjust("M2", "-10")});
        QCOMPARE(check("VipAjustPoint", first, 1), QString());
        QCOMPARE(check("VipAjustPoint", below, 1), QStringLiteral("vipAjustPoint.point.shortage"));
        QCOMPARE(balance("M5"), QStringLiteral("100"));
        QCOMPARE(balance("M2"), QStringLiteral("10"));
        QCOMPARE(ledger("VipAjustPoint", below), QStringLiteral("0/0"));
        QCOMPARE(value("select check_status from tbVipAjustPoint where bill_no = $1", {below}), QStringLiteral("0"));
        QCOMPARE(check("VipAjustPoint", first, 0), QString());
        QCOMPARE(balance("M2"), QStringLiteral("20"));

        // points given and spent since cannot be taken back by the uncheck
        const QString give = save("VipAjustPoint", header(), {adjust("M2", "50")});
        QCOMPARE(check("VipAjustPoint", give, 1), QString());
        const QString spend = save("VipAjustPoint", header(), {adjust("M2", "-60")});
        QCOMPARE(check("VipAjustPoint", spend, 1), QString());
        QCOMPARE(balance("M2"), QStringLiteral("10"));
        QCOMPARE(check("VipAjustPoint", give, 0), QStringLiteral("main.points.shortage"));
        QCOMPARE(balance("M2"), QStringLiteral("10"));
        QCOMPARE(ledger("VipAjustPoint", give), QStringLiteral("50/1"));
        QCOMPARE(check("VipAjustPoint", spend, 0), QString());
        QCOMPARE(check("VipAjustPoint", give, 0), QString());
        QCOMPARE(balance("M2"), QStringLiteral("20"));
    }

    // A recharge credits each type and books the amount on the shop's cash account; a second check
    // posts nothing; the uncheck reverses both ledgers. A type twice and unknown types are refused.
    void rechargePostsAndReverses()
    {
        Line head = header("M6");
        head.insert(QStringLiteral("recharge_amt"), QStringLiteral("500"));
        const QString cz = save("VIPPointsRecharge", head,
                                {{{"points_type_no", "99"}, {"recharge_point", "300"}},
                                 {{"points_type_no", "88"}, {"recharge_point", "200"}}});
        QVERIFY2(!cz.startsWith(u'!'), qPrintable(cz));
        const QString cash = QStringLiteral("select coalesce(trim_scale(sum(sign * amount))::text, '0') || '/' || count(*) "
                                            "from tbFAccountFlow where faccount_no = 'PCASH' and bill_no = $1");
        QCOMPARE(check("VIPPointsRecharge", cz, 1), QString());
        QCOMPARE(balance("M6"), QStringLiteral("400"));
        QCOMPARE(balance("M6", "88"), QStringLiteral("200"));
        QCOMPARE(ledger("VIPPointsRecharge", cz), QStringLiteral("500/2"));
        QCOMPARE(value(cash, {cz}), QStringLiteral("500/1"));
        QCOMPARE(check("VIPPointsRecharge", cz, 1), QStringLiteral("main.bill.checked"));
        QCOMPARE(value(cash, {cz}), QStringLiteral("500/1"));

        QCOMPARE(check("VIPPointsRecharge", cz, 0), QString());
        QCOMPARE(balance("M6"), QStringLiteral("100"));
        QCOMPARE(balance("M6", "88"), QStringLiteral("0"));
        QCOMPARE(ledger("VIPPointsRecharge", cz), QStringLiteral("0/4"));
        QCOMPARE(value(cash, {cz}), QStringLiteral("0/2"));
        QCOMPARE(check("VIPPointsRecharge", cz, 0), QStringLiteral("main.bill.unchecked"));

        QCOMPARE(save("VIPPointsRecharge", head,
                      {{{"points_type_no", "99"}, {"recharge_point", "1"}}, {{"points_type_no", "99"}, {"recharge_point", "2"}}}),
                 QStringLiteral("!vipPointsRecharge.pointsType.repeat"));
        QCOMPARE(save("VIPPointsRecharge", head, {{{"points_type_no", "77"}, {"recharge_point", "1"}}}),
                 QStringLiteral("!vipPointsRecharge.pointsType.notExists"));
        QCOMPARE(save("VIPPointsRecharge", header(), {{{"points_type_no", "99"}, {"recharge_point", "1"}}}),
                 QStringLiteral("!main.mustInput.empty"));
    }

    // An exchange stores the total of its lines and the member's available points, whatever was sent;
    // its check takes the gifts out of stock and the total off the balance; the uncheck puts both back.
    void exchangePostsAndReverses()
    {
        Line head = header("M7");
        head.insert(QStringLiteral("current_point"), QStringLiteral("5000"));
        head.insert(QStringLiteral("exchange_point_sum"), QStringLiteral("1"));
        const QString bill = save("VipExchangeGift", head, {gift("G1", "30"), gift("g2", "20")});
        QVERIFY2(!bill.startsWith(u'!'), qPrintable(bill));
        QCOMPARE(value("select trim_scale(current_point) || '/' || trim_scale(exchange_point_sum) "
                       "from tbVipExchangeGift where bill_no = $1", {bill}),
                 QStringLiteral("100/50"));
        QCOMPARE(value("select goods_name || ' ' || trim_scale(cost) from tbVipExchangeGift_dtl where bill_no = $1 and seq_no = 1",
                       {bill}),
                 QStringLiteral("礼品挂件 100"));

        QCOMPARE(check("VipExchangeGift", bill, 1), QString());
        QCOMPARE(balance("M7"), QStringLiteral("50"));
        QCOMPARE(inStock("G1") + inStock("G2"), QStringLiteral("00"));
        QCOMPARE(value("select string_agg(flow_type, ',') from tbStockFlow where model = 'VipExchangeGift' and bill_no = $1",
                       {bill}),
                 QStringLiteral("gift,gift"));
        QCOMPARE(ledger("VipExchangeGift", bill), QStringLiteral("-50/1"));
        QCOMPARE(check("VipExchangeGift", bill, 1), QStringLiteral("main.bill.checked"));
        QCOMPARE(ledger("VipExchangeGift", bill), QStringLiteral("-50/1"));

        QCOMPARE(check("VipExchangeGift", bill, 0), QString());
        QCOMPARE(balance("M7"), QStringLiteral("100"));
        QCOMPARE(inStock("G1") + inStock("G2"), QStringLiteral("11"));
        QCOMPARE(ledger("VipExchangeGift", bill), QStringLiteral("0/2"));
        QCOMPARE(check("VipExchangeGift", bill, 0), QStringLiteral("main.bill.unchecked"));
        QVERIFY(call(admin, sqlOf("VipExchangeGift", false), {"DELE", bill, QString(), QString(), QString()}).ok);
    }

    // Points that no longer cover an exchange: a total beyond the available points is not saved; a
    // bill whose member's balance another workstation lowered after the save is refused on check and
    // posts nothing; a user without the check right is refused by the check itself.
    void exchangeRefusals()
    {
        QCOMPARE(save("VipExchangeGift", header("M8"), {gift("G3", "60"), gift("G4", "41")}),
                 QStringLiteral("!VipExchangeGift.point.shortage"));
        QCOMPARE(save("VipExchangeGift", header("M8"), {gift("G3", "-1")}), QStringLiteral("!VipExchangeGift.point.negative"));
        QCOMPARE(save("VipExchangeGift", header("M9"), {gift("G3", "1")}), QStringLiteral("!VipExchangeGift.point.shortage"));
        const QString bill = save("VipExchangeGift", header("M8"), {gift("G3", "80")});
        QVERIFY2(!bill.startsWith(u'!'), qPrintable(bill));
        // what the first bill holds is no longer available to a second
        QCOMPARE(save("VipExchangeGift", header("M8"), {gift("G4", "30")}), QStringLiteral("!VipExchangeGift.point.shortage"));

        QCOMPARE(check("VipExchangeGift", bill, 1, clerk), QStringLiteral("main.operate.noRight"));
        const QString lower = save("VipAjustPoint", header(), {adjust("M8", "-50")});
        QCOMPARE(check("VipAjustPoint", lower, 1), QString());
        QCOMPARE(check("VipExchangeGift", bill, 1), QStringLiteral("VipExchangeGift.point.shortage"));
        QCOMPARE(balance("M8"), QStringLiteral("50"));
        QCOMPARE(inStock("G3"), QStringLiteral("1"));
        QCOMPARE(ledger("VipExchangeGift", bill), QStringLiteral("0/0"));
        QCOMPARE(check("VipAjustPoint", lower, 0), QString());
        QVERIFY(call(admin, sqlOf("VipExchangeGift", false), {"DELE", bill, QString(), QString(), QString()}).ok);
    }

    // Two workstations checking at the same moment: two exchanges of one member that the balance covers
    // only one of, and two exchanges holding the same gift. One wins, the other is refused.
    void concurrentChecks_data()
    {
        QTest::addColumn<QString>("firstGift");
        QTest::addColumn<QString>("secondGift");
        QTest::addColumn<int>("lowerBy"); // taken off M5's 100 points after both were saved
        QTest::addColumn<QString>("refusal");
        QTest::newRow("points for one of them") << "G5" << "G6" << 30 << "VipExchangeGift.point.shortage";
        QTest::newRow("the same gift") << "G5" << "g5" << 0 << "main.billCheck.errorStock";
    }

    void concurrentChecks()
    {
        QFETCH(QString, firstGift);
        QFETCH(QString, secondGift);
        QFETCH(int, lowerBy);
        QFETCH(QString, refusal);
        const QString a = save("VipExchangeGift", header("M5"), {gift(firstGift, "60")});
        const QString b = save("VipExchangeGift", header("M5"), {gift(secondGift, "40")});
        QVERIFY2(!a.startsWith(u'!') && !b.startsWith(u'!'), qPrintable(a + u' ' + b));
        QString lower;
        if (lowerBy) {
            lower = save("VipAjustPoint", header(), {adjust("M5", QString::number(-lowerBy))});
            QCOMPARE(check("VipAjustPoint", lower, 1), QString());
        }
        const QString sql = sqlOf("VipExchangeGift", true);
        const auto r = testdb::concurrently(db, {{admin, sql, {QString(), a, 1}}, {admin, sql, {QString(), b, 1}}});
        QCOMPARE(int(r[0].ok) + int(r[1].ok), 1);
        const tav::StatementResult& refused = r[0].ok ? r[1] : r[0];
        QVERIFY2(refused.error.hint == refusal || refused.error.description.startsWith(refusal),
                 qPrintable(refused.error.description));
        const QString won = r[0].ok ? a : b;
        const int spent = won == a ? 60 : 40;
        QCOMPARE(balance("M5"), QString::number(100 - lowerBy - spent));
        QCOMPARE(value("select count(*) from tbVipPointFlow where model = 'VipExchangeGift' and bill_no in ($1, $2)", {a, b}),
                 QStringLiteral("1"));
        // back to the start for the next row
        QCOMPARE(check("VipExchangeGift", won, 0), QString());
        if (lowerBy)
            QCOMPARE(check("VipAjustPoint", lower, 0), QString());
        for (const QString& bill : {a, b})
            QVERIFY(call(admin, sqlOf("VipExchangeGift", false), {"DELE", bill, QString(), QString(), QString()}).ok);
        QCOMPARE(balance("M5"), QStringLiteral("100"));
    }

    // ---- the windows ----

    // The two formulas of the adjustment lines, after the user edits either column; the member's
    // current points take no typing.
    void adjustmentFormulas_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("adjustAfter");
        QTest::addColumn<QString>("leftAfter");
        QTest::newRow("taken away") << "M1" << "adjust_point" << "-20" << "-20" << "100";
        QTest::newRow("points after") << "M1" << "left_point" << "150" << "30" << "150";
        QTest::newRow("down to zero") << "M1" << "left_point" << "0" << "-120" << "0";
        QTest::newRow("a fraction added") << "M2" << "adjust_point" << "15.5" << "15.5" << "35.5";
        QTest::newRow("current not typed") << "M3" << "current_point" << "90" << "" << "";
    }

    void adjustmentFormulas()
    {
        QFETCH(QString, member);
        QFETCH(QString, edited);
        QFETCH(QString, typed);
        QFETCH(QString, adjustAfter);
        QFETCH(QString, leftAfter);
        frmVipAjustPoint w;
        w.resize(1400, 800);
        w.show();
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        w.SetVIP(member, QString()); // the picker's hand-back, driven through the picker in the members test
        tav::Grid* g = w.listGrid();
        const tav::GridModel& m = *g->model();
        const auto points = [&](const char* field) {
            const auto v = m.number(0, g->columnIndex(QString::fromLatin1(field)));
            return v ? v->normalized().toString() : QString();
        };
        if (edited == u"current_point") {
            const QString before = points("current_point") + u'/' + points("adjust_point") + u'/' + points("left_point");
            // a click on it and F2 open no editor there
            QVERIFY(user::clickCell(g, 0, edited));
            QVERIFY(user::press(Qt::Key_F2));
            QVERIFY(!g->isEditing() || g->currentColumn() != g->columnIndex(edited));
            QCOMPARE(points("current_point") + u'/' + points("adjust_point") + u'/' + points("left_point"), before);
            return;
        }
        QVERIFY(user::editCell(g, 0, edited, typed));
        QCOMPARE(points("adjust_point"), adjustAfter);
        QCOMPARE(points("left_point"), leftAfter);
    }

    // The member's card number takes no typing: a card number typed onto it lands nowhere (never in
    // the line's points type beside it) and the user is told, once, where the member comes from; the
    // saved line keeps its member and type.
    void lockedCardCellTakesNoTyping()
    {
        (*boxes)->clear();
        frmVipAjustPoint w;
        w.resize(1400, 800);
        w.show();
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        w.SetVIP(QStringLiteral("M1"), QStringLiteral("会员1")); // the picker's hand-back
        tav::Grid* g = w.listGrid();
        const auto line = [&] {
            QStringList cells;
            for (int c = 0; c < g->columnCount(); ++c)
                cells << g->model()->text(0, c);
            return cells.join(u'|');
        };
        const QString before = line();
        QVERIFY(user::clickCell(g, 0, QStringLiteral("vip_no")));
        QCOMPARE(g->currentColumn(), g->columnIndex(u"vip_no")); // the cell he clicked is the one he sees
        QVERIFY(user::typeHere(QStringLiteral("M2")));
        QVERIFY(!g->isEditing());
        QCOMPARE((*boxes)->texts(), QStringList{msg(QStringLiteral("vipAjustPoint.vipNo.picked"))});
        (*boxes)->clear();
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(line(), before);
        QCOMPARE(g->model()->dataRowCount(), 1);
        QVERIFY(user::editCell(g, 0, QStringLiteral("adjust_point"), QStringLiteral("5")));
        QVERIFY(user::click(&w, QStringLiteral("cmdsave")));
        QVERIFY2((*boxes)->texts().isEmpty(), qPrintable((*boxes)->texts().join(u'\n')));
        QCOMPARE(value("select string_agg(vip_no || ':' || points_type_no, ',') from tbVipAjustPoint_dtl where bill_no = $1",
                       {w.KeyControl()->text().trimmed()}),
                 QStringLiteral("M1:99"));
    }

    // A member handed over twice stays one row and the second time says so; the row is the member's
    // points row; the member button of a shown bill says it may not pick and opens nothing.
    void adjustmentMembers()
    {
        (*boxes)->clear();
        frmVipAjustPoint w;
        w.resize(1400, 800);
        w.show();
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        // the picker's hand-back (a double-click in the picker, driven by hand in the members test)
        w.SetVIP(QStringLiteral("M1"), QStringLiteral("会员1"));
        QVERIFY2((*boxes)->texts().isEmpty(), qPrintable((*boxes)->texts().join(u'\n')));
        w.SetVIP(QStringLiteral("M1"), QStringLiteral("会员1"));
        QCOMPARE((*boxes)->texts(), QStringList{msg(QStringLiteral("vipAjustPoint.searchVipNo.message"),
                                                                              {QStringLiteral("M1")})});
        tav::Grid* g = w.listGrid();
        QCOMPARE(g->model()->dataRowCount(), 1);
        QCOMPARE(cell(g, 0, "vip_name") + u'/' + cell(g, 0, "points_type_no") + u'/' +
                     g->model()->number(0, g->columnIndex(u"current_point")).value().normalized().toString(),
                 QStringLiteral("会员1/99/120"));

        QVERIFY(user::click(&w, QStringLiteral("cmdcancel")));
        (*boxes)->clear();
        QVERIFY(w.Handler().isView());
        QVERIFY(user::click(&w, QStringLiteral("cmdfrmQueryVIP")));
        QCOMPARE((*boxes)->texts(), QStringList{msg(QStringLiteral("main.searchSerNo.message"))});
    }

    // A card that finds nobody is named, in the words the bills use for it: looked for alone in the
    // member picker (as a bill hands its card over), and handed over by the picker after another
    // workstation removed its member; the bill takes no line for it.
    void cardNotFoundIsNamed()
    {
        QVERIFY(testdb::superScript(
            db, QStringLiteral("set role tavaro_owner; insert into tbVIP (vip_no, vip_name, dept_no, "
                               "check_status) values ('MGONE', '会员走', 'D010101', 1);")));
        (*boxes)->clear();
        frmVipAjustPoint w;
        w.resize(1400, 800);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        QVERIFY(user::click(&w, QStringLiteral("cmdfrmQueryVIP")));
        QWidget* picker = user::shownWindow(QStringLiteral("frmQueryVIP"));
        QVERIFY(picker);
        QWidget* card = user::find(picker, QStringLiteral("txtData"), 0);
        QVERIFY(user::type(card, QStringLiteral("M77")));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE((*boxes)->texts(), QStringList{QStringLiteral("没有找到卡号为M77的会员！")});
        // other conditions besides the card: it is the conditions that found nobody
        (*boxes)->clear();
        QVERIFY(user::type(user::find(picker, QStringLiteral("txtData"), 2), QStringLiteral("无此人")));
        QVERIFY(user::click(picker, QStringLiteral("cmdOK")));
        QCOMPARE((*boxes)->texts(), QStringList{msg(QStringLiteral("main.goods.noVIP"))});
        QVERIFY(user::type(user::find(picker, QStringLiteral("txtData"), 2), QString()));
        QVERIFY(user::press(Qt::Key_Backspace));

        (*boxes)->clear();
        QVERIFY(user::type(card, QStringLiteral("MGONE")));
        QVERIFY(user::click(picker, QStringLiteral("cmdOK")));
        auto* found = picker->findChild<tav::Grid*>(QStringLiteral("listGrid"));
        QCOMPARE(user::cellText(found, 0, QStringLiteral("vip_no")), QStringLiteral("MGONE"));
        QVERIFY(testdb::superScript(
            db, QStringLiteral("set role tavaro_owner; delete from tbVIP where vip_no = 'MGONE';")));
        QVERIFY(user::doubleClickCell(found, 0, QStringLiteral("vip_no")));
        QCOMPARE((*boxes)->texts(), QStringList{QStringLiteral("没有找到卡号为MGONE的会员！")});
        QCOMPARE(w.listGrid()->model()->dataRowCount(), 0);
        QVERIFY(user::click(picker, QStringLiteral("cmdExit")));
        (*boxes)->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(&w, QStringLiteral("cmdcancel")));
    }

    // 积分调整 through the clerk's hands: a member without points picked, 10 points taken off his card
    // (the window shows what would be left, -10.00) is refused by 保存 with what he holds, the keyboard
    // on the line's 调整积分; nothing is stored.
    void adjustmentBelowZeroRefusedAtSave()
    {
        (*boxes)->clear();
        frmVipAjustPoint w;
        w.resize(1400, 800);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        QVERIFY(user::click(&w, QStringLiteral("cmdfrmQueryVIP")));
        QWidget* picker = user::shownWindow(QStringLiteral("frmQueryVIP"));
        QVERIFY(picker);
        QVERIFY(user::type(user::find(picker, QStringLiteral("txtData"), 0), QStringLiteral("M9")));
        QVERIFY(user::click(picker, QStringLiteral("cmdOK")));
        auto* found = picker->findChild<tav::Grid*>(QStringLiteral("listGrid"));
        QCOMPARE(user::cellText(found, 0, QStringLiteral("vip_no")), QStringLiteral("M9"));
        QVERIFY(user::doubleClickCell(found, 0, QStringLiteral("vip_no")));
        // the picker gathers members until it is closed
        QVERIFY(user::click(picker, QStringLiteral("cmdExit")));
        tav::Grid* g = w.listGrid();
        QCOMPARE(cell(g, 0, "vip_no"), QStringLiteral("M9"));
        QVERIFY(user::editCell(g, 0, QStringLiteral("adjust_point"), QStringLiteral("-10")));
        QCOMPARE(g->model()->number(0, g->columnIndex(u"left_point")).value().normalized().toString(),
                 QStringLiteral("-10"));
        const QString bills = value("select count(*) from tbVipAjustPoint");
        (*boxes)->clear();
        QVERIFY(user::click(&w, QStringLiteral("cmdsave")));
        QVERIFY(w.Handler().IsNew());
        QCOMPARE((*boxes)->texts(),
                 QStringList{SharedHelper().GetLocalMessage(43001, {QStringLiteral("第1行会员M9的积分只有0.00，不够扣减10.00！")})});
        QCOMPARE(user::focusedName(), QStringLiteral("listGrid"));
        QCOMPARE(g->currentRow(), 0);
        QCOMPARE(g->currentColumn(), g->columnIndex(QStringLiteral("adjust_point")));
        QCOMPARE(value("select count(*) from tbVipAjustPoint"), bills);
        (*boxes)->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(&w, QStringLiteral("cmdcancel")));
    }

    // An adjustment takes a card whatever its state, for points may be taken off a dead card; points
    // put on one are refused at the save in the card rule's words, nothing stored, and taken off saved.
    void adjustmentOfADeadCard()
    {
        (*boxes)->clear();
        frmVipAjustPoint w;
        w.resize(1400, 800);
        w.show();
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        w.SetVIP(QStringLiteral("MOLD"), QStringLiteral("过期会员")); // the picker's hand-back
        QVERIFY2((*boxes)->texts().isEmpty(), qPrintable((*boxes)->texts().join(u'\n')));
        tav::Grid* g = w.listGrid();
        QVERIFY(user::editCell(g, 0, QStringLiteral("adjust_point"), QStringLiteral("10")));
        const QString bills = value("select count(*) from tbVipAjustPoint");
        QVERIFY(user::click(&w, QStringLiteral("cmdsave")));
        QCOMPARE((*boxes)->texts().size(), 1);
        QVERIFY2((*boxes)->texts().front().endsWith(
                     QStringLiteral("会员卡MOLD的有效期到%1为止，已过期！").arg(value("select to_char(current_date - 1, 'YYYY/MM/DD')"))),
                 qPrintable((*boxes)->texts().front()));
        QVERIFY(w.Handler().IsNew());
        QCOMPARE(value("select count(*) from tbVipAjustPoint"), bills);
        (*boxes)->clear();
        QVERIFY(user::editCell(g, 0, QStringLiteral("adjust_point"), QStringLiteral("-10")));
        QVERIFY(user::click(&w, QStringLiteral("cmdsave")));
        QVERIFY2(w.Handler().isView(), qPrintable((*boxes)->texts().join(u'\n')));
        QCOMPARE(value("select string_agg(vip_no || ' ' || trim_scale(adjust_point), ',') from tbVipAjustPoint_dtl "
                       "where bill_no = $1", {w.KeyControl()->text().trimmed()}),
                 QStringLiteral("MOLD -10"));
    }

    // The recharge window opens from a sale only while the sale's lines take edits; a new bill takes
    // its member only from the picker; two lines of one type are not saved.
    void rechargeWindow()
    {
        (*boxes)->clear();
        tav::Grid saleLines;
        saleLines.setAllowUpdate(false);
        auto* w = new frmVIPPointsRecharge;
        w->ShowForm(&saleLines, kShop);
        QCOMPARE((*boxes)->texts(), QStringList{SharedHelper().GetLocalMessage(12002)});
        QVERIFY(!w->isVisible());
        (*boxes)->clear();
        saleLines.setAllowUpdate(true);
        w->ShowForm(&saleLines, kShop);
        QVERIFY((*boxes)->texts().isEmpty());
        QVERIFY(w->isVisible());

        QVERIFY(user::click(w, QStringLiteral("cmdadd")));
        QVERIFY(w->Handler().IsNew());
        // the card is typed (or picked); the name comes with the member found
        QVERIFY(user::whyNotUsable(w->Text(1), true).isEmpty());
        QVERIFY(!user::whyNotUsable(w->Text(2), true).isEmpty());
        QCOMPARE(w->Text(2)->index(), 4);
        QCOMPARE(w->Number(0)->index(), 2);
        QCOMPARE(w->Combo(0)->tag(), kShop);
        w->SetVIP(QStringLiteral("M1"), QStringLiteral("会员1"));
        QCOMPARE(w->Text(1)->text() + w->Text(2)->text(), QStringLiteral("M1会员1"));
        QVERIFY(user::type(w->Number(0), QStringLiteral("100")));
        tav::Grid* g = w->listGrid();
        for (int r = 0; r < 2; ++r) {
            QVERIFY(user::editCell(g, r, QStringLiteral("points_type_no"), QStringLiteral("99")));
            QVERIFY(user::editCell(g, r, QStringLiteral("recharge_point"), QStringLiteral("10")));
        }
        const QString bills = value("select count(*) from tbVIPPointsRecharge");
        QVERIFY(user::click(w, QStringLiteral("cmdsave")));
        QCOMPARE((*boxes)->texts().size(), 1);
        QVERIFY(w->Handler().IsNew());
        QCOMPARE(value("select count(*) from tbVIPPointsRecharge"), bills);

        (*boxes)->clear();
        QVERIFY(user::editCell(g, 1, QStringLiteral("points_type_no"), QStringLiteral("88")));
        QVERIFY(user::click(w, QStringLiteral("cmdsave")));
        QVERIFY2((*boxes)->texts().isEmpty(), qPrintable((*boxes)->texts().join(u'\n')));
        const QString bill = w->KeyControl()->text().trimmed();
        QVERIFY2(bill.startsWith(QStringLiteral("CZ")), qPrintable(bill));
        QCOMPARE(value("select vip_no || ' ' || trim_scale(recharge_amt) from tbVIPPointsRecharge where bill_no = $1", {bill}),
                 QStringLiteral("M1 100"));
        w->close();
        delete w;
    }

    // A recharge by keys alone: the card typed into 会员卡号 finds its member, Enter walks the header
    // into the lines, and in a line from 积分类型 on to 充值积分; the bill saved holds what was typed.
    void rechargeByKeys()
    {
        (*boxes)->clear();
        frmVIPPointsRecharge w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.resize(1280, 760);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        // a card nobody holds is said and stays to be corrected
        QVERIFY(user::type(w.Text(1), QStringLiteral("M77")));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE((*boxes)->texts(), QStringList{QStringLiteral("没有找到卡号为M77的会员！")});
        QCOMPARE(user::focused(), static_cast<QWidget*>(w.Text(1)));
        QCOMPARE(w.Text(1)->text(), QStringLiteral("M77"));
        QVERIFY(w.Text(2)->text().isEmpty());
        (*boxes)->clear();
        QVERIFY(user::typeHere(QStringLiteral("m2")));
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY2((*boxes)->texts().isEmpty(), qPrintable((*boxes)->texts().join(u'|')));
        QCOMPARE(w.Text(1)->text(), QStringLiteral("M2"));
        QCOMPARE(w.Text(2)->text(), QStringLiteral("会员2"));
        QVERIFY(user::typeHere(QStringLiteral("200")));
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY(user::typeHere(QStringLiteral("生日")));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(user::focusedName(), QStringLiteral("listGrid"));
        for (const char* typed : {"99", "50", "88", "30"}) {
            QVERIFY(user::typeHere(QString::fromLatin1(typed)));
            QVERIFY(user::press(Qt::Key_Return));
        }
        QVERIFY2((*boxes)->texts().isEmpty(), qPrintable((*boxes)->texts().join(u'|')));
        QVERIFY(user::click(&w, QStringLiteral("cmdsave")));
        QVERIFY2(w.Handler().isView(), qPrintable((*boxes)->texts().join(u'|')));
        const QString bill = w.KeyControl()->text().trimmed();
        QCOMPARE(value("select vip_no || ' ' || trim_scale(recharge_amt) || ' ' || remark from tbVIPPointsRecharge "
                       "where bill_no = $1", {bill}),
                 QStringLiteral("M2 200 生日"));
        QCOMPARE(value("select string_agg(points_type_no || ':' || trim_scale(recharge_point), ',' order by points_type_no) "
                       "from tbVIPPointsRecharge_dtl where bill_no = $1", {bill}),
                 QStringLiteral("88:30,99:50"));
        QVERIFY(call(admin, sqlOf("VIPPointsRecharge", false), {"DELE", bill, QString(), QString(), QString()}).ok);
    }

    // The retail sale's recharge button: with the sale only shown, message 12002 and no recharge window;
    // with the sale in New, the recharge window opens as a bill window of its own, holding nothing of
    // the sale.
    void saleRechargeButton()
    {
        (*boxes)->clear();
        QWidget* sale = FormRegistry::instance().Window(QStringLiteral("frmGoodsSale"));
        QVERIFY(sale);
        sale->resize(1400, 800);
        sale->show();
        const auto press = [sale](const char* name) { QVERIFY(user::click(sale, QString::fromLatin1(name))); };
        press("Cmdviprecharge");
        QCOMPARE((*boxes)->texts(), QStringList{SharedHelper().GetLocalMessage(12002)});
        QWidget* recharge = FormRegistry::instance().Window(QStringLiteral("frmVIPPointsRecharge"));
        QVERIFY(recharge && !recharge->isVisible());

        (*boxes)->clear();
        press("cmdadd");
        press("Cmdviprecharge");
        QVERIFY2((*boxes)->texts().isEmpty(), qPrintable((*boxes)->texts().join(u'\n')));
        auto* window = qobject_cast<frmVIPPointsRecharge*>(FormRegistry::instance().Window(QStringLiteral("frmVIPPointsRecharge")));
        QVERIFY(window && window->isVisible());
        QVERIFY(window->Handler().isView());
        window->close();

        // without the run right on the recharge window: its refusal, once, and no window
        QVERIFY(testdb::superExec(db, QStringLiteral("update tbRoleRight set allow_run = 0 where model_no = "
                                                     "'frmVIPPointsRecharge' and role_no = 'ADMIN'")).ok);
        const auto restore = qScopeGuard([this] {
            testdb::superExec(db, QStringLiteral("update tbRoleRight set allow_run = -1 where model_no = "
                                                 "'frmVIPPointsRecharge' and role_no = 'ADMIN'"));
        });
        (*boxes)->clear();
        press("Cmdviprecharge");
        QCOMPARE((*boxes)->texts(), QStringList{SharedHelper().GetMessage(QStringLiteral("main.right.refuse"))});
        QVERIFY(!FormRegistry::instance().Window(QStringLiteral("frmVIPPointsRecharge"))->isVisible());
        (*boxes)->replies.push_back(tav::MsgReply::Yes);
        press("cmdCancel");
        sale->close();
    }

    // The exchange total follows the lines as they are scanned, edited and removed; an edit beyond the
    // member's available points warns and keeps the value; the save is refused until the total fits,
    // and a total equal to the available points saves.
    void exchangeWindow()
    {
        (*boxes)->clear();
        frmVipExchangeGift w;
        w.resize(1400, 800);
        w.show();
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        QVERIFY(w.Handler().IsNew());
        QCOMPARE(w.Combo(0)->tag(), kShop);
        w.SetVIP(QStringLiteral("M3"), QStringLiteral("会员3")); // the picker's hand-back
        QCOMPARE(w.Number(0)->value().value().normalized().toString(), QStringLiteral("100"));
        QCOMPARE(w.Text(3)->text(), QStringLiteral("会员3"));

        tav::Grid* g = w.listGrid();
        const tav::GridModel& m = *g->model();
        const auto typePoints = [&](int row, const char* typed) {
            QVERIFY(user::editCell(g, row, QStringLiteral("exchange_point"), QString::fromLatin1(typed)));
        };
        for (const char* ser : {"G1", "G2"}) {
            QVERIFY(user::type(w.ScanBox(), QString::fromLatin1(ser)));
            QVERIFY(user::click(&w, QStringLiteral("cmdOK")));
        }
        QVERIFY2((*boxes)->texts().isEmpty(), qPrintable((*boxes)->texts().join(u'\n')));
        QCOMPARE(m.dataRowCount(), 2);
        typePoints(0, "70");
        QVERIFY((*boxes)->texts().isEmpty());
        typePoints(1, "40");
        const QString shortage =
            msg(QStringLiteral("VipExchangeGift.point.shortage"), {QStringLiteral("110")});
        QCOMPARE((*boxes)->texts(), QStringList{shortage});
        QCOMPARE(cell(g, 1, "exchange_point"), QStringLiteral("40"));
        QCOMPARE(w.Number(1)->value().value().normalized().toString(), QStringLiteral("110"));

        (*boxes)->clear();
        QVERIFY(user::click(&w, QStringLiteral("cmdsave")));
        QCOMPARE((*boxes)->texts(), QStringList{shortage});
        QVERIFY(w.Handler().IsNew());

        // removing the first line lowers the total at once; the rest fits
        (*boxes)->clear();
        QVERIFY(user::clickCell(g, 0, QStringLiteral("exchange_point")));
        QVERIFY(user::click(&w, QStringLiteral("cmdDelRow")));
        QCOMPARE(w.Number(1)->value().value().normalized().toString(), QStringLiteral("40"));
        QVERIFY(user::type(w.ScanBox(), QStringLiteral("G3")));
        QVERIFY(user::click(&w, QStringLiteral("cmdOK")));
        typePoints(1, "60");
        QVERIFY((*boxes)->texts().isEmpty());
        QVERIFY(user::click(&w, QStringLiteral("cmdsave")));
        QVERIFY2((*boxes)->texts().isEmpty(), qPrintable((*boxes)->texts().join(u'\n')));
        const QString bill = w.KeyControl()->text().trimmed();
        QVERIFY2(bill.startsWith(QStringLiteral("LP")), qPrintable(bill));
        QCOMPARE(value("select vip_no || ' ' || trim_scale(exchange_point_sum) from tbVipExchangeGift where bill_no = $1", {bill}),
                 QStringLiteral("M3 100"));

        // a shown bill: the member button refuses; Edit fixes the shop
        QVERIFY(user::click(&w, QStringLiteral("cmdfrmQueryVIP")));
        QCOMPARE((*boxes)->texts(), QStringList{msg(QStringLiteral("main.searchSerNo.message"))});
        QVERIFY(user::click(&w, QStringLiteral("cmdedit")));
        QVERIFY(!w.Combo(0)->isEnabled());
        QCOMPARE(w.Combo(0)->tag(), kShop);
        QVERIFY(user::click(&w, QStringLiteral("cmdcancel")));
        QVERIFY(call(admin, sqlOf("VipExchangeGift", false), {"DELE", bill, QString(), QString(), QString()}).ok);
    }

    // The exchange's member by card: Enter finds him and his available points, typing another card
    // lets them go, and the member button opens the picker with the card typed, its member listed.
    void exchangeMemberByCard()
    {
        (*boxes)->clear();
        frmVipExchangeGift w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.resize(1280, 760);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        QVERIFY(user::type(w.Text(1), QStringLiteral("m1")));
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY2((*boxes)->texts().isEmpty(), qPrintable((*boxes)->texts().join(u'|')));
        QCOMPARE(w.Text(3)->text(), QStringLiteral("会员1"));
        QCOMPARE(w.Number(0)->value().value().normalized().toString(), QStringLiteral("120"));
        QVERIFY(user::whyNotUsable(w.Text(1), true).isEmpty());
        QVERIFY(!user::whyNotUsable(w.Text(3), true).isEmpty()); // the name comes with the card

        // another card typed: the name and the points of M1 are gone before it is taken
        QVERIFY(user::type(w.Text(1), QStringLiteral("M5")));
        QVERIFY(w.Text(3)->text().isEmpty());
        QCOMPARE(w.Number(0)->value().value_or(tav::Decimal(9)), tav::Decimal());
        QVERIFY(user::click(&w, QStringLiteral("cmdfrmQueryVIP")));
        QWidget* picker = user::shownWindow(QStringLiteral("frmQueryVIP"));
        QVERIFY(picker);
        QCOMPARE(qobject_cast<QLineEdit*>(user::find(picker, QStringLiteral("txtData"), 0))->text(), QStringLiteral("M5"));
        auto* found = picker->findChild<tav::Grid*>(QStringLiteral("listGrid"));
        QCOMPARE(user::cellText(found, 0, QStringLiteral("vip_no")), QStringLiteral("M5"));
        QVERIFY(user::doubleClickCell(found, 0, QStringLiteral("vip_no")));
        QCOMPARE(w.Text(1)->text() + w.Text(3)->text(), QStringLiteral("M5会员5"));
        QCOMPARE(w.Number(0)->value().value().normalized().toString(), QStringLiteral("100"));
        QVERIFY2((*boxes)->texts().isEmpty(), qPrintable((*boxes)->texts().join(u'|')));
        (*boxes)->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(&w, QStringLiteral("cmdcancel")));
    }

    // The points bills take a card only when it may be used today: a dead card typed into 会员卡号 is
    // refused at once in the rule's words (dates as yyyy/mm/dd), the keyboard staying on the card with
    // it selected and no member taken; the member picker's hand-back of such a card is refused alike.
    void deadCardRefusedAtTheCard_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("nameBox");
        QTest::newRow("积分充值单") << "frmVIPPointsRecharge" << 2;
        QTest::newRow("积分兑换礼品单") << "frmVipExchangeGift" << 3;
    }

    void deadCardRefusedAtTheCard()
    {
        QFETCH(QString, form);
        QFETCH(int, nameBox);
        (*boxes)->clear();
        auto* w = qobject_cast<BillWindow*>(FormRegistry::instance().Window(form));
        QVERIFY(w);
        w->resize(1280, 760);
        w->show();
        QApplication::setActiveWindow(w);
        QVERIFY(user::click(w, QStringLiteral("cmdadd")));
        tav::BoundText* card = w->Text(1);
        tav::BoundText* name = w->Text(nameBox);
        const QString day = QStringLiteral("select to_char(current_date %1, 'YYYY/MM/DD')");
        const std::pair<const char*, QString> cards[] = {
            {"MOLD", QStringLiteral("会员卡MOLD的有效期到%1为止，已过期！").arg(value(day.arg("- 1")))},
            {"MX", QStringLiteral("会员卡MX未审核，不能使用！")},
            {"MNEW", QStringLiteral("会员卡MNEW的有效期从%1开始，尚未生效！").arg(value(day.arg("+ 1")))}};
        for (const auto& [typed, said] : cards) {
            (*boxes)->clear();
            QVERIFY(user::type(card, QString::fromLatin1(typed)));
            QVERIFY(user::press(Qt::Key_Return));
            QCOMPARE((*boxes)->texts(), QStringList{said});
            QCOMPARE(user::focused(), static_cast<QWidget*>(card));
            QCOMPARE(card->selectedText(), QString::fromLatin1(typed));
            QCOMPARE(name->text(), QString());
        }
        // a good card is taken; the picker's hand-back of a dead one leaves it the bill's member
        (*boxes)->clear();
        QVERIFY(user::type(card, QStringLiteral("M3")));
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY2((*boxes)->texts().isEmpty(), qPrintable((*boxes)->texts().join(u'|')));
        QCOMPARE(card->text() + name->text(), QStringLiteral("M3会员3"));
        QVERIFY(QMetaObject::invokeMethod(w, "SetVIP", Q_ARG(QString, QStringLiteral("MOLD")),
                                          Q_ARG(QString, QStringLiteral("过期会员"))));
        QCOMPARE((*boxes)->texts(), QStringList{std::get<1>(cards[0])});
        QCOMPARE(card->text() + name->text(), QStringLiteral("M3会员3"));
        (*boxes)->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(w, QStringLiteral("cmdcancel")));
        w->close();
    }

    // The exchange date shows whole, year and time; after the check 可用积分 shows the member's points
    // left, after the uncheck his points again.
    void exchangeShowsPointsAsTheyStand()
    {
        (*boxes)->clear();
        frmVipExchangeGift w;
        w.resize(1024, 768);
        w.show();
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        tav::BoundDate* date = w.Date(0);
        QVERIFY(date->text().startsWith(QString::number(QDate::currentDate().year())));
        QVERIFY2(date->width() >= date->fontMetrics().horizontalAdvance(date->text()) + 8,
                 qPrintable(QStringLiteral("%1 px for %2").arg(date->width()).arg(date->text())));
        w.SetVIP(QStringLiteral("M4"), QStringLiteral("会员4"));
        QVERIFY(user::type(w.ScanBox(), QStringLiteral("G4")));
        QVERIFY(user::click(&w, QStringLiteral("cmdOK")));
        QVERIFY(user::editCell(w.listGrid(), 0, QStringLiteral("exchange_point"), QStringLiteral("60")));
        QVERIFY(user::click(&w, QStringLiteral("cmdsave")));
        QVERIFY2(w.Handler().isView(), qPrintable((*boxes)->texts().join(u'\n')));
        const QString bill = w.KeyControl()->text().trimmed();
        QCOMPARE(w.Number(0)->value().value().normalized().toString(), QStringLiteral("100"));
        (*boxes)->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(&w, QStringLiteral("cmdcheck")));
        QCOMPARE(value("select check_status from tbVipExchangeGift where bill_no = $1", {bill}), QStringLiteral("1"));
        QCOMPARE(balance(QStringLiteral("M4")), QStringLiteral("40"));
        QCOMPARE(w.Number(0)->value().value().normalized().toString(), QStringLiteral("40"));
        (*boxes)->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(&w, QStringLiteral("cmduncheck")));
        QCOMPARE(balance(QStringLiteral("M4")), QStringLiteral("100"));
        QCOMPARE(w.Number(0)->value().value().normalized().toString(), QStringLiteral("100"));
        (*boxes)->replies.clear();
        QVERIFY(call(admin, sqlOf("VipExchangeGift", false), {"DELE", bill, QString(), QString(), QString()}).ok);
    }

    // Each of the three bills prints from a default template of its model that the report kit loads.
    void defaultTemplatesLoad()
    {
        for (const char* model : {"VipAjustPoint", "VIPPointsRecharge", "VipExchangeGift"}) {
            tav::Report report;
            const auto loaded =
                report.loadFromFile(testdb::sourcePath(QStringLiteral("resources/rp/%1.grf").arg(QLatin1String(model))));
            QVERIFY2(loaded.ok, qPrintable(QLatin1String(model) + u' ' + loaded.error));
        }
    }
};

QTEST_MAIN(TestMembersPoints)
#include "tst_members_points.moc"
