// The place a retail sale's goods line names: its tray cell offers only the trays its piece stands on
// at its counter; another counter's tray, or a tray of its counter it is not on, is refused in the cell
// naming the line, the tray and the counter or piece; the server's save says the same of what a till
// sends past the window, and never speaks of a check or calls a piece in stock not in stock.

#include "DataAccessor.h"
#include "ErrorState.h"
#include "GoodsSaleRegistration.h"
#include "Grid.h"
#include "GridDropDown.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "SaleFixture.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmGoodsSale.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QTest>

namespace {

using Line = QMap<QString, QString>;

// A second tray of the head office's counter, on which no piece stands, and the diamond counter with
// its tray.
const char* const kPlaces = R"SQL(
set role tavaro_owner;
insert into tbStoreBox (no, name, parent_no, seq_no, kind) values
  ('C1T2', '一号盘二', 'C1', 2, 1), ('C2', '钻石柜', 'D010101', 2, 0), ('C2T1', '钻石柜1号托盘', 'C2', 1, 1);
)SQL";

Line header()
{
    return Line{{"bill_date", QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 10:00:00")},
                {"dept_no", "D010101"}, {"vip_no", ""}, {"remark", ""}};
}

// Piece `ser` (5 g of gold) sold at 600 a gram from tray `box`.
Line goods(const QString& ser, const QString& box)
{
    return Line{{"ser_no", ser},       {"box_no", box},        {"qty", "1"},           {"wgt", "5"},
                {"metal_wgt", "5"},    {"sale_type_no", "1"},  {"sale_prc", "600"},    {"sale_wage", "0"},
                {"metal_amt", "3000"}, {"sale_amt", "3000"},   {"discount", "1"},      {"discount_amt", "0"},
                {"amt", "3000"}};
}

} // namespace

class TestGoodsSalePlaces : public QObject
{
    Q_OBJECT
    QString db;

