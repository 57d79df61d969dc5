// Retail sales on the server, through the client's data layer: what a save refuses and recomputes,
// what a check takes from stock and books (points, grade, money), what an uncheck gives back, the sale
// date right with a supervisor's grant, and two tills checking sales of one piece at once.

#include "DataAccessor.h"
#include "ErrorState.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "SaleFixture.h"
#include "TestDb.h"

#include <QDate>
#include <QTest>

namespace {

using Line = QMap<QString, QString>;


QString esc(QString v)
{
    return v.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;").replace('"', "&quot;");
}

QString doc(const QList<Line>& rows)
{
    QString out = QStringLiteral("<ROOT>\r\n");
    for (const Line& row : rows) {
        out += QStringLiteral("<DETAIL\r\n");
        for (auto it = row.begin(); it != row.end(); ++it)
            out += it.key() + QStringLiteral("=\"") + esc(it.value()) + QStringLiteral("\"\r\n");
        out += QStringLiteral("></DETAIL>\r\n");
    }
    return out + QStringLiteral("</ROOT>");
}

QString today()
{
    return QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 10:00:00");
}

Line header(const QString& vip = {}, const QString& date = today())
{
    return Line{{"bill_date", date}, {"dept_no", "D010101"}, {"vip_no", vip}, {"remark", ""}, {"sum_points", "999"}};
}

// A goods line of piece `ser` priced at 600 a gram with the multiplier `discount`, as the window sends it.
Line goods(const QString& ser, const QString& metalWgt, const QString& discount = "1")
{
    const double saleAmt = metalWgt.toDouble() * 600;
    const double amt = saleAmt * discount.toDouble();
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

class TestGoodsSaleServer : public QObject
{
    Q_OBJECT
    QString db;
    QString token;
    std::unique_ptr<tav::ScopedRecordingDialogs> boxes;

    QVariant superValue(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values);
    }

    // Saves a new sale; its number, or "" with the refusal's key in *key.
    QString save(const QList<Line>& lines, QString* key = nullptr, const Line& head = header(),
                 const QList<Line>& metal = {}, const QList<Line>& man = {})
    {
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_GoodsSale_oprt"),
            {"operatemode", "NEW", "keyvalue", "XS", "operator", "ADMIN", "main", doc({head}), "grid", doc(lines),
             "metal", doc(metal), "man", doc(man)});
        if (key)
            *key = ds ? QString() : tav::Err::current().hint;
        auto main = ds ? ds->GetResult(QStringLiteral("main")) : nullptr;
        return main && main->count() ? main->value(0, QStringLiteral("bill_no")).toString() : QString();
    }

