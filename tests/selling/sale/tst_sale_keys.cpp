// The sale windows' keyboard at the counter: Tab leaves the lines in one press and reaches the sale's
// commands; a tray picked from its cell's list by F4 and Enter is the cell's value (the arrows move on,
// Esc keeps it); a refused scan stays in the scan box selected, so that the next scan replaces it.

#include "BoundText.h"
#include "CheckoutRegistration.h"
#include "GoodsSaleRegistration.h"
#include "Grid.h"
#include "GridColumn.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "SaleFixture.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmGoodsSale.h"
#include "frmGoodsSelfSale.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// A second tray on the counter; a piece taken over without stock (its line names no tray yet); a piece
// in stock at another shop only.
const char* const kMoreSql = R"SQL(
set role tavaro_owner;
insert into tbStoreBox (no, name, parent_no, seq_no, kind) values ('C1T2', '二号盘', 'C1', 2, 1);
insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_type_no, stock_manage_no,
                     is_single, status, wgt, metal_wgt, label_prc, sale_wage, cost) values
  ('PS1', 'G1', '足金吊坠', '01', 'AU', 'R', 0, 0, -1, 1, 2, 2, 900, 0, 500),
  ('PB1', 'G1', '足金戒指', '01', 'AU', 'R', 1, 4, -1, 0, 2, 2, 1200, 10, 600);
insert into tbStoreBox (no, name, parent_no, seq_no, kind) values
  ('B1', '分店柜', 'D010102', 1, 0), ('B1T1', '分店盘', 'B1', 1, 1);
insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, is_single, qty, wgt, metal_wgt, cost) values
  ('PB1', 'D010102', 'B1', 'B1T1', -1, 1, 2, 2, 600);
)SQL";

template <class W> std::unique_ptr<W> shown(QSize size)
{
    auto w = std::make_unique<W>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(size);
    w->show();
    QApplication::setActiveWindow(w.get());
    QTest::qWait(20);
    return w;
}

// The scan box's text as typed and taken with Enter.
bool scan(const QString& code)
{
    return user::typeHere(code) && user::press(Qt::Key_Return);
}

} // namespace