    QString scalar(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values).toString();
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(sale_fixture::kSql), &err), qPrintable(err));
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(sale_fixture::kGoldByPriceList), &err), qPrintable(err));
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kPlaces), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        QVERIFY(!testdb::login().isEmpty());
        SetOperatorNo(QStringLiteral("ADMIN"));
        ReleaseSharedHelper();
        RegisterGoodsSaleWindows();
    }

    void cleanupTestCase()
    {
        testdb::logout();
    }

    // Through the cashier's hands: a scanned piece's tray cell lists only its own tray; another
    // counter's tray, typed by name or by code, and a tray of its counter it is not on are refused in
    // the cell, the keyboard kept there and the line's tray as it was; the sale then saves.
    void goodsLineTrayOfItsCounter()
    {
        tav::ScopedRecordingDialogs rec;
        frmGoodsSale w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.resize(1400, 800);
        w.show();
        QApplication::setActiveWindow(&w);
        QTest::qWait(10);
        QCOMPARE(user::focusedName(), QStringLiteral("txtInput"));
        QVERIFY(user::typeHere(QStringLiteral("P1")));
        // the line dialog's figures as the policy gives them
        rec->dialogActions.push_back([](QDialog&) { QVERIFY(user::press(Qt::Key_Return, Qt::ControlModifier)); });
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY2(w.Handler().IsNew(), qPrintable(rec->texts().join(u'|')));
        tav::Grid& g = *w.listGrid();
        QCOMPARE(user::cellText(&g, 0, QStringLiteral("box_name")), QStringLiteral("一号盘"));

        const QList<std::pair<QString, QString>> refused{
            {QStringLiteral("钻石柜1号托盘"), QStringLiteral("第1行托盘“钻石柜1号托盘”不属于柜台“一号柜”！")},
            {QStringLiteral("C2T1"), QStringLiteral("第1行托盘“钻石柜1号托盘”不属于柜台“一号柜”！")},
            {QStringLiteral("一号盘二"), QStringLiteral("第1行托盘“一号盘二”上没有商品P1！")}};
        for (const auto& [typed, said] : refused) {
            rec->clear();
            QVERIFY(user::typeCell(&g, 0, QStringLiteral("box_name"), typed, Qt::Key_Tab));
            QCOMPARE(rec->texts(), QStringList{said});
            QCOMPARE(user::focusedName(), QStringLiteral("listGrid"));
            QCOMPARE(g.currentColumn(), g.columnIndex(QStringLiteral("box_name")));
            // the list the cell offers: the one tray the piece stands on
            const tav::GridDropDown* list = g.dropDown(QStringLiteral("tdd_box"));
            QVERIFY(list);
            QCOMPARE(list->count(), 1);
            QCOMPARE(list->name(0), QStringLiteral("一号盘"));
            QVERIFY(user::press(Qt::Key_Escape));
            QCOMPARE(user::cellText(&g, 0, QStringLiteral("box_no")), QStringLiteral("C1T1"));
        }

        rec->clear();
        QVERIFY(user::click(&w, QStringLiteral("cmdsave")));
        QVERIFY2(w.Handler().isView(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(scalar("select box_no from tbGoodsSale_dtl where bill_no = $1", {w.BillNo()}), QStringLiteral("C1T1"));
        w.close();
    }

    // The trade-in dialog's tray, beside the counter chosen: a tray of another counter typed there is
    // told as not belonging to that counter, not as one that does not exist.
    void tradeInTrayOfAnotherCounter()
    {
        tav::ScopedRecordingDialogs rec;
        frmGoodsSale w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.resize(1400, 800);
        w.show();
        QApplication::setActiveWindow(&w);
        QTest::qWait(10);
        QVERIFY(user::typeHere(QStringLiteral("P2")));
        rec->dialogActions.push_back([](QDialog&) { QVERIFY(user::press(Qt::Key_Return, Qt::ControlModifier)); });
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY2(w.Handler().IsNew(), qPrintable(rec->texts().join(u'|')));
        QStringList said;
        rec->dialogActions.push_back([&](QDialog& d) {
            QVERIFY(user::typeHere(QStringLiteral("MTR")));
            QVERIFY(user::press(Qt::Key_Return));
            QVERIFY(user::pick(user::find(&d, QStringLiteral("tcbData"), 0), QStringLiteral("一号柜")));
            rec->clear();
            QVERIFY(user::type(user::find(&d, QStringLiteral("tcbData"), 1), QStringLiteral("钻石柜1号托盘")));
            QVERIFY(user::press(Qt::Key_Tab));
            said = rec->texts();
            QVERIFY(user::click(&d, QStringLiteral("cmdCancel")));
        });
        QVERIFY(user::click(&w, QStringLiteral("cmdReturnMetal")));
        QCOMPARE(said, QStringList{QStringLiteral("托盘“钻石柜1号托盘”不属于柜台“一号柜”！")});
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(&w, QStringLiteral("cmdCancel")));
        w.close();
    }

    // What a till sends past the window is refused at the save in the window's words, naming the line
    // and the place, with the keyboard's place; a save speaks of no check, and a piece in stock is
    // never told it is not.
    void saveNamesTheLinesPlace_data()
    {
        QTest::addColumn<Line>("line");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("place");
        QTest::newRow("another counter's tray")
            << goods("P2", "C2T1") << "main.line.notUnder" << "第1行托盘“钻石柜1号托盘”不属于柜台“一号柜”！"
            << "grid=Grid;row=1;field=box_no";
        QTest::newRow("a tray of its counter it is not on")
            << goods("P2", "C1T2") << "stock.line.notInTray" << "第1行托盘“一号盘二”上没有商品P2！"
            << "grid=Grid;row=1;field=box_no";
        QTest::newRow("a tray of none") << goods("P2", "NOPE") << "main.line.wrongData"
                                        << "第1行托盘“NOPE”数据有误，请输入正确的数据！" << "grid=Grid;row=1;field=box_no";
        QTest::newRow("a piece not in the shop") << goods("NOSTOCK", "") << "stock.line.notInShop"
                                                 << "第1行的商品NOSTOCK不在部门“总部”的库存中！"
                                                 << "grid=Grid;row=1;field=ser_no";
    }
    void saveNamesTheLinesPlace()
    {
        QFETCH(Line, line);
        QFETCH(QString, key);
        QFETCH(QString, said);
        QFETCH(QString, place);
        const QString bills = scalar("select count(*) from tbGoodsSale");
        tav::Err::clear();
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_GoodsSale_oprt"),
            {"operatemode", "NEW", "keyvalue", "XS", "operator", "ADMIN", "main", testdb::requestDoc({header()}), "grid",
             testdb::requestDoc({line}), "metal", testdb::requestDoc({}), "man", testdb::requestDoc({})});
        QVERIFY(!ds);
        const tav::ErrorInfo e = tav::Err::current();
        tav::Err::clear();
        QCOMPARE(e.hint, key);
        QCOMPARE(e.description, said);
        QCOMPARE(e.place, place);
        QVERIFY(!e.description.contains(QStringLiteral("审核")));
        QCOMPARE(scalar("select count(*) from tbGoodsSale"), bills);
    }
};

QTEST_MAIN(TestGoodsSalePlaces)
#include "tst_goodssale_places.moc"
