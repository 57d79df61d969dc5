// A bill window built from nothing but its model, prefix, two header fields and one grid gets the
// whole common wiring: each toolbar button reaches the controller, Enter moves on, a close outside
// VIEW is refused with the entry kept, rows are removed and numbered, ShowBill works by name.
#include "BillWindow.h"
#include "BoundButton.h"
#include "BoundCombo.h"
#include "BoundText.h"
#include "DataAccessor.h"
#include "ErrorState.h"
#include "FormHelper.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "SearchBillRegistration.h"
#include "SetData.h"
#include "TestDb.h"
#include "UserInput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace {

bill::Plan TestPlan()
{
    bill::Plan plan;
    plan.formName = QStringLiteral("frmTestBill");
    plan.title = QStringLiteral("测试单");
    plan.model = QStringLiteral("TestBill");
    plan.prefix = QStringLiteral("TB");
    plan.header = {{bill::FieldKind::Text, QStringLiteral("dept_no")}, {bill::FieldKind::Text, QStringLiteral("remark")}};
    bill::GridPlan grid;
    grid.columns = [](tav::Grid& g) {
        g.addColumn(QStringLiteral("seq_no"))->setNumeric(true);
        g.addColumn(QStringLiteral("ser_no"));
        g.addColumn(QStringLiteral("qty"))->setNumeric(true);
    };
    plan.grids = {grid};
    return plan;
}

class TestWindow : public BillWindow
{
public:
    explicit TestWindow(const bill::Plan& plan = TestPlan()) : BillWindow(plan)
    {
        setAttribute(Qt::WA_DeleteOnClose, false);
        resize(1400, 700); // wide enough for the whole toolbar, as a shop's screen shows it
        Load();
    }
    QString key() const { return KeyControl()->text(); }
    // Lines typed as the clerk types them: serial and quantity into the grid's entry row.
    void addLines(int n)
    {
        tav::GridModel& m = *listGrid()->model();
        for (int i = 0; i < n; ++i) {
            const int row = m.dataRowCount(); // the entry row
            QVERIFY(user::editCell(listGrid(), row, QStringLiteral("ser_no"), QStringLiteral("S-%1").arg(row + 1)));
            QVERIFY(user::editCell(listGrid(), row, QStringLiteral("qty"), QStringLiteral("1")));
        }
    }
};

// A window whose own step after a combo lost the focus fails.
class FailingComboWindow : public TestWindow
{
public:
    static bill::Plan plan()
    {
        bill::Plan s = TestPlan();
        s.header.append({bill::FieldKind::Combo, QStringLiteral("dept_no"), QStringLiteral("dept_name")});
        return s;
    }
    FailingComboWindow() : TestWindow(plan()) {}
    int left = 0;

protected:
    void ComboLeft(tav::BoundCombo*) override
    {
        ++left;
        tav::Err::set(1, QStringLiteral("test"), QStringLiteral("柜台列表读不出"));
    }
};

} // namespace

class TestBillWindow : public QObject
{
    Q_OBJECT
    QString db;
    QStringList bills; // three stored bills, in number order

    qlonglong count(const QString& sql, const QVariantList& values = {})
    {
        const auto r = testdb::superExec(db, sql, values);
        return r.rows && r.rows->count() ? r.rows->value(0, 0).toLongLong() : -1;
    }

    static void click(QWidget& w, const QString& name)
    {
        auto* b = w.findChild<QAbstractButton*>(name);
        QVERIFY2(b, qPrintable(name));
        QVERIFY(user::click(b));
    }