class TestSaleKeys : public QObject
{
    Q_OBJECT
    QString db;

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(sale_fixture::kSql), &err), qPrintable(err));
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kMoreSql), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        QVERIFY(!testdb::login().isEmpty());
        SetOperatorNo(QStringLiteral("ADMIN"));
        ReleaseSharedHelper();
        RegisterGoodsSaleWindows();
        RegisterCheckoutWindows();
    }

    void cleanupTestCase() { testdb::logout(); }

    // At a small screen, with two lines: Tab from the scan box goes into the lines and out of them at
    // the next press, on through the salesmen to the function bar's "»"; Shift+Tab from the lines goes
    // back to the scan box; Enter still walks a line's cells.
    void tabLeavesTheSaleLinesAtOnce()
    {
        tav::ScopedRecordingDialogs rec;
        rec->activationGap = true;
        auto w = shown<frmGoodsSale>(QSize(1000, 700));
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        QCOMPARE(user::focused(), static_cast<QWidget*>(w->ScanBox()));
        for (const char* code : {"P2", "P3"})
            QVERIFY(scan(QString::fromLatin1(code))); // the line dialog closed: the policy's figures
        tav::Grid* g = w->listGrid();
        QCOMPARE(g->model()->dataRowCount(), 2);

        QVERIFY(user::focus(w->ScanBox()));
        QStringList walk;
        for (int i = 0; i < 12 && !(user::focusedName() == u"overflow" && user::focused()->isVisible());
             ++i) {
            QVERIFY(user::press(Qt::Key_Tab));
            walk << user::focusedName();
        }
        QVERIFY2(user::focusedName() == u"overflow", qPrintable(walk.join(u' ')));
        QCOMPARE(walk.first(), QStringLiteral("listGrid"));
        QVERIFY2(walk.count(QStringLiteral("listGrid")) == 1 && walk.contains(QStringLiteral("ListMan")),
                 qPrintable(walk.join(u' ')));
        QVERIFY2(walk.size() <= 10, qPrintable(walk.join(u' ')));

        // from a cell deep in the lines, being typed in: the value goes in, the keyboard goes on
        QStringList entry;
        for (int c = 0; c < g->columnCount(); ++c)
            if (g->isColumnVisible(c) && g->column(c)->allowFocus() && !g->column(c)->isLocked())
                entry << g->column(c)->dataField();
        QVERIFY(entry.contains(QStringLiteral("remark")));
        QVERIFY(user::typeCell(g, 1, QStringLiteral("remark"), QStringLiteral("刻字"), Qt::Key_Tab));
        QVERIFY2(!g->isAncestorOf(user::focused()), qPrintable(user::focusedName()));
        QCOMPARE(user::cellText(g, 1, QStringLiteral("remark")), QStringLiteral("刻字"));
        QVERIFY(user::clickCell(g, 1, QStringLiteral("remark")));
        QVERIFY(user::press(Qt::Key_Tab, Qt::ShiftModifier));
        QCOMPARE(user::focused(), static_cast<QWidget*>(w->ScanBox()));
        // Enter walks the cells a cashier types into
        QVERIFY(user::clickCell(g, 0, entry.first()));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(g->currentRow(), 0);
        QVERIFY(g->isAncestorOf(user::focused()));
        QVERIFY(g->currentColumn() != g->columnIndex(entry.first()));

        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(w.get(), QStringLiteral("cmdCancel")));
    }

    // The tray cell of a line, in each sale window that has one: F4, the arrows to a tray, Enter (or a
    // click on it): the tray is the line's, the editor closed; Right moves to the next cell, and Esc
    // there never takes the pick back.
    void trayPickedFromTheListIsTaken_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("byClick");
        QTest::newRow("零售单, Enter") << "frmGoodsSale" << false;
        QTest::newRow("零售单, click") << "frmGoodsSale" << true;
        QTest::newRow("自助销售单, Enter") << "frmGoodsSelfSale" << false;
        QTest::newRow("自助销售单, click") << "frmGoodsSelfSale" << true;
    }
    void trayPickedFromTheListIsTaken()
    {
        QFETCH(QString, window);
        QFETCH(bool, byClick);
        tav::ScopedRecordingDialogs rec;
        rec->activationGap = true;
        std::unique_ptr<BillWindow> w;
        if (window == u"frmGoodsSale") {
            auto sale = shown<frmGoodsSale>(QSize(1400, 800));
            QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
            QVERIFY(scan(QStringLiteral("PS1"))); // no stock: its line names no tray yet
            w = std::move(sale);
        } else {
            auto self = shown<frmGoodsSelfSale>(QSize(1400, 800));
            QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
            QVERIFY(
                user::editCell(self->listGrid(), 0, QStringLiteral("goods_name"), QStringLiteral("金吊坠")));
            w = std::move(self);
        }
        tav::Grid* g = w->listGrid();
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(user::cellText(g, 0, QStringLiteral("box_name")), QString());
        QVERIFY(user::clickCell(g, 0, QStringLiteral("box_name")));
        QVERIFY(user::press(Qt::Key_F4));
        QComboBox* combo = nullptr;
        for (QWidget* f = user::focused(); f && !combo; f = f->parentWidget())
            combo = qobject_cast<QComboBox*>(f);
        QVERIFY(combo);
        QAbstractItemView* list = combo->view();
        QTRY_VERIFY(list->isVisible());
        const int tray = combo->findText(QStringLiteral("二号盘"));
        QVERIFY2(tray >= 0, qPrintable(window));
        if (byClick) {
            const QModelIndex at = list->model()->index(tray, combo->modelColumn());
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(at).center());
        } else {
            for (int i = 0; i < 10 && list->currentIndex().row() != tray; ++i)
                QTest::keyClick(list, Qt::Key_Down);
            QCOMPARE(list->currentIndex().row(), tray);
            QTest::keyClick(list, Qt::Key_Return);
        }
        QTRY_VERIFY(!g->isEditing());
        QCOMPARE(user::cellText(g, 0, QStringLiteral("box_name")), QStringLiteral("二号盘"));
        QCOMPARE(g->model()->text(0, g->columnIndex(QStringLiteral("box_no"))).trimmed(),
                 QStringLiteral("C1T2"));
        QVERIFY(g->isAncestorOf(user::focused()));
        const int box = g->columnIndex(QStringLiteral("box_name"));
        QVERIFY(user::press(Qt::Key_Right));
        QCOMPARE(g->currentRow(), 0);
        QVERIFY(g->currentColumn() != box);
        QVERIFY(!g->isEditing());
        // Esc there is the bill's step back: asked, No, and the tray stays
        rec->clear();
        rec->replies = {tav::MsgReply::No};
        QVERIFY(user::press(Qt::Key_Escape));
        QTest::qWait(20);
        QCOMPARE(user::cellText(g, 0, QStringLiteral("box_name")), QStringLiteral("二号盘"));
        QVERIFY2(rec->texts().join(u'|').indexOf(QStringLiteral("第1行")) < 0,
                 qPrintable(rec->texts().join(u'|')));
        QVERIFY(w->Handler().IsNew());

        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(w.get(), window == u"frmGoodsSale" ? QStringLiteral("cmdCancel")
                                                               : QStringLiteral("cmdcancel")));
    }

    // Whatever refuses a scan, the code stays in the scan box selected, as after a good scan: the next
    // code scanned replaces it and gives its line.
    void refusedScanIsReplacedByTheNext_data()
    {
        QTest::addColumn<QString>("first"); // scanned before, as a line of the bill
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("arg");
        const auto row = [](const char* name, const char* first, const char* refused, const char* message,
                            const char* arg) {
            QTest::newRow(name) << QString::fromLatin1(first) << QString::fromLatin1(refused)
                                << QString::fromLatin1(message) << QString::fromLatin1(arg);
        };
        row("unknown code", "", "9977", "main.serNo.notExists", "9977");
        row("a piece on the bill already", "P2", "P2", "main.singleSerNo.remainExit", "P2");
        row("no stock", "", "NOSTOCK", "main.goods.noStock", "");
        row("another shop's piece", "", "PB1", "main.goods.noStock", "");
    }
    void refusedScanIsReplacedByTheNext()
    {
        QFETCH(QString, first);
        QFETCH(QString, refused);
        QFETCH(QString, message);
        QFETCH(QString, arg);
        tav::ScopedRecordingDialogs rec;
        rec->activationGap = true;
        rec->messagesTakeKeyboard = true;
        auto w = shown<frmGoodsSale>(QSize(1400, 800));
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        tav::Grid* g = w->listGrid();
        if (!first.isEmpty())
            QVERIFY(scan(first));
        const int lines = g->model()->dataRowCount();
        rec->clear();
        QVERIFY(scan(refused));
        QTest::qWait(20);
        QCOMPARE(rec->texts().size(), 1);
        if (!arg.isEmpty())
            QCOMPARE(rec->texts().first(), SharedHelper().BuildMessage(message, {arg}));
        QCOMPARE(g->model()->dataRowCount(), lines);
        QCOMPARE(user::focused(), static_cast<QWidget*>(w->ScanBox()));
        QCOMPARE(w->ScanBox()->selectedText(), refused);

        rec->clear();
        QVERIFY(scan(QStringLiteral("P3")));
        QTest::qWait(20);
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(g->model()->dataRowCount(), lines + 1);
        QCOMPARE(user::cellText(g, lines, QStringLiteral("ser_no")), QStringLiteral("P3"));
        QCOMPARE(w->ScanBox()->selectedText(), QStringLiteral("P3"));

        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(w.get(), QStringLiteral("cmdCancel")));
    }
};

QTEST_MAIN(TestSaleKeys)
#include "tst_sale_keys.moc"
