// The transfer and receiving-check windows on their roads: the transfer's scans and save as the
// sending shop's manager; the check-in's marks and running totals under every sequence of scans,
// checks of all lines, deletions and loads; what a bill shown in VIEW refuses; and the incoming list
// handing a transfer to its check window, which then receives it, and handing nothing to a check
// window that was saved or closed.

#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundText.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmGoodsCheckIn.h"
#include "frmGoodsMove.h"
#include "frmQueryGoodsMove.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTableView>
#include <QTest>

#include <algorithm>

namespace {

const QString NotInEditMode = QString::fromUtf8("不允许此操作，请在编辑或新建状态下进行此操作");

void click(QWidget& w, const char* button)
{
    auto* b = w.findChild<QAbstractButton*>(QString::fromLatin1(button));
    QVERIFY2(b, button);
    QVERIFY(user::click(b));
}

template <typename W> std::unique_ptr<W> open()
{
    auto w = std::make_unique<W>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1300, 700);
    w->show();
    QApplication::setActiveWindow(w.get());
    return w;
}

QString cell(const tav::Grid& g, int row, const char* field)
{
    return g.model()->text(row, g.columnIndex(QString::fromLatin1(field))).trimmed();
}

// The lines of a grid: its rows with a key.
int keyed(const tav::Grid& g, const char* key)
{
    const int column = g.columnIndex(QString::fromLatin1(key));
    int n = 0;
    for (int r = 0; r < g.model()->rowCount(); ++r)
        n += g.model()->isBlank(r, column) ? 0 : 1;
    return n;
}

// The rows a list field shows when the user opens it (F4), each as the texts of its shown columns;
// the list is closed again.
QStringList offered(QWidget* combo)
{
    QStringList rows;
    if (!user::focus(combo) || !user::press(Qt::Key_F4))
        return rows;
    QWidget* popup = QApplication::activePopupWidget();
    auto* view = popup ? popup->findChild<QTableView*>() : nullptr;
    for (int r = 0; view && r < view->model()->rowCount(); ++r) {
        QStringList shown;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (!view->isColumnHidden(c))
                shown << view->model()->index(r, c).data().toString().trimmed();
        rows << shown.join(u' ');
    }
    user::press(Qt::Key_Escape);
    return rows;
}

bool offers(const QStringList& rows, const QString& text)
{
    return std::any_of(rows.begin(), rows.end(),
                       [&text](const QString& row) { return row.split(u' ').contains(text); });
}

tav::Decimal number(const QString& text)
{
    return tav::Decimal::parse(text.trimmed()).value_or(tav::Decimal::overflow());
}

} // namespace

class TestTransferWindow : public QObject
{
    Q_OBJECT
    QString db;

    void as(const QString& empl)
    {
        QVERIFY(!testdb::login(empl, testdb::env().demoPassword).isEmpty());
        SetOperatorNo(empl);
        SetOperatorName(empl);
    }

