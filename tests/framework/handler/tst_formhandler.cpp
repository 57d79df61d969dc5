// The bill controller driving a real window over the test model (header + one detail grid),
// against the server's bill framework, as two workstations would.
#include "BoundButton.h"
#include "BoundContainer.h"
#include "BoundDate.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "DataAccessor.h"
#include "FormHelper.h"
#include "Grid.h"
#include "GridModel.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "ServerDataConnection.h"
#include "TestDb.h"
#include "formHandler.h"

#include <QTest>

namespace {

// A bill window as the bill windows are laid out: toolbar, key control, a frame of entry
// fields, the check box and one data grid.
class TestBillWindow : public QWidget
{
public:
    tav::BoundText* billNo;
    tav::BoundText* dept;
    tav::BoundText* remark;
    tav::BoundNumber* amount;
    tav::BoundCheck* chkok;
    tav::Grid* grid;
    formHandler handler;

    TestBillWindow()
    {
        setObjectName(QStringLiteral("frmTestBill"));
        setWindowTitle(QStringLiteral("测试单"));
        for (const char* n : {"cmdadd", "cmdedit", "cmddele", "cmdsave", "cmdcancel", "cmdcheck", "cmduncheck",
                              "cmdfirst", "cmdPrevious", "cmdnext", "cmdlast", "cmdexit"}) {
            auto* b = new tav::BoundButton(this);
            b->setObjectName(QString::fromLatin1(n));
        }
        billNo = new tav::BoundText(this);
        billNo->setObjectName(QStringLiteral("txtData"));
        billNo->setDataField(QStringLiteral("bill_no"));
        auto* frame = new tav::BoundContainer(this);
        frame->setObjectName(QStringLiteral("frameMain"));
        dept = new tav::BoundText(frame);
        dept->setObjectName(QStringLiteral("txtdept_no"));
        dept->setDataField(QStringLiteral("dept_no"));
        dept->setToolTip(QStringLiteral("*"));
        amount = new tav::BoundNumber(frame);
        amount->setObjectName(QStringLiteral("txtamount"));
        amount->setDataField(QStringLiteral("amount"));
        remark = new tav::BoundText(frame);
        remark->setObjectName(QStringLiteral("txtremark"));
        remark->setDataField(QStringLiteral("remark"));
        chkok = new tav::BoundCheck(this);
        chkok->setObjectName(QStringLiteral("Chkok"));
        chkok->setDataField(QStringLiteral("check_status"));
        grid = new tav::Grid(this);
        grid->setObjectName(QStringLiteral("listGrid"));
        grid->addColumn(QStringLiteral("seq_no"))->setNumeric(true);
        grid->addColumn(QStringLiteral("ser_no"));
        grid->addColumn(QStringLiteral("qty"))->setNumeric(true);
    }

    bool on(const char* name) const { return findChild<QWidget*>(QString::fromLatin1(name))->isEnabled(); }

    void addLine(const QString& ser, int qty)
    {
        auto* m = grid->model();
        const int row = m->appendRows(1);
        m->setText(row, grid->columnIndex(u"seq_no"), QString::number(row + 1));
        m->setText(row, grid->columnIndex(u"ser_no"), ser);
        m->setNumber(row, grid->columnIndex(u"qty"), tav::Decimal(qty));
    }
};

} // namespace

class TestFormHandler : public QObject
{
    Q_OBJECT
    QString db;

    void as(const QString& empl)
    {
        QVERIFY(!testdb::login(empl, QStringLiteral("test1")).isEmpty());
        SetOperatorNo(empl);
        SetOperatorName(empl == u"TB1" ? QStringLiteral("测试员甲") : QStringLiteral("测试员乙"));
    }

    qlonglong count(const QString& sql, const QVariantList& values = {})
    {
        const auto r = testdb::superExec(db, sql, values);
        return r.rows && r.rows->count() ? r.rows->value(0, 0).toLongLong() : -1;
    }

