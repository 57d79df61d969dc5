// A piece sold at the counter by key presses alone: from the module tree to a checked sale whose
// settlement books exactly the tenders the cashier typed; the salesmen readable on a small screen.

#include "CheckoutRegistration.h"
#include "FormRegistry.h"
#include "GoodsSaleRegistration.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "SaleFixture.h"
#include "TestDb.h"
#include "UserInput.h"
#include "WindowWalk.h"
#include "Grid.h"
#include "GridColumn.h"
#include "frmGoodsSale.h"
#include "frmMDImain.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

class TestGoodsSaleKeyboard : public QObject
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
        QCOMPARE(testdb::connectShared(db), 1);
        QVERIFY(!testdb::login().isEmpty());
        SetOperatorNo(QStringLiteral("ADMIN"));
        SetOperatorName(QStringLiteral("ADMIN"));
        ReleaseSharedHelper();
        RegisterGoodsSaleWindows();
        RegisterCheckoutWindows();
    }

    void cleanupTestCase() { testdb::logout(); }

    void pieceSoldByKeysAlone()
    {
        tav::ScopedRecordingDialogs rec;
        frmMDImain main;
        main.ShowMain();
        if (auto* timer = main.findChild<QTimer*>(QStringLiteral("Timer")))
            timer->stop();
        QApplication::setActiveWindow(&main);

        // the tree by its keys: down (and open the groups) to the sale, then Enter
        QTreeWidget* tree = main.tvModels();
        QVERIFY(user::focus(tree));
        tree->setCurrentItem(nullptr);
        QVERIFY(user::press(Qt::Key_Home));
        for (int i = 0; i < 200 && tree->currentItem()
                        && tree->currentItem()->data(0, Qt::UserRole).toString() != u"frmGoodsSale"; ++i) {
            if (tree->currentItem()->childCount() > 0 && !tree->currentItem()->isExpanded())
                QVERIFY(user::press(Qt::Key_Right));
            else
                QVERIFY(user::press(Qt::Key_Down));
        }
        QVERIFY(tree->currentItem());
        QCOMPARE(tree->currentItem()->data(0, Qt::UserRole).toString(), QStringLiteral("frmGoodsSale"));
        QVERIFY(user::press(Qt::Key_Return));
        QTest::qWait(20);
        QMdiSubWindow* sub = main.MdiArea()->activeSubWindow();
        QVERIFY(sub && sub->widget());
        auto* sale = qobject_cast<frmGoodsSale*>(sub->widget());
        QVERIFY(sale);
        QCOMPARE(user::focusedName(), QStringLiteral("txtInput"));

        // the scan; the line dialog takes the policy's figures with Enter through its fields and OK
        QVERIFY(user::typeHere(QStringLiteral("P1")));
        rec->dialogActions.push_back([](QDialog&) {
            for (int i = 0; i < 4; ++i)
                QVERIFY(user::press(Qt::Key_Return));
        });
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(rec->dialogsShown, QStringList{QStringLiteral("frmGoodsSaleSerNo")});
        QCOMPARE(user::focusedName(), QStringLiteral("txtInput"));
        QCOMPARE(QString::number(sale->Number(4)->value().value_or(tav::Decimal(0)).toDouble(), 'f', 2),
                 QStringLiteral("2910.00")); // 5 g at the day's 580 and 10 labour

        QVERIFY(user::press(Qt::Key_S, Qt::ControlModifier));
        QVERIFY2(sale->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString bill = sale->KeyControl()->text().trimmed();
        QVERIFY(bill.startsWith(u"XS"));

        // the settlement: two tenders typed, each booked as typed when Enter takes it, then Ctrl+Enter saves
        QStringList seen;
        rec->dialogActions.push_back([&](QDialog& d) {
            seen << user::focusedName();
            QVERIFY(user::typeHere(QStringLiteral("2000")));
            QVERIFY(user::press(Qt::Key_Return));
            QVERIFY(user::typeHere(QStringLiteral("910")));
            QVERIFY(user::press(Qt::Key_Return));
            QVERIFY(user::press(Qt::Key_Return, Qt::ControlModifier));
            seen << (d.isVisible() ? QStringLiteral("open") : QStringLiteral("closed"));
        });
        QVERIFY(user::press(Qt::Key_F12));
        QCOMPARE(seen, (QStringList{QStringLiteral("numdata"), QStringLiteral("closed")}));
        QCOMPARE(scalar("select string_agg(amt::numeric(18,2)::text, ' ' order by seq_no) from tbGoodsSaleAccount_dtl "
                        "where bill_no = $1", {bill}),
                 QStringLiteral("2000.00 910.00"));

        QVERIFY(user::press(Qt::Key_F9));
        QCOMPARE(scalar("select check_status from tbGoodsSale where bill_no = $1", {bill}), QStringLiteral("1"));
        QCOMPARE(scalar("select count(*) from tbGoodsStock where ser_no = 'P1'"), QStringLiteral("0"));
        QCOMPARE(scalar("select coalesce(sum(amount), 0)::numeric(18,2)::text from tbFAccountFlow where bill_no = $1", {bill}),
                 QStringLiteral("2910.00"));
        QVERIFY(user::press(Qt::Key_F9, Qt::ShiftModifier));
        QCOMPARE(scalar("select count(*) from tbGoodsStock where ser_no = 'P1'"), QStringLiteral("1"));

        // a serial left in the scan box of a new sale given up by Esc goes with the sale
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        QVERIFY(sale->Handler().IsNew());
        QVERIFY(user::focus(sale->ScanBox()));
        QVERIFY(user::typeHere(QStringLiteral("P7")));
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::press(Qt::Key_Escape));
        QVERIFY(sale->Handler().isView());
        QCOMPARE(sale->ScanBox()->text(), QString());
        sale->setAttribute(Qt::WA_DeleteOnClose);
        sub->close();
    }

    // A sale at the counter by keys alone, as a till works through a customer: the member by his card,
    // a piece scanned and its 销售明细 taken through by Enter, a second piece and its coupon (现金券),
    // a third piece, the customer's old gold (旧料回收), two silver rings by 多品输入, the save and the
    // settlement. After every dialog and picker the next scan goes into 条码, never over the member's
    // card; the bill keeps its member, its lines and the amounts the server computed. The desktop
    // activates the window below a closed dialog a moment later, as a window manager does.
    void retailSaleByKeysAlone()
    {
        QString err;
        QVERIFY2(testdb::superScript(db, QStringLiteral(
                     "set role tavaro_owner; "
                     "insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_type_no, "
                     "  stock_manage_no, is_single, status, wgt, metal_wgt, label_prc, sale_wage, cost) values "
                     "  ('K1', 'G1', '足金戒指', '01', 'AU', 'R', 1, 4, -1, 0, 2, 2, 1200, 10, 600), "
                     "  ('K2', 'G1', '足金戒指', '01', 'AU', 'R', 1, 4, -1, 0, 3, 3, 1800, 10, 900), "
                     "  ('K3', 'G1', '足金戒指', '01', 'AU', 'R', 1, 4, -1, 0, 1, 1, 600, 10, 300), "
                     "  ('CR1', 'G2', '银戒指', '01', '', 'R', 0, 0, 0, 0, 0, 0, 90, 0, 40); "
                     "insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, is_single, qty, wgt, metal_wgt, cost) values "
                     "  ('K1', 'D010101', 'C1', 'C1T1', -1, 1, 2, 2, 600), ('K2', 'D010101', 'C1', 'C1T1', -1, 1, 3, 3, 900), "
                     "  ('K3', 'D010101', 'C1', 'C1T1', -1, 1, 1, 1, 300), ('CR1', 'D010101', 'C1', 'C1T1', 0, 10, 0, 0, 400);"),
                                     &err),
                 qPrintable(err));
        tav::ScopedRecordingDialogs rec;
        rec->activationGap = true;
        frmMDImain main;
        windowwalk::showMain(main, QSize(1600, 900));
        QApplication::setActiveWindow(&main);
        main.ShowModels(QStringLiteral("frmGoodsSale"));
        QTest::qWait(20);
        auto* sale = qobject_cast<frmGoodsSale*>(windowwalk::mdiWindow(main, QStringLiteral("frmGoodsSale")));
        QVERIFY(sale);
        QCOMPARE(user::focusedName(), QStringLiteral("txtInput"));
        const auto scanBoxHasKeys = [&](const char* after) {
            QTest::qWait(20);
            return user::focused() == sale->ScanBox()
                       ? QString()
                       : QStringLiteral("after %1 the keyboard is in %2").arg(QString::fromLatin1(after), user::focusedName());
        };
#define SCAN_BOX_HAS_KEYS(after) QVERIFY2(scanBoxHasKeys(after).isEmpty(), qPrintable(scanBoxHasKeys(after)))
        // the sale's own command by Tab from the scan box and Enter on it
        const auto pressCommand = [&](const QString& name) {
            for (int i = 0; i < 40 && user::focusedName() != name; ++i)
                QVERIFY(user::press(Qt::Key_Tab));
            QCOMPARE(user::focusedName(), name);
            QVERIFY(user::press(Qt::Key_Return));
        };
        const auto lineByEnter = [](QDialog&) {
            for (int i = 0; i < 4; ++i)
                QVERIFY(user::press(Qt::Key_Return));
        };

        // a new sale, and the member by his card: back from 条码 over 备注 to 会员卡号
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        QVERIFY(sale->Handler().IsNew());
        SCAN_BOX_HAS_KEYS("New");
        QVERIFY(user::press(Qt::Key_Tab, Qt::ShiftModifier));
        QVERIFY(user::press(Qt::Key_Tab, Qt::ShiftModifier));
        QCOMPARE(user::focused(), static_cast<QWidget*>(sale->Text(3))); // txtData(5), the card
        QVERIFY(user::typeHere(QStringLiteral("V1")));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(sale->Text(2)->text(), QStringLiteral("王会员"));
        // the card taken, the keyboard is back in 条码 (not in 备注): the next scan is a line
        SCAN_BOX_HAS_KEYS("the member");

        // the first piece, its line taken through by Enter
        QVERIFY(user::typeHere(QStringLiteral("K1")));
        rec->dialogActions.push_back(lineByEnter);
        QVERIFY(user::press(Qt::Key_Return));
        SCAN_BOX_HAS_KEYS("销售明细");
        QCOMPARE(sale->listGrid()->model()->dataRowCount(), 1);
        QCOMPARE(sale->Text(1)->text(), QString()); // 备注 got nothing of the scan
        // the second piece and its coupon
        QVERIFY(user::typeHere(QStringLiteral("K2")));
        rec->dialogActions.push_back(lineByEnter);
        QVERIFY(user::press(Qt::Key_Return));
        SCAN_BOX_HAS_KEYS("销售明细");
        rec->dialogActions.push_back([](QDialog&) {
            QVERIFY(user::typeHere(QStringLiteral("Q0001")));
            QVERIFY(user::press(Qt::Key_Return));
            QCOMPARE(user::focusedName(), QStringLiteral("cmdsure"));
            QVERIFY(user::press(Qt::Key_Return));
        });
        pressCommand(QStringLiteral("cmdCashValue"));
        QCOMPARE(rec->dialogsShown.last(), QStringLiteral("frmGoodsSaleCash"));
        SCAN_BOX_HAS_KEYS("现金券");
        // the third piece
        QVERIFY(user::typeHere(QStringLiteral("K3")));
        rec->dialogActions.push_back(lineByEnter);
        QVERIFY(user::press(Qt::Key_Return));
        SCAN_BOX_HAS_KEYS("销售明细");
        // the customer's old gold: 2 g, no loss, at the price the dialog offers
        rec->dialogActions.push_back([&](QDialog& d) {
            QVERIFY(user::typeHere(QStringLiteral("MTR")));
            QVERIFY(user::press(Qt::Key_Return));
            // Enter walks the weight and the figures first, the counter and the tray last
            QCOMPARE(user::focused(), user::find(&d, QStringLiteral("numdata"), 0));
            QVERIFY(user::typeHere(QStringLiteral("2")));
            QVERIFY(user::press(Qt::Key_Return));
            QVERIFY(user::typeHere(QStringLiteral("0")));
            for (int i = 0; i < 8 && user::focused() != user::find(&d, QStringLiteral("tcbData"), 0); ++i)
                QVERIFY(user::press(Qt::Key_Return));
            for (int combo = 0; combo < 2; ++combo) {
                QVERIFY2(user::focused() == user::find(&d, QStringLiteral("tcbData"), combo), qPrintable(user::focusedName() + rec->texts().join(u'|')));
                QVERIFY(user::press(Qt::Key_Down)); // the shop's one counter, then its one tray
                QVERIFY(user::press(Qt::Key_Return));
            }
            QCOMPARE(user::focusedName(), QStringLiteral("cmdsure"));
            QVERIFY(user::press(Qt::Key_Return));
            QVERIFY(!d.isVisible());
        });
        pressCommand(QStringLiteral("cmdReturnMetal"));
        QCOMPARE(rec->dialogsShown.last(), QStringLiteral("frmGoodsSaleMetal"));
        SCAN_BOX_HAS_KEYS("旧料回收");
        // two silver rings by 多品输入, then Esc
        pressCommand(QStringLiteral("cmdInputSerNo"));
        QTest::qWait(20);
        QWidget* picker = user::shownWindow(QStringLiteral("frmGoodsStockShow"));
        QVERIFY(picker);
        QCOMPARE(user::focusedName(), QStringLiteral("txtInput"));
        QVERIFY(picker->isAncestorOf(user::focused()));
        QVERIFY(user::typeHere(QStringLiteral("CR1")));
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY(user::typeHere(QStringLiteral("2")));
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QVERIFY(user::press(Qt::Key_Escape));
        QTest::qWait(20);
        QVERIFY(!user::shownWindow(QStringLiteral("frmGoodsStockShow")));
        SCAN_BOX_HAS_KEYS("多品输入");
        // the member stayed through it all
        QCOMPARE(sale->Text(3)->text(), QStringLiteral("V1"));
        QCOMPARE(sale->Text(2)->text(), QStringLiteral("王会员"));

        // saved (the sale is nobody's: asked, yes) and settled in two tenders
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::press(Qt::Key_S, Qt::ControlModifier));
        QVERIFY2(sale->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString bill = sale->BillNo();
        SCAN_BOX_HAS_KEYS("the save");
        const QString due = scalar("select sum_amt::numeric(18,2)::text from tbGoodsSale where bill_no = $1", {bill});
        rec->dialogActions.push_back([&](QDialog&) {
            QVERIFY(user::typeHere(QStringLiteral("100")));
            QVERIFY(user::press(Qt::Key_Return));
            QVERIFY(user::typeHere(QString::number(due.toDouble() - 100, 'f', 2)));
            QVERIFY(user::press(Qt::Key_Return));
            QVERIFY(user::press(Qt::Key_Return, Qt::ControlModifier));
        });
        QVERIFY(user::press(Qt::Key_F12));
        SCAN_BOX_HAS_KEYS("the settlement");
#undef SCAN_BOX_HAS_KEYS

        // the member, the lines and the amounts as the server holds them
        QCOMPARE(scalar("select vip_no from tbGoodsSale where bill_no = $1", {bill}), QStringLiteral("V1"));
        QCOMPARE(scalar("select string_agg(format('%s:%s:%s', ser_no, qty::numeric(18,0), coalesce(cash_no, '')), ' ' "
                        "order by seq_no) from tbGoodsSale_dtl where bill_no = $1", {bill}),
                 QStringLiteral("K1:1: K2:1:Q0001 K3:1: CR1:2:"));
        QCOMPARE(scalar("select format('%s %s', ser_no, wgt::numeric(18,2)) from tbGoodsSale_metal where bill_no = $1", {bill}),
                 QStringLiteral("MTR 2.00"));
        // the amount due is the lines' amounts less the old gold's, and the tenders book exactly that
        QCOMPARE(scalar("select (select sum(amt) from tbGoodsSale_dtl where bill_no = $1) "
                        "- (select sum(amt) from tbGoodsSale_metal where bill_no = $1) = sum_amt "
                        "from tbGoodsSale where bill_no = $1", {bill}),
                 QStringLiteral("true"));
        QCOMPARE(scalar("select sum(amt)::numeric(18,2)::text from tbGoodsSaleAccount_dtl where bill_no = $1", {bill}), due);
        QCOMPARE(scalar("select cash_value::numeric(18,0)::text from tbGoodsSale_dtl where bill_no = $1 and ser_no = 'K2'",
                        {bill}),
                 QStringLiteral("100"));
        sale->setAttribute(Qt::WA_DeleteOnClose);
        sale->close();
    }

    // A scan that goes into the member's card box by mistake (Enter after it, or the box left by Tab)
    // finds no member: the clerk is told what he typed and that the sale keeps its member, whose card
    // is back in the box, selected for the next try. An emptied box leaves the sale without one.
    void scanOverTheMembersCardKeepsHim()
    {
        tav::ScopedRecordingDialogs rec;
        auto* sale = new frmGoodsSale;
        sale->resize(1400, 800);
        sale->show();
        QApplication::setActiveWindow(sale);
        QTest::qWait(20);
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        QWidget* card = sale->Text(3);
        QWidget* name = sale->Text(2);
        const auto member = [&] { return card->property("text").toString() + u'/' + name->property("text").toString(); };
        QVERIFY(user::type(card, QStringLiteral("V1")));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(member(), QStringLiteral("V1/王会员"));
        const QString kept = SharedHelper().BuildMessage(QStringLiteral("goodsSale.vip.kept"),
                                                         {QStringLiteral("P2"), QStringLiteral("V1"), QStringLiteral("王会员")});
        for (const int leave : {int(Qt::Key_Return), int(Qt::Key_Tab)}) {
            rec->clear();
            QVERIFY(user::type(card, QStringLiteral("P2")));
            QVERIFY(user::press(leave));
            QCOMPARE(rec->texts(), QStringList{kept});
            QCOMPARE(member(), QStringLiteral("V1/王会员"));
            QTest::qWait(20);
            QCOMPARE(user::focused(), card);
            QCOMPARE(qobject_cast<QLineEdit*>(card)->selectedText(), QStringLiteral("V1"));
        }
        QVERIFY(user::type(card, QString()));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(member(), QStringLiteral("/"));
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::press(Qt::Key_Escape));
        sale->close();
    }

    // 改日期 by a clerk who may not sell on another day: the supervisor's dialog over the sale, a wrong
    // password told and the dialog left open for the next try, then the supervisor's: the date opens
    // and the keyboard is in it (once; after the next dialog it is the scan box's again).
    void dateUnlockedBySupervisor()
    {
        tav::ScopedRecordingDialogs rec;
        rec->activationGap = true;
        auto* sale = new frmGoodsSale;
        sale->setAttribute(Qt::WA_DeleteOnClose, false);
        sale->resize(1400, 800);
        sale->show();
        QApplication::setActiveWindow(sale);
        QTest::qWait(20);
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        QWidget* date = user::find(sale, QStringLiteral("dateData"), 0);
        QVERIFY(!user::whyNotUsable(date, true).isEmpty());
        QStringList seen;
        rec->dialogActions.push_back([&](QDialog& d) {
            QCOMPARE(d.parentWidget(), static_cast<QWidget*>(sale));
            for (const char* password : {"wrong", "sup-pass"}) {
                QVERIFY(user::typeHere(QStringLiteral("S1")));
                QVERIFY(user::press(Qt::Key_Return));
                QVERIFY(user::typeHere(QString::fromLatin1(password)));
                QVERIFY(user::press(Qt::Key_Return));
                seen << (d.isVisible() ? user::focusedName() : QStringLiteral("closed"));
            }
        });
        QVERIFY(user::command(sale, QStringLiteral("cmdAllowEditDate")));
        QCOMPARE(seen, (QStringList{QStringLiteral("txtUserNo"), QStringLiteral("closed")}));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().GetLocalMessage(52001)});
        QTest::qWait(20);
        QVERIFY(user::whyNotUsable(date, true).isEmpty());
        QVERIFY2(user::focused() == date || date->isAncestorOf(user::focused()), qPrintable(user::focusedName()));
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::press(Qt::Key_Escape));
        delete sale;
    }

    // A dialog over the sale that tells the user something itself keeps the keyboard after it, as
    // the desktop's message boxes take it and give it back: a supervisor refused (his role lacks
    // the right), then the right one typed with no click, authorises; a trade-in code that names no
    // piece, then the right one typed over it, takes the line. The sale gets the keyboard back only
    // when the dialog closes.
    void dialogKeepsTheKeyboardAfterItsOwnMessage()
    {
        QString err;
        QVERIFY2(testdb::superScript(db, QStringLiteral(
                     "set role tavaro_owner; "
                     "insert into tbRole (role_no, role_name) values ('CLK', '店员') on conflict do nothing; "
                     "insert into tbRoleRight (role_no, model_no, allow_run, allow_data) values ('CLK', 'frmGoodsSale', -1, 0) "
                     "  on conflict do nothing; "
                     "insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, role_no) "
                     "  values ('S2', '店员', crypt('clk-pass', gen_salt('bf', 4)), 'D010101', 'CLK') on conflict do nothing; "
                     "insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_type_no, "
                     "  stock_manage_no, is_single, status, wgt, metal_wgt, label_prc, sale_wage, cost) values "
                     "  ('K9', 'G1', '足金戒指', '01', 'AU', 'R', 1, 4, -1, 0, 2, 2, 1200, 10, 600); "
                     "insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, is_single, qty, wgt, metal_wgt, cost) values "
                     "  ('K9', 'D010101', 'C1', 'C1T1', -1, 1, 2, 2, 600);"),
                                     &err),
                 qPrintable(err));
        tav::ScopedRecordingDialogs rec;
        rec->activationGap = true;
        rec->messagesTakeKeyboard = true;
        auto* sale = new frmGoodsSale;
        sale->setAttribute(Qt::WA_DeleteOnClose, false);
        sale->resize(1400, 800);
        sale->show();
        QApplication::setActiveWindow(sale);
        QTest::qWait(20);
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        QWidget* date = user::find(sale, QStringLiteral("dateData"), 0);

        // 主管授权: the clerk S2 refused, then S1, all by keys
        QStringList seen;
        rec->dialogActions.push_back([&](QDialog& d) {
            const std::pair<const char*, const char*> tries[] = {{"S2", "clk-pass"}, {"S1", "sup-pass"}};
            for (const auto& [user, password] : tries) {
                QVERIFY2(d.isAncestorOf(user::focused()), qPrintable(user::focusedName()));
                QVERIFY(user::typeHere(QString::fromLatin1(user)));
                QVERIFY(user::press(Qt::Key_Return));
                QVERIFY(user::typeHere(QString::fromLatin1(password)));
                QVERIFY(user::press(Qt::Key_Return));
                // the desktop gives the dialog the keyboard back after the box (closed, it is over)
                if (d.isVisible())
                    QTest::qWait(20);
                seen << (d.isVisible() ? user::focusedName() : QStringLiteral("closed"));
            }
        });
        QVERIFY(user::command(sale, QStringLiteral("cmdAllowEditDate")));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().GetLocalMessage(52002)});
        QCOMPARE(seen, (QStringList{QStringLiteral("txtUserNo"), QStringLiteral("closed")}));
        QTest::qWait(20);
        QVERIFY(user::whyNotUsable(date, true).isEmpty());
        QVERIFY2(user::focused() == date || date->isAncestorOf(user::focused()), qPrintable(user::focusedName()));

        // 旧料回收 given up: the goods stay shown
        tav::Grid* metal = sale->findChild<tav::Grid*>(QStringLiteral("listMetal"));
        QVERIFY(metal);
        rec->clear();
        rec->dialogActions.push_back([](QDialog& d) {
            QTRY_VERIFY(d.isAncestorOf(QApplication::focusWidget()));
            QVERIFY(user::press(Qt::Key_Escape));
        });
        QVERIFY(user::command(sale, QStringLiteral("cmdReturnMetal")));
        QTest::qWait(20);
        QVERIFY(sale->listGrid()->isVisible());
        QVERIFY(!metal->isVisible());

        // 旧料回收: a code of no piece, then the old gold's code typed over it
        rec->clear();
        rec->dialogActions.push_back([&](QDialog& d) {
            QTRY_VERIFY(d.isAncestorOf(QApplication::focusWidget()));
            QVERIFY(user::typeHere(QStringLiteral("AU")));
            QVERIFY(user::press(Qt::Key_Return));
            QTest::qWait(20);
            QVERIFY2(rec->texts().size() == 1, qPrintable(rec->texts().join(u'|')));
            QVERIFY2(user::focused() == user::find(&d, QStringLiteral("txtData"), 0), qPrintable(user::focusedName()));
            QVERIFY(user::typeHere(QStringLiteral("MTR")));
            QVERIFY(user::press(Qt::Key_Return));
            QVERIFY(user::typeHere(QStringLiteral("2")));
            for (int i = 0; i < 8 && user::focused() != user::find(&d, QStringLiteral("tcbData"), 0); ++i)
                QVERIFY(user::press(Qt::Key_Return));
            for (int combo = 0; combo < 2; ++combo) {
                QVERIFY2(user::focused() == user::find(&d, QStringLiteral("tcbData"), combo),
                         qPrintable(user::focusedName() + rec->texts().join(u'|')));
                QVERIFY(user::press(Qt::Key_Down));
                QVERIFY(user::press(Qt::Key_Return));
            }
            QCOMPARE(user::focusedName(), QStringLiteral("cmdsure"));
            QVERIFY(user::press(Qt::Key_Return));
            QVERIFY(!d.isVisible());
        });
        QVERIFY(user::command(sale, QStringLiteral("cmdReturnMetal")));
        QCOMPARE(rec->dialogsShown, QStringList{QStringLiteral("frmGoodsSaleMetal")});
        QVERIFY(rec->texts().first().contains(QStringLiteral("AU")));
        QCOMPARE(user::cellText(metal, 0, QStringLiteral("ser_no")), QStringLiteral("MTR"));
        // the line taken is shown, and the keyboard is back in the sale's scan box
        QVERIFY(metal->isVisible());
        QTest::qWait(20);
        QCOMPARE(user::focused(), static_cast<QWidget*>(sale->ScanBox()));
        // the next piece scanned: its line is shown with the goods
        rec->clear();
        QVERIFY(user::typeHere(QStringLiteral("K9")));
        rec->dialogActions.push_back([](QDialog&) {
            for (int i = 0; i < 4; ++i)
                QVERIFY(user::press(Qt::Key_Return));
        });
        QVERIFY(user::press(Qt::Key_Return));
        QTest::qWait(20);
        QCOMPARE(user::cellText(sale->listGrid(), 0, QStringLiteral("ser_no")), QStringLiteral("K9"));
        QVERIFY(sale->listGrid()->isVisible());
        QVERIFY(!metal->isVisible());
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QVERIFY2(user::focused() == sale->ScanBox(), qPrintable(user::focusedName()));
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::press(Qt::Key_Escape));
        delete sale;
    }

    // 旧料回收: the name beside the code is the found code's only. A code of no piece typed over the
    // old gold's, by Enter or by Tab, is refused naming that code, the old name goes, and the keyboard
    // is back on the code with it selected; typing anew replaces it.
    void tradeInCodeRefusedTakesItsNameAway()
    {
        tav::ScopedRecordingDialogs rec;
        rec->activationGap = true;
        rec->messagesTakeKeyboard = true;
        auto* sale = new frmGoodsSale;
        sale->setAttribute(Qt::WA_DeleteOnClose, false);
        sale->resize(1400, 800);
        sale->show();
        QApplication::setActiveWindow(sale);
        QTest::qWait(20);
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        QStringList seen;
        rec->dialogActions.push_back([&](QDialog& d) {
            QTRY_VERIFY(d.isAncestorOf(QApplication::focusWidget()));
            auto* code = qobject_cast<QLineEdit*>(user::find(&d, QStringLiteral("txtData"), 0));
            auto* name = qobject_cast<QLineEdit*>(user::find(&d, QStringLiteral("txtData"), 1));
            QVERIFY(code && name);
            QVERIFY(user::typeHere(QStringLiteral("MTR")));
            QVERIFY(user::press(Qt::Key_Return));
            QCOMPARE(name->text(), QStringLiteral("旧金"));
            for (const auto key : {Qt::Key_Return, Qt::Key_Tab}) {
                QVERIFY(user::focus(code));
                code->selectAll();
                rec->clear();
                QVERIFY(user::typeHere(QStringLiteral("NOPE7")));
                QCOMPARE(name->text(), QString()); // typing lets go of the old code's name
                QVERIFY(user::press(key));
                QTest::qWait(20);
                seen << rec->texts().join(u'|') + u'/' + user::focusedName() + u'/' + code->selectedText() + u'/'
                            + name->text();
            }
            // the right code typed over the refused one takes its name again
            QVERIFY(user::typeHere(QStringLiteral("MTR")));
            QVERIFY(user::press(Qt::Key_Return));
            QCOMPARE(code->text() + name->text(), QStringLiteral("MTR旧金"));
            QVERIFY(user::press(Qt::Key_Escape));
        });
        QVERIFY(user::command(sale, QStringLiteral("cmdReturnMetal")));
        const QString refused = SharedHelper().BuildMessage(QStringLiteral("main.serNo.notExists"), {QStringLiteral("NOPE7")});
        QCOMPARE(seen, QStringList(2, refused + QStringLiteral("/txtData/NOPE7/")));
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::press(Qt::Key_Escape));
        delete sale;
    }

    // 旧料回收 by Enter alone: the code, the figures, then the counter and the tray; Enter on a counter
    // or tray not chosen yet moves on and never presses 确定 by itself; 确定 without a tray says so with
    // the keyboard in the counter (none chosen) or the tray.
    void tradeInEnterWalksToThePlace()
    {
        tav::ScopedRecordingDialogs rec;
        rec->activationGap = true;
        rec->messagesTakeKeyboard = true;
        auto* sale = new frmGoodsSale;
        sale->setAttribute(Qt::WA_DeleteOnClose, false);
        sale->resize(1400, 800);
        sale->show();
        QApplication::setActiveWindow(sale);
        QTest::qWait(20);
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        QStringList walk;
        QString atRefusal;
        rec->dialogActions.push_back([&](QDialog& d) {
            QTRY_VERIFY(d.isAncestorOf(QApplication::focusWidget()));
            QVERIFY(user::typeHere(QStringLiteral("MTR")));
            QVERIFY(user::press(Qt::Key_Return));
            QVERIFY(user::typeHere(QStringLiteral("2")));
            for (int i = 0; i < 12 && user::focusedName() != u"cmdsure" && d.isVisible(); ++i) {
                walk << user::focusedName() + QString::number(user::focused()->property("index").toInt());
                QVERIFY(user::press(Qt::Key_Return));
            }
            QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
            QCOMPARE(user::focusedName(), QStringLiteral("cmdsure"));
            QVERIFY(user::press(Qt::Key_Return)); // 确定 without a place
            QTest::qWait(20);
            atRefusal = rec->texts().join(u'|') + u'/' + user::focusedName()
                        + QString::number(user::focused()->property("index").toInt());
            for (int combo = 0; combo < 2; ++combo) {
                QVERIFY2(user::focused() == user::find(&d, QStringLiteral("tcbData"), combo), qPrintable(user::focusedName()));
                QVERIFY(user::press(Qt::Key_Down));
                QVERIFY(user::press(Qt::Key_Return));
            }
            QCOMPARE(user::focusedName(), QStringLiteral("cmdsure"));
            QVERIFY(user::press(Qt::Key_Return));
            QVERIFY(!d.isVisible());
        });
        QVERIFY(user::command(sale, QStringLiteral("cmdReturnMetal")));
        QCOMPARE(walk.first(), QStringLiteral("numdata0"));
        QVERIFY2(walk.indexOf(QStringLiteral("numdata4")) < walk.indexOf(QStringLiteral("tcbData0"))
                     && walk.indexOf(QStringLiteral("tcbData0")) < walk.indexOf(QStringLiteral("tcbData1"))
                     && walk.last() == u"tcbData1",
                 qPrintable(walk.join(u' ')));
        QCOMPARE(atRefusal, SharedHelper().BuildMessage(QStringLiteral("goodsSale.return.selectBox")) + QStringLiteral("/tcbData0"));
        tav::Grid* metal = sale->findChild<tav::Grid*>(QStringLiteral("listMetal"));
        QCOMPARE(user::cellText(metal, 0, QStringLiteral("ser_no")), QStringLiteral("MTR"));
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::press(Qt::Key_Escape));
        delete sale;
    }

    // At 1024x768 with the module tree open, the salesmen beside the goods show each salesman's name
    // and share in full, not a number and a cut code.
    void salesmenReadAtTheSmallScreen()
    {
        tav::ScopedRecordingDialogs rec;
        frmMDImain main;
        windowwalk::showMain(main, QSize(1024, 768));
        QApplication::setActiveWindow(&main);
        QVERIFY(main.tvModels()->isVisible());
        QTreeWidget* tree = main.tvModels();
        QTreeWidgetItem* node = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == u"frmGoodsSale")
                node = *it;
        QVERIFY(node);
        QVERIFY(user::clickItem(tree, tree->indexFromItem(node)));
        QVERIFY(user::press(Qt::Key_Return));
        QTest::qWait(20);
        auto* sale = qobject_cast<frmGoodsSale*>(windowwalk::mdiWindow(main, QStringLiteral("frmGoodsSale")));
        QVERIFY(sale && sale->isVisible());
        QVERIFY(user::click(sale, QStringLiteral("cmdadd")));
        rec->dialogActions.push_back([](QDialog& d) {
            QVERIFY(user::type(&d, QStringLiteral("txtempl_no"), QStringLiteral("S1")));
            QVERIFY(user::press(Qt::Key_Return));
            QVERIFY(user::click(&d, QStringLiteral("cmdOK")));
        });
        QVERIFY(user::command(sale, QStringLiteral("cmdSaleMan"))); // by its button, or "»" where it is folded
        tav::Grid* men = sale->GridNamed(QStringLiteral("ListMan"));
        QCOMPARE(user::cellText(men, 0, QStringLiteral("sale_man_name")), QStringLiteral("店长"));
        QApplication::processEvents();
        QTableView* view = nullptr;
        for (QTableView* v : men->findChildren<QTableView*>())
            if (v->isVisible() && !view)
                view = v;
        QVERIFY(view);
        for (const char* field : {"sale_man_name", "sale_rate"}) {
            const int column = men->columnIndex(QString::fromLatin1(field));
            QVERIFY(men->isColumnVisible(column));
            const QRect cell = view->visualRect(view->model()->index(0, column));
            const QString text = user::cellText(men, 0, QString::fromLatin1(field));
            QVERIFY2(view->viewport()->rect().contains(cell), field);
            QVERIFY2(cell.width() > view->fontMetrics().horizontalAdvance(text), qPrintable(text));
            const QString caption = men->column(column)->caption();
            QVERIFY2(cell.width() > view->fontMetrics().horizontalAdvance(caption), qPrintable(caption));
        }
        // the salesman's number is the bill's, not what the list shows
        QVERIFY(!men->isColumnVisible(men->columnIndex(QStringLiteral("empl_no"))));
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(sale, QStringLiteral("cmdCancel")));
        sale->setAttribute(Qt::WA_DeleteOnClose);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(sale->parentWidget()))
            sub->close();
        // the picker keeps the shop's salesmen of this test's database: the next test reads its own
        delete FormRegistry::instance().Window(QStringLiteral("frmGoodsSaleMan"));
    }

    // At 1024x768 with the module tree open, a line just scanned shows its price and amount without
    // scrolling sideways, whatever the last sale left the grid scrolled to.
    void saleLineReadAtTheSmallScreen()
    {
        tav::ScopedRecordingDialogs rec;
        frmMDImain main;
        windowwalk::showMain(main, QSize(1024, 768));
        QApplication::setActiveWindow(&main);
        main.ShowModels(QStringLiteral("frmGoodsSale"));
        QTest::qWait(20);
        auto* sale = qobject_cast<frmGoodsSale*>(windowwalk::mdiWindow(main, QStringLiteral("frmGoodsSale")));
        QVERIFY(sale && sale->isVisible());
        for (QScrollBar* bar : sale->findChildren<QScrollBar*>(QStringLiteral("hbar")))
            if (bar->isVisible())
                bar->setValue(bar->maximum());
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        QVERIFY(user::typeHere(QStringLiteral("P1")));
        rec->dialogActions.push_back([](QDialog&) {
            for (int i = 0; i < 4; ++i)
                QVERIFY(user::press(Qt::Key_Return));
        });
        QVERIFY(user::press(Qt::Key_Return));
        QTest::qWait(20);
        tav::Grid* goods = sale->listGrid();
        QCOMPARE(user::cellText(goods, 0, QStringLiteral("ser_no")), QStringLiteral("P1"));
        QVERIFY(goods->isVisible());
        QApplication::processEvents();
        // the line's label price and its metal's part follow its amount, as on the receipt
        QCOMPARE(goods->columnOrder(goods->columnIndex(QStringLiteral("amt"))) + 1,
                 goods->columnOrder(goods->columnIndex(QStringLiteral("label_prc"))));
        QCOMPARE(goods->columnOrder(goods->columnIndex(QStringLiteral("label_prc"))) + 1,
                 goods->columnOrder(goods->columnIndex(QStringLiteral("metal_amt"))));
        for (const char* field : {"ser_no", "sale_prc", "amt"}) {
            const int column = goods->columnIndex(QString::fromLatin1(field));
            QVERIFY(goods->isColumnVisible(column));
            const QString text = user::cellText(goods, 0, QString::fromLatin1(field));
            bool readable = false;
            QString seen;
            for (QTableView* view : goods->findChildren<QTableView*>()) {
                if (!view->isVisible() || view->isColumnHidden(column))
                    continue;
                const QRect cell = view->visualRect(view->model()->index(0, column));
                seen += QStringLiteral("[%1,%2 in %3] ").arg(cell.left()).arg(cell.width()).arg(view->viewport()->width());
                readable = readable
                           || (view->viewport()->rect().contains(cell)
                               && cell.width() > view->fontMetrics().horizontalAdvance(text));
            }
            QVERIFY2(readable, qPrintable(QString::fromLatin1(field) + u' ' + text + u' ' + seen));
        }
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::press(Qt::Key_Escape));
        sale->setAttribute(Qt::WA_DeleteOnClose);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(sale->parentWidget()))
            sub->close();
    }
};

QTEST_MAIN(TestGoodsSaleKeyboard)
#include "tst_goodssale_keyboard.moc"