    QString saveNew(TestWindow& w, const QString& remark)
    {
        click(w, QStringLiteral("cmdadd"));
        if (!user::type(w.Text(1), QStringLiteral("D010101")) || !user::type(w.Text(2), remark))
            return {};
        w.addLines(1);
        click(w, QStringLiteral("cmdsave"));
        return w.Handler().isView() ? w.key() : QString();
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superFile(db, QStringLiteral("tests/db/test_model.sql"), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        QVERIFY(!testdb::login(QStringLiteral("TB1"), QStringLiteral("test1")).isEmpty());
        SetOperatorNo(QStringLiteral("TB1"));
        SetOperatorName(QStringLiteral("测试员甲"));
        RegisterSearchBillWindow();
        tav::ScopedRecordingDialogs rec;
        TestWindow w;
        w.show(); // the user types the bills in
        for (const char* remark : {"一", "二", "三"})
            bills << saveNew(w, QString::fromUtf8(remark));
        QVERIFY2(!bills.contains(QString()), qPrintable(rec->texts().join(u'|')));
        std::sort(bills.begin(), bills.end());
    }

    void init() { testdb::superExec(db, QStringLiteral("delete from tbDistributed")); }

    // Each button of the toolbar, clicked on the second bill (or on a new one), reaches the controller.
    void toolbarReachesTheController_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("start");      // view | new
        QTest::addColumn<QString>("mode");       // the mode after the click
        QTest::addColumn<int>("shown");          // the bill shown after it (index into bills), -1: not checked
        QTest::addColumn<QString>("holds");      // a count of 1 on the server after it ($1: the second bill)
        QTest::newRow("new") << "cmdadd" << "view" << "NEW" << -1 << "";
        QTest::newRow("edit") << "cmdedit" << "view" << "UPDATE" << 1 << "select count(*) from tbDistributed";
        QTest::newRow("cancel") << "cmdcancel" << "new" << "VIEW" << -1 << "";
        QTest::newRow("save") << "cmdsave" << "new" << "VIEW" << -1
                              << "select count(*) from tbTestBill where remark = '新的'";
        QTest::newRow("first") << "cmdfirst" << "view" << "VIEW" << 0 << "";
        QTest::newRow("previous") << "cmdPrevious" << "view" << "VIEW" << 0 << "";
        QTest::newRow("next") << "cmdnext" << "view" << "VIEW" << 2 << "";
        QTest::newRow("last") << "cmdlast" << "view" << "VIEW" << -1 << "";
        QTest::newRow("redirect") << "redirect" << "view" << "VIEW" << 2 << "";
        QTest::newRow("check") << "cmdcheck" << "view" << "VIEW" << 1
                               << "select count(*) from tbTestBill where bill_no = $1 and check_status = 1";
        QTest::newRow("uncheck") << "cmduncheck" << "view" << "VIEW" << 1
                                 << "select count(*) from tbTestBill where bill_no = $1 and check_status = 0";
        QTest::newRow("delete") << "cmddele" << "view" << "VIEW" << -1
                                << "select count(*) + 1 from tbTestBill where bill_no = $1";
    }

    void toolbarReachesTheController()
    {
        QFETCH(QString, button);
        QFETCH(QString, start);
        QFETCH(QString, mode);
        QFETCH(int, shown);
        QFETCH(QString, holds);
        tav::ScopedRecordingDialogs rec;
        TestWindow w;
        w.show();
        w.ShowBill(bills[1]);
        QCOMPARE(w.key(), bills[1]);
        if (start == u"new") {
            click(w, QStringLiteral("cmdadd"));
            QVERIFY(user::type(w.Text(1), QStringLiteral("D010101")));
            QVERIFY(user::type(w.Text(2), QStringLiteral("新的")));
            w.addLines(1);
        }
        QVERIFY(user::type(&w, QStringLiteral("bill_no"), bills[2]));
        if (button == u"cmddele")
            rec->inputs.push_back(QStringLiteral("DEL")); // the word the delete asks for
        click(w, button);
        QCOMPARE(w.Handler().OperateMode(), mode);
        if (shown >= 0)
            QCOMPARE(w.key(), bills[shown]);
        if (!holds.isEmpty())
            QCOMPARE(count(holds, holds.contains(u"$1") ? QVariantList{bills[1]} : QVariantList{}), 1);
        if (button == u"cmdlast")
            QVERIFY(w.key() >= bills[2]);
        if (w.Handler().IsUpdate())
            w.Handler().CancelBill();
    }

