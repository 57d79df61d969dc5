// Retail sales on the server, through the client's data layer: what a save refuses and recomputes,
// what a check takes from stock and books (points, grade, money), what an uncheck gives back, the sale
// date right with a supervisor's grant, and two tills checking sales of one piece at once.

#include "DataAccessor.h"
#include "ErrorState.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "SaleFixture.h"
#include "TestDb.h"

#include "PgConnection.h"

#include <QDate>
#include <QTest>
#include <utility>

namespace {

using Line = QMap<QString, QString>;


// The time is fixed at 10:00:00 and the date comes from the client's clock at the moment of the
// call. A sale dated the day before is refused with goodsSale.date.noRight, so the client and the
// server must agree on the current day for the ordinary saves here to pass.
QString today()
{
    return QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 10:00:00");
}

// An empty `vip` makes a sale without a member. The sum_points of 999 is bait: the server must
// work out the total itself, and the tests read back 270 or 0 in its place.
Line header(const QString& vip = {}, const QString& date = today())
{
    return Line{{"bill_date", date}, {"dept_no", "D010101"}, {"vip_no", vip}, {"remark", ""}, {"sum_points", "999"}};
}

// A goods line of piece `ser` priced at 600 a gram with the multiplier `discount`, as the window sends it.
Line goods(const QString& ser, const QString& metalWgt, const QString& discount = "1")
{
    // 5 g at 600 with discount 0.9 gives saleAmt 3000, amt 2700 and a discount_amt of 300. With
    // the default discount of 1 both amounts are equal and the discount is 0.
    const double saleAmt = metalWgt.toDouble() * 600;
    const double amt = saleAmt * discount.toDouble();
    // No box_no is sent, so the server has to find the tray from stock. The 77 points are bait
    // like the header's 999. QString::number writes a double with six significant digits, so an
    // amount of a million or more would reach the document in exponent form; the weights used here
    // stay far below that.
    return Line{{"ser_no", ser},
                {"qty", "1"},
                {"wgt", metalWgt},
                {"metal_wgt", metalWgt},
                {"sale_type_no", "1"},
                {"sale_prc", "600"},
                {"sale_wage", "0"},
                {"metal_amt", QString::number(saleAmt)},
                {"sale_amt", QString::number(saleAmt)},
                {"discount", discount},
                {"discount_amt", QString::number(saleAmt - amt)},
                {"amt", QString::number(amt)},
                {"points", "77"}};
}

} // namespace

// The tests share one database and run in the order they are declared, so what one leaves behind
// the next one finds. tradeInMetalIntoStock ends with P1 and P2 sold and twoTillsCheckOnePiece
// with P3 sold, which is why the last test brings pieces of its own. A new test that needs P1, P2
// or P3 in stock belongs before those two.
class TestGoodsSaleServer : public QObject
{
    Q_OBJECT
    QString db;
    // Kept from the login so that tests can open further connections under the same session, as a
    // second till would.
    QString token;
    // Held for the whole run and not per test, since this program has no GUI application object
    // with which a dialog could be shown.
    std::unique_ptr<tav::ScopedRecordingDialogs> boxes;

    // Reads the tables directly, past the procedures under test, and also changes them where a
    // test must prepare or tidy up. Statements that change data end in "returning 1" so that they
    // too yield a value.
    QVariant superValue(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values);
    }

    // Saves a new sale; its number, or "" with the refusal's key in *key.
    QString save(const QList<Line>& lines, QString* key = nullptr, const Line& head = header(),
                 const QList<Line>& metal = {}, const QList<Line>& man = {})
    {
        // The arguments are name and value in turn. "main" is a document of one row, while "grid",
        // "metal" and "man" carry a row per line and may be empty. "NEW" with the keyvalue "XS"
        // asks for a new bill whose number begins with XS.
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_GoodsSale_oprt"),
            {"operatemode", "NEW", "keyvalue", "XS", "operator", "ADMIN", "main", testdb::requestDoc({head}), "grid", testdb::requestDoc(lines),
             "metal", testdb::requestDoc(metal), "man", testdb::requestDoc(man)});
        // A null result means the server refused, and the hint of the current error is the
        // refusal's key. On success the key is emptied, so one left by an earlier refusal in the
        // same test cannot be mistaken for this call's.
        if (key)
            *key = ds ? QString() : tav::Err::current().hint;
        // The number is read from the "main" result that the save sends back. A save that
        // succeeded but returned no row there would give an empty number with an empty key.
        auto main = ds ? ds->GetResult(QStringLiteral("main")) : nullptr;
        return main && main->count() ? main->value(0, QStringLiteral("bill_no")).toString() : QString();
    }

    // A `value` of 1 checks the bill and 0 unchecks it. The answer is empty on success and the
    // refusal's key otherwise, so comparing it with QString() asserts that the call went through.
    QString check(const QString& bill, int value)
    {
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("SP_GoodsSale_CHECK"), {"operator", "ADMIN", "keyvalue", bill, "check_value", value});
        return ds ? QString() : tav::Err::current().hint;
    }

    QString stock(const QString& ser)
    {
        // One piece in one tray reads "D010101/C1T1 1.0", and several rows are joined with "; ".
        // string_agg over no rows is null, which coalesce turns into an empty string. Empty
        // therefore means that no stock row is left: a row kept at quantity zero would still show
        // as "0.0" and fail the comparison.
        return superValue("select coalesce(string_agg(format('%s/%s %s', dept_no, box_no, qty::numeric(18,1)), '; '), '') "
                          "from tbGoodsStock where ser_no = $1",
                          {ser})
            .toString();
    }