    // A stored bill made through the window; its number.
    QString savedBill(TestBillWindow& w, const QString& remark = QStringLiteral("首单"))
    {
        w.handler.NewBill();
        w.dept->setText(QStringLiteral("D010102")); // the clerk's own shop: both workstations see it
        w.remark->setText(remark);
        w.amount->setText(QStringLiteral("12.5"));
        w.addLine(QStringLiteral("S-1"), 2);
        QString no = QStringLiteral("-1");
        if (!w.handler.SaveBill(no))
            return QString();
        return w.billNo->text();
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superFile(db, QStringLiteral("tests/db/test_model.sql"), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
    }

    void init()
    {
        testdb::superExec(db, QStringLiteral("delete from tbDistributed"));
    }

    void newFillSave()
    {
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("TB1"));
        TestBillWindow w;
        w.handler.FormLoad(&w, w.billNo, QStringLiteral("TestBill"), QStringLiteral("TB"), true);
        QVERIFY(w.handler.isView());

        w.handler.NewBill();
        QVERIFY(w.handler.IsNew());
        QCOMPARE(w.billNo->text(), QStringLiteral("TB"));
        QVERIFY(!w.billNo->isEnabled());
        QVERIFY(w.on("cmdsave"));
        QVERIFY(!w.on("cmdadd"));

        w.dept->setText(QStringLiteral("D010101"));
        w.remark->setText(QStringLiteral("金戒指"));
        w.amount->setText(QStringLiteral("12.5"));
        w.addLine(QStringLiteral("S-1"), 2);
        QString no = QStringLiteral("-1");
        QVERIFY2(w.handler.SaveBill(no), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(no, QStringLiteral("TB"));
        QVERIFY(w.handler.isView());
        const QString billNo = w.billNo->text();
        QVERIFY(billNo.startsWith(QStringLiteral("TB")) && billNo.size() > 2);
        QVERIFY(w.billNo->isEnabled());
        QCOMPARE(count(QStringLiteral("select count(*) from tbTestBill where bill_no = $1 and remark = '金戒指'"), {billNo}), 1);
        QCOMPARE(count(QStringLiteral("select count(*) from tbTestBill_dtl where bill_no = $1"), {billNo}), 1);
        QCOMPARE(count(QStringLiteral("select count(*) from tbDistributed")), 0);
        QCOMPARE(w.remark->text(), QStringLiteral("金戒指")); // the server's answer is on the window
        QVERIFY(w.on("cmdedit"));
        QVERIFY(!w.on("cmdsave"));
    }

    void refusedSaveKeepsTheInput()
    {
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("TB1"));
        TestBillWindow w;
        w.handler.FormLoad(&w, w.billNo, QStringLiteral("TestBill"), QStringLiteral("TB"), true);
        w.handler.NewBill();
        w.dept->setText(QStringLiteral("NO-SUCH-DEPT"));
        w.remark->setText(QStringLiteral("留着"));
        w.addLine(QStringLiteral("S-2"), 1);
        const qlonglong before = count(QStringLiteral("select count(*) from tbTestBill"));
        QString no = QStringLiteral("-1");
        QVERIFY(!w.handler.SaveBill(no));
        QVERIFY(w.handler.IsNew());
        QCOMPARE(w.remark->text(), QStringLiteral("留着"));
        QCOMPARE(w.grid->rowCount() >= 1, true);
        QVERIFY(!rec->texts().isEmpty());
        QVERIFY(rec->texts().last().startsWith(QStringLiteral("保存失败，错误提示为：")));
        QVERIFY(rec->texts().last().size() > QStringLiteral("保存失败，错误提示为：").size());
        QCOMPARE(count(QStringLiteral("select count(*) from tbTestBill")), before);

        // a mandatory field left empty stops the save before the server
        rec->clear();
        w.dept->setText(QString());
        QVERIFY(!w.handler.SaveBill(no));
        QVERIFY(w.handler.IsNew());
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY(!rec->texts().first().startsWith(QStringLiteral("保存失败")));
    }

    void secondWorkstationWaitsForTheLock()
    {
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("TB1"));
        TestBillWindow a;
        a.handler.FormLoad(&a, a.billNo, QStringLiteral("TestBill"), QStringLiteral("TB"), true);
        const QString billNo = savedBill(a);
        QVERIFY(!billNo.isEmpty());
        a.handler.EditBill();
        QVERIFY(a.handler.IsUpdate());