    // A window that spells its cancel and exit buttons cmdCancel and cmdExit gets the same steps.
    void otherSpellings()
    {
        tav::ScopedRecordingDialogs rec;
        bill::Plan plan = TestPlan();
        plan.cancelName = "cmdCancel";
        plan.exitName = "cmdExit";
        auto* w = new TestWindow(plan);
        QPointer<QWidget> guard(w);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        QVERIFY(!w->findChild<QAbstractButton*>(QStringLiteral("cmdcancel")));
        click(*w, QStringLiteral("cmdadd"));
        click(*w, QStringLiteral("cmdCancel"));
        QVERIFY(w->Handler().isView());
        click(*w, QStringLiteral("cmdExit"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());
    }

    // A failure in a combo's lost-focus step is shown in a critical box under the program's title;
    // leaving a text field has no such box.
    void comboLostFocusFailureIsShown()
    {
        tav::ScopedRecordingDialogs rec;
        FailingComboWindow w;
        w.show();
        QApplication::setActiveWindow(&w);
        click(w, QStringLiteral("cmdadd"));
        w.Combo(0)->setFocus();
        QTRY_VERIFY(w.Combo(0)->hasFocus());
        rec->clear();
        w.Text(1)->setFocus();
        QTRY_VERIFY(w.Text(1)->hasFocus());
        QCOMPARE(w.left, 1);
        QCOMPARE(rec->shown.size(), size_t(1));
        QCOMPARE(rec->shown[0].request.icon, tav::MsgIcon::Critical);
        QCOMPARE(rec->shown[0].request.title, SetData::MessageTitle());
        QCOMPARE(rec->shown[0].request.text, QStringLiteral("柜台列表读不出"));
        QVERIFY(!tav::Err::pending());
        w.Text(2)->setFocus();
        QCOMPARE(rec->shown.size(), size_t(1));
        w.Handler().CancelBill();
    }

    void enterMovesToTheNextField()
    {
        tav::ScopedRecordingDialogs rec;
        TestWindow w;
        w.show();
        QApplication::setActiveWindow(&w);
        click(w, QStringLiteral("cmdadd"));
        w.Text(1)->setFocus();
        QTRY_VERIFY(w.Text(1)->hasFocus());
        QTest::keyClick(w.Text(1), Qt::Key_Return);
        QVERIFY(w.Text(2)->hasFocus());
        // no field submits the bill: Enter in the last one moves on and the bill stays new
        QTest::keyClick(w.Text(2), Qt::Key_Return);
        QVERIFY(!w.Text(2)->hasFocus());
        QVERIFY(w.Handler().IsNew());
        w.Handler().CancelBill();
    }

    // Every toolbar command has its key, shown in its tip: 查询 opens the bill search beside the
    // window, 退出 closes it (refused while a bill is entered, as its button is).
    void searchAndExitKeys()
    {
        tav::ScopedRecordingDialogs rec;
        auto* w = new TestWindow;
        QPointer<QWidget> guard(w);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        QApplication::setActiveWindow(w);
        const std::pair<const char*, QKeySequence> keys[] = {{"cmdsearch", QKeySequence(Qt::CTRL | Qt::Key_F)},
                                                             {"cmd_exit", QKeySequence(Qt::CTRL | Qt::Key_Q)}};
        for (const auto& [name, key] : keys) {
            auto* b = w->findChild<QAbstractButton*>(QString::fromLatin1(name));
            QVERIFY2(b && b->toolTip().contains(key.toString(QKeySequence::NativeText)), name);
        }
        QVERIFY(user::focus(&*w, QStringLiteral("bill_no")));
        QVERIFY(user::press(Qt::Key_F, Qt::ControlModifier));
        QWidget* search = user::shownWindow(QStringLiteral("frmSearchBill"));
        QVERIFY2(search, qPrintable(rec->texts().join(u'|')));
        search->close();
        QApplication::setActiveWindow(w);

        click(*w, QStringLiteral("cmdadd"));
        QVERIFY(user::press(Qt::Key_Q, Qt::ControlModifier));
        QVERIFY(w->isVisible());
        QVERIFY(w->Handler().IsNew());
        QCOMPARE(rec->texts().size(), 1); // the framework's refusal
        w->Handler().CancelBill();
        QVERIFY(user::focus(&*w, QStringLiteral("bill_no")));
        QVERIFY(user::press(Qt::Key_Q, Qt::ControlModifier));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());
    }

    // After New the focus is in the first field, so what the user types goes into the new bill, by
    // the button and by its key alike.
    void newPutsTheFocusInTheFirstField()
    {
        tav::ScopedRecordingDialogs rec;
        TestWindow w;
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(user::focus(&w, QStringLiteral("bill_no")));
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        QVERIFY(w.Handler().IsNew());
        QCOMPARE(user::focused(), static_cast<QWidget*>(w.Text(1)));
        QVERIFY(user::typeHere(QStringLiteral("D010101")));
        QCOMPARE(w.Text(1)->text(), QStringLiteral("D010101"));
        w.Handler().CancelBill();
        click(w, QStringLiteral("cmdadd"));
        QCOMPARE(user::focused(), static_cast<QWidget*>(w.Text(1)));
        w.Handler().CancelBill();
    }