private slots:
    // The scripts go in before the client connects and logs in, the price list after the base
    // data. If a step fails here Qt Test skips the test functions, which could do nothing without
    // the data and the session.
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(sale_fixture::kSql), &err), qPrintable(err));
        // these sales price gold by the gram from the price list (600), as the policy bills set it
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(sale_fixture::kGoldByPriceList), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        token = testdb::login();
        QVERIFY(!token.isEmpty());
        ReleaseSharedHelper();
        boxes = std::make_unique<tav::ScopedRecordingDialogs>();
    }

    void cleanupTestCase()
    {
        // Released while the test program is still running, not later with the test object.
        boxes.reset();
        testdb::logout();
    }

    // The road of a sale: saved with points and totals of the server's own, checked (the piece leaves
    // stock with its ledger row, the member earns points and rises a grade, the amount is booked on the
    // shop's cash account), unchecked (all of it given back).
    void checkPostsAndUncheckRestores()
    {
        QString key;
        // 5 g at 600 a gram is 3000; times 0.9 that leaves 2700 to pay and 300 of discount. V1 is
        // a member, so this sale earns points.
        const QString bill = save({goods("P1", "5", "0.9")}, &key, header("V1"));
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        // 2700 at 10 a point; what the document said is not taken
        QCOMPARE(superValue("select points::numeric(18,2)::text from tbGoodsSale_dtl where bill_no = $1", {bill}).toString(),
                 QStringLiteral("270.00"));
        // The header sent no quantity or amounts, and its 999 points must not survive: the four
        // totals have to come from the stored line.
        QCOMPARE(superValue("select format('%s %s %s %s', sum_qty::int, sum_amt::numeric(18,2), sum_discount_amt::numeric(18,2), "
                            "sum_points::numeric(18,2)) from tbGoodsSale where bill_no = $1", {bill}).toString(),
                 QStringLiteral("1 2700.00 300.00 270.00"));
        // the line carries the piece's place and cost as stock holds them
        QCOMPARE(superValue("select format('%s %s', box_no, cost::numeric(18,0)) from tbGoodsSale_dtl where bill_no = $1",
                            {bill}).toString(),
                 QStringLiteral("C1T1 1500"));

        // From here the sale takes effect. Saving alone left the piece in stock and booked
        // nothing.
        QCOMPARE(check(bill, 1), QString());
        QCOMPARE(stock("P1"), QString());
        QCOMPARE(superValue("select format('%s %s', flow_type, from_box) from tbStockFlow where ser_no = 'P1'").toString(),
                 QStringLiteral("sale C1T1"));
        // Both the points to spend and the running total start from nothing and receive the 270 of
        // the bill.
        QCOMPARE(superValue("select format('%s %s', current_point::numeric(18,0), sum_point::numeric(18,0)) from tbVIP_points "
                            "where vip_no = 'V1' and points_type_no = '99'").toString(),
                 QStringLiteral("270 270"));
        // V1 stands at G1 before the sale. The check raises the grade to G2, and the uncheck below
        // must bring it back together with the points.
        QCOMPARE(superValue("select vip_level_no::text from tbVIP where vip_no = 'V1'").toString(), QStringLiteral("G2"));
        QCOMPARE(superValue("select sum(amount * sign)::numeric(18,2)::text from tbFAccountFlow where bill_no = $1 "
                            "and faccount_no = '0101'", {bill}).toString(),
                 QStringLiteral("2700.00"));

        // The uncheck has to put the piece back into the tray it was sold from, not just into the
        // shop.
        QCOMPARE(check(bill, 0), QString());
        QCOMPARE(stock("P1"), QStringLiteral("D010101/C1T1 1.0"));
        QCOMPARE(superValue("select current_point::numeric(18,0)::text from tbVIP_points where vip_no = 'V1' "
                            "and points_type_no = '99'").toString(),
                 QStringLiteral("0"));
        QCOMPARE(superValue("select vip_level_no::text from tbVIP where vip_no = 'V1'").toString(), QStringLiteral("G1"));
        // A sum over no rows would be null and read as an empty string, so "0.00" also shows that
        // the booking stays in the ledger and is offset by an opposite entry. This sum spans the
        // bill's accounts, not 0101 alone.
        QCOMPARE(superValue("select sum(amount * sign)::numeric(18,2)::text from tbFAccountFlow where bill_no = $1",
                            {bill}).toString(),
                 QStringLiteral("0.00"));
        // The unchecked bill is removed so that later tests find P1 in no open sale; the value 1
        // confirms that it was there to delete.
        QCOMPARE(superValue("delete from tbGoodsSale where bill_no = $1 returning 1", {bill}).toInt(), 1);
    }

    void aSaleWithoutMemberIsStoredWithoutPoints()
    {
        const QString bill = save({goods("P2", "3")});
        QVERIFY(!bill.isEmpty());
        // The document claimed 77 points on the line and 999 in the header. format() prints a null
        // as an empty string, so "0 0" requires zeros to be stored in both places, not nulls.
        QCOMPARE(superValue("select format('%s %s', sum(l.points)::numeric(18,0), max(h.sum_points)::numeric(18,0)) "
                            "from tbGoodsSale_dtl l join tbGoodsSale h using (bill_no) where bill_no = $1", {bill}).toString(),
                 QStringLiteral("0 0"));
        superValue("delete from tbGoodsSale where bill_no = $1 returning 1", {bill});
    }

    // Each row changes one thing in an otherwise acceptable sale, so that the expected key can
    // come from that cause. Since none of these sales is stored, the rows can use the same pieces
    // again.
    void saveRefuses_data()
    {
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<Line>("head");
        QTest::addColumn<QList<Line>>("metal");
        QTest::addColumn<QString>("refusal");
        const QList<Line> none;
        // The amounts stay those of a sale without a coupon; these rows are meant to be refused
        // over the coupon's number or value.
        const auto coupon = [](const QString& no, const QString& value) {
            Line l = goods("P1", "5");
            l["cash_no"] = no;
            l["cash_value"] = value;
            return l;
        };
        // The same coupon number on a different piece, so that the coupon and not a repeated
        // serial is what the two lines have in common.
        Line couponP2 = goods("P2", "3");
        couponP2["cash_no"] = "Q0007";
        couponP2["cash_value"] = "100";
        // A quantity of -1 makes the line a return. goods_sale_no and goods_sale_seq_no, which
        // would name the line once sold, are left out on purpose.
        Line ret = goods("P1", "5");
        ret["qty"] = "-1";
        // 10 g less 2 % loss is the 9.8 g returned. The weight is not worked out again for the row
        // with a loss of 101, where the rate itself is what gets refused.
        const auto trade = [](const QString& ser, const QString& loss, const QString& box) {
            return Line{{"ser_no", ser}, {"wgt", "10"}, {"loss_rate", loss}, {"return_wgt", "9.8"}, {"box_no", box},
                        {"sale_prc", "500"}, {"goods_sale_metal_id", "M1"}};
        };
        QTest::newRow("another date without the right")
            << QList<Line>{goods("P1", "5")} << header({}, QDate::currentDate().addDays(-1).toString(Qt::ISODate))
            << none << "goodsSale.date.noRight";
        QTest::newRow("member not approved") << QList<Line>{goods("P1", "5")} << header("VX") << none
                                             << "goodsSale.vip.unchecked";
        // Two different refusals: NOPE is a serial the server does not know at all, while NOSTOCK
        // in the next row is known but has no stock in this shop.
        QTest::newRow("unknown serial") << QList<Line>{goods("NOPE", "5")} << header() << none << "main.serNo.notExists";
        QTest::newRow("no stock in the shop") << QList<Line>{goods("NOSTOCK", "4")} << header() << none
                                              << "stock.line.notInShop";
        QTest::newRow("single piece twice") << QList<Line>{goods("P1", "5"), goods("P1", "5")} << header() << none
                                            << "main.singleSerNo.remainExit";
        // Unknown, expired and another shop's coupon share one key, so the cashier is told the
        // same in the three cases. A valid coupon entered at the wrong value has a key of its own.
        QTest::newRow("unknown coupon") << QList<Line>{coupon("Q9999", "100")} << header() << none
                                        << "goodsSale.cashNo.invalid";
        QTest::newRow("expired coupon") << QList<Line>{coupon("E0005", "100")} << header() << none
                                        << "goodsSale.cashNo.invalid";
        QTest::newRow("another shop's coupon") << QList<Line>{coupon("B0005", "100")} << header() << none
                                               << "goodsSale.cashNo.invalid";
        QTest::newRow("coupon at another value") << QList<Line>{coupon("Q0005", "500")} << header() << none
                                                 << "goodsSale.cashNo.value";
        QTest::newRow("single-use coupon on two lines") << QList<Line>{coupon("Q0007", "100"), couponP2} << header()
                                                        << none << "main.singlecashNo.remainExit";
        // 101 lies just beyond the limit; code, tray and weights are those of a valid trade-in.
        QTest::newRow("trade-in loss above 100") << QList<Line>{goods("P1", "5")} << header()
                                                 << QList<Line>{trade("MTR", "101", "C1T1")}
                                                 << "goodsSale.tradeIn.lossRate";
        // P2 is the serial of a piece for sale, not a trade-in code such as MTR. Loss and tray are
        // in order, so the code is the reason for the refusal.
        QTest::newRow("trade-in code of another mode") << QList<Line>{goods("P1", "5")} << header()
                                                       << QList<Line>{trade("P2", "2", "C1T1")}
                                                       << "goodsSale.returnMetal.errorStockManage";
        QTest::newRow("trade-in without tray") << QList<Line>{goods("P1", "5")} << header()
                                               << QList<Line>{trade("MTR", "2", "")} << "goodsSale.return.selectBox";
        QTest::newRow("return line naming no sold line") << QList<Line>{ret} << header() << none << "goodsSale.return.noSale";
    }

    void saveRefuses()
    {
        QFETCH(QList<Line>, lines);
        QFETCH(Line, head);
        QFETCH(QList<Line>, metal);
        QFETCH(QString, refusal);
        // Compared with the count taken before the save, so the row does not depend on how many
        // bills other tests have left in the table.
        const int before = superValue("select count(*) from tbGoodsSale").toInt();
        QString key;
        QCOMPARE(save(lines, &key, head, metal), QString());
        QCOMPARE(key, refusal);
        QCOMPARE(superValue("select count(*) from tbGoodsSale").toInt(), before);
    }

    // Two refused sales spend no number: the sale stored after them takes the number after the last one.
    void refusedSalesSpendNoNumber()
    {
        const QString first = save({goods("P2", "3")});
        // The digits after this prefix are read as a number below, and the later numbers are
        // worked out from it.
        QVERIFY(first.startsWith(u"XS"));
        QString key;
        // The two sales are refused for different reasons, one over its line and one over its
        // member, so that neither path uses up a number.
        QCOMPARE(save({goods("NOPE", "5")}, &key), QString());
        QCOMPARE(key, QStringLiteral("main.serNo.notExists"));
        QCOMPARE(save({goods("P1", "5")}, &key, header("VX")), QString());
        QCOMPARE(key, QStringLiteral("goodsSale.vip.unchecked"));
        const QString next = save({goods("P2", "3")});
        // mid(2) drops the prefix, and the number is written with eight digits padded with zeros:
        // after XS00000007 comes XS00000008.
        QCOMPARE(next, QStringLiteral("XS%1").arg(first.mid(2).toLongLong() + 1, 8, 10, QChar(u'0')));

        // a till's own transaction: a sale stored, then its edit refused and rolled back to a savepoint;
        // the refusal gives back no number, since the one the sale drew is the stored sale's
        auto till = testdb::clientConnection(db, token);
        // The shared data layer offers no hold on the transaction, so this part speaks SQL over a
        // connection of its own, under the same login.
        QVERIFY(till && till->exec(QStringLiteral("begin")).ok);
        const auto stored = till->exec(QStringLiteral("select * from sp_goodssale_oprt(operatemode => 'NEW', keyvalue => 'XS', "
                                                      "\"operator\" => '', main => $1, grid => $2)"),
                                       {testdb::requestDoc({header()}), testdb::requestDoc({goods("P2", "3")})});
        QVERIFY2(stored.ok, qPrintable(stored.error.description));
        // Worked out in advance as the second number after `first`. The edit below addresses the
        // stored sale by it, and the query after the commit confirms that the sale really has it.
        const QString held = QStringLiteral("XS%1").arg(first.mid(2).toLongLong() + 2, 8, 10, QChar(u'0'));
        // In PostgreSQL an error aborts the whole transaction. Without this savepoint the refused
        // edit would take the stored sale with it, and the commit would end in a rollback.
        QVERIFY(till->exec(QStringLiteral("savepoint edit")).ok);
        QVERIFY(!till->exec(QStringLiteral("select * from sp_goodssale_oprt(operatemode => 'UPDATE', keyvalue => $3, "
                                           "\"operator\" => '', main => $1, grid => $2)"),
                            {testdb::requestDoc({header()}), testdb::requestDoc({goods("NOPE", "5")}), held})
                     .ok);
        QVERIFY(till->exec(QStringLiteral("rollback to savepoint edit")).ok);
        QVERIFY(till->exec(QStringLiteral("commit")).ok);
        // The numbers have equal length, so comparing them as text orders them as numbers. The
        // result must be `held` alone: one sale stored after `next`, and no second one from the
        // edit.
        QCOMPARE(superValue("select string_agg(bill_no, ',') from tbGoodsSale where bill_no > $1", {next}).toString(), held);
        // A row here would mean that the refused edit had handed back a number. The next sale
        // could then be given the one the stored sale already bears.
        QCOMPARE(superValue("select count(*) from tbNumberSpare").toInt(), 0);
        const QString after = save({goods("P2", "3")});
        QCOMPARE(after, QStringLiteral("XS%1").arg(first.mid(2).toLongLong() + 3, 8, 10, QChar(u'0')));
        superValue("delete from tbGoodsSale where bill_no in ($1, $2, $3, $4) returning 1", {first, next, held, after});
    }

    // A piece registered without stock goes once: the second sale is refused at save, and at check when
    // both were saved before either was checked; once the first sale's line is returned it may be sold
    // again, and the return puts nothing into stock. A fee item is charged on every sale.
    void pieceWithoutStockIsSoldOnce()
    {
        // No weight and no tray are sent, as the piece is registered without stock.
        Line piece{{"ser_no", "FEE1"}, {"qty", "1"}, {"sale_prc", "50"}, {"sale_amt", "50"}, {"discount", "1"}, {"amt", "50"}};
        const QString a = save({piece});
        // The second save passes because the first sale is not checked yet: it is the check that
        // makes the piece count as sold.
        const QString b = save({piece});
        QVERIFY(!a.isEmpty() && !b.isEmpty());
        QCOMPARE(check(a, 1), QString());
        QCOMPARE(check(b, 1), QStringLiteral("goodsSale.serNo.sold"));
        QString key;
        QCOMPARE(save({piece}, &key), QString());
        QCOMPARE(key, QStringLiteral("goodsSale.serNo.sold"));
        // Unchecking the first sale frees the piece, so the check of the second, refused a moment
        // ago, now succeeds.
        QCOMPARE(check(a, 0), QString());
        QCOMPARE(check(b, 1), QString());
        QCOMPARE(check(b, 0), QString());

        // returned (no tray: it goes into no stock), it sells again
        QCOMPARE(check(a, 1), QString());
        // The return names the sold line by its bill and line number and sends no price or weight.
        const QString back = save({Line{{"ser_no", "FEE1"}, {"qty", "-1"}, {"goods_sale_no", a}, {"goods_sale_seq_no", "1"}}},
                                  &key);
        QVERIFY2(!back.isEmpty(), qPrintable(key));
        QCOMPARE(check(back, 1), QString());
        QCOMPARE(stock(QStringLiteral("FEE1")), QString());
        QCOMPARE(check(b, 1), QString());
        // Rows that a later row reverses are left out, so the earlier rounds of check and uncheck
        // drop away. What remains, in ledger order, is the sale of `a`, its return and the sale of
        // `b`.
        QCOMPARE(superValue("select string_agg(flow_type || ' ' || qty::numeric(18,0), ', ' order by flow_id) "
                            "from tbStockFlow where ser_no = 'FEE1' and sign = 1 "
                            "and not exists (select 1 from tbStockFlow r where r.reverses = tbStockFlow.flow_id)")
                     .toString(),
                 QStringLiteral("sale 1, sale_return 1, sale 1"));
        // Undone in reverse order: `b` could be checked because of the return, and the return
        // rests on the sale in `a`.
        QCOMPARE(check(b, 0), QString());
        QCOMPARE(check(back, 0), QString());
        QCOMPARE(check(a, 0), QString());

        // a fee item: three sales of it checked one after the other
        superValue("insert into tbGoods (ser_no, type, goods_id, goods_name, sale_type_no, is_single, status, label_prc) "
                   "values ('FEEKZ1', 'fee', 'F1', '刻字费', 0, 0, 1, 50) returning 1");
        // The same line under another serial, so the different outcome comes from how the item is
        // registered, not from what the till sends.
        Line fee = piece;
        fee.insert("ser_no", "FEEKZ1");
        QStringList fees;
        for (int i = 0; i < 3; ++i) {
            fees << save({fee}, &key);
            QVERIFY2(!fees.last().isEmpty(), qPrintable(key));
        }
        // The three sales stand checked at the same time, where a second check of FEE1 was refused
        // with goodsSale.serNo.sold.
        for (const QString& bill : fees)
            QCOMPARE(check(bill, 1), QString());
        QCOMPARE(stock(QStringLiteral("FEEKZ1")), QString());
        for (const QString& bill : fees)
            QCOMPARE(check(bill, 0), QString());
    }

    void anotherDateWithinSupervisorGrant()
    {
        const QString yesterday = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
        QString key;
        QCOMPARE(save({goods("P2", "3")}, &key, header({}, yesterday)), QString());
        QCOMPARE(key, QStringLiteral("goodsSale.date.noRight"));
        // a wrong password grants nothing
        auto refused = SharedHelper().ExecuteQueryWithParamArray(
            QStringLiteral("sp_userRight_check"), {"empl_no", "S1", "password", "wrong", "model_no", "frmGoodsSale",
                                                   "right_name", "allow_data"});
        // A wrong password is not an error: the call succeeds and returns no row. Testing for a
        // null result alone would take it for a grant.
        QVERIFY(refused && refused->count() == 0);
        QCOMPARE(save({goods("P2", "3")}, &key, header({}, yesterday)), QString());
        // The supervisor S1 confirms a single right for this window while the cashier's login
        // stays as it is. The next save sends the same document as the refused ones and now
        // passes.
        auto granted = SharedHelper().ExecuteQueryWithParamArray(
            QStringLiteral("sp_userRight_check"), {"empl_no", "S1", "password", "sup-pass", "model_no", "frmGoodsSale",
                                                   "right_name", "allow_data"});
        QVERIFY(granted && granted->count() == 1);
        const QString bill = save({goods("P2", "3")}, &key, header({}, yesterday));
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        // The date must be stored as sent, not moved to the current day. It was built from the
        // client's clock and is compared with the server's.
        QCOMPARE(superValue("select bill_date::date = current_date - 1 from tbGoodsSale where bill_no = $1", {bill}).toBool(),
                 true);
        // The grant outlives the save it was given for, so it is removed here; otherwise later
        // tests would run with a right they did not ask for.
        superValue("delete from tbSessionGrant returning 1");
        superValue("delete from tbGoodsSale where bill_no = $1 returning 1", {bill});
    }

    void checkSerNoListsOpenSalesOfThePiece()
    {
        const QString a = save({goods("P3", "4")});
        QVERIFY(!a.isEmpty());
        // The serial is typed in lower case while the sale holds "P3", so the search must not
        // depend on case.
        auto rows = SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_GoodsSale_CheckSerNO"),
                                                              {"ser_no", "p3"});
        QVERIFY(rows);
        QCOMPARE(rows->count(), 1);
        QCOMPARE(rows->value(0, QStringLiteral("bill_no")).toString(), a);
        superValue("delete from tbGoodsSale where bill_no = $1 returning 1", {a});
    }

    // A single-use coupon on two sales checked at the same moment is spent once; an uncheck frees it. A
    // reusable coupon stands on both.
    void singleUseCouponSpentOnce()
    {
        const auto withCoupon = [](const QString& ser, const QString& weight, const QString& no, const QString& value) {
            Line l = goods(ser, weight);
            l["cash_no"] = no;
            l["cash_value"] = value;
            // The coupon is taken off the price: 5 g at 600 is 3000, less 100 leaves 2900; for the
            // 3 g piece 1800 becomes 1700.
            l["sale_amt"] = QString::number(weight.toDouble() * 600 - value.toDouble());
            l["amt"] = l["sale_amt"];
            return l;
        };
        QString key;
        // This sale writes the coupon as "q0042" and the other as "Q0042". They must count as one
        // coupon, and its use is looked up below in capitals whichever sale wins.
        const QString a = save({withCoupon("P1", "5", "q0042", "100")}, &key);
        const QString b = save({withCoupon("P2", "3", "Q0042", "100")}, &key);
        QVERIFY2(!a.isEmpty() && !b.isEmpty(), qPrintable(key));
        const QString sql = QStringLiteral("select * from sp_goodssale_check(operator => $1, keyvalue => $2, check_value => $3)");
        QStringList refused;
        int ok = 0;
        // Both calls run under the same login and differ in the bill alone. Which one comes first
        // is left open, so the test counts outcomes and does not expect a particular winner.
        for (const auto& r : testdb::concurrently(db, {{token, sql, {QString(), a, 1}}, {token, sql, {QString(), b, 1}}})) {
            if (r.ok)
                ++ok;
            else
                refused << r.error.hint;
        }
        QCOMPARE(ok, 1);
        QCOMPARE(refused, QStringList{QStringLiteral("main.singlecashNo.remainExit")});
        QCOMPARE(superValue("select count(*) from tbCashTicketUse where cash_no = 'Q0042'").toInt(), 1);
        // The recorded use of the coupon tells which sale won; the other one is then followed
        // through the release.
        const QString winner = superValue("select bill_no::text from tbCashTicketUse where cash_no = 'Q0042'").toString();
        const QString loser = winner == a ? b : a;
        // the refused check changed nothing: its piece is still in stock
        QCOMPARE(superValue("select count(*) from tbStockFlow where bill_no = $1", {loser}).toInt(), 0);
        // The uncheck has to remove the coupon's use, or the loser's check on the next line would
        // be refused again.
        QCOMPARE(check(winner, 0), QString());
        QCOMPARE(check(loser, 1), QString());
        QCOMPARE(superValue("select bill_no::text from tbCashTicketUse where cash_no = 'Q0042'").toString(), loser);
        QCOMPARE(check(loser, 0), QString());

        // P1 and P2 are both back in stock after the unchecks above, so these two sales differ
        // from the first pair in the kind of coupon.
        const QString c = save({withCoupon("P1", "5", "R0003", "50")}, &key);
        const QString d = save({withCoupon("P2", "3", "R0003", "50")}, &key);
        QCOMPARE(check(c, 1), QString());
        QCOMPARE(check(d, 1), QString());
        QCOMPARE(superValue("select count(*) from tbCashTicketUse where cash_no = 'R0003'").toInt(), 2);
        QCOMPARE(check(c, 0), QString());
        QCOMPARE(check(d, 0), QString());
        for (const QString& bill : {a, b, c, d})
            superValue("delete from tbGoodsSale where bill_no = $1 returning 1", {bill});
    }

    // Trade-in metal enters stock at its counter and tray with the check, worth what was credited, and
    // leaves with the uncheck; once it moved on the uncheck is refused.
    void tradeInMetalIntoStock()
    {
        QString key;
        // 10 g less 2 % is 9.8 g, and at 500 a gram that is a credit of 4900. The
        // goods_sale_metal_id is what a goods line uses to point at this row.
        Line metal{{"ser_no", "MTR"},       {"wgt", "10"},       {"loss_rate", "2"},   {"return_wgt", "9.8"},
                   {"box_no", "C1T1"},      {"sale_prc", "500"}, {"metal_amt", "4900"}, {"sale_amt", "4900"},
                   {"amt", "4900"},         {"goods_sale_metal_id", "M000000000001"}};
        Line line = goods("P1", "5");
        line["goods_sale_metal_id"] = "M000000000001";
        line["return_wgt"] = "5";
        // This line points at a trade-in the bill does not have. The save still goes through, but
        // the link is stored empty and its return_wgt becomes 0.
        Line stale = goods("P2", "3");
        stale["goods_sale_metal_id"] = "GONE";
        stale["return_wgt"] = "3";
        const QString bill = save({line, stale}, &key, header(), {metal});
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        // a goods line keeps its link only to a trade-in line of the bill
        QCOMPARE(superValue("select string_agg(goods_sale_metal_id || '/' || return_wgt::numeric(18,0), ',' order by seq_no) "
                            "from tbGoodsSale_dtl where bill_no = $1", {bill}).toString(),
                 QStringLiteral("M000000000001/5,/0"));
        // The trade-in row named just its tray C1T1; the counter C1 has to be found by the server.
        QCOMPARE(superValue("select format('%s %s', store_no, sum_amt::numeric(18,0)) from tbGoodsSale_metal m "
                            "join tbGoodsSale h using (bill_no) where bill_no = $1", {bill}).toString(),
                 QStringLiteral("C1 -100")); // 3000 + 1800 of goods less 4900 credited

        // the goods are paid on the cash account; the balance is the customer's credit
        QCOMPARE(check(bill, 1), QString());
        // What enters stock is the weight after loss, 9.8 g and not 10, and the cost is the 4900
        // credited to the customer.
        QCOMPARE(superValue("select format('%s/%s %s %s', store_no, box_no, wgt::numeric(18,1), cost::numeric(18,0)) "
                            "from tbGoodsStock where ser_no = 'MTR'").toString(),
                 QStringLiteral("C1/C1T1 9.8 4900"));
        QCOMPARE(superValue("select flow_type from tbStockFlow where ser_no = 'MTR' and sign = 1").toString(),
                 QStringLiteral("tradein"));
        QCOMPARE(check(bill, 0), QString());
        QCOMPARE(superValue("select count(*) from tbGoodsStock where ser_no = 'MTR'").toInt(), 0);

        // Checked again so that the metal is back in stock for the refusal that follows.
        QCOMPARE(check(bill, 1), QString());
        superValue("update tbGoodsStock set wgt = 5 where ser_no = 'MTR' returning 1"); // part of it melted down since
        // The row now holds 5 g where the bill brought in 9.8, so the uncheck can no longer take
        // out what it put in.
        QCOMPARE(check(bill, 0), QStringLiteral("main.billCheck.errorStock"));
        // The refused uncheck leaves the bill checked. It is not tidied up, so P1 and P2 remain
        // sold for the tests that follow.
        QCOMPARE(superValue("select check_status from tbGoodsSale where bill_no = $1", {bill}).toInt(), 1);
    }

    // Two tills check sales of one piece at the same moment: one wins, the other is refused, and the
    // piece is taken once.
    void twoTillsCheckOnePiece()
    {
        // Both saves succeed because a save reserves nothing; the contest for the piece is settled
        // at the check.
        const QString a = save({goods("P3", "4")});
        const QString b = save({goods("P3", "4")});
        QVERIFY(!a.isEmpty() && !b.isEmpty());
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
        QCOMPARE(refused, QStringList{QStringLiteral("main.billCheck.errorStock")});
        QCOMPARE(stock("P3"), QString());
        // One ledger row and, below, one booking across both bills: the refused check must leave
        // no trace in either.
        QCOMPARE(superValue("select count(*) from tbStockFlow where ser_no = 'P3'").toInt(), 1);
        QCOMPARE(superValue("select count(*) from tbFAccountFlow where bill_no in ($1, $2)", {a, b}).toInt(), 1);
    }

    // A till that saves a new sale and leaves its transaction open (anybody with the connection file can)
    // stops no other shop: the sales of two other shops are saved meanwhile, at once, numbered after it.
    void anOpenSaleStopsNoOtherShop()
    {
        // Gives three shops one piece each, Q1 to Q3, as the earlier tests have used up P1 to P3.
        // The price list JG1 and the discount bill ZK1 are extended to the two other shops, so
        // that their sales are priced on the same terms as the first.
        QVERIFY(testdb::superScript(db, QStringLiteral(
            "set role tavaro_owner;"
            "insert into tbDept (dept_no, dept_name, dept_level, dept_level1) values ('D010103', '三店', 'D0101', 'D01');"
            "insert into tbStoreBox (no, name, parent_no, seq_no, kind) values ('C2', '二号柜', 'D010102', 1, 0),"
            "  ('C2T1', '二号盘', 'C2', 1, 1), ('C3', '三号柜', 'D010103', 1, 0), ('C3T1', '三号盘', 'C3', 1, 1);"
            "insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_type_no, stock_manage_no,"
            "  is_single, status, wgt, metal_wgt, label_prc, sale_wage, cost)"
            "  select s, 'G1', '足金戒指', '01', 'AU', 'R', 13, 4, -1, 0, 2, 2, 1200, 10, 600 from unnest('{Q1,Q2,Q3}'::text[]) s;"
            "insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, is_single, qty, wgt, metal_wgt, cost) values"
            "  ('Q1', 'D010101', 'C1', 'C1T1', -1, 1, 2, 2, 600), ('Q2', 'D010102', 'C2', 'C2T1', -1, 1, 2, 2, 600),"
            "  ('Q3', 'D010103', 'C3', 'C3T1', -1, 1, 2, 2, 600);"
            "insert into tbGoodsPrice_dept (bill_no, seq_no, selected, dept_no) values ('JG1', 2, -1, 'D010102'), ('JG1', 3, -1, 'D010103');"
            "insert into tbDiscount_dept (bill_no, seq_no, selected, dept_no) values ('ZK1', 2, -1, 'D010102'), ('ZK1', 3, -1, 'D010103');")));
        const QString sql = QStringLiteral(
            "select * from sp_goodssale_oprt(operatemode => 'NEW', keyvalue => 'XS', \"operator\" => '', main => $1, grid => $2)");
        // Sets the shop over the header's default and sells 2 g, the weight the three pieces are
        // registered with.
        const auto args = [](const QString& dept, const QString& ser) {
            Line head = header();
            head[QStringLiteral("dept_no")] = dept;
            return QVariantList{testdb::requestDoc({head}), testdb::requestDoc({goods(ser, "2")})};
        };
        auto open = testdb::clientConnection(db, token);
        QVERIFY(open && open->exec(QStringLiteral("begin")).ok);
        // The sale has drawn its number but is not committed, so whatever locks it took are still
        // held while the other shops save.
        const auto held = open->exec(sql, args(QStringLiteral("D010101"), QStringLiteral("Q1")));
        QVERIFY2(held.ok, qPrintable(held.error.description));
        for (const auto& [dept, ser] : {std::pair{"D010102", "Q2"}, std::pair{"D010103", "Q3"}}) {
            auto till = testdb::clientConnection(db, token);
            // Turns waiting into a failure: a save blocked by the open transaction ends with an
            // error after five seconds, where without the limit it would hang the test.
            QVERIFY(till->exec(QStringLiteral("set statement_timeout = '5s'")).ok);
            const auto saved = till->exec(sql, args(QString::fromLatin1(dept), QString::fromLatin1(ser)));
            QVERIFY2(saved.ok, qPrintable(saved.error.description));
        }
        // Counted while the first sale is still open, which shows that the other two were
        // committed without waiting for it.
        QCOMPARE(superValue("select count(*) from tbGoodsSale_dtl where ser_no in ('Q2', 'Q3')").toInt(), 2);
        // Committed last although its number was drawn first, so the order checked below is that
        // of drawing, not of committing.
        QVERIFY(open->exec(QStringLiteral("commit")).ok);
        // three numbers of their own, in the order they were drawn
        QCOMPARE(superValue("select string_agg(ser_no::text, ',' order by bill_no) || ' ' || count(distinct bill_no) "
                            "from tbGoodsSale_dtl where ser_no in ('Q1', 'Q2', 'Q3')").toString(),
                 QStringLiteral("Q1,Q2,Q3 3"));
    }
};

QTEST_GUILESS_MAIN(TestGoodsSaleServer)
#include "tst_goodssale_server.moc"
