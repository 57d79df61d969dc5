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
#include <QMdiArea>
#include <QMdiSubWindow>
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
                 QStringLiteral("15010.00")); // 5 g at 3000 and 10 labour

        QVERIFY(user::press(Qt::Key_S, Qt::ControlModifier));
        QVERIFY2(sale->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString bill = sale->KeyControl()->text().trimmed();
        QVERIFY(bill.startsWith(u"XS"));

        // the settlement: two tenders typed, each booked as typed when Enter takes it, then Ctrl+Enter saves
        QStringList seen;
        rec->dialogActions.push_back([&](QDialog& d) {
            seen << user::focusedName();
            QVERIFY(user::typeHere(QStringLiteral("10000")));
            QVERIFY(user::press(Qt::Key_Return));
            QVERIFY(user::typeHere(QStringLiteral("5010")));
            QVERIFY(user::press(Qt::Key_Return));
            QVERIFY(user::press(Qt::Key_Return, Qt::ControlModifier));
            seen << (d.isVisible() ? QStringLiteral("open") : QStringLiteral("closed"));
        });
        QVERIFY(user::press(Qt::Key_F12));
        QCOMPARE(seen, (QStringList{QStringLiteral("numdata"), QStringLiteral("closed")}));
        QCOMPARE(scalar("select string_agg(amt::numeric(18,2)::text, ' ' order by seq_no) from tbGoodsSaleAccount_dtl "
                        "where bill_no = $1", {bill}),
                 QStringLiteral("10000.00 5010.00"));

        QVERIFY(user::press(Qt::Key_F9));
        QCOMPARE(scalar("select check_status from tbGoodsSale where bill_no = $1", {bill}), QStringLiteral("1"));
        QCOMPARE(scalar("select count(*) from tbGoodsStock where ser_no = 'P1'"), QStringLiteral("0"));
        QCOMPARE(scalar("select coalesce(sum(amount), 0)::numeric(18,2)::text from tbFAccountFlow where bill_no = $1", {bill}),
                 QStringLiteral("15010.00"));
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
};

QTEST_MAIN(TestGoodsSaleKeyboard)
#include "tst_goodssale_keyboard.moc"