        as(QStringLiteral("TB2"));
        TestBillWindow b;
        b.handler.FormLoad(&b, b.billNo, QStringLiteral("TestBill"), QStringLiteral("TB"), true);
        b.handler.MoveBillByNo(billNo);
        QCOMPARE(b.billNo->text(), billNo);
        rec->clear();
        b.handler.EditBill();
        QVERIFY(b.handler.isView());
        QVERIFY(b.billNo->isEnabled());
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("此单正被测试员甲编辑修改，您不能进行操作!")});

        // the holder saves: the lock goes with it
        as(QStringLiteral("TB1"));
        a.remark->setText(QStringLiteral("改过"));
        QString no = QStringLiteral("-1");
        QVERIFY(a.handler.SaveBill(no));
        as(QStringLiteral("TB2"));
        b.handler.EditBill();
        QVERIFY(b.handler.IsUpdate());

        // a lock whose program has been silent longer than its lifetime is taken over
        as(QStringLiteral("TB1"));
        testdb::superExec(db, QStringLiteral("update tbDistributed set lock_time = lock_time - interval '2 hours'"));
        testdb::superExec(db, QStringLiteral("update tbSession set seen_at = seen_at - interval '2 hours' where empl_no = 'TB2'"));
        a.handler.EditBill();
        QVERIFY(a.handler.IsUpdate());
        // the window that cannot close holds its lock until it goes back to view
        QVERIFY(!a.handler.FormUnLoad());
        QVERIFY(!SharedFormHelper().AllowEnd());
        rec->clear();
        a.handler.CancelBill();
        QVERIFY(a.handler.isView());
        QCOMPARE(a.remark->text(), QStringLiteral("改过"));
        QCOMPARE(count(QStringLiteral("select count(*) from tbDistributed where operator = 'TB1'")), 0);
    }

    // A till cut off while it edits loses the bill to another user; when it comes back, its save is
    // refused in words that say why, its typing stays on the window and nothing is stored; after 取消
    // and 修改 anew it saves.
    void aLockLostWhileCutOffIsToldAtTheSave()
    {
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("TB1"));
        const QString till = ServerDataConnection::SessionToken();
        TestBillWindow a;
        a.handler.FormLoad(&a, a.billNo, QStringLiteral("TestBill"), QStringLiteral("TB"), true);
        const QString billNo = savedBill(a);
        QVERIFY(!billNo.isEmpty());
        a.handler.EditBill();
        QVERIFY(a.handler.IsUpdate());
        a.remark->setText(QStringLiteral("断网时改的"));
        // no beat from the till for longer than the server waits
        QVERIFY(testdb::superScript(db, QStringLiteral("update tbSession set seen_at = seen_at - interval '46 seconds';"
                                                       "update tbDistributed set lock_time = lock_time - interval '46 seconds'")));
        as(QStringLiteral("TB2"));
        TestBillWindow b;
        b.handler.FormLoad(&b, b.billNo, QStringLiteral("TestBill"), QStringLiteral("TB"), true);
        b.handler.MoveBillByNo(billNo);
        b.handler.EditBill();
        QVERIFY(b.handler.IsUpdate());
        b.handler.CancelBill();
        QVERIFY(b.handler.isView());

        // the till is back, with its own session
        ServerDataConnection::SetSessionToken(till);
        SetOperatorNo(QStringLiteral("TB1"));
        rec->clear();
        QString no = QStringLiteral("-1");
        QVERIFY(!a.handler.SaveBill(no));
        QVERIFY(a.handler.IsUpdate());
        QCOMPARE(a.remark->text(), QStringLiteral("断网时改的"));
        QVERIFY2(!rec->texts().isEmpty() && rec->texts().last().contains(QStringLiteral("本机与服务器的联系曾中断")),
                 qPrintable(rec->texts().join(u'|')));
        QCOMPARE(count(QStringLiteral("select count(*) from tbTestBill where bill_no = $1 and remark = '首单'"), {billNo}), 1);
        rec->clear();
        a.handler.CancelBill();
        QVERIFY(a.handler.isView());
        a.handler.EditBill();
        QVERIFY(a.handler.IsUpdate());
        a.remark->setText(QStringLiteral("重新改的"));
        QVERIFY(a.handler.SaveBill(no));
        QCOMPARE(count(QStringLiteral("select count(*) from tbTestBill where bill_no = $1 and remark = '重新改的'"), {billNo}), 1);
    }

    void deleteNeedsDEL()
    {
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("TB1"));
        TestBillWindow w;
        w.handler.FormLoad(&w, w.billNo, QStringLiteral("TestBill"), QStringLiteral("TB"), true);
        const QString billNo = savedBill(w);
        QVERIFY(!billNo.isEmpty());
        const QString stored = QStringLiteral("select count(*) from tbTestBill where bill_no = $1");

        for (const std::optional<QString>& answer :
             {std::optional<QString>(QStringLiteral("del")), std::optional<QString>(QStringLiteral(" DEL")),
              std::optional<QString>()}) {
            rec->inputs.push_back(answer);
            QString no = QStringLiteral("-1");
            QVERIFY(!w.handler.DeleteBill(no));
            QCOMPARE(no, billNo);
            QCOMPARE(count(stored, {billNo}), 1);
        }
        rec->inputs.push_back(QStringLiteral("DEL"));
        QString no = QStringLiteral("-1");
        QVERIFY(w.handler.DeleteBill(no));
        QCOMPARE(count(stored, {billNo}), 0);
        QVERIFY(w.handler.isView());
    }

    void checkFollowsTheRights()
    {
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("TB1"));
        TestBillWindow w;
        w.handler.FormLoad(&w, w.billNo, QStringLiteral("TestBill"), QStringLiteral("TB"), true);
        const QString billNo = savedBill(w);
        QVERIFY(!billNo.isEmpty());

        // a clerk whose role may not check is refused by the server, even with the button forced
        testdb::superExec(db, QStringLiteral("update tbRoleRight set allow_check = 0 where role_no = 'TBCLERK' "
                                             "and model_no = 'frmTestBill'"));
        as(QStringLiteral("TB2"));
        TestBillWindow b;
        b.handler.FormLoad(&b, b.billNo, QStringLiteral("TestBill"), QStringLiteral("TB"), true);
        b.handler.MoveBillByNo(billNo);
        QVERIFY(!b.on("cmdcheck"));
        rec->clear();
        b.handler.CheckBill(1);
        QCOMPARE(b.chkok->value(), 0);
        QVERIFY(rec->texts().size() >= 2); // the question, then the server's refusal
        QCOMPARE(count(QStringLiteral("select check_status from tbTestBill where bill_no = $1"), {billNo}), 0);
        QCOMPARE(count(QStringLiteral("select count(*) from tbDistributed")), 0);

        as(QStringLiteral("TB1"));
        w.handler.CheckBill(1);
        QCOMPARE(w.chkok->value(), 1);
        QCOMPARE(count(QStringLiteral("select check_status from tbTestBill where bill_no = $1"), {billNo}), 1);
        QVERIFY(w.on("cmduncheck"));
        QVERIFY(!w.on("cmdedit"));
        QCOMPARE(count(QStringLiteral("select count(*) from tbDistributed")), 0);

        // after an uncheck, edit and delete follow the rights
        testdb::superExec(db, QStringLiteral("update tbRoleRight set allow_check = -1, allow_uncheck = -1, "
                                             "allow_edit = 0, allow_dele = 0 where role_no = 'TBCLERK' "
                                             "and model_no = 'frmTestBill'"));
        as(QStringLiteral("TB2"));
        TestBillWindow c;
        c.handler.FormLoad(&c, c.billNo, QStringLiteral("TestBill"), QStringLiteral("TB"), true);
        c.handler.MoveBillByNo(billNo);
        c.handler.CheckBill(0);
        QCOMPARE(c.chkok->value(), 0);
        QCOMPARE(count(QStringLiteral("select check_status from tbTestBill where bill_no = $1"), {billNo}), 0);
        QVERIFY(!c.on("cmdedit"));
        QVERIFY(!c.on("cmddele"));
        QVERIFY(c.on("cmdcheck"));
    }

    void refusesToCloseOutsideView()
    {
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("TB1"));
        auto* w = new TestBillWindow;
        QPointer<QWidget> guard(w);
        w->handler.FormLoad(w, w->billNo, QStringLiteral("TestBill"), QStringLiteral("TB"), true);
        w->handler.RouteToolbar();
        w->show();
        w->handler.NewBill();
        rec->clear();
        SharedFormHelper().SetAllowEnd(true);
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QVERIFY(!SharedFormHelper().AllowEnd());
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("测试单正在编辑，请先保存或取消！")});

        w->handler.CancelBill();
        QVERIFY(w->handler.isView());
        QVERIFY(w->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());
    }
};

QTEST_MAIN(TestFormHandler)
#include "tst_formhandler.moc"