    // The scan box follows the last header field in the Enter chain, under the caption of what it
    // takes; the go-to box is no field of the bill and Enter never lands in it. A window without a
    // grid has no grid buttons.
    void scanBoxInTheEnterChain()
    {
        tav::ScopedRecordingDialogs rec;
        bill::Plan plan = TestPlan();
        plan.scan = true;
        TestWindow w(plan);
        w.show();
        QApplication::setActiveWindow(&w);
        auto* label = w.findChild<QLabel*>(QStringLiteral("lblInput"));
        QVERIFY(label && label->isVisible());
        QCOMPARE(label->text(), SharedHelper().GetWordChinese(plan.formName, QStringLiteral("ser_no")));
        click(w, QStringLiteral("cmdadd"));
        QVERIFY(user::type(w.Text(2), QStringLiteral("备注")));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(user::focused(), static_cast<QWidget*>(w.ScanBox()));
        w.Handler().CancelBill();
        QVERIFY(w.findChild<QAbstractButton*>(QStringLiteral("cmdDelRow")));

        bill::Plan record = TestPlan();
        record.grids.clear();
        TestWindow noGrid(record);
        QVERIFY(!noGrid.findChild<QAbstractButton*>(QStringLiteral("cmdDelRow")));
        QVERIFY(!noGrid.findChild<QAbstractButton*>(QStringLiteral("cmdConfigGrid")));
    }

    void closeOutsideViewIsRefused_data()
    {
        QTest::addColumn<bool>("byExitButton");
        QTest::newRow("title bar") << false;
        QTest::newRow("exit button") << true;
    }

    void closeOutsideViewIsRefused()
    {
        QFETCH(bool, byExitButton);
        tav::ScopedRecordingDialogs rec;
        auto* w = new TestWindow;
        QPointer<QWidget> guard(w);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        click(*w, QStringLiteral("cmdadd"));
        QVERIFY(user::type(w->Text(2), QStringLiteral("留着")));
        w->addLines(2);
        const int rows = w->listGrid()->rowCount();
        if (byExitButton)
            click(*w, QStringLiteral("cmd_exit"));
        else
            QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QVERIFY(w->Handler().IsNew());
        QCOMPARE(w->Text(2)->text(), QStringLiteral("留着"));
        QCOMPARE(w->listGrid()->rowCount(), rows);
        QCOMPARE(rec->texts().size(), 1);

        w->Handler().CancelBill();
        if (byExitButton)
            click(*w, QStringLiteral("cmd_exit"));
        else
            QVERIFY(w->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());
    }

    void deleteRow_data()
    {
        QTest::addColumn<int>("current"); // the current row before the click; -1: none
        QTest::addColumn<int>("removed");
        QTest::newRow("current row") << 1 << 1;
        QTest::newRow("no current row") << -1 << 0;
    }

    void deleteRow()
    {
        QFETCH(int, current);
        QFETCH(int, removed);
        tav::ScopedRecordingDialogs rec;
        TestWindow w;
        w.show();
        if (current >= 0) {
            click(w, QStringLiteral("cmdadd"));
            w.addLines(3);
        } else { // a stored bill taken into editing: nobody has clicked into its lines yet
            w.ShowBill(bills[0]);
            click(w, QStringLiteral("cmdedit"));
        }
        const int rows = w.listGrid()->rowCount(); // the lines and the grid's empty entry row
        if (current >= 0)
            QVERIFY(user::clickCell(w.listGrid(), current, QStringLiteral("ser_no")));
        else
            QCOMPARE(w.listGrid()->currentRow(), -1);
        click(w, QStringLiteral("cmdDelRow"));
        QCOMPARE(w.listGrid()->rowCount(), rows - removed);
        if (current >= 0)
            QCOMPARE(w.listGrid()->model()->text(current, 1), QStringLiteral("S-3"));
        w.Handler().CancelBill();
    }

    void seqNoFollowsTheCurrentRow()
    {
        tav::ScopedRecordingDialogs rec;
        TestWindow w;
        w.resize(800, 400);
        w.show();
        click(w, QStringLiteral("cmdadd"));
        w.addLines(40);
        tav::GridModel& m = *w.listGrid()->model();
        for (int row : {30, 5, 39}) {
            QVERIFY(user::clickCell(w.listGrid(), row, QStringLiteral("ser_no")));
            QCOMPARE(m.text(row, 0).toInt(), row + 1);
        }
        w.Handler().CancelBill();
    }

    void showBillByName()
    {
        tav::ScopedRecordingDialogs rec;
        TestWindow w;
        QVERIFY(QMetaObject::invokeMethod(&w, "ShowBill", Qt::DirectConnection, Q_ARG(QString, bills[0])));
        QCOMPARE(w.key(), bills[0]);
        QCOMPARE(w.Text(2)->text(), QStringLiteral("一"));
        QVERIFY(QMetaObject::invokeMethod(&w, "InputSerNoCallBack", Qt::DirectConnection, Q_ARG(int, 0), Q_ARG(int, 1)));
    }
};

QTEST_MAIN(TestBillWindow)
#include "tst_billwindow.moc"
