// The sale's side dialogs: equal shares, the change of a tender and the cutting of a return line;
// on the server the salesmen of a shop, the settlement of a sale (bookings kept, limits refused,
// booked at the check) and returns of sold goods (what is left, proportional amounts, stock back at
// the tray, two tills checking returns of one line); the salesman picker and the return dialog.

#include "../sale/SaleFixture.h"
#include "BoundText.h"
#include "CheckoutRules.h"
#include "DataAccessor.h"
#include "ErrorState.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "TestDb.h"
#include "UserInput.h"
#include "BoundNumber.h"
#include "frmGoodsSaleAccount.h"
#include "frmGoodsSaleMan.h"
#include "frmGoodsSaleReturn.h"

#include <QDate>
#include <QDialog>
#include <QPointer>
#include <QScopeGuard>
#include <QLineEdit>
#include <QTest>

namespace {

using Line = QMap<QString, QString>;
using tav::Decimal;

Decimal D(const char* text)
{
    return *Decimal::parse(text);
}

// Shops, accounts, a points type paying 1 money per 2 points (the member holds 1000), and a checked sale
// "XS9001" of a batch sold by pieces (3 pieces, 6 g) and of metal sold by weight (10 g).
const char* const kCheckoutSql = R"SQL(
set role tavaro_owner;
insert into tbKind_dtl (type_no, kind_no, kind_name) values ('points_type', 'JF1', '购物积分') on conflict do nothing;
insert into tbFAccount (faccount_no, faccount_name, faccount_type_no, dept_no, seq_no) values
  ('0102', '银行卡', '02', 'D010101', 2), ('0104', '积分抵现', '04', 'D010101', 4), ('0201', '分店现金', '01', 'D010102', 1);
insert into tbVipPointsTypeManage (bill_no, dept_no, check_status, check_date) values ('JF0001', 'D010101', 1, localtimestamp(0));
insert into tbVipPointsTypeManage_dept (bill_no, seq_no, selected, dept_no) values ('JF0001', 1, -1, 'D010101');
insert into tbVIPPointsTypeManage_dtl (bill_no, seq_no, points_type_no, account_no, account_rate) values ('JF0001', 1, 'JF1', '0104', 2);
insert into tbVIP_points (vip_no, points_type_no, sum_point, current_point) values ('V1', 'JF1', 0, 1000);
insert into tbStoreBox (no, name, parent_no, seq_no, kind) values
  ('C1T2', '二号盘', 'C1', 2, 1), ('C2', '分店柜', 'D010102', 1, 0), ('C2T1', '分店盘', 'C2', 1, 1);
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, role_no) values
  ('E7', '营业员甲', '', 'D010102', 'SUP'), ('E8', '营业员乙', '', 'D010102', 'SUP');
update tbRoleRight set allow_edit = -1 where role_no = 'SUP' and model_no = 'frmGoodsSale';
insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_type_no, stock_manage_no,
                     is_single, status, wgt, metal_wgt, label_prc, sale_wage, cost) values
  ('B1', 'G2', '足金吊坠', '01', 'AU', 'R', 1, 0, 0, 0, 0, 0, 0, 0, 0),
  ('W1', 'G3', '足金料', '01', 'AU', 'R', 1, 1, 0, 0, 0, 0, 0, 0, 0),
  ('B9', 'G2', '足金手链', '01', 'AU', 'R', 1, 0, 0, 0, 0, 0, 0, 0, 0);
insert into tbGoodsSale (bill_no, dept_no, check_status, sum_amt) values ('XS9001', 'D010101', 1, 7000);
insert into tbGoodsSale_dtl (bill_no, seq_no, ser_no, goods_name, stock_manage_no, qty, wgt, metal_wgt, cost, amt,
                             sale_amt, sum_wage, store_no, box_no) values
  ('XS9001', 1, 'B1', '足金吊坠', 0, 3, 6, 6, 900, 3000, 3000, 30, 'C1', 'C1T1'),
  ('XS9001', 2, 'W1', '足金料', 1, 1, 10, 9.5, 2000, 4000, 4000, 0, 'C1', 'C1T1');
-- "XS9002": member V1 bought 3 pieces of the batch for 3000 and earned 300 points; "XS9003" is a sale
-- of the branch. The clerk S1 of the shop sells and checks there.
insert into tbVIP (vip_no, vip_name, vip_level_no, dept_no, check_status) values ('V2', '李会员', 'G1', 'D010101', 1);
insert into tbVIP_points (vip_no, points_type_no, sum_point, current_point) values ('V1', '99', 300, 300), ('V2', '99', 50, 50);
insert into tbGoodsSale (bill_no, dept_no, vip_no, check_status, sum_amt, sum_points) values
  ('XS9002', 'D010101', 'V1', 1, 3000, 300), ('XS9003', 'D010102', '', 1, 1000, 0);
insert into tbGoodsSale_dtl (bill_no, seq_no, ser_no, goods_name, stock_manage_no, qty, wgt, metal_wgt, cost, amt,
                             sale_amt, sum_wage, points, store_no, box_no) values
  ('XS9002', 1, 'B9', '足金手链', 0, 3, 6, 6, 900, 3000, 3000, 30, 300, 'C1', 'C1T1'),
  ('XS9003', 1, 'B9', '足金手链', 0, 1, 2, 2, 300, 1000, 1000, 10, 0, 'C2', 'C2T1');
update tbRoleRight set allow_add = -1, allow_check = -1, allow_uncheck = -1
 where role_no = 'SUP' and model_no = 'frmGoodsSale';
)SQL";

QString today()
{
    return QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 10:00:00");
}

Line goods(const QString& ser, const QString& wgt)
{
    const QString amt = QString::number(wgt.toDouble() * 600);
    return Line{{"ser_no", ser}, {"qty", "1"},      {"wgt", wgt},      {"metal_wgt", wgt},   {"sale_type_no", "1"},
                {"sale_prc", "600"}, {"metal_amt", amt}, {"sale_amt", amt}, {"discount", "1"}, {"amt", amt}};
}

// A return of `qty` pieces and `wgt` of line `seq` of XS9001 onto tray `box`, with amounts the server replaces.
Line giveBack(const QString& ser, int seq, const QString& qty, const QString& wgt, const QString& box = "C1T1")
{
    return Line{{"ser_no", ser},           {"qty", qty}, {"wgt", wgt}, {"metal_wgt", wgt}, {"amt", "-99999"},
                {"sale_amt", "-99999"},    {"goods_sale_no", "XS9001"}, {"goods_sale_seq_no", QString::number(seq)},
                {"box_no", box}};
}

Line booking(const QString& account, const QString& amt, const QString& pointsType = {})
{
    return Line{{"account_no", account}, {"amt", amt}, {"points_type_no", pointsType}, {"used_point", "1"}};
}

} // namespace

class TestCheckout : public QObject
{
    Q_OBJECT
    QString db;
    QString token;
    QString otherToken;
    std::unique_ptr<tav::ScopedRecordingDialogs> boxes;

