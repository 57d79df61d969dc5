// What the till says at once rather than at the save: a member card that may not stand on a sale
// (unchecked, expired) is refused as it is taken, as a card of nobody is; a piece registered without
// stock that a checked sale sold already is refused as it is scanned, and adds no line.

#include "BoundText.h"
#include "GoodsSaleRegistration.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "SaleFixture.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmGoodsSale.h"

#include <QApplication>
#include <QTest>

class TestGoodsSaleAtOnce : public QObject
{
    Q_OBJECT
    QString db;

    std::unique_ptr<frmGoodsSale> window()
    {
        auto w = std::make_unique<frmGoodsSale>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1400, 800);
        w->show();
        QApplication::setActiveWindow(w.get());
        QTest::qWait(10);
        return w;
    }

    static int lines(frmGoodsSale& w)
    {
        const tav::GridModel& m = *w.listGrid()->model();
        int n = 0;
        for (int r = 0; r < m.rowCount(); ++r)
            n += m.holdsLine(r) ? 1 : 0;
        return n;
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(sale_fixture::kSql), &err), qPrintable(err));
        // a card past its end and one not yet begun; two pieces registered without stock, one of them
        // sold an hour ago on a checked sale
        QVERIFY2(testdb::superScript(db, QStringLiteral(
                     "set role tavaro_owner;"
                     "insert into tbVIP (vip_no, vip_name, vip_level_no, dept_no, check_status, begin_date, end_date) values"
                     "  ('VE', '过期会员', 'G1', 'D010101', 1, current_date - 400, current_date - 1),"
                     "  ('VF', '未到期会员', 'G1', 'D010101', 1, current_date + 1, current_date + 400);"
                     "insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_type_no,"
                     "                     stock_manage_no, is_single, status, wgt, metal_wgt, label_prc, sale_wage, cost) values"
                     "  ('ONCE1', 'G1', '足金戒指', '01', 'AU', 'R', 1, 4, -1, 1, 4, 4, 2800, 10, 1200),"
                     "  ('ONCE2', 'G1', '足金戒指', '01', 'AU', 'R', 1, 4, -1, 1, 4, 4, 2800, 10, 1200);"
                     "insert into tbGoodsSale (bill_no, dept_no, check_status, check_date) values"
                     "  ('XSOLD', 'D010101', 1, localtimestamp(0) - interval '1 hour');"
                     "insert into tbGoodsSale_dtl (bill_no, seq_no, ser_no, qty) values ('XSOLD', 1, 'ONCE1', 1);"),
                                     &err),
                 qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        QVERIFY(!testdb::login().isEmpty());
        SetOperatorNo(QStringLiteral("ADMIN"));
        ReleaseSharedHelper();
        RegisterGoodsSaleWindows();
    }

    // The card typed and taken with Enter: refused there with why (the rule it fails, the date that
    // decides), the bill without a member; a card that may stand on the sale is taken with its
    // member's name.
    void cardRefusedWhenTaken_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("said");
        QTest::newRow("unchecked") << "VX" << "会员卡VX未审核，不能使用！";
        QTest::newRow("expired") << "VE" << "会员卡VE的有效期到{end}为止，已过期！";
        QTest::newRow("not yet valid") << "VF" << "会员卡VF的有效期从{begin}开始，尚未生效！";
        QTest::newRow("unknown") << "V404" << "没有找到卡号为V404的会员！";
    }

    void cardRefusedWhenTaken()
    {
        QFETCH(QString, card);
        QFETCH(QString, said);
        const auto day = [&](const char* column) {
            return testdb::superValue(db, QStringLiteral("select to_char(%1, 'YYYY/MM/DD') from tbVIP where vip_no = $1")
                                              .arg(QString::fromLatin1(column)),
                                      {card})
                .toString();
        };
        said.replace(QStringLiteral("{end}"), day("end_date")).replace(QStringLiteral("{begin}"), day("begin_date"));
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        QVERIFY(w->Handler().IsNew());
        QWidget* cardBox = user::find(w.get(), QStringLiteral("txtData"), 5);
        QWidget* nameBox = user::find(w.get(), QStringLiteral("txtData"), 2);
        rec->clear();
        QVERIFY(user::type(cardBox, card));
        QVERIFY(user::press(Qt::Key_Return));
        QTest::qWait(10);
        QCOMPARE(rec->texts(), QStringList{said});
        QCOMPARE(nameBox->property("text").toString(), QString());
        QCOMPARE(user::focused(), cardBox);
        // a card the sale may take, typed over it, finds its member
        rec->clear();
        QVERIFY(user::type(cardBox, QStringLiteral("V1")));
        QVERIFY(user::press(Qt::Key_Return));
        QTest::qWait(10);
        QCOMPARE(rec->texts(), QStringList());
        QCOMPARE(nameBox->property("text").toString(), QStringLiteral("王会员"));
        // the member picker's hand-back (it calls SetVIP by name) takes no card the sale may not take
        if (card != u"V404") {
            QVERIFY(QMetaObject::invokeMethod(w.get(), "SetVIP", Q_ARG(QString, card), Q_ARG(QString, QStringLiteral("某会员"))));
            QCOMPARE(rec->texts(), QStringList{said});
            QCOMPARE(cardBox->property("text").toString(), QStringLiteral("V1"));
            QCOMPARE(nameBox->property("text").toString(), QStringLiteral("王会员"));
        }
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::press(Qt::Key_Escape));
    }

    // A piece registered without stock, sold an hour ago, and a piece whose stock is gone: the scan says
    // so and adds nothing; a piece without stock not sold yet comes in as its line.
    void soldPieceRefusedAtScan()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        QVERIFY(user::type(w->ScanBox(), QStringLiteral("ONCE1")));
        QVERIFY(user::press(Qt::Key_Return));
        QTest::qWait(10);
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY2(rec->texts().first().contains(QStringLiteral("XSOLD")) &&
                     rec->texts().first().contains(QStringLiteral("不能再次销售")),
                 qPrintable(rec->texts().first()));
        QCOMPARE(lines(*w), 0);
        QCOMPARE(user::focused(), static_cast<QWidget*>(w->ScanBox()));
        // a piece whose stock a checked sale took: told at once as well
        rec->clear();
        QVERIFY(user::type(w->ScanBox(), QStringLiteral("NOSTOCK")));
        QVERIFY(user::press(Qt::Key_Return));
        QTest::qWait(10);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("条码NOSTOCK在本部门没有库存！")});
        QCOMPARE(lines(*w), 0);
        rec->clear();
        QVERIFY(user::type(w->ScanBox(), QStringLiteral("ONCE2")));
        QVERIFY(user::press(Qt::Key_Return));
        QTest::qWait(10);
        QCOMPARE(rec->texts(), QStringList());
        QCOMPARE(lines(*w), 1);
        QCOMPARE(user::cellText(w->listGrid(), 0, QStringLiteral("ser_no")), QStringLiteral("ONCE2"));
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::press(Qt::Key_Escape));
    }
};

QTEST_MAIN(TestGoodsSaleAtOnce)
#include "tst_goodssale_atonce.moc"
