// Counted goods in the demo shop, from the receipt to the till, each figure found once: a lot of silver
// rings received at a label price per ring (the piece record keeps the price of one ring, the stock
// reports the lot's label amount once, the tag the price of one ring), then sold through the till's
// stock picker, which takes no lot without an amount, prices each line per ring and asks before it takes
// the same rings twice running. And the demo's member scheme: a sale to a member earns points at its
// check, and the return at the till carries the member and takes them back.

#include "BoundNumber.h"
#include "BoundText.h"
#include "DataAccessor.h"
#include "DataSet.h"
#include "ErrorState.h"
#include "GoodsInRegistration.h"
#include "GoodsSaleLines.h"
#include "GoodsSaleRegistration.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmGoodsIn.h"
#include "frmGoodsSale.h"
#include "frmGoodsStockShow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QDate>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>

#include <vector>

namespace {

using Line = QMap<QString, QString>;

QString counted_today()
{
    return QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 10:00:00");
}

} // namespace

class TestCountedGoods : public QObject
{
    Q_OBJECT
    QString db;

    QString scalar(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values).toString();
    }

    void as(const QString& empl, const QString& password)
    {
        testdb::logout();
        QVERIFY(!testdb::login(empl, password).isEmpty());
        SetOperatorNo(empl);
        SetOperatorName(empl);
        ReleaseSharedHelper();
    }

    // A report's rows for the head office, as the report window asks for them.
    tav::RecordSetPtr report(const QString& proc)
    {
        tav::Err::clear();
        auto ds = SharedDataAccessor()->ExecuteProcedure(proc, {"dept_level1", "", "dept_level", "", "dept_no", "D010101"});
        return ds ? ds->GetResult(QStringLiteral("result")) : nullptr;
    }

    // The label amount 库存汇总 shows for the silver rings (goods type 06, silver, rings) at the head office.
    QString ringsLabelAmount()
    {
        const tav::RecordSetPtr rows = report(QStringLiteral("rpt_GoodsStockSum"));
        if (!rows)
            return QStringLiteral("no answer");
        for (int r = 0; r < rows->count(); ++r)
            if (rows->value(r, "goods_type_no").toString() == u"06" && rows->value(r, "metal_no").toString() == u"AG925"
                && rows->value(r, "kind_no").toString() == u"R")
                return tav::toDecimal(rows->value(r, "label_amt")).value_or(tav::Decimal()).rounded(2).toString();
        return QStringLiteral("0");
    }

    // The window shown as the main window shows it; whatever closes it, it is gone after the test.
    template <class W>
    static QPointer<W> shown(W* w, std::vector<QPointer<QWidget>>& windows)
    {
        w->resize(1400, 800);
        w->show();
        QApplication::setActiveWindow(w);
        QTest::qWait(10);
        windows.emplace_back(w);
        return QPointer<W>(w);
    }

    static QString lineNumber(frmGoodsSale& w, int row, const char* field)
    {
        return QString::number(w.Lines().Number(*w.listGrid(), row, QString::fromLatin1(field)).toDouble(), 'f', 2);
    }

    // The till's picker of the sale: the serial typed, the amounts as given (empty: left as they are), OK.
    static frmGoodsStockShow* pick(frmGoodsSale& w, const QString& serial, const QString& qty = {})
    {
        auto* picker = qobject_cast<frmGoodsStockShow*>(user::shownWindow(QStringLiteral("frmGoodsStockShow")));
        if (!picker) {
            if (!user::click(&w, QStringLiteral("cmdInputSerNo")))
                return nullptr;
            picker = qobject_cast<frmGoodsStockShow*>(user::shownWindow(QStringLiteral("frmGoodsStockShow")));
        }
        if (!picker || !user::type(picker->txtInput(), serial))
            return nullptr;
        if (!qty.isEmpty() && !user::type(picker->txtQty(), qty))
            return nullptr;
        return user::click(picker, QStringLiteral("cmdOK")) ? picker : nullptr;
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase(QStringLiteral("demo"));
        QCOMPARE(testdb::connectShared(db), 1);
        RegisterGoodsInWindows();
        RegisterGoodsSaleWindows();
    }

    void cleanupTestCase() { testdb::logout(); }

    // 20 silver rings at 91.50 a ring: the receipt line's label price is the lot's 1,830.00; the piece
    // record, the tag and the till take 91.50 a ring; 库存汇总 grows by 1,830.00 and 库存明细 shows the
    // place at 1,830.00. At the till a serial with 数量 and 重量 both 0 is not taken (the picker asks for
    // the amount and presets one ring); 2 rings come in at 91.50 each, 183.00, and leave 18 rings,
    // 1,647.00 in the report; the whole rest taken at once is still priced per ring.
    void countedLotFromReceiptToTill()
    {
        tav::ScopedRecordingDialogs rec;
        std::vector<QPointer<QWidget>> windows;
        const auto closeAll = qScopeGuard([&windows] {
            for (const QPointer<QWidget>& w : windows)
                delete w.data();
        });
        as(QStringLiteral("ADMIN"), testdb::env().adminPassword);
        const QString before = ringsLabelAmount();

        as(QStringLiteral("E0010"), testdb::env().demoPassword);
        const QPointer<frmGoodsIn> receiptWindow = shown(new frmGoodsIn, windows);
        frmGoodsIn& receipt = *receiptWindow;
        QVERIFY(user::click(&receipt, QStringLiteral("cmdadd")));
        // the counter and the tray of the head office's store room, which a receipt must name
        QVERIFY(user::focus(receipt.Combo(2)) && user::pick(receipt.Combo(2), QStringLiteral("D01010101")));
        QVERIFY(user::focus(receipt.Combo(3)) && user::pick(receipt.Combo(3), QStringLiteral("D0101010101")));
        tav::Grid* g = receipt.listGrid();
        QVERIFY(user::editCell(g, 0, QStringLiteral("goods_id"), QStringLiteral("AGR001")));
        QVERIFY(user::editCell(g, 0, QStringLiteral("qty"), QStringLiteral("20")));
        QVERIFY(user::editCell(g, 0, QStringLiteral("unit_label_prc"), QStringLiteral("91.5")));
        QCOMPARE(tav::Decimal::parse(user::cellText(g, 0, QStringLiteral("label_prc")).remove(u',')),
                 tav::Decimal::parse(QStringLiteral("1830")));
        rec->clear();
        QVERIFY(user::click(&receipt, QStringLiteral("cmdsave")));
        QVERIFY2(receipt.Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString receiptNo = receipt.KeyControl()->text().trimmed();
        QVERIFY(user::click(&receipt, QStringLiteral("cmdcheck")));
        QCOMPARE(scalar("select check_status from tbGoodsIn where bill_no = $1", {receiptNo}), QStringLiteral("1"));
        const QString serial = scalar("select ser_no from tbGoodsIn_dtl where bill_no = $1", {receiptNo});
        QVERIFY(!serial.isEmpty());
        QCOMPARE(scalar("select format('%s %s %s', label_prc::numeric(18,2), unit_label_prc::numeric(18,2), "
                        "p_label_price::numeric(18,2)) from tbGoods where ser_no = $1", {serial}),
                 QStringLiteral("91.50 91.50 91.50"));
        QCOMPARE(scalar("select label_prc::numeric(18,2)::text from tbGoodsIn_dtl where bill_no = $1", {receiptNo}),
                 QStringLiteral("1830.00"));
        receipt.close();

        // the reports count the lot's label amount once
        as(QStringLiteral("ADMIN"), testdb::env().adminPassword);
        QCOMPARE(tav::Decimal::parse(ringsLabelAmount()), std::optional(tav::Decimal::parse(before).value() + tav::Decimal(1830)));
        const tav::RecordSetPtr places = report(QStringLiteral("rpt_GoodsStock"));
        QVERIFY(places);
        const int place = places->find(QStringLiteral("ser_no"), serial);
        QVERIFY(place >= 0);
        QCOMPARE(tav::toDecimal(places->value(place, "label_prc")).value().rounded(2).toString(), QStringLiteral("1830.00"));
        // the tag of a ring shows the price of a ring
        {
            auto ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_labelPrint_query"),
                                                             {"bill_no", receiptNo, "begin_ser_no", "", "end_ser_no", ""});
            QVERIFY(ds);
            const tav::RecordSetPtr tags = ds->GetResult(QStringLiteral("result"));
            QVERIFY(tags && tags->count() == 1);
            QCOMPARE(tav::toDecimal(tags->value(0, "label_prc")).value().rounded(2).toString(), QStringLiteral("91.50"));
        }

        // the till of the head office
        const QPointer<frmGoodsSale> saleWindow = shown(new frmGoodsSale, windows);
        frmGoodsSale& sale = *saleWindow;
        rec->clear();
        frmGoodsStockShow* picker = pick(sale, serial);
        QVERIFY(picker);
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("stockPick.amount.required"), {serial})});
        QCOMPARE(sale.listGrid()->model()->dataRowCount(), 0);
        QCOMPARE(picker->txtQty()->value().value_or(tav::Decimal()).toInt64(), 1);
        QCOMPARE(user::focused(), static_cast<QWidget*>(picker->txtQty()));

        rec->clear();
        QVERIFY(pick(sale, serial, QStringLiteral("2")));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(sale.listGrid()->model()->dataRowCount(), 1);
        QCOMPARE(lineNumber(sale, 0, "qty"), QStringLiteral("2.00"));
        QCOMPARE(lineNumber(sale, 0, "label_prc"), QStringLiteral("91.50"));
        QCOMPARE(lineNumber(sale, 0, "sale_prc"), QStringLiteral("91.50"));
        QCOMPARE(lineNumber(sale, 0, "amt"), QStringLiteral("183.00"));
        QVERIFY2(picker->TakenText().contains(serial), qPrintable(picker->TakenText()));
        // the same 2 rings again at once, by 确定 and by 全部: asked each time, and no keeps one line
        rec->clear();
        rec->replies = {tav::MsgReply::No, tav::MsgReply::No};
        QVERIFY(pick(sale, serial, QStringLiteral("2")));
        QVERIFY(user::click(picker, QStringLiteral("cmdAllRow")));
        QCOMPARE(rec->texts().size(), 2);
        QCOMPARE(sale.listGrid()->model()->dataRowCount(), 1);
        picker->close();
        rec->clear();
        QVERIFY(user::click(&sale, QStringLiteral("cmdsave")));
        QVERIFY2(sale.Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString saleNo = sale.KeyControl()->text().trimmed();
        QCOMPARE(scalar("select count(*) from tbGoodsSale_dtl where bill_no = $1", {saleNo}), QStringLiteral("1"));
        QCOMPARE(scalar("select format('%s %s %s %s', qty::numeric(18,0), label_prc::numeric(18,2), sale_prc::numeric(18,2), "
                        "amt::numeric(18,2)) from tbGoodsSale_dtl where bill_no = $1", {saleNo}),
                 QStringLiteral("2 91.50 91.50 183.00"));
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(&sale, QStringLiteral("cmdcheck")));
        QCOMPARE(scalar("select check_status from tbGoodsSale where bill_no = $1", {saleNo}), QStringLiteral("1"));
        QCOMPARE(scalar("select sum(qty)::numeric(18,0)::text from tbGoodsStock where ser_no = $1", {serial}), QStringLiteral("18"));
        QCOMPARE(tav::Decimal::parse(ringsLabelAmount()), std::optional(tav::Decimal::parse(before).value() + tav::Decimal(1647)));

        // the rest of the lot at once: a place taken whole is priced per ring too
        rec->clear();
        picker = pick(sale, serial, QStringLiteral("18"));
        QVERIFY(picker);
        QVERIFY(sale.Handler().IsNew());
        QCOMPARE(lineNumber(sale, 0, "qty"), QStringLiteral("18.00"));
        QCOMPARE(lineNumber(sale, 0, "sale_prc"), QStringLiteral("91.50"));
        QCOMPARE(lineNumber(sale, 0, "amt"), QStringLiteral("1647.00"));
        picker->close();
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(&sale, QStringLiteral("cmdCancel")));
    }

    // The demo's member scheme: a member's sale at 天河店 earns his grade's points at the check, and the
    // return of the piece takes them back.
    void demoSaleEarnsPointsAndReturnTakesThemBack()
    {
        as(QStringLiteral("E0001"), testdb::env().demoPassword);
        const QString vip = QStringLiteral("V00000001");
        const QString serial = QStringLiteral("2401AG92500000001");
        const auto balance = [&] {
            return scalar("select current_point::numeric(18,2)::text from tbVIP_points where vip_no = $1 and points_type_no = '99'",
                          {vip});
        };
        const QString start = balance();
        const QString box = scalar("select box_no from tbGoodsStock where ser_no = $1 and dept_no = 'D020101'", {serial});
        const auto save = [&](const Line& line) {
            tav::Err::clear();
            const Line head{{"bill_date", counted_today()}, {"dept_no", "D020101"}, {"vip_no", vip}};
            auto ds = SharedDataAccessor()->ExecuteProcedure(
                QStringLiteral("sp_GoodsSale_oprt"),
                {"operatemode", "NEW", "keyvalue", "XS", "operator", "", "main", testdb::requestDoc({head}), "grid",
                 testdb::requestDoc({line}), "metal", testdb::requestDoc({}), "man", testdb::requestDoc({})});
            const QString why = ds ? QString() : tav::Err::current().description;
            auto main = ds ? ds->GetResult(QStringLiteral("main")) : nullptr;
            return main && main->count() ? main->value(0, QStringLiteral("bill_no")).toString() : QStringLiteral("!") + why;
        };
        const auto check = [&](const QString& bill) {
            tav::Err::clear();
            auto ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("SP_GoodsSale_CHECK"),
                                                             {"operator", "", "keyvalue", bill, "check_value", 1});
            return ds ? QString() : tav::Err::current().description;
        };

        const QString sold = save({{"ser_no", serial}, {"qty", "1"}, {"sale_type_no", "0"}, {"label_prc", "168"},
                                   {"sale_prc", "168"}, {"sale_amt", "168"}, {"discount", "1"}, {"amt", "168"}, {"box_no", box}});
        QVERIFY2(!sold.startsWith(u'!'), qPrintable(sold));
        QCOMPARE(check(sold), QString());
        // 普通 earns a point per 10 yuan
        const QString earned = scalar("select sum_points::numeric(18,2)::text from tbGoodsSale where bill_no = $1", {sold});
        QCOMPARE(earned, QStringLiteral("16.80"));
        QCOMPARE(tav::Decimal::parse(balance()).value(), tav::Decimal::parse(start).value() + tav::Decimal::parse(earned).value());

        // the member's rate changes after his purchase: a return gives back what the sale earned, not
        // what its amount would earn today
        QVERIFY(testdb::superScript(db, QStringLiteral("set role tavaro_owner; update tbPointRule set point_rate = point_rate * 4;")));
        const auto restoreRate = qScopeGuard([this] {
            testdb::superScript(db, QStringLiteral("set role tavaro_owner; update tbPointRule set point_rate = point_rate / 4;"));
        });

        // the piece comes back at the till on a bill of no member: the bill takes the member whose
        // points the return takes back, shows him, stores him and the check takes the points
        tav::ScopedRecordingDialogs rec;
        frmGoodsSale w;
        w.resize(1400, 800);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        // the sale found by its number, its line chosen and its one ring given back
        rec->dialogActions.push_back([&sold](QDialog& d) {
            QVERIFY(user::type(user::find(&d, QStringLiteral("txtData"), 4), sold));
            QVERIFY(user::click(&d, QStringLiteral("cmdQuery")));
            QVERIFY(user::clickCell(static_cast<tav::Grid*>(user::find(&d, QStringLiteral("listGrid"))), 0,
                                    QStringLiteral("ser_no")));
            QVERIFY(user::type(&d, QStringLiteral("txt_qty"), QStringLiteral("1")));
            QVERIFY(user::press(Qt::Key_Return));
        });
        QVERIFY(user::click(&w, QStringLiteral("cmdReturn")));
        QVERIFY2(w.listGrid()->model()->dataRowCount() == 1,
                 qPrintable(rec->texts().join(u'|') + u'/' + rec->dialogsShown.join(u'|')));
        const auto* card = qobject_cast<QLineEdit*>(user::find(&w, QStringLiteral("txtData"), 5));
        const auto* name = qobject_cast<QLineEdit*>(user::find(&w, QStringLiteral("txtData"), 2));
        QVERIFY(card && name);
        QCOMPARE(card->text(), vip);
        QCOMPARE(name->text(), scalar("select vip_name from tbVIP where vip_no = $1", {vip}));
        // 积分 before the save is what the save stores
        const QString shown = w.Number(5)->text();
        QCOMPARE(tav::Decimal::parse(shown), tav::Decimal::parse(QStringLiteral("-") + earned));
        rec->clear();
        QVERIFY(user::click(&w, QStringLiteral("cmdsave")));
        QVERIFY2(w.Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString returned = w.KeyControl()->text().trimmed();
        QCOMPARE(scalar("select vip_no from tbGoodsSale where bill_no = $1", {returned}), vip);
        QCOMPARE(scalar("select sum_points::numeric(18,2)::text from tbGoodsSale where bill_no = $1", {returned}),
                 QStringLiteral("-") + earned);
        QCOMPARE(w.Number(5)->text(), shown);
        QCOMPARE(card->text(), vip);
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(&w, QStringLiteral("cmdcheck")));
        QCOMPARE(scalar("select check_status from tbGoodsSale where bill_no = $1", {returned}), QStringLiteral("1"));
        QCOMPARE(balance(), start);
    }
};

QTEST_MAIN(TestCountedGoods)
#include "tst_goodssale_counted.moc"