    QString check(const QString& bill, int value)
    {
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("SP_GoodsSale_CHECK"), {"operator", "ADMIN", "keyvalue", bill, "check_value", value});
        return ds ? QString() : tav::Err::current().hint;
    }

    QString stock(const QString& ser)
    {
        return superValue("select coalesce(string_agg(format('%s/%s %s', dept_no, box_no, qty::numeric(18,1)), '; '), '') "
                          "from tbGoodsStock where ser_no = $1",
                          {ser})
            .toString();
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(sale_fixture::kSql), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        token = testdb::login();
        QVERIFY(!token.isEmpty());
        ReleaseSharedHelper();
        boxes = std::make_unique<tav::ScopedRecordingDialogs>();
    }

    void cleanupTestCase()
    {
        boxes.reset();
        testdb::logout();
    }

    // The road of a sale: saved with points and totals of the server's own, checked (the piece leaves
    // stock with its ledger row, the member earns points and rises a grade, the amount is booked on the
    // shop's cash account), unchecked (all of it given back).
    void checkPostsAndUncheckRestores()
    {
        QString key;
        const QString bill = save({goods("P1", "5", "0.9")}, &key, header("V1"));
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        // 2700 at 10 a point; what the document said is not taken
        QCOMPARE(superValue("select points::numeric(18,2)::text from tbGoodsSale_dtl where bill_no = $1", {bill}).toString(),
                 QStringLiteral("270.00"));
        QCOMPARE(superValue("select format('%s %s %s %s', sum_qty::int, sum_amt::numeric(18,2), sum_discount_amt::numeric(18,2), "
                            "sum_points::numeric(18,2)) from tbGoodsSale where bill_no = $1", {bill}).toString(),
                 QStringLiteral("1 2700.00 300.00 270.00"));
        // the line carries the piece's place and cost as stock holds them
        QCOMPARE(superValue("select format('%s %s', box_no, cost::numeric(18,0)) from tbGoodsSale_dtl where bill_no = $1",
                            {bill}).toString(),
                 QStringLiteral("C1T1 1500"));

        QCOMPARE(check(bill, 1), QString());
        QCOMPARE(stock("P1"), QString());
        QCOMPARE(superValue("select format('%s %s', flow_type, from_box) from tbStockFlow where ser_no = 'P1'").toString(),
                 QStringLiteral("sale C1T1"));
        QCOMPARE(superValue("select format('%s %s', current_point::numeric(18,0), sum_point::numeric(18,0)) from tbVIP_points "
                            "where vip_no = 'V1' and points_type_no = '99'").toString(),
                 QStringLiteral("270 270"));
        QCOMPARE(superValue("select vip_level_no::text from tbVIP where vip_no = 'V1'").toString(), QStringLiteral("G2"));
        QCOMPARE(superValue("select sum(amount * sign)::numeric(18,2)::text from tbFAccountFlow where bill_no = $1 "
                            "and faccount_no = '0101'", {bill}).toString(),
                 QStringLiteral("2700.00"));

        QCOMPARE(check(bill, 0), QString());
        QCOMPARE(stock("P1"), QStringLiteral("D010101/C1T1 1.0"));
        QCOMPARE(superValue("select current_point::numeric(18,0)::text from tbVIP_points where vip_no = 'V1' "
                            "and points_type_no = '99'").toString(),
                 QStringLiteral("0"));
        QCOMPARE(superValue("select vip_level_no::text from tbVIP where vip_no = 'V1'").toString(), QStringLiteral("G1"));
        QCOMPARE(superValue("select sum(amount * sign)::numeric(18,2)::text from tbFAccountFlow where bill_no = $1",
                            {bill}).toString(),
                 QStringLiteral("0.00"));
        QCOMPARE(superValue("delete from tbGoodsSale where bill_no = $1 returning 1", {bill}).toInt(), 1);
    }

    void aSaleWithoutMemberIsStoredWithoutPoints()
    {
        const QString bill = save({goods("P2", "3")});
        QVERIFY(!bill.isEmpty());
        QCOMPARE(superValue("select format('%s %s', sum(l.points)::numeric(18,0), max(h.sum_points)::numeric(18,0)) "
                            "from tbGoodsSale_dtl l join tbGoodsSale h using (bill_no) where bill_no = $1", {bill}).toString(),
                 QStringLiteral("0 0"));
        superValue("delete from tbGoodsSale where bill_no = $1 returning 1", {bill});
    }

    void saveRefuses_data()
    {
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<Line>("head");
        QTest::addColumn<QList<Line>>("metal");
        QTest::addColumn<QString>("refusal");
        const QList<Line> none;
        Line typedLow = goods("P1", "5", "0.7");
        Line amtLow = goods("P1", "5");
        amtLow["amt"] = "2000"; // a typed amount that gives a multiplier of 0.667 with discount 1
        amtLow["discount_amt"] = "1000";
        Line coupon = goods("P1", "5");
        coupon["cash_no"] = "Q001";
        Line ret = goods("P1", "5");
        ret["qty"] = "-1";
        Line trade{{"ser_no", "MTR"}, {"wgt", "2"}, {"return_wgt", "2"}};
        QTest::newRow("discount below the limit") << QList<Line>{typedLow} << header() << none
                                                  << "goodsSale.discount.limit";
        QTest::newRow("amount implying a discount below the limit") << QList<Line>{amtLow} << header() << none
                                                                    << "goodsSale.discount.limit";
        QTest::newRow("another date without the right")
            << QList<Line>{goods("P1", "5")} << header({}, QDate::currentDate().addDays(-1).toString(Qt::ISODate))
            << none << "goodsSale.date.noRight";
        QTest::newRow("member not approved") << QList<Line>{goods("P1", "5")} << header("VX") << none
                                             << "goodsSale.vip.invalid";
        QTest::newRow("unknown serial") << QList<Line>{goods("NOPE", "5")} << header() << none << "main.serNo.notExists";
        QTest::newRow("no stock in the shop") << QList<Line>{goods("NOSTOCK", "4")} << header() << none
                                              << "main.billCheck.errorStock";
        QTest::newRow("single piece twice") << QList<Line>{goods("P1", "5"), goods("P1", "5")} << header() << none
                                            << "main.singleSerNo.remainExit";
        QTest::newRow("trade-in line") << QList<Line>{goods("P1", "5")} << header() << QList<Line>{trade}
                                       << "goodsSale.tradeIn.notSupported";
        QTest::newRow("coupon line") << QList<Line>{coupon} << header() << none << "goodsSale.cashNo.notSupported";
        QTest::newRow("return line") << QList<Line>{ret} << header() << none << "goodsSale.return.notSupported";
    }

    void saveRefuses()
    {
        QFETCH(QList<Line>, lines);
        QFETCH(Line, head);
        QFETCH(QList<Line>, metal);
        QFETCH(QString, refusal);
        const int before = superValue("select count(*) from tbGoodsSale").toInt();
        QString key;
        QCOMPARE(save(lines, &key, head, metal), QString());
        QCOMPARE(key, refusal);
        QCOMPARE(superValue("select count(*) from tbGoodsSale").toInt(), before);
    }

    // A piece sold without stock goes once: the second sale is refused at save, and at check when both
    // were saved before either was checked.
    void pieceWithoutStockIsSoldOnce()
    {
        Line fee{{"ser_no", "FEE1"}, {"qty", "1"}, {"sale_prc", "50"}, {"sale_amt", "50"}, {"discount", "1"}, {"amt", "50"}};
        const QString a = save({fee});
        const QString b = save({fee});
        QVERIFY(!a.isEmpty() && !b.isEmpty());
        QCOMPARE(check(a, 1), QString());
        QCOMPARE(check(b, 1), QStringLiteral("goodsSale.serNo.sold"));
        QString key;
        QCOMPARE(save({fee}, &key), QString());
        QCOMPARE(key, QStringLiteral("goodsSale.serNo.sold"));
        QCOMPARE(check(a, 0), QString());
        QCOMPARE(check(b, 1), QString());
        QCOMPARE(check(b, 0), QString());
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
        QVERIFY(refused && refused->count() == 0);
        QCOMPARE(save({goods("P2", "3")}, &key, header({}, yesterday)), QString());
        auto granted = SharedHelper().ExecuteQueryWithParamArray(
            QStringLiteral("sp_userRight_check"), {"empl_no", "S1", "password", "sup-pass", "model_no", "frmGoodsSale",
                                                   "right_name", "allow_data"});
        QVERIFY(granted && granted->count() == 1);
        const QString bill = save({goods("P2", "3")}, &key, header({}, yesterday));
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        QCOMPARE(superValue("select bill_date::date = current_date - 1 from tbGoodsSale where bill_no = $1", {bill}).toBool(),
                 true);
        superValue("delete from tbSessionGrant returning 1");
        superValue("delete from tbGoodsSale where bill_no = $1 returning 1", {bill});
    }

    void checkSerNoListsOpenSalesOfThePiece()
    {
        const QString a = save({goods("P3", "4")});
        QVERIFY(!a.isEmpty());
        auto rows = SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_GoodsSale_CheckSerNO"),
                                                              {"ser_no", "p3"});
        QVERIFY(rows);
        QCOMPARE(rows->count(), 1);
        QCOMPARE(rows->value(0, QStringLiteral("bill_no")).toString(), a);
        superValue("delete from tbGoodsSale where bill_no = $1 returning 1", {a});
    }

    // Two tills check sales of one piece at the same moment: one wins, the other is refused, and the
    // piece is taken once.
    void twoTillsCheckOnePiece()
    {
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
        QCOMPARE(superValue("select count(*) from tbStockFlow where ser_no = 'P3'").toInt(), 1);
        QCOMPARE(superValue("select count(*) from tbFAccountFlow where bill_no in ($1, $2)", {a, b}).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestGoodsSaleServer)
#include "tst_goodssale_server.moc"