    QString scalar(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values).toString();
    }

    static void scan(frmGoodsCheckIn& w, const QString& serial, const char* button = "cmdOK")
    {
        QVERIFY(user::type(w.ScanBox(), serial));
        click(w, button);
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase(QStringLiteral("demo"));
        QCOMPARE(testdb::connectShared(db), 1);
    }

    void transferTakesScannedPiecesOfTheSender()
    {
        as("E0001");
        tav::ScopedRecordingDialogs rec;
        auto w = open<frmGoodsMove>();
        click(*w, "cmdadd");
        QCOMPARE(w->Combo(0)->tag(), QStringLiteral("D020101"));
        // the receiving shop is the clerk's to choose: the list's first is nobody's default
        QVERIFY(w->Combo(1)->rowCount() > 0);
        QCOMPARE(w->Combo(1)->tag() + w->Combo(1)->text(), QString());
        const QString piece =
            scalar("select ser_no from tbGoodsStock where dept_no = 'D020101' and is_single <> 0 "
                   "and in_transit_no = '' order by ser_no limit 1");
        tav::Grid& g = *w->listGrid();
        auto scanMove = [&](const QString& text) {
            QVERIFY(user::type(w->ScanBox(), text));
            QVERIFY(user::press(Qt::Key_Return));
        };
        scanMove(QString());
        QCOMPARE(rec->shown.size(), std::size_t(0)); // an empty scan says nothing
        scanMove(piece);
        scanMove(piece.toLower()); // the same single piece again: refused
        scanMove(QStringLiteral("NO-SUCH-PIECE"));
        QCOMPARE(keyed(g, "ser_no"), 1);
        QCOMPARE(cell(g, 0, "ser_no"), piece);
        QCOMPARE(rec->shown.size(), std::size_t(2));

        QVERIFY(user::pick(w->Combo(1), QStringLiteral("D020201")));
        QCOMPARE(w->Combo(1)->tag(), QStringLiteral("D020201"));
        // a stale number the save renumbers
        g.model()->setText(0, g.columnIndex(u"seq_no"), QStringLiteral("7"));
        rec->clear();
        click(*w, "cmdsave");
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join('|')));
        const QString bill = w->KeyControl()->text().trimmed();
        QCOMPARE(
            scalar(
                "select string_agg(seq_no || ':' || ser_no || ':' || in_dept_no, ',') from tbGoodsMove_dtl "
                "join tbGoodsMove using (bill_no) where bill_no = $1",
                {bill}),
            QStringLiteral("1:%1:D020201").arg(piece));

        // a shown bill takes no scanned lines: its scan box is closed and says why
        QVERIFY(!user::whyNotUsable(w->ScanBox(), true).isEmpty());
        QVERIFY(!user::whyNotUsable(w->Button("cmdOK"), false).isEmpty());
        QCOMPARE(w->ScanBox()->toolTip(), NotInEditMode);
        QCOMPARE(keyed(g, "ser_no"), 1);

        click(*w, "cmdedit");
        QVERIFY(w->Handler().IsUpdate());
        QVERIFY(!w->Combo(0)->isEnabled()); // the sender of a saved transfer stays
        QVERIFY(w->Combo(1)->isEnabled());
        click(*w, "cmdcancel");
    }

    // The receiving list, as the clerk opens it, offers every department but the sender and follows
    // the sender when the head office changes it: a receiver that became the sender is unchosen, one
    // that did not stays.
    void receivingListLeavesOutTheSender()
    {
        as("E0010");
        tav::ScopedRecordingDialogs rec;
        auto w = open<frmGoodsMove>();
        click(*w, "cmdadd");
        QCOMPARE(w->Combo(0)->tag(), QStringLiteral("D010101"));
        const QString head = w->Combo(0)->text();
        QVERIFY(!head.isEmpty());
        QStringList rows = offered(w->Combo(1));
        QVERIFY2(!offers(rows, head) && offers(rows, QStringLiteral("天河店")), qPrintable(rows.join(u'|')));
        QVERIFY(user::pick(w->Combo(1), QStringLiteral("天河店")));

        QVERIFY(user::pick(w->Combo(0), QStringLiteral("天河店")));
        QVERIFY(user::press(Qt::Key_Tab));
        QCOMPARE(w->Combo(0)->tag(), QStringLiteral("D020101"));
        QCOMPARE(w->Combo(1)->tag() + w->Combo(1)->text(), QString());
        rows = offered(w->Combo(1));
        QVERIFY2(!offers(rows, QStringLiteral("天河店")) && offers(rows, head), qPrintable(rows.join(u'|')));
        QVERIFY(user::pick(w->Combo(1), QStringLiteral("福田店")));

        QVERIFY(user::pick(w->Combo(0), head));
        QCOMPARE(w->Combo(1)->tag(), QStringLiteral("D020201"));
        QCOMPARE(w->Combo(1)->text(), QStringLiteral("福田店"));
        QVERIFY(!offers(offered(w->Combo(1)), head));
        QCOMPARE(rec->shown.size(), std::size_t(0));
        rec->replies.push_back(tav::MsgReply::Yes);
        click(*w, "cmdcancel");
    }

    // The running totals always equal the quantity and weight of the marked lines, each line once.
    void totalsFollowTheMarkedLines_data()
    {
        QTest::addColumn<QString>("lines");     // serial:qty:wgt, …
        QTest::addColumn<QStringList>("steps"); // scan S, unusual S, all, unusualall, del N, load
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("wgt");
        QTest::addColumn<int>("notFound"); // scans answered "no unmarked line"
        QTest::newRow("second scan of one serial") << "A:1:2.5" << QStringList{"scan A", "scan A"} << "1"
                                                   << "2.5" << 1;
        QTest::newRow("check all after a scan, twice")
            << "B:1:2.5,B:1:2.5,B:1:2.5" << QStringList{"scan B", "all", "all"} << "3"
            << "7.5" << 0;
        QTest::newRow("unusual scan of a checked line counts once")
            << "A:1:2.5" << QStringList{"scan A", "unusual A"} << "1"
            << "2.5" << 0;
        QTest::newRow("unusual all after one scan")
            << "A:1:2.5,B:2:4" << QStringList{"scan A", "unusualall"} << "3"
            << "6.5" << 0;
        QTest::newRow("serial on several lines, one line per scan")
            << "B:1:1,B:1:2" << QStringList{"scan b", "scan B", "scan B"} << "2"
            << "3" << 1;
        QTest::newRow("removing a checked line")
            << "A:1:2.5,B:2:4" << QStringList{"scan A", "scan B", "del 0"} << "2"
            << "4" << 0;
        QTest::newRow("removing an unmarked line") << "A:1:2.5,B:2:4" << QStringList{"scan A", "del 1"} << "1"
                                                   << "2.5" << 0;
        QTest::newRow("loading a transfer") << "A:1:2.5" << QStringList{"scan A", "load"} << "0"
                                            << "0" << 0;
        QTest::newRow("check all without serials") << ":1:2" << QStringList{"all"} << "0"
                                                   << "0" << 0;
    }
    void totalsFollowTheMarkedLines()
    {
        QFETCH(QString, lines);
        QFETCH(QStringList, steps);
        QFETCH(QString, qty);
        QFETCH(QString, wgt);
        QFETCH(int, notFound);
        as("E0007");
        tav::ScopedRecordingDialogs rec;
        auto w = open<frmGoodsCheckIn>();
        click(*w, "cmdadd");
        QVERIFY(w->Handler().IsNew());
        QVERIFY(!w->Text(2)->isEnabled()); // the transfer comes from the list only
        tav::GridModel& m = *w->listGrid()->model();
        // the transfer's lines as the incoming list hands them in (the list writes its number too)
        w->Text(2)->setText(QStringLiteral("DB00000001"));
        const QStringList rows = lines.split(',');
        m.setRowCount(int(rows.size()) + 1);
        for (int r = 0; r < rows.size(); ++r) {
            const QStringList v = rows[r].split(':');
            m.setText(r, m.columnIndex(u"ser_no"), v[0]);
            m.setText(r, m.columnIndex(u"qty"), v[1]);
            m.setText(r, m.columnIndex(u"wgt"), v[2]);
        }
        rec->clear();
        for (const QString& step : steps) {
            const QStringList s = step.split(' ');
            if (s[0] == u"scan")
                scan(*w, s[1]);
            else if (s[0] == u"unusual")
                scan(*w, s[1], "cmdUnusualCheck");
            else if (s[0] == u"all")
                click(*w, "cmdCheckAll");
            else if (s[0] == u"unusualall")
                click(*w, "CheckIn_unusual");
            else if (s[0] == u"del") {
                QVERIFY(user::clickCell(w->listGrid(), s[1].toInt(), QStringLiteral("ser_no")));
                click(*w, "cmdDelRow");
            } else if (s[0] == u"load") {
                click(*w, "cmdQueryGoodsMove");
                frmQueryGoodsMove& list = frmQueryGoodsMove::Instance();
                QVERIFY(user::click(&list, QStringLiteral("cmdQuery")));
                QVERIFY(user::doubleClickCell(list.listGrid(), 0, QStringLiteral("bill_no")));
                QCOMPARE(w->Text(2)->text(), QStringLiteral("DB00000001"));
                QVERIFY(!list.isVisible()); // a pick closes the list
            }
        }
        QCoreApplication::processEvents();
        QCOMPARE(number(w->CheckedQtyField()->text()), number(qty));
        QCOMPARE(number(w->CheckedWgtField()->text()), number(wgt));
        // weights with three decimals, as everywhere; both totals refuse typing and look it
        QCOMPARE(w->CheckedWgtField()->text().section(u'.', 1).size(), 3);
        QVERIFY(!w->CheckedQtyField()->text().contains(u'.'));
        for (QWidget* total : {static_cast<QWidget*>(w->CheckedQtyField()), static_cast<QWidget*>(w->CheckedWgtField())})
            QVERIFY(!user::whyNotUsable(total, true).isEmpty() && !total->isEnabled());
        QCOMPARE(int(rec->shown.size()), notFound);
        for (const QString& text : rec->texts())
            QVERIFY2(text.contains(QString::fromUtf8("未验收")), qPrintable(text));
        click(*w, "cmdcancel");
    }

    void emptyScanAndViewAreRefused()
    {
        as("E0007");
        tav::ScopedRecordingDialogs rec;
        auto w = open<frmGoodsCheckIn>();
        QVERIFY(w->Handler().isView());
        tav::GridModel& m = *w->listGrid()->model();
        m.setRowCount(2); // a line of a shown bill
        m.setText(0, m.columnIndex(u"ser_no"), QStringLiteral("A"));
        m.setText(0, m.columnIndex(u"qty"), QStringLiteral("1"));
        // the scan box of a shown bill is closed and says why; its button takes no click
        QVERIFY(!user::whyNotUsable(w->ScanBox(), true).isEmpty());
        QVERIFY(!user::whyNotUsable(w->Button("cmdOK"), false).isEmpty());
        QCOMPARE(w->ScanBox()->toolTip(), NotInEditMode);
        click(*w, "cmdCheckAll");
        click(*w, "cmdQueryGoodsMove");
        QCOMPARE(rec->texts(), (QStringList{NotInEditMode, NotInEditMode}));
        QCOMPARE(cell(*w->listGrid(), 0, "checked"), QString());
        QCoreApplication::processEvents();
        QCOMPARE(number(w->CheckedQtyField()->text()), tav::Decimal(0));

        // Enter in the remark runs the check scan too: with nothing scanned it asks for a code
        click(*w, "cmdadd");
        rec->clear();
        QVERIFY(user::focus(w->Text(1)));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(rec->texts(), QStringList{QString::fromUtf8("请输入条码！")});
        click(*w, "cmdcancel");
    }

    // A user who may receive for several shops: another shop leaves no counter or tray of the one
    // before.
    void checkInShopChoiceEmptiesCounterAndTray()
    {
        QVERIFY(!testdb::login(QStringLiteral("ADMIN"), testdb::env().adminPassword).isEmpty());
        SetOperatorNo(QStringLiteral("ADMIN"));
        SetOperatorName(QStringLiteral("ADMIN"));
        tav::ScopedRecordingDialogs rec;
        auto w = open<frmGoodsCheckIn>();
        click(*w, "cmdadd");
        QVERIFY(user::pick(w->Combo(0), QStringLiteral("D020201")));
        QVERIFY(user::pick(w->Combo(1), QStringLiteral("D02020101")));
        QVERIFY(user::pick(w->Combo(2), QStringLiteral("D0202010101")));
        QCOMPARE(w->Combo(2)->tag(), QStringLiteral("D0202010101"));
        QVERIFY(user::pick(w->Combo(0), QStringLiteral("D020201")));
        QCOMPARE(w->Combo(1)->tag() + w->Combo(2)->tag(), QString());
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        rec->replies.push_back(tav::MsgReply::Yes);
        click(*w, "cmdcancel");
    }

    // Enter in the go-to box shows the typed bill, as the go-to button does.
    void goToBoxEnterShowsTheTypedBill()
    {
        as("E0001");
        tav::ScopedRecordingDialogs rec;
        const QString first = scalar("select min(bill_no) from tbGoodsMove where out_dept_no = 'D020101'");
        const QString last = scalar("select max(bill_no) from tbGoodsMove where out_dept_no = 'D020101'");
        QVERIFY(first != last);
        auto w = open<frmGoodsMove>();
        QVERIFY(user::click(w.get(), QStringLiteral("cmdfirst")));
        QCOMPARE(w->KeyControl()->text().trimmed(), first);
        QVERIFY(user::type(w.get(), QStringLiteral("bill_no"), last));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(w->KeyControl()->text().trimmed(), last);
        QCOMPARE(user::focusedName(), QStringLiteral("bill_no"));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
    }

    // The incoming list asks for the sending shop the user chose: another shop lists nothing, the
    // sender of the transfer in transit lists it.
    void incomingListSendsTheChosenSender()
    {
        as("E0007");
        tav::ScopedRecordingDialogs rec;
        auto w = open<frmGoodsCheckIn>();
        QVERIFY(user::click(w.get(), QStringLiteral("cmdadd")));
        QVERIFY(user::click(w.get(), QStringLiteral("cmdQueryGoodsMove")));
        frmQueryGoodsMove& list = frmQueryGoodsMove::Instance();
        QVERIFY(list.isVisible());
        const QString sender = scalar("select out_dept_no from tbGoodsMove where bill_no = 'DB00000001'");
        tav::BoundCombo* senders = list.Combo();
        QString other, own;
        for (int r = 0; r < senders->rowCount(); ++r) {
            if (senders->rowCode(r).trimmed().compare(sender, Qt::CaseInsensitive) == 0)
                own = senders->rowText(r);
            else if (other.isEmpty())
                other = senders->rowText(r);
        }
        QVERIFY(!own.isEmpty() && !other.isEmpty());
        QVERIFY(user::pick(senders, other));
        QVERIFY(user::click(&list, QStringLiteral("cmdQuery")));
        QCOMPARE(keyed(*list.listGrid(), "bill_no"), 0);
        QVERIFY(user::pick(senders, own));
        QVERIFY(user::click(&list, QStringLiteral("cmdQuery")));
        QCOMPARE(keyed(*list.listGrid(), "bill_no"), 1);
        QCOMPARE(cell(*list.listGrid(), 0, "bill_no"), QStringLiteral("DB00000001"));
        list.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // From the incoming list to the goods on the receiving counter.
    void incomingListHandsTheTransferToItsCheckWindow()
    {
        as("E0007");
        tav::ScopedRecordingDialogs rec;
        auto w = open<frmGoodsCheckIn>();
        click(*w, "cmdadd");
        QCOMPARE(w->ReceivingDept(), QStringLiteral("D020201"));
        // another department leaves no counter or tray of the old one; another counter no tray
        auto place = [&] {
            QVERIFY(user::pick(w->Combo(1), QStringLiteral("D02020101")));
            QVERIFY(user::pick(w->Combo(2), QStringLiteral("D0202010101")));
            QCOMPARE(w->Combo(2)->tag(), QStringLiteral("D0202010101"));
        };
        place();
        QVERIFY(user::pick(w->Combo(1), QStringLiteral("D02020101"))); // the same counter again
        QCOMPARE(w->Combo(1)->tag(), QStringLiteral("D02020101"));
        QCOMPARE(w->Combo(2)->tag(), QString());
        place();
        QVERIFY(!w->Combo(0)->isEnabled()); // a shop's clerk receives into his shop only
        // a scan before a transfer is taken asks for the transfer and opens the incoming list
        const QString first = scalar("select min(ser_no) from tbGoodsMove_dtl where bill_no = 'DB00000001'");
        QVERIFY(user::type(w->ScanBox(), first));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(rec->texts(), QStringList{QString::fromUtf8("请从调拨单列表中选择要验收的调拨单！")});
        rec->clear();
        frmQueryGoodsMove& list = frmQueryGoodsMove::Instance();
        QVERIFY(list.isVisible());
        QVERIFY(list.Caller() == w.get());
        QVERIFY(list.Combo()->rowCount() > 0); // the sending departments of 福田店
        QVERIFY(user::click(&list, QStringLiteral("cmdQuery")));
        tav::Grid& found = *list.listGrid();
        QCOMPARE(keyed(found, "bill_no"), 1);
        QCOMPARE(cell(found, 0, "bill_no"), QStringLiteral("DB00000001"));
        QCOMPARE(cell(found, 0, "seq_no"), QStringLiteral("1"));
        QCOMPARE(number(cell(found, 0, "move_qty")), tav::Decimal(5));

        QVERIFY(user::doubleClickCell(&found, 0, QStringLiteral("bill_no")));
        QCOMPARE(w->Text(2)->text(), QStringLiteral("DB00000001"));
        QCOMPARE(w->Text(1)->text(), QString::fromUtf8("福田店补货"));
        QCOMPARE(keyed(*w->listGrid(), "ser_no"), 4);
        // the list steps aside after the pick; the scan waits in its box, Enter checks it
        QVERIFY(!list.isVisible());
        QTRY_VERIFY(user::focused() == w->ScanBox());
        QCOMPARE(w->ScanBox()->text(), first);
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(number(w->CheckedQtyField()->text()),
                 number(scalar("select qty::text from tbGoodsMove_dtl where bill_no = 'DB00000001' and ser_no = $1 "
                               "order by seq_no limit 1",
                               {first})));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        click(*w, "cmdCheckAll");
        // opened again, the list still holds the transfers it found
        click(*w, "cmdQueryGoodsMove");
        QVERIFY(list.isVisible());
        QCOMPARE(keyed(found, "bill_no"), 1);
        QCOMPARE(w->CheckedQtyField()->text(), QStringLiteral("5"));
        QCOMPARE(number(w->CheckedWgtField()->text()),
                 number(scalar("select sum(wgt)::text from tbGoodsMove_dtl where bill_no = 'DB00000001'")));
        click(*w, "cmdsave");
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join('|')));
        QCoreApplication::processEvents();
        QCOMPARE(number(w->CheckedQtyField()->text()), tav::Decimal(5)); // the saved bill's marked lines
        click(*w, "cmdcheck");
        QCOMPARE(scalar("select count(*) from tbGoodsStock where in_transit_no = 'DB00000001'"),
                 QStringLiteral("0"));
        QCOMPARE(scalar("select count(distinct ser_no) from tbStockFlow where bill_no = $1 and flow_type = "
                        "'transfer_in'",
                        {w->KeyControl()->text().trimmed()}),
                 QStringLiteral("4"));

        // the saved check window takes nothing more, and a closed one gets nothing
        rec->clear();
        const int rows = w->listGrid()->model()->rowCount();
        QVERIFY(user::doubleClickCell(&found, 0, QStringLiteral("bill_no")));
        QCOMPARE(rec->texts(), QStringList{NotInEditMode});
        QCOMPARE(w->listGrid()->model()->rowCount(), rows);
        w.reset();
        QVERIFY(!list.Caller());
        QVERIFY(user::doubleClickCell(&found, 0, QStringLiteral("bill_no")));
        QVERIFY(user::click(&list, QStringLiteral("cmdQuery")));
        QCOMPARE(rec->texts().size(), 1);
        list.close();
    }
};

QTEST_MAIN(TestTransferWindow)
#include "tst_transfer_window.moc"