    QVariant superValue(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values);
    }

    QString saveSale(const QList<Line>& lines, const QString& vip = {}, QString* key = nullptr, QString* text = nullptr)
    {
        const Line head{{"bill_date", today()}, {"dept_no", "D010101"}, {"vip_no", vip}};
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_GoodsSale_oprt"),
            {"operatemode", "NEW", "keyvalue", "XS", "operator", "ADMIN", "main", testdb::requestDoc({head}), "grid",
             testdb::requestDoc(lines), "metal", testdb::requestDoc({}), "man", testdb::requestDoc({})});
        if (key)
            *key = ds ? QString() : tav::Err::current().hint;
        if (text)
            *text = ds ? QString() : tav::Err::current().description;
        tav::Err::clear();
        auto main = ds ? ds->GetResult(QStringLiteral("main")) : nullptr;
        return main && main->count() ? main->value(0, QStringLiteral("bill_no")).toString() : QString();
    }

    QString check(const QString& bill, int value)
    {
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("SP_GoodsSale_CHECK"), {"operator", "ADMIN", "keyvalue", bill, "check_value", value});
        const QString key = ds ? QString() : tav::Err::current().hint;
        tav::Err::clear();
        return key;
    }

    // Saves the settlement of `bill`; the refusal's key, "" when saved.
    QString settle(const QString& bill, const QList<Line>& bookings)
    {
        const Line head{{"bill_no", bill}, {"sum_amt", "1"}, {"real_amt", "0"}, {"sale_amt", "0"}, {"amt", "0"}};
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_GoodsSaleAccount_oprt"),
            {"operatemode", "VIEW", "keyvalue", bill, "operator", "ADMIN", "main", testdb::requestDoc({head}), "account",
             testdb::requestDoc({}), "grid", testdb::requestDoc(bookings)});
        const QString key = ds ? QString() : tav::Err::current().hint;
        tav::Err::clear();
        return key;
    }

    // The type-"99" balances of the members V1 and V2.
    QString points()
    {
        return superValue("select string_agg(format('%s %s', vip_no, current_point::numeric(18,0)), ' ' order by vip_no) "
                          "from tbVIP_points where points_type_no = '99' and vip_no in ('V1', 'V2')")
            .toString();
    }

    QString bookings(const QString& bill)
    {
        return superValue("select coalesce(string_agg(format('%s %s %s', account_no, amt::numeric(18,2), used_point::numeric(18,2)), "
                          "'; ' order by seq_no), '') from tbGoodsSaleAccount_dtl where bill_no = $1",
                          {bill})
            .toString();
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(sale_fixture::kSql), &err), qPrintable(err));
        // the fixture's sales price gold at 600 a gram, the shop's price list
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(sale_fixture::kGoldByPriceList), &err), qPrintable(err));
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kCheckoutSql), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        otherToken = testdb::login(QStringLiteral("S1"), QStringLiteral("sup-pass"));
        token = testdb::login();
        QVERIFY(!token.isEmpty() && !otherToken.isEmpty());
        ReleaseSharedHelper();
        boxes = std::make_unique<tav::ScopedRecordingDialogs>();
    }

    void cleanupTestCase()
    {
        boxes.reset();
        testdb::logout();
    }

    // ---- arithmetic ----

    void equalShares_data()
    {
        QTest::addColumn<int>("ticked");
        QTest::addColumn<QString>("share");
        QTest::newRow("nobody") << 0 << "0";
        QTest::newRow("one") << 1 << "1";
        QTest::newRow("three") << 3 << "0.3333";
        QTest::newRow("six") << 6 << "0.1667";
        QTest::newRow("thirty-two, half to even") << 32 << "0.0312";
    }
    void equalShares()
    {
        QFETCH(int, ticked);
        QFETCH(QString, share);
        QCOMPARE(checkout::EqualShare(ticked), *Decimal::parse(share));
    }

    void tender_data()
    {
        QTest::addColumn<QString>("tendered");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("booked");
        QTest::newRow("exact") << "1000" << "1000" << "0" << "1000";
        QTest::newRow("more than due") << "1200" << "1000" << "200" << "1000";
        QTest::newRow("short") << "300" << "1000" << "-700" << "300";
        QTest::newRow("refund") << "-500" << "-500" << "0" << "-500";
        QTest::newRow("smaller refund tendered") << "-200" << "-500" << "300" << "-500";
    }
    void tender()
    {
        QFETCH(QString, tendered);
        QFETCH(QString, due);
        QFETCH(QString, change);
        QFETCH(QString, booked);
        const checkout::Tender t = checkout::SplitTender(*Decimal::parse(tendered), *Decimal::parse(due));
        QCOMPARE(t.change, *Decimal::parse(change));
        QCOMPARE(t.booked, *Decimal::parse(booked));
    }

    // A working line of a return: what is left of a sold line with its unit values.
    void splitReturnLine_data()
    {
        QTest::addColumn<int>("manage");
        QTest::addColumn<QString>("left");   // qty wgt metal_wgt amt
        QTest::addColumn<QString>("units");  // unit_wgt unit_metal_wgt unit_qty_amt unit_wgt_amt
        QTest::addColumn<QString>("typed");  // qty wgt
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("back");   // qty wgt metal_wgt amt of the return (before negation)
        QTest::addColumn<QString>("kept");   // the working line afterwards ("gone" when removed)
        const int split = int(checkout::SplitResult::Split), whole = int(checkout::SplitResult::Whole),
                  refused = int(checkout::SplitResult::TooMuch);
        QTest::newRow("one of three pieces") << 0 << "3 15 12 900" << "5 4 300 0" << "1 0" << split << "1 5 4 300"
                                             << "2 10 8 600";
        QTest::newRow("more pieces than left") << 0 << "2 10 8 600" << "5 4 300 0" << "3 0" << refused << "" << "2 10 8 600";
        QTest::newRow("all that is left") << 0 << "2 10 8 600" << "5 4 300 0" << "2 0" << whole << "2 10 8 600" << "gone";
        QTest::newRow("4 g of 10 g by weight") << 1 << "1 10 9.5 4000" << "0 0 0 400" << "1 4" << split
                                               << "1 4 3.8 1600" << "0 6 5.7 2400";
        QTest::newRow("by weight, pieces taken as typed") << 1 << "1 10 9.5 4000" << "0 0 0 400" << "0 4" << split
                                                          << "0 4 3.8 1600" << "1 6 5.7 2400";
        QTest::newRow("by weight, more than left") << 1 << "1 10 9.5 4000" << "0 0 0 400" << "1 11" << refused << ""
                                                   << "1 10 9.5 4000";
        QTest::newRow("code 2: pieces and typed weight") << 2 << "3 12 10 900" << "4 3.3333 300 0" << "1 6" << split
                                                         << "1 6 5 300" << "2 6 5 600";
        QTest::newRow("code 2: weight beyond what was sold") << 2 << "3 12 10 900" << "4 3.3333 300 0" << "1 13"
                                                             << refused << "" << "3 12 10 900";
        QTest::newRow("code 2 without weight") << 2 << "3 0 0 900" << "0 0 300 0" << "1 0" << split << "1 0 0 300"
                                               << "2 0 0 600";
    }
    void splitReturnLine()
    {
        QFETCH(int, manage);
        QFETCH(QString, left);
        QFETCH(QString, units);
        QFETCH(QString, typed);
        QFETCH(int, result);
        QFETCH(QString, back);
        QFETCH(QString, kept);
        const QStringList moving = {"qty", "wgt", "metal_wgt", "amt"};
        QVector<tav::FieldInfo> fields;
        for (const char* f : {"bill_no", "seq_no", "stock_manage_no", "qty", "wgt", "metal_wgt", "amt", "cost", "sale_amt",
                              "sum_wage", "unit_wgt", "unit_metal_wgt", "unit_qty_amt", "unit_wgt_amt"})
            fields << tav::FieldInfo{QString::fromLatin1(f)};
        auto work = tav::RecordSet::create(fields);
        work->addRow();
        work->setValue(0, "bill_no", "XS1");
        work->setValue(0, "seq_no", 1);
        work->setValue(0, "stock_manage_no", manage);
        for (int i = 0; i < 4; ++i)
            work->setValue(0, moving[i], D(qPrintable(left.split(' ')[i])).toVariant());
        const QStringList unitFields = {"unit_wgt", "unit_metal_wgt", "unit_qty_amt", "unit_wgt_amt"};
        for (int i = 0; i < 4; ++i)
            work->setValue(0, unitFields[i], D(qPrintable(units.split(' ')[i])).toVariant());
        for (const char* f : {"cost", "sale_amt", "sum_wage"})
            work->setValue(0, QString::fromLatin1(f), 0);
        auto line = work->clone();
        const auto r = checkout::SplitReturnLine(*work, 0, *line, D(qPrintable(typed.split(' ')[0])),
                                                 D(qPrintable(typed.split(' ')[1])));
        QCOMPARE(int(r), result);
        const auto text = [&](const tav::RecordSet& rs) {
            QStringList out;
            for (const QString& f : moving)
                out << QString::number(tav::toDecimal(rs.value(0, f)).value_or(Decimal(0)).toDouble(), 'f', 4);
            return out;
        };
        const auto numbers = [](const QString& s) {
            QStringList out;
            for (const QString& v : s.split(' '))
                out << QString::number(D(qPrintable(v)).toDouble(), 'f', 4);
            return out;
        };
        if (!back.isEmpty())
            QCOMPARE(text(*line), numbers(back));
        if (kept == u"gone")
            QCOMPARE(work->count(), 0);
        else
            QCOMPARE(text(*work), numbers(kept));
        // a return line is negative; its unit values keep their sign
        checkout::NegateLines(*line);
        QVERIFY(tav::toDecimal(line->value(0, "amt")).value_or(Decimal(0)) <= Decimal(0));
        QVERIFY(tav::toDecimal(line->value(0, "unit_wgt")).value_or(Decimal(0)) >= Decimal(0));
    }

    // ---- salesmen ----

    // The picker asks the server once per shop, starts every call from the server's ticks, and OK
    // copies only the ticked rows; Cancel leaves the caller's grid.
    void salesmanPicker()
    {
        tav::Grid caller;
        caller.setObjectName(QStringLiteral("ListMan"));
        for (const char* f : {"seq_no", "empl_no", "sale_man_name", "sale_rate"})
            caller.addColumn(QString::fromLatin1(f));
        frmGoodsSaleMan picker;
        int listed = 0;
        // the employee numbers typed into the number box, each ended by Enter; then OK
        (*boxes)->dialogActions.push_back([&listed](QDialog& d) {
            listed = static_cast<frmGoodsSaleMan&>(d).ListMan()->model()->rowCount();
            for (const char* empl : {"E7", "E8", "NOBODY"}) {
                QVERIFY(user::type(&d, QStringLiteral("txtempl_no"), QString::fromLatin1(empl)));
                QVERIFY(user::press(Qt::Key_Return));
            }
            QVERIFY(user::click(&d, QStringLiteral("cmdOK")));
        });
        picker.ShowForm(QStringLiteral("D010102"), &caller);
        QVERIFY(listed >= 2);
        QCOMPARE(caller.model()->text(0, caller.columnIndex(u"empl_no")), QStringLiteral("E7"));
        QCOMPARE(caller.model()->text(1, caller.columnIndex(u"empl_no")), QStringLiteral("E8"));
        QCOMPARE(caller.model()->number(1, caller.columnIndex(u"sale_rate")), std::optional<Decimal>(D("0.5")));
        QVERIFY(caller.model()->rowCount() < 3 || caller.model()->text(2, caller.columnIndex(u"empl_no")).isEmpty());

        // the same shop again: no second query (the employees left meanwhile are still listed), no ticks kept
        superValue("update tbEmployee set dept_no = 'D010101' where empl_no = 'E8' returning 1");
        QStringList second;
        (*boxes)->dialogActions.push_back([&second](QDialog& d) {
            tav::Grid* list = static_cast<frmGoodsSaleMan&>(d).ListMan();
            second << user::cellText(list, 1, QStringLiteral("empl_no"))
                   << list->model()->text(1, list->columnIndex(u"selected"));
            QVERIFY(user::click(&d, QStringLiteral("cmdCancel")));
        });
        picker.ShowForm(QStringLiteral("D010102"), &caller);
        QCOMPARE(second, (QStringList{QStringLiteral("E8"), QStringLiteral("0")}));
        QCOMPARE(caller.model()->text(1, caller.columnIndex(u"empl_no")), QStringLiteral("E8"));
        superValue("update tbEmployee set dept_no = 'D010102' where empl_no = 'E8' returning 1");

        // the server's list: the shop's employees, none ticked
        auto rows = SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_GoodsSaleMan_query"),
                                                              {QStringLiteral("dept_no"), QStringLiteral("D010102")});
        QVERIFY(rows);
        QCOMPARE(rows->count(), 2);
        QCOMPARE(rows->value(1, "sale_man_name").toString(), QStringLiteral("营业员乙"));
        QCOMPARE(rows->value(1, "selected").toInt(), 0);
    }

    // In the shown picker the user ticks with a click and Space (the shares follow) and Ctrl+Enter in
    // the list confirms, as it does in the number box.
    void salesmanPickerTickBoxesAndCtrlEnter()
    {
        tav::Grid caller;
        caller.setObjectName(QStringLiteral("ListMan"));
        for (const char* f : {"seq_no", "empl_no", "sale_man_name", "sale_rate"})
            caller.addColumn(QString::fromLatin1(f));
        frmGoodsSaleMan picker;
        bool acted = false;
        (*boxes)->dialogActions.push_back([&acted](QDialog& d) {
            tav::Grid* list = static_cast<frmGoodsSaleMan&>(d).ListMan();
            const QString sel = QStringLiteral("selected");
            QVERIFY(user::clickCell(list, 0, sel));
            QVERIFY(user::clickCell(list, 1, sel));
            QCOMPARE(list->model()->text(0, list->columnIndex(sel)), QStringLiteral("-1"));
            QCOMPARE(list->model()->number(1, list->columnIndex(u"sale_rate")), std::optional<Decimal>(D("0.5")));
            QVERIFY(user::press(Qt::Key_Space)); // E8 unticked: E7 alone
            QCOMPARE(list->model()->text(1, list->columnIndex(sel)), QStringLiteral("0"));
            QVERIFY(user::press(Qt::Key_Return, Qt::ControlModifier));
            acted = true;
        });
        picker.ShowForm(QStringLiteral("D010102"), &caller);
        QVERIFY(acted);
        QCOMPARE(caller.model()->text(0, caller.columnIndex(u"empl_no")), QStringLiteral("E7"));
        QCOMPARE(caller.model()->number(0, caller.columnIndex(u"sale_rate")), std::optional<Decimal>(D("1")));
        QVERIFY(caller.model()->rowCount() < 2 || caller.model()->text(1, caller.columnIndex(u"empl_no")).isEmpty());
    }

    // ---- settlement ----

    // A sale paid partly cash, partly card: saved, read back with its bookings, checked: each booking
    // reaches the account ledger.
    void settlementBookedAtCheck()
    {
        const QString bill = saveSale({goods("P1", "5")});
        QVERIFY(!bill.isEmpty());
        QCOMPARE(settle(bill, {booking("0101", "1000"), booking("0102", "2000")}), QString());
        auto ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_GoodsSaleAccount_show"),
                                                         {"operatemode", "BYNO", "keyvalue", bill, "operator", "ADMIN"});
        QVERIFY(ds);
        QCOMPARE(ds->GetResult("main")->value(0, "sum_amt").toDouble(), 3000.0);
        QCOMPARE(ds->GetResult("Grid")->count(), 2);
        QCOMPARE(ds->GetResult("Account")->count(), 2); // cash and card: no member, no points
        QCOMPARE(check(bill, 1), QString());
        QCOMPARE(superValue("select string_agg(format('%s %s', faccount_no, amount::numeric(18,2)), '; ' order by seq_no) "
                            "from tbFAccountFlow where bill_no = $1", {bill}).toString(),
                 QStringLiteral("0101 1000.00; 0102 2000.00"));
        // a checked sale's settlement stays as it is
        QCOMPARE(settle(bill, {booking("0101", "3000")}), QStringLiteral("main.bill.checked"));
        QCOMPARE(check(bill, 0), QString());
    }

    // The member's points pay what they are worth: 1000 points at 2 a unit pay 500; a booking of 400
    // spends 800 points whatever the document says, and the check takes them; a card ended since pays none.
    void pointsPayAtTheirRate()
    {
        const QString bill = saveSale({goods("P2", "3")}, QStringLiteral("V1"));
        QVERIFY(!bill.isEmpty());
        auto accounts = SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_account_get"),
                                                                  {QStringLiteral("bill_no"), bill});
        QVERIFY(accounts);
        const int points = accounts->find(QStringLiteral("points_type_no"), QStringLiteral("JF1"));
        QVERIFY(points >= 0);
        QCOMPARE(accounts->value(points, "avail_point").toDouble(), 500.0);
        QCOMPARE(accounts->value(points, "account_no").toString(), QStringLiteral("0104"));
        QCOMPARE(settle(bill, {booking("0104", "400", "JF1"), booking("0101", "1400")}), QString());
        QCOMPARE(bookings(bill), QStringLiteral("0104 400.00 800.00; 0101 1400.00 0.00"));
        // points another unchecked sale holds are not free for this one
        const QString other = saveSale({goods("P3", "4")}, QStringLiteral("V1"));
        accounts = SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_account_get"), {QStringLiteral("bill_no"), other});
        QCOMPARE(accounts->value(accounts->find(QStringLiteral("points_type_no"), QStringLiteral("JF1")), "avail_point").toDouble(),
                 100.0);
        QCOMPARE(settle(other, {booking("0104", "150", "JF1")}), QStringLiteral("main.points.shortage"));
        // a card that ended since the sale was saved pays nothing with its points; cash still settles
        superValue("update tbVIP set end_date = current_date - 1 where vip_no = 'V1' returning 1");
        QCOMPARE(settle(other, {booking("0104", "50", "JF1")}), QStringLiteral("goodsSale.vip.expired"));
        QCOMPARE(settle(other, {booking("0101", "2400")}), QString());
        superValue("update tbVIP set end_date = null where vip_no = 'V1' returning 1");
        QCOMPARE(check(bill, 1), QString());
        QCOMPARE(superValue("select current_point::numeric(18,0)::text from tbVIP_points where vip_no = 'V1' and points_type_no = 'JF1'")
                     .toString(),
                 QStringLiteral("200"));
        QCOMPARE(check(bill, 0), QString());
        for (const QString& b : {bill, other})
            superValue("delete from tbGoodsSale where bill_no = $1 returning 1", {b});
    }

    // What the server refuses, each time with nothing stored.
    void settlementRefusals_data()
    {
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("points beyond the balance") << QList<Line>{booking("0104", "600", "JF1")} << "main.points.shortage";
        QTest::newRow("more than due") << QList<Line>{booking("0101", "2000"), booking("0102", "500")}
                                       << "goodsSale.account.exceed";
        QTest::newRow("a negative booking on a sale") << QList<Line>{booking("0101", "2500"), booking("0102", "-100")}
                                                      << "goodsSale.account.exceed";
        QTest::newRow("another shop's account") << QList<Line>{booking("0201", "100")} << "goodsSale.account.invalid";
        QTest::newRow("a points type the shop does not take") << QList<Line>{booking("0104", "10", "99")}
                                                              << "goodsSale.account.invalid";
    }
    void settlementRefusals()
    {
        QFETCH(QList<Line>, lines);
        QFETCH(QString, refusal);
        const QString bill = saveSale({goods("P3", "4")}, QStringLiteral("V1"));
        QVERIFY(!bill.isEmpty());
        QCOMPARE(settle(bill, {booking("0101", "100")}), QString());
        QCOMPARE(settle(bill, lines), refusal);
        QCOMPARE(bookings(bill), QStringLiteral("0101 100.00 0.00"));
        superValue("delete from tbGoodsSale where bill_no = $1 returning 1", {bill});
    }

    // Bookings short of the amount refuse the check; a sale another till holds open is not settled.
    void shortOrHeldSettlement()
    {
        const QString bill = saveSale({goods("P3", "4")});
        QCOMPARE(settle(bill, {booking("0101", "1000")}), QString());
        QCOMPARE(check(bill, 1), QStringLiteral("goodsSale.check.notPaid"));
        const QString lock = QStringLiteral("select * from sp_distributed_limit('GoodsSale', $1, 0, 'S1')");
        QVERIFY(testdb::concurrently(db, {{otherToken, lock, {bill}}}).front().ok);
        QCOMPARE(settle(bill, {booking("0101", "2400")}), QStringLiteral("main.lock.held"));
        QCOMPARE(bookings(bill), QStringLiteral("0101 1000.00 0.00"));
        superValue("delete from tbDistributed where bill_no = $1 returning 1", {bill});
        superValue("delete from tbGoodsSale where bill_no = $1 returning 1", {bill});
    }

    // The settlement window as a cashier types into it: change and amount follow each keystroke, Enter
    // books what was typed (at most what is still due) and proposes the rest, OK saves; a points
    // account refuses a tender beyond the member's points and spends the rate times what it books; a
    // new opening shows what was paid; a checked sale's settlement takes no typing.
    void settlementWindow()
    {
        // 5 g at 200 a gram, the shop's price list for this sale: 1000 due
        superValue("update tbGoodsPrice_dtl set sale_prc = 200 where bill_no = 'JG1' returning 1");
        const auto listPrice = qScopeGuard([this] {
            superValue("update tbGoodsPrice_dtl set sale_prc = 600 where bill_no = 'JG1' returning 1");
        });
        Line piece = goods("P1", "5");
        for (const char* f : {"metal_amt", "sale_amt", "amt"})
            piece[QString::fromLatin1(f)] = QStringLiteral("1000");
        piece["sale_prc"] = QStringLiteral("200");
        const QString bill = saveSale({piece}, QStringLiteral("V1"));
        QVERIFY(!bill.isEmpty());
        const auto amount = [](QDialog& d, int i) {
            return static_cast<tav::BoundNumber*>(user::find(&d, QStringLiteral("numdata"), i))->value().value_or(Decimal(0));
        };
        const auto open = [&](const Decimal& due, bool editable, const std::function<void(QDialog&)>& hands) {
            QPointer<frmGoodsSaleAccount> w = new frmGoodsSaleAccount;
            (*boxes)->dialogActions.push_back(hands);
            w->ShowForm(nullptr, bill, due, editable);
            delete w.data();
        };
        (*boxes)->clear();
        open(D("1000"), true, [&](QDialog& d) {
            QCOMPARE(user::focused(), user::find(&d, QStringLiteral("numdata"), 1));
            QCOMPARE(amount(d, 1), D("1000"));
            QVERIFY(user::type(user::find(&d, QStringLiteral("numdata"), 1), QStringLiteral("1200")));
            QCOMPARE(amount(d, 2), D("200")); // change while typing
            QCOMPARE(amount(d, 3), D("1000"));
            QVERIFY(user::type(user::find(&d, QStringLiteral("numdata"), 1), QStringLiteral("300")));
            QCOMPARE(amount(d, 2), D("-700"));
            QCOMPARE(amount(d, 3), D("300"));
            QVERIFY(user::press(Qt::Key_Return));
            QCOMPARE(amount(d, 1), D("700"));
            QVERIFY(user::type(user::find(&d, QStringLiteral("numdata"), 1), QStringLiteral("1200")));
            QCOMPARE(amount(d, 2), D("500"));
            QVERIFY(user::type(user::find(&d, QStringLiteral("numdata"), 1), QStringLiteral("700")));
            QVERIFY(user::press(Qt::Key_Return));
            QCOMPARE(amount(d, 1), D("0"));
            QVERIFY(user::click(&d, QStringLiteral("cmdOk")));
            QVERIFY(!d.isVisible());
        });
        QCOMPARE((*boxes)->texts(), QStringList());
        QCOMPARE(bookings(bill), QStringLiteral("0101 300.00 0.00; 0101 700.00 0.00"));

        // the points: 1000 points at 2 a unit pay 500 at most
        open(D("1000"), true, [&](QDialog& d) {
            QCOMPARE(amount(d, 1), D("0")); // paid already
            QVERIFY(user::click(&d, QStringLiteral("cmdReAccount")));
            QCOMPARE(amount(d, 1), D("1000"));
            QVERIFY(user::press(Qt::Key_Down));
            QVERIFY(user::press(Qt::Key_Down));
            auto* accounts = static_cast<tav::Grid*>(user::find(&d, QStringLiteral("listAccount")));
            QCOMPARE(accounts->model()->text(accounts->currentRow(), accounts->columnIndex(u"points_type_no")),
                     QStringLiteral("JF1"));
            QVERIFY(user::type(user::find(&d, QStringLiteral("numdata"), 1), QStringLiteral("600")));
            QVERIFY(user::press(Qt::Key_Return));
            QCOMPARE((*boxes)->texts(), QStringList{SharedHelper().GetLocalMessage(12001)});
            QCOMPARE(amount(d, 1), D("600")); // nothing booked
            QVERIFY(user::type(user::find(&d, QStringLiteral("numdata"), 1), QStringLiteral("400")));
            QVERIFY(user::press(Qt::Key_Enter, Qt::KeypadModifier)); // the keypad's Enter books as Enter does
            auto* booked = static_cast<tav::Grid*>(user::find(&d, QStringLiteral("listGrid")));
            QCOMPARE(booked->model()->number(0, booked->columnIndex(u"amt")), std::optional<Decimal>(D("400")));
            QCOMPARE(booked->model()->number(0, booked->columnIndex(u"used_point")), std::optional<Decimal>(D("800")));
            QCOMPARE(amount(d, 1), D("600"));
            QVERIFY(user::press(Qt::Key_Up)); // the card pays the rest
            QVERIFY(user::type(user::find(&d, QStringLiteral("numdata"), 1), QStringLiteral("600")));
            QVERIFY(user::press(Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier)); // books and saves
            QVERIFY(!d.isVisible());
        });
        QCOMPARE(bookings(bill), QStringLiteral("0104 400.00 800.00; 0102 600.00 0.00"));

        // without the edit right (a checked sale) the settlement is only shown
        open(D("1000"), false, [&](QDialog& d) {
            QVERIFY(!user::whyNotUsable(user::find(&d, QStringLiteral("numdata"), 1), true).isEmpty());
            QVERIFY(!user::whyNotUsable(user::find(&d, QStringLiteral("cmdOk")), false).isEmpty());
            auto* booked = static_cast<tav::Grid*>(user::find(&d, QStringLiteral("listGrid")));
            QCOMPARE(booked->model()->number(0, booked->columnIndex(u"amt")), std::optional<Decimal>(D("400")));
        });
        QCOMPARE(bookings(bill), QStringLiteral("0104 400.00 800.00; 0102 600.00 0.00"));
        superValue("delete from tbGoodsSale where bill_no = $1 returning 1", {bill});
    }

    // ---- returns ----

    // The returnable lines answer what is left with per-piece (per-gram) values; a return is saved
    // with amounts in proportion whatever the document said, checked back into stock at its tray, and
    // keeps the sold sale from being unchecked.
    void partialReturns()
    {
        tav::Err::clear();
        auto rows = SharedHelper().ExecuteQueryWithParamArray(
            QStringLiteral("sp_GoodsSaleReturn_Get"), {QStringLiteral("ser_no"), QStringLiteral("b1"), QStringLiteral("dept_no"), QString()});
        QVERIFY(rows);
        QCOMPARE(rows->count(), 1);
        QCOMPARE(rows->value(0, "goods_sale_no").toString(), QStringLiteral("XS9001"));
        QCOMPARE(rows->value(0, "unit_qty_amt").toDouble(), 1000.0);
        QCOMPARE(rows->value(0, "unit_wgt").toDouble(), 2.0);

        QString key;
        const QString r1 = saveSale({giveBack("B1", 1, "-1", "-2", "C1T2"), giveBack("W1", 2, "-1", "-4")}, {}, &key);
        QVERIFY2(!r1.isEmpty(), qPrintable(key));
        QCOMPARE(superValue("select string_agg(format('%s %s %s %s %s', ser_no, metal_wgt::numeric(18,2), amt::numeric(18,2), "
                            "cost::numeric(18,2), store_no), '; ' order by seq_no) from tbGoodsSale_dtl where bill_no = $1", {r1})
                     .toString(),
                 QStringLiteral("B1 -2.00 -1000.00 -300.00 C1; W1 -3.80 -1600.00 -800.00 C1"));
        QCOMPARE(superValue("select sum_amt::numeric(18,2)::text from tbGoodsSale where bill_no = $1", {r1}).toString(),
                 QStringLiteral("-2600.00"));
        // a refund is settled up to what is due
        QCOMPARE(settle(r1, {booking("0101", "-2700")}), QStringLiteral("goodsSale.account.exceed"));
        QCOMPARE(settle(r1, {booking("0101", "-2600")}), QString());
        QCOMPARE(check(r1, 1), QString());
        QCOMPARE(superValue("select string_agg(format('%s %s %s %s', ser_no, box_no, qty::numeric(18,0), wgt::numeric(18,1)), '; ' "
                            "order by ser_no) from tbGoodsStock where ser_no in ('B1', 'W1')").toString(),
                 QStringLiteral("B1 C1T2 1 2.0; W1 C1T1 1 4.0"));
        QCOMPARE(superValue("select string_agg(distinct flow_type, ',') from tbStockFlow where bill_no = $1", {r1}).toString(),
                 QStringLiteral("sale_return"));
        QCOMPARE(check(QStringLiteral("XS9001"), 0), QStringLiteral("main.bill.referenced"));

        // what is left now: 2 pieces and 6 g
        rows = SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_GoodsSaleReturn_Get"),
                                                         {QStringLiteral("bill_no"), QStringLiteral("XS9001")});
        QCOMPARE(rows->count(), 2);
        QCOMPARE(rows->value(rows->find("ser_no", "B1"), "qty").toDouble(), 2.0);
        QCOMPARE(rows->value(rows->find("ser_no", "W1"), "wgt").toDouble(), 6.0);
        QCOMPARE(rows->value(rows->find("ser_no", "W1"), "amt").toDouble(), 2400.0);
    }

    void returnRefusals_data()
    {
        QTest::addColumn<Line>("line");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("more pieces than left") << giveBack("B1", 1, "-3", "-6") << "goodsSale.return.tooMuch";
        QTest::newRow("more weight than left") << giveBack("W1", 2, "-1", "-7") << "goodsSale.return.tooMuch";
        QTest::newRow("pieces kept, none returned") << giveBack("B1", 1, "0", "-2") << "main.stockManagement.noMatch";
        QTest::newRow("another serial than sold") << giveBack("W1", 1, "-1", "-2") << "goodsSale.return.noSale";
        QTest::newRow("a tray of another shop") << giveBack("B1", 1, "-1", "-2", "C2T1") << "main.line.notUnder";
        Line unsold = giveBack("B1", 1, "-1", "-2");
        unsold["goods_sale_no"] = "XS0000";
        QTest::newRow("no such sale") << unsold << "goodsSale.return.noSale";
    }
    void returnRefusals()
    {
        QFETCH(Line, line);
        QFETCH(QString, refusal);
        QString key;
        QString text;
        QVERIFY(saveSale({line}, {}, &key, &text).isEmpty());
        QCOMPARE(key, refusal);
        // an over-return names the bill's line, the serial and the sold line it goes beyond
        if (refusal == u"goodsSale.return.tooMuch")
            QCOMPARE(text, SharedHelper().BuildMessage(refusal, {QStringLiteral("1"), line["ser_no"], QStringLiteral("XS9001"),
                                                                 line["goods_sale_seq_no"]}));
    }

    // Two tills check returns of the same remaining pieces at once: one wins, the other is refused.
    void twoTillsReturnOneLine()
    {
        const QString a = saveSale({giveBack("B1", 1, "-2", "-4")});
        const QString b = saveSale({giveBack("B1", 1, "-2", "-4")});
        QVERIFY(!a.isEmpty() && !b.isEmpty());
        for (const QString& bill : {a, b})
            QCOMPARE(settle(bill, {booking("0101", "-2000")}), QString());
        const QString sql = QStringLiteral("select * from sp_goodssale_check(operator => $1, keyvalue => $2, check_value => $3)");
        int ok = 0;
        QStringList refused;
        for (const auto& r : testdb::concurrently(db, {{token, sql, {QString(), a, 1}}, {token, sql, {QString(), b, 1}}})) {
            if (r.ok)
                ++ok;
            else
                refused << r.error.hint;
        }
        QCOMPARE(ok, 1);
        QCOMPARE(refused, QStringList{QStringLiteral("goodsSale.return.tooMuch")});
        QCOMPARE(superValue("select qty::numeric(18,0)::text from tbGoodsStock where ser_no = 'B1' and box_no = 'C1T1'").toString(),
                 QStringLiteral("2"));
    }

    // ---- the points and the shop of a return ----

    void returnTakesBackTheSalesPoints_data()
    {
        QTest::addColumn<QString>("vip");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("refused"); // the refusal's key
        QTest::addColumn<QString>("balances");
        // V1 bought 3 pieces for 3000 and earned 300 points; V2 holds 50
        QTest::newRow("the member's own return") << "V1" << "-3" << "" << "V1 0 V2 50";
        QTest::newRow("a return bill without a member") << "" << "-3" << "" << "V1 0 V2 50";
        QTest::newRow("a return bill naming another member")
            << "V2" << "-3" << "goodsSale.return.otherMember" << "V1 300 V2 50";
        QTest::newRow("one piece of three") << "" << "-1" << "" << "V1 200 V2 50";
    }

    // A return takes its share of the sale's points from the member of the sale, and the return bill
    // carries that member (a bill without one takes him; one naming another member is refused); an
    // uncheck gives the points back.
    void returnTakesBackTheSalesPoints()
    {
        QFETCH(QString, vip);
        QFETCH(QString, qty);
        QFETCH(QString, refused);
        QFETCH(QString, balances);
        superValue("update tbVIP_points set current_point = case vip_no when 'V1' then 300 else 50 end, "
                   "sum_point = case vip_no when 'V1' then 300 else 50 end "
                   "where points_type_no = '99' returning 1");
        Line back = giveBack("B9", 1, qty, QString::number(qty.toInt() * 2));
        back["goods_sale_no"] = "XS9002";
        QString key;
        const QString bill = saveSale({back}, vip, &key);
        if (!refused.isEmpty()) {
            QVERIFY(bill.isEmpty());
            QCOMPARE(key, refused);
            QCOMPARE(points(), balances);
            return;
        }
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        QCOMPARE(superValue("select vip_no::text from tbGoodsSale where bill_no = $1", {bill}).toString(),
                 QStringLiteral("V1"));
        QCOMPARE(superValue("select points::numeric(18,0)::text from tbGoodsSale_dtl where bill_no = $1", {bill}).toString(),
                 QString::number(qty.toInt() * 100));
        QCOMPARE(check(bill, 1), QString());
        QCOMPARE(points(), balances);
        QCOMPARE(check(bill, 0), QString());
        QCOMPARE(points(), QStringLiteral("V1 300 V2 50"));
        superValue("delete from tbGoodsSale where bill_no = $1 returning 1", {bill});
    }

    // A return never takes a member's balance below zero: refused at the save and, when he spent his
    // points meanwhile, at the check, with nothing put back into stock or refunded.
    void returnNeverTakesPointsBelowZero()
    {
        Line back = giveBack("B9", 1, "-3", "-6");
        back["goods_sale_no"] = "XS9002";
        superValue("update tbVIP_points set current_point = 120 where vip_no = 'V1' and points_type_no = '99' returning 1");
        QString key;
        QVERIFY(saveSale({back}, {}, &key).isEmpty());
        QCOMPARE(key, QStringLiteral("goodsSale.return.points"));
        superValue("update tbVIP_points set current_point = 300 where vip_no = 'V1' and points_type_no = '99' returning 1");
        const QString bill = saveSale({back}, {}, &key);
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        superValue("update tbVIP_points set current_point = 100 where vip_no = 'V1' and points_type_no = '99' returning 1");
        const QString stock = superValue("select coalesce(sum(qty), 0)::text from tbGoodsStock where ser_no = 'B9'").toString();
        QCOMPARE(check(bill, 1), QStringLiteral("goodsSale.return.points"));
        QCOMPARE(superValue("select coalesce(sum(qty), 0)::text from tbGoodsStock where ser_no = 'B9'").toString(), stock);
        QCOMPARE(superValue("select count(*) from tbFAccountFlow where bill_no = $1", {bill}).toInt(), 0);
        QCOMPARE(points().left(6), QStringLiteral("V1 100"));
        superValue("delete from tbGoodsSale where bill_no = $1 returning 1", {bill});
    }

    // A clerk takes back only sales of the shops his rights reach, the return look-up's scope: another
    // shop's sale named by its bill and line is refused at his save, and at his check of a bill someone
    // else saved, with nothing put into stock or refunded from his till; his own shop's sale comes back.
    void returnOfAnotherShopsSaleRefused()
    {
        Line foreign = giveBack("B9", 1, "-1", "-2");
        foreign["goods_sale_no"] = "XS9003";
        Line own = giveBack("B9", 1, "-1", "-2");
        own["goods_sale_no"] = "XS9002";
        const auto clerkSaves = [&](const Line& line) {
            auto c = testdb::clientConnection(db, otherToken);
            return c->exec(QStringLiteral("select count(*) from sp_goodssale_oprt(operatemode => 'NEW', keyvalue => 'XS', "
                                          "main => $1, grid => $2, metal => '<ROOT></ROOT>', man => '<ROOT></ROOT>')"),
                           {testdb::requestDoc({Line{{"bill_date", today()}, {"dept_no", "D010101"}}}),
                            testdb::requestDoc({line})});
        };
        const auto clerkChecks = [&](const QString& bill) {
            auto c = testdb::clientConnection(db, otherToken);
            auto r = c->exec(QStringLiteral("select count(*) from sp_goodssale_check(keyvalue => $1, check_value => 1)"),
                             {bill});
            return r.ok ? QString() : r.error.hint;
        };
        const QString stock = superValue("select coalesce(sum(qty), 0)::text from tbGoodsStock where ser_no = 'B9'").toString();
        auto saved = clerkSaves(foreign);
        QVERIFY(!saved.ok);
        QCOMPARE(saved.error.hint, QStringLiteral("goodsSale.return.noSale"));
        // saved by head office, whose rights reach every shop, the clerk cannot check it either
        QString key;
        const QString bill = saveSale({foreign}, {}, &key);
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        QCOMPARE(clerkChecks(bill), QStringLiteral("goodsSale.return.noSale"));
        QCOMPARE(superValue("select coalesce(sum(qty), 0)::text from tbGoodsStock where ser_no = 'B9'").toString(), stock);
        QCOMPARE(superValue("select count(*) from tbFAccountFlow where bill_no = $1", {bill}).toInt(), 0);
        superValue("delete from tbGoodsSale where bill_no = $1 returning 1", {bill});
        // his own shop's sale: saved and checked
        QVERIFY(clerkSaves(own).ok);
        const QString mine = superValue("select max(bill_no)::text from tbGoodsSale where create_man = 'S1'").toString();
        QCOMPARE(clerkChecks(mine), QString());
        QCOMPARE(check(mine, 0), QString());
        superValue("delete from tbGoodsSale where bill_no = $1 returning 1", {mine});
    }

    // ---- the return dialog ----

    // The return dialog as a user types into it: the bill number queried, a sold line picked and a
    // part of it typed back; a query that finds nothing says so and lists nothing; a serial already
    // on the bill is refused without a query; a serial with one returnable line comes back whole.
    void returnDialogTyped()
    {
        const auto callerGrid = [](tav::Grid& caller) {
            for (const char* f : {"seq_no", "ser_no", "qty", "wgt", "metal_wgt", "amt", "goods_sale_no", "goods_sale_seq_no"})
                caller.addColumn(QString::fromLatin1(f));
        };
        tav::Grid caller;
        callerGrid(caller);
        caller.setAllowUpdate(false);
        frmGoodsSaleReturn dialog;
        (*boxes)->clear();
        dialog.ShowForm(&caller, QStringLiteral("D010101"), QStringLiteral("sp_GoodsSaleReturn_Get"));
        QCOMPARE((*boxes)->texts(), QStringList{SharedHelper().GetLocalMessage(15004)}); // the bill is not in entry
        (*boxes)->clear();
        caller.setAllowUpdate(true);
        const tav::GridModel& m = *caller.model();
        QStringList seen;
        (*boxes)->dialogActions.push_back([&](QDialog& d) {
            QCOMPARE(user::focusedName(), QStringLiteral("txtInput"));
            // the department is read by its name; its code only travels to the server
            QStringList shown;
            for (const QLineEdit* e : d.findChildren<QLineEdit*>())
                if (e->isVisible())
                    shown << e->text();
            seen << shown.join(u'|');
            QVERIFY(user::type(user::find(&d, QStringLiteral("txtData"), 4), QStringLiteral("XS0000")));
            QVERIFY(user::click(&d, QStringLiteral("cmdQuery")));
            auto* list = static_cast<tav::Grid*>(user::find(&d, QStringLiteral("listGrid")));
            seen << (*boxes)->texts().join(u'|') << QString::number(list->model()->dataRowCount());
            (*boxes)->clear();
            QVERIFY(user::type(user::find(&d, QStringLiteral("txtData"), 4), QStringLiteral("XS9001")));
            QVERIFY(user::click(&d, QStringLiteral("cmdQuery")));
            int w1 = -1;
            for (int r = 0; r < list->model()->dataRowCount(); ++r)
                if (user::cellText(list, r, QStringLiteral("ser_no")) == u"W1")
                    w1 = r;
            QVERIFY(w1 >= 0);
            QVERIFY(user::clickCell(list, w1, QStringLiteral("ser_no")));
            seen << user::find(&d, QStringLiteral("txt_wgt"))->property("text").toString();
            // its one piece went back before: 4 g of what is left, no piece
            QVERIFY(user::type(&d, QStringLiteral("txt_qty"), QStringLiteral("0")));
            QVERIFY(user::type(&d, QStringLiteral("txt_wgt"), QStringLiteral("4")));
            QVERIFY(user::press(Qt::Key_Return));
            (*boxes)->clear();
            QVERIFY(user::type(&d, QStringLiteral("txtInput"), QStringLiteral("W1")));
            QVERIFY(user::press(Qt::Key_Return));
            seen << (*boxes)->texts().join(u'|');
        });
        dialog.ShowForm(&caller, QStringLiteral("D010101"), QStringLiteral("sp_GoodsSaleReturn_Get"));
        QCOMPARE(seen.size(), 5);
        QVERIFY2(seen[0].contains(QStringLiteral("总部")) && !seen[0].contains(QStringLiteral("D010101")), qPrintable(seen[0]));
        QCOMPARE(seen[1], SharedHelper().GetMessage(QStringLiteral("main.goods.noRecord")));
        QCOMPARE(seen[2], QStringLiteral("0"));
        QCOMPARE(seen[3].toDouble(), 6.0); // what is left of W1
        QCOMPARE(seen[4], SharedHelper().BuildMessage(QStringLiteral("main.singleSerNo.remainExit"), {QStringLiteral("W1")}));
        QCOMPARE(m.text(0, caller.columnIndex(u"ser_no")), QStringLiteral("W1"));
        QCOMPARE(m.number(0, caller.columnIndex(u"qty")).value_or(Decimal(0)), D("0"));
        QCOMPARE(m.number(0, caller.columnIndex(u"wgt")).value_or(Decimal(0)), D("-4"));
        QCOMPARE(m.number(0, caller.columnIndex(u"metal_wgt")).value_or(Decimal(0)), D("-3.8"));
        QCOMPARE(m.number(0, caller.columnIndex(u"amt")).value_or(Decimal(0)), D("-1600"));
        QCOMPARE(m.text(0, caller.columnIndex(u"goods_sale_no")), QStringLiteral("XS9001"));

        // another bill: the serial's one returnable line comes back whole at once
        tav::Grid other;
        callerGrid(other);
        other.setAllowUpdate(true);
        (*boxes)->dialogActions.push_back([&](QDialog&) {
            QVERIFY(user::typeHere(QStringLiteral("W1")));
            QVERIFY(user::press(Qt::Key_Return));
        });
        dialog.ShowForm(&other, QStringLiteral("D010101"), QStringLiteral("sp_GoodsSaleReturn_Get"));
        QCOMPARE(other.model()->text(0, other.columnIndex(u"ser_no")), QStringLiteral("W1"));
        QCOMPARE(other.model()->number(0, other.columnIndex(u"wgt")).value_or(Decimal(0)), D("-6"));
        QCOMPARE(dialog.WorkingSet()->count(), 0);
    }

    // A piece whose sale is back whole already, scanned again into the return dialog, is said to be
    // returned, on which bill and from which sale, and the serial stays selected for the next scan. A
    // clerk is told the bill that took it back only when it is of a shop he may see; a serial never
    // sold is still unknown.
    void secondReturnSaysItWasReturned()
    {
        QString err;
        QVERIFY2(testdb::superScript(db, QStringLiteral(R"SQL(
set role tavaro_owner;
insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_type_no, stock_manage_no,
                     is_single, status, wgt, metal_wgt, label_prc, sale_wage, cost) values
  ('R1', 'G2', '足金耳环', '01', 'AU', 'R', 1, 4, -1, 0, 2, 2, 0, 0, 0),
  ('R2', 'G2', '足金耳钉', '01', 'AU', 'R', 1, 4, -1, 0, 2, 2, 0, 0, 0);
insert into tbGoodsSale (bill_no, dept_no, check_status, check_date, sum_amt) values
  ('XS9101', 'D010101', 1, localtimestamp(0), 1200), ('XS9102', 'D010101', 1, localtimestamp(0), -1200),
  ('XS9103', 'D010101', 1, localtimestamp(0), 1200), ('XS9104', 'D010102', 1, localtimestamp(0), -1200);
insert into tbGoodsSale_dtl (bill_no, seq_no, ser_no, goods_name, stock_manage_no, qty, wgt, metal_wgt, cost, amt,
                             sale_amt, sum_wage, store_no, box_no, goods_sale_no, goods_sale_seq_no) values
  ('XS9101', 1, 'R1', '足金耳环', 4, 1, 2, 2, 600, 1200, 1200, 0, 'C1', 'C1T1', '', 0),
  ('XS9102', 1, 'R1', '足金耳环', 4, -1, -2, -2, -600, -1200, -1200, 0, 'C1', 'C1T1', 'XS9101', 1),
  ('XS9103', 1, 'R2', '足金耳钉', 4, 1, 2, 2, 600, 1200, 1200, 0, 'C1', 'C1T1', '', 0),
  ('XS9104', 1, 'R2', '足金耳钉', 4, -1, -2, -2, -600, -1200, -1200, 0, 'C2', 'C2T1', 'XS9103', 1);
)SQL"), &err), qPrintable(err));
        const auto said = [](const char* key, const QString& ser, const QString& back, const QString& sold) {
            return SharedHelper().BuildMessage(QString::fromLatin1(key),
                                               {ser, QStringLiteral("零售单"), back, sold, QStringLiteral("1")});
        };

        tav::Grid caller;
        for (const char* f : {"seq_no", "ser_no", "qty", "wgt", "metal_wgt", "amt", "goods_sale_no", "goods_sale_seq_no"})
            caller.addColumn(QString::fromLatin1(f));
        caller.setAllowUpdate(true);
        frmGoodsSaleReturn dialog;
        QStringList seen;
        (*boxes)->clear();
        (*boxes)->dialogActions.push_back([&](QDialog& d) {
            auto* scan = qobject_cast<QLineEdit*>(user::find(&d, QStringLiteral("txtInput")));
            for (const char* ser : {"R1", "NOPE9"}) {
                (*boxes)->clear();
                QVERIFY(user::type(scan, QString::fromLatin1(ser)));
                QVERIFY(user::press(Qt::Key_Return));
                seen << (*boxes)->texts().join(u'|') + u'/' + user::focusedName() + u'/' + scan->selectedText();
            }
        });
        dialog.ShowForm(&caller, QStringLiteral("D010101"), QStringLiteral("sp_GoodsSaleReturn_Get"));
        QCOMPARE(seen, (QStringList{said("goodsSale.return.already", "R1", "XS9102", "XS9101") + "/txtInput/R1",
                                    SharedHelper().BuildMessage(QStringLiteral("main.serNo.notExists"), {"NOPE9"})
                                        + "/txtInput/NOPE9"}));
        QCOMPARE(caller.model()->text(0, caller.columnIndex(u"ser_no")), QString());

        // the clerk of the selling shop, as his till asks
        const auto clerkAsks = [&](const QString& ser) {
            auto c = testdb::clientConnection(db, otherToken);
            auto r = c->exec(QStringLiteral("select refusal from sp_GoodsSaleReturn_done(ser_no => $1)"), {ser});
            return r.ok && r.rows && r.rows->count() ? r.rows->value(0, 0).toString() : QString();
        };
        QCOMPARE(clerkAsks(QStringLiteral("R1")), said("goodsSale.return.already", "R1", "XS9102", "XS9101"));
        QCOMPARE(clerkAsks(QStringLiteral("R2")), said("goodsSale.return.alreadyElsewhere", "R2", QString(), "XS9103"));
        QCOMPARE(clerkAsks(QStringLiteral("W1")), QString()); // still returnable: no such word
    }
};

QTEST_MAIN(TestCheckout)
#include "tst_checkout.moc"
