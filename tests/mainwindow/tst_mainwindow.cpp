// The main window with real widgets against the demo chain: the module tree per role, opening
// windows into tabs, the ordered shut-down with a bill that refuses to close, the gold price on the
// timer, scale readings through a pseudo-terminal, and the upload of update archives.
#include "ArchiveFixture.h"
#include "BoundButton.h"
#include "BoundContainer.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "DataAccessor.h"
#include "FormHelper.h"
#include "FormRegistry.h"
#include "Grid.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "ProgramUpdate.h"
#include "ScaleInput.h"
#include "TestDb.h"
#include "UserInput.h"
#include "formHandler.h"
#include "frmMDImain.h"
#include "frmParameter.h"
#include "frmupdate.h"
#include "ConfigFile.h"
#include "ConnectionFailure.h"
#include "Helper.h"
#include "SetData.h"
#include "ServerDataConnection.h"
#include "UpdateAttempt.h"
#include "modMain.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// A bill window over the test model, laid out as bill windows are.
class TestBillWindow : public QWidget
{
public:
    formHandler handler;
    tav::BoundText* billNo;
    tav::BoundText* dept;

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
        auto* chk = new tav::BoundCheck(this);
        chk->setObjectName(QStringLiteral("Chkok"));
        chk->setDataField(QStringLiteral("check_status"));
        auto* grid = new tav::Grid(this);
        grid->setObjectName(QStringLiteral("listGrid"));
        grid->addColumn(QStringLiteral("seq_no"))->setNumeric(true);
        grid->addColumn(QStringLiteral("ser_no"));
        handler.FormLoad(this, billNo, QStringLiteral("TestBill"), QStringLiteral("TB"), true);
        handler.RouteToolbar();
    }
};

QWidget* plainWindow(const QString& name, const QString& caption)
{
    auto* w = new QWidget;
    w->setObjectName(name);
    w->setWindowTitle(caption);
    return w;
}

QStringList treeKeys(const QTreeWidget* tree)
{
    QStringList keys;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        keys << item->data(0, Qt::UserRole).toString();
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i));
    return keys;
}

QStringList tabTexts(const QTabBar* tabs)
{
    QStringList t;
    for (int i = 0; i < tabs->count(); ++i)
        t << tabs->tabText(i);
    return t;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
    QString db;
    QTemporaryDir runtimeDir;

    void as(const QString& empl)
    {
        const QString password = empl == u"ADMIN" ? testdb::env().adminPassword
                                 : empl.startsWith(u"TB") ? QStringLiteral("test1")
                                                          : testdb::env().demoPassword;
        QVERIFY(!testdb::login(empl, password).isEmpty());
        SetOperatorNo(empl);
        SetOperatorName(empl);
    }

    // A main window shown as the start-up shows it, its timer stopped so that only the test ticks it.
    std::unique_ptr<frmMDImain> mainWindow()
    {
        auto w = std::make_unique<frmMDImain>();
        w->ShowMain();
        auto* timer = w->findChild<QTimer*>(QStringLiteral("Timer"));
        if (timer) {
            [&] { QCOMPARE(timer->interval(), 1000); QVERIFY(timer->isActive()); }();
            timer->stop();
        }
        return w;
    }

    // A stand-in for the updater beside the program: writes where it was told to open.
    static bool writeUpdater(const QString& folder)
    {
        QFile f(folder + QStringLiteral("/Tavaro"));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate)
               && f.write("#!/bin/sh\necho \"$TAVARO_WINDOW_PLACE\" >> \"$(dirname \"$0\")/updater.log\"\n") > 0
               && f.setPermissions(f.permissions() | QFile::ExeOwner);
    }
    static QString readText(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QVariant scalar(const QString& sql)
    {
        const auto r = testdb::superExec(db, sql);
        return r.rows && r.rows->count() ? r.rows->value(0, 0) : QVariant();
    }

private slots:
    void initTestCase()
    {
        // the start-up takes the per-user single-instance lock: this run keeps its own, so that a
        // running program or another test run of the same user does not make it fail
        QVERIFY(runtimeDir.isValid());
        qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
        db = testdb::createDatabase(QStringLiteral("demo"));
        modMain::State().ProgramFolder = runtimeDir.path(); // where the version check keeps its update record
        QString err;
        QVERIFY2(testdb::superFile(db, QStringLiteral("tests/db/test_model.sql"), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        FormRegistry& reg = FormRegistry::instance();
        reg.Register(QStringLiteral("frmVip"), [] { return plainWindow(QStringLiteral("frmVip"), QStringLiteral("会员卡")); });
        reg.Register(QStringLiteral("frmDept"), [] { return plainWindow(QStringLiteral("frmDept"), QStringLiteral("组织结构")); });
        reg.Register(QStringLiteral("frmGoodsOut"), [] { return static_cast<QWidget*>(new TestBillWindow); });
    }

    // A shop clerk sees only what his role may run; a module opens once and comes forward again.
    void clerkTreeAndOpening()
    {
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("E0002"));
        auto w = mainWindow();
        QStringList keys = treeKeys(w->tvModels());
        QCOMPARE(keys.first(), QStringLiteral("M01"));
        keys.sort();
        QStringList expected = {QStringLiteral("M01"), QStringLiteral("frmGoodsSale"), QStringLiteral("frmGoodsSelfSale"),
                                QStringLiteral("frmGoodsWholesale"), QStringLiteral("M05"), QStringLiteral("frmVip"), QStringLiteral("frmVipExchangeGift"),
                                QStringLiteral("frmVIPPointsRecharge"), QStringLiteral("frmCustomerRepair"),
                                QStringLiteral("frmCashTicketManage")};
        expected.sort();
        QCOMPARE(keys, expected);
        QCOMPARE(tabTexts(w->C1Tab1()), QStringList{QStringLiteral("菜单")});
        // the status bar says 登录 as the login does
        QCOMPARE(w->StatusPanel(1)->text(), QStringLiteral("登录用户名："));

        // double-click on the tree node, then once more through the home page's path
        QTreeWidgetItem* vip = nullptr;
        for (int i = 0; i < w->tvModels()->topLevelItemCount(); ++i)
            for (int j = 0; j < w->tvModels()->topLevelItem(i)->childCount(); ++j)
                if (w->tvModels()->topLevelItem(i)->child(j)->data(0, Qt::UserRole).toString() == u"frmVip")
                    vip = w->tvModels()->topLevelItem(i)->child(j);
        QVERIFY(vip);
        vip->parent()->setExpanded(true);
        w->tvModels()->scrollToItem(vip);
        const QRect r = w->tvModels()->visualItemRect(vip);
        QTest::mouseDClick(w->tvModels()->viewport(), Qt::LeftButton, {}, r.center());
        w->ShowModels(QStringLiteral("frmVip"));
        int vipWindows = 0;
        for (QMdiSubWindow* sub : w->MdiArea()->subWindowList())
            vipWindows += sub->widget() && sub->widget()->objectName() == u"frmVip";
        QCOMPARE(vipWindows, 1);
        QCOMPARE(tabTexts(w->C1Tab1()), (QStringList{QStringLiteral("菜单"), QStringLiteral("会员卡")}));
        QCOMPARE(w->C1Tab1()->currentIndex(), 1);
        QCOMPARE(w->MdiArea()->activeSubWindow()->widget()->objectName(), QStringLiteral("frmVip"));
        QVERIFY(rec->shown.empty());

        // a module of his role that has no window yet, and one his role may not run
        w->ShowModels(QStringLiteral("frmGoodsSale"));
        w->ShowModels(QStringLiteral("frmGoodsIn"));
        QCOMPARE(rec->texts(), (QStringList{QStringLiteral("此功能尚未提供：零售单"), QStringLiteral("您没有使用该模块的权限！")}));
        QVERIFY(w->close());
    }

    // A till whose own database login gets a new password while a clerk works (the IT person's step
    // for a lost connection file, scripts/workstation): opening a module says once that this till's
    // login was refused and what mends it, never a failed procedure followed by a refused right;
    // 刷新连接 before the new file says why it failed, and after the new file is written it reads it
    // and the till works on, in the same session.
    void tillLoginChangedWhileWorking()
    {
        const QString till = db.toLower() + QStringLiteral("_till");
        const QString cfg = runtimeDir.filePath(QStringLiteral("Tavaro_config.dat"));
        const auto back = qScopeGuard([&] {
            modMain::State().CfgFilePath.clear();
            QFile::remove(cfg);
            testdb::connectShared(db);
            testdb::workstation({QStringLiteral("drop"), till});
        });
        QCOMPARE(testdb::workstation({QStringLiteral("add"), till}, QStringLiteral("pw-first"), nullptr, nullptr, {{QStringLiteral("PGDATABASE"), db}}), 0);
        const auto writeFile = [&](const QString& password) {
            return modMain::WriteConnectionFile(
                cfg, {{"Server", testdb::serverAddress()}, {"UserID", till}, {"Psw", password}, {"DBName", db}});
        };
        QVERIFY(writeFile(QStringLiteral("pw-first")));
        modMain::State().CfgFilePath = cfg;
        modMain::LoadConnectionSettings();
        QCOMPARE(testdb::connectShared(db, till, QStringLiteral("pw-first")), 1);
        as(QStringLiteral("TB1"));
        tav::ScopedRecordingDialogs rec;
        auto w = mainWindow();
        w->show();
        // a bill being entered when it happens
        w->ShowModels(QStringLiteral("frmGoodsOut"));
        auto* bill = dynamic_cast<TestBillWindow*>(FormRegistry::instance().Window(QStringLiteral("frmGoodsOut")));
        QVERIFY(bill);
        QVERIFY(testdb::superExec(db, QStringLiteral("insert into tbTestBill (bill_no, dept_no) values ('TB90000001', 'D010101') "
                                                     "on conflict do nothing")).ok);
        bill->handler.MoveBillByNo(QStringLiteral("TB90000001"));
        QCOMPARE(bill->billNo->text(), QStringLiteral("TB90000001"));
        QTreeWidgetItem* vip = nullptr;
        for (QTreeWidgetItemIterator it(w->tvModels()); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == u"frmVip")
                vip = *it;
        QVERIFY(vip);
        const auto openVip = [&] {
            vip->parent()->setExpanded(true);
            w->tvModels()->scrollToItem(vip);
            return user::doubleClickItem(w->tvModels(), w->tvModels()->indexFromItem(vip));
        };
        const auto vipWindows = [&] {
            int n = 0;
            for (QMdiSubWindow* sub : w->MdiArea()->subWindowList())
                n += sub->widget() && sub->widget()->objectName() == u"frmVip";
            return n;
        };

        QCOMPARE(testdb::workstation({QStringLiteral("password"), till}, QStringLiteral("pw-second"), nullptr, nullptr, {{QStringLiteral("PGDATABASE"), db}}), 0);
        QVERIFY(openVip());
        QCOMPARE(rec->texts(), QStringList{SharedHelper().GetMessage(QStringLiteral("main.db.loginRefused"))});
        QVERIFY2(rec->texts().first().contains(QStringLiteral("拒绝了本机的数据库登录"))
                     && rec->texts().first().contains(QStringLiteral("刷新连接")),
                 qPrintable(rec->texts().first()));
        QCOMPARE(rec->shown.front().request.icon, tav::MsgIcon::Critical);
        QCOMPARE(vipWindows(), 0);
        // 审核 of the bill shown: the same, once, and the bill is not shown checked
        rec->clear();
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(bill, QStringLiteral("cmdcheck")));
        QCOMPARE(rec->texts(), (QStringList{QStringLiteral("确定审核测试单“TB90000001”吗？"),
                                            SharedHelper().GetMessage(QStringLiteral("main.db.loginRefused"))}));
        QVERIFY(bill->findChild<QWidget*>(QStringLiteral("cmdcheck"))->isEnabled());
        QVERIFY(!bill->findChild<QWidget*>(QStringLiteral("cmduncheck"))->isEnabled());
        rec->clear();
        QVERIFY(user::click(bill, QStringLiteral("cmdadd")));
        QVERIFY2(rec->shown.empty(), qPrintable(rec->texts().join(u'|')));
        QVERIFY(bill->handler.IsNew());
        QVERIFY(user::type(bill->dept, QStringLiteral("D010101")));
        // the bill's save says the same, once, and the bill stays as typed; 撤销 asks, and says it once
        // however many calls it makes
        rec->clear();
        QVERIFY(user::click(bill, QStringLiteral("cmdsave")));
        QCOMPARE(rec->texts(), QStringList{SetData::FillPlaceholders(SetData::GetResourceText(43001),
                                                                     {SharedHelper().GetMessage(QStringLiteral("main.db.loginRefused"))})});
        QVERIFY(bill->handler.IsNew());
        QCOMPARE(bill->dept->text(), QStringLiteral("D010101"));
        rec->clear();
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(bill, QStringLiteral("cmdcancel")));
        QCOMPARE(rec->texts(), (QStringList{QStringLiteral("是否撤销该单？"),
                                            SharedHelper().GetMessage(QStringLiteral("main.db.loginRefused"))}));

        // the old file still: 刷新连接 says why, and Yes keeps the window
        QAction* refresh = w->Action(QStringLiteral("menuRefreshConnect"));
        QVERIFY(refresh->isVisible() && refresh->isEnabled());
        rec->clear();
        rec->replies = {tav::MsgReply::Yes};
        refresh->trigger();
        QCOMPARE(rec->texts(), QStringList{SetData::FillPlaceholders(
                                   SetData::GetResourceText(10012), {tav::connectionFailureText(tav::ConnectionFailure::Login)})});
        QVERIFY(w->isVisible());

        // the IT person writes the till's new file: 刷新连接 reads it, and the clerk works on
        QVERIFY(writeFile(QStringLiteral("pw-second")));
        rec->clear();
        refresh->trigger();
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("重新连接成功！")});
        rec->clear();
        QVERIFY(openVip());
        QVERIFY2(rec->shown.empty(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(vipWindows(), 1);
        QCOMPARE(SharedDataAccessor()->Server().Settings().password, QStringLiteral("pw-second"));
        QVERIFY(w->close());
    }

    // The keypad's Enter opens the chosen module of the tree as Enter does; in the window's tab the
    // exit key closes it, as its exit button does.
    void keypadEnterOpensAModuleAndTheExitKeyClosesIt()
    {
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("ADMIN"));
        auto w = mainWindow();
        w->show();
        QTreeWidget* tree = w->tvModels();
        QTreeWidgetItem* node = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == u"frmGoodsOut")
                node = *it;
        QVERIFY(node);
        QVERIFY(user::clickItem(tree, tree->indexFromItem(node)));
        QVERIFY(user::press(Qt::Key_Enter, Qt::KeypadModifier));
        QPointer<QWidget> bill = FormRegistry::instance().Window(QStringLiteral("frmGoodsOut"));
        QVERIFY2(bill && bill->isVisible(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(w->MdiArea()->activeSubWindow()->widget(), bill.data());
        QVERIFY(tabTexts(w->C1Tab1()).contains(QStringLiteral("测试单")));

        QVERIFY(user::focus(bill, QStringLiteral("txtData")));
        QVERIFY(user::press(Qt::Key_Q, Qt::ControlModifier));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(bill.isNull() || !bill->isVisible());
        QVERIFY(!tabTexts(w->C1Tab1()).contains(QStringLiteral("测试单")));
        QVERIFY2(rec->shown.empty(), qPrintable(rec->texts().join(u'|')));
        QVERIFY(w->close());
    }

    // The exit stops at a bill being entered: the windows before it are closed, its tab comes
    // forward, the windows after it stay open; once the bill is cancelled the exit goes through.
    void shutdownStopsAtBillInNew()
    {
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("TB1"));
        auto w = mainWindow();
        w->ShowModels(QStringLiteral("frmVip"));
        w->ShowModels(QStringLiteral("frmGoodsOut"));
        auto* bill = dynamic_cast<TestBillWindow*>(FormRegistry::instance().Window(QStringLiteral("frmGoodsOut")));
        QVERIFY(bill);
        QPointer<QWidget> vip = FormRegistry::instance().Window(QStringLiteral("frmVip"));
        w->ShowModels(QStringLiteral("frmDept"));
        QPointer<QWidget> dept = FormRegistry::instance().Window(QStringLiteral("frmDept"));
        bill->handler.NewBill();
        QVERIFY(bill->handler.IsNew());
        rec->clear();

        QVERIFY(!w->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("测试单正在编辑，请先保存或取消！")});
        QVERIFY(w->isVisible());
        QVERIFY(!SharedFormHelper().AllowEnd());
        QCOMPARE(w->C1Tab1()->tabText(w->C1Tab1()->currentIndex()), QStringLiteral("测试单"));
        QCOMPARE(w->MdiArea()->activeSubWindow()->widget(), bill);
        QVERIFY(vip.isNull());
        QVERIFY(dept && dept->isVisible());
        QVERIFY(!tabTexts(w->C1Tab1()).contains(QStringLiteral("会员卡")));

        bill->handler.CancelBill();
        QVERIFY(w->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(dept.isNull());
    }

    // The day's gold price shows at the first tick and again every 1800 ticks, not in between.
    void goldPriceOnTimer()
    {
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("ADMIN"));
        auto w = mainWindow();
        QVERIFY(w->lblMetalPrice()->text().isEmpty());
        w->TimerTick();
        QCOMPARE(w->lblMetalPrice()->text(), QStringLiteral("今日金价：580.00"));
        QCOMPARE(w->StatusPanel(10)->text(), QStringLiteral("今日金价：580.00"));
        testdb::superExec(db, QStringLiteral("update tbGoldPrice set price = 601.5 where metal_no = 'AU' and price_date = current_date"));
        for (int i = 0; i < 1799; ++i)
            w->TimerTick();
        QCOMPARE(w->StatusPanel(10)->text(), QStringLiteral("今日金价：580.00"));
        w->TimerTick();
        QCOMPARE(w->StatusPanel(10)->text(), QStringLiteral("今日金价：601.50"));
        QCOMPARE(w->lblMetalPrice()->text(), QStringLiteral("今日金价：601.50"));
        QVERIFY(rec->shown.empty()); // no newer program in the database
        QVERIFY(w->close());
    }

    // A reading split over two receive events is typed once: 12.345 and one Enter. The port search
    // starts from port 1 on every use, so a scale found later is opened.
    void scaleReadingThroughPseudoTerminal()
    {
        tav::ScopedRecordingDialogs rec;
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0);
        QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
        const QString slave = QString::fromLocal8Bit(ptsname(master));

        frmMDImain w;
        w.SetScalePortNames({QStringLiteral("/dev/tavaro-no-scale")});
        w.ToggleScalePort();
        QVERIFY(!w.ScalePortOpen());
        QCOMPARE(rec->shown.size(), size_t(1));
        QVERIFY(!w.Action(QStringLiteral("menuOpenBalance"))->isChecked());

        w.SetScalePortNames({QStringLiteral("/dev/tavaro-no-scale"), slave});
        w.ToggleScalePort();
        QVERIFY(w.ScalePortOpen());
        QVERIFY(w.Action(QStringLiteral("menuOpenBalance"))->isChecked());

        QWidget form;
        auto* weight = new QLineEdit(&form);
        weight->setObjectName(QStringLiteral("txtwgt"));
        weight->setValidator(new QDoubleValidator(weight));
        QSignalSpy enter(weight, &QLineEdit::returnPressed);
        form.show();
        QApplication::setActiveWindow(&form);
        weight->setFocus();
        QTRY_VERIFY(weight->hasFocus());

        QCOMPARE(::write(master, "+0012.", 6), ssize_t(6));
        QTest::qWait(60);
        QCOMPARE(::write(master, "345kg\r\n", 7), ssize_t(7));
        QTRY_COMPARE_WITH_TIMEOUT(enter.count(), qsizetype(1), 60000); // read from the port as it comes
        QCOMPARE(weight->text(), QStringLiteral("12.345"));
        QTest::qWait(400);
        QCOMPARE(enter.count(), qsizetype(1));
        QCOMPARE(weight->text(), QStringLiteral("12.345"));

        w.ToggleScalePort();
        QVERIFY(!w.ScalePortOpen());
        ::close(master);
        QCOMPARE(rec->shown.size(), size_t(1));
    }

    void scaleReduction_data()
    {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("typed");
        QTest::newRow("sign, zeros, unit") << "+0012.34kg" << "12.34";
        QTest::newRow("blanks and trailing zero") << "  1.250 kg" << "1.25";
        QTest::newRow("prefix") << "=0012.34" << "12.34";
        QTest::newRow("no digit") << "abc" << "0";
    }
    void scaleReduction()
    {
        QFETCH(QString, read);
        QFETCH(QString, typed);
        QCOMPARE(ScaleAssembler::ReadingNumberText(read), typed);
    }

    // An archive written to a file of the test's folder.
    QString archiveFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
    {
        const QString file = dir.filePath(name);
        QFile f(file);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
        return file;
    }

    // Uploads through the window as the user does: paths and version typed, "上传" clicked.
    void upload(const QString& program, const QString& version, const QString& reports = {})
    {
        frmupdate up;
        up.show();
        QVERIFY(user::type(&up, QStringLiteral("Text1"), program));
        if (!reports.isEmpty())
            QVERIFY(user::type(&up, QStringLiteral("Text2"), reports));
        QVERIFY(user::type(&up, QStringLiteral("txtexe_version"), version));
        QVERIFY(user::click(&up, QStringLiteral("Command1")));
    }

    // Report templates uploaded alone reach a till only with its updater, and the window says so where
    // it is read (its notice) and when it is done; "下载" says where it put the stored program archive.
    void templatesAndDownloadSayWhere()
    {
        for (const char* table : {"tbdown", "tbdown_history"})
            QVERIFY(testdb::superExec(db, QStringLiteral("delete from ") + QLatin1String(table)).ok);
        QTemporaryDir dir;
        as(QStringLiteral("ADMIN"));
        tav::ScopedRecordingDialogs rec;
        frmupdate up;
        up.show();
        const QString notice = up.findChild<QLabel*>(QStringLiteral("labHint"))->text();
        QVERIFY2(notice.contains(QStringLiteral("工作站平常启动不装入")) && notice.contains(QStringLiteral("Tavaro（更新程序）")),
                 qPrintable(notice));
        // the rule on the version as it is: an older one is taken, and the tills go back to it
        QVERIFY2(notice.contains(QStringLiteral("上传修订号较小的旧程序也可以，各工作站会退回到这个版本")) && !notice.contains(QStringLiteral("必须大于")),
                 qPrintable(notice));
        QVERIFY(user::type(&up, QStringLiteral("Text2"),
                           archiveFile(dir, QStringLiteral("rpt.zip"), fixture::makeArchive({{"a.grf", "a"}}, true))));
        QVERIFY(user::click(&up, QStringLiteral("Command1")));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("上传成功！\n报表文件和图片文件不会在工作站下次启动时自动装入："
                                                          "工作站要到下一次程序更新，或在工作站上运行程序目录中的Tavaro（更新程序）时才装入它们。")});
        rec->clear();
        const QByteArray program =
            fixture::makeArchive({{"Tavaro_main", fixture::fakeMainProgram(QStringLiteral("1.0.0.7")), 0755}}, true);
        QVERIFY(user::type(&up, QStringLiteral("Text2"), QString()));
        QVERIFY(user::type(&up, QStringLiteral("Text1"), archiveFile(dir, QStringLiteral("program.zip"), program)));
        QVERIFY(user::type(&up, QStringLiteral("txtexe_version"), QStringLiteral("7")));
        QVERIFY(user::click(&up, QStringLiteral("Command1")));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("上传成功！")});

        rec->clear();
        const QString folder = modMain::State().ProgramFolder;
        QFile::remove(folder + QStringLiteral("/EXE.zip"));
        QVERIFY(user::click(&up, QStringLiteral("cmdDown")));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("下载成功！服务器上的程序文件已保存到程序目录“%1”中，文件名“EXE.zip”。")
                                               .arg(QDir::toNativeSeparators(folder))});
        QFile saved(folder + QStringLiteral("/EXE.zip"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), program);
        saved.remove();
        for (const char* table : {"tbdown", "tbdown_history"})
            QVERIFY(testdb::superExec(db, QStringLiteral("delete from ") + QLatin1String(table)).ok);
    }

    // Only the upload right stores an archive; the server keeps its SHA-256, and the version check
    // then offers the update to a program whose revision is older.
    void uploadAndVersionCheck()
    {
        tav::ScopedRecordingDialogs rec;
        QTemporaryDir dir;
        const QByteArray bytes =
            fixture::makeArchive({{"Tavaro_main", fixture::fakeMainProgram(QStringLiteral("1.0.0.7")), 0755},
                                  {"libPelvan.so", QByteArray(5000, 'x')}});
        const QString file = archiveFile(dir, QStringLiteral("program.tar"), bytes);

        as(QStringLiteral("E0002"));
        upload(file, QStringLiteral("1.5"));
        upload(file, QStringLiteral(" 7 "));
        QCOMPARE(rec->texts().size(), qsizetype(2));
        // the number wanted, and the one the chosen program carries
        QVERIFY2(rec->texts().at(0).startsWith(QStringLiteral("错误的主文件版本号，请再次输入！\n版本序号填主程序的修订号"))
                     && rec->texts().at(0).contains(QStringLiteral("例如1.0.2填2"))
                     && rec->texts().at(0).endsWith(QStringLiteral("所选程序文件中主程序Tavaro_main的修订号是7。")),
                 qPrintable(rec->texts().at(0)));
        QVERIFY2(rec->texts().at(1).contains(QStringLiteral("权限")), qPrintable(rec->texts().at(1)));
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbdown")).toLongLong(), 0LL);

        // the server checks the version as a whole revision number whoever calls it
        as(QStringLiteral("ADMIN"));
        QVERIFY(!SharedDataAccessor()->ExecuteProcedureOnly(
            QStringLiteral("sp_upfile"), {QStringLiteral("exe"), bytes, QStringLiteral("exe_version"), QStringLiteral("70000")}));
        QCOMPARE(tav::Err::current().hint, QStringLiteral("main.upload.version"));
        tav::Err::clear();

        rec->clear();
        upload(file, QStringLiteral(" 7 "));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("上传成功！")});
        const auto row = testdb::superExec(db, QStringLiteral("select version, sha256, (data = $1::bytea)::int, upload_man from tbdown where type = 'exe'"),
                                           {bytes});
        QVERIFY(row.rows && row.rows->count() == 1);
        QCOMPARE(row.rows->value(0, 0).toString(), QStringLiteral("7"));
        QCOMPARE(row.rows->value(0, 1).toString(),
                 QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
        QCOMPARE(row.rows->value(0, 2).toInt(), 1);
        QCOMPARE(row.rows->value(0, 3).toString(), QStringLiteral("ADMIN"));

        // same revision: nothing to offer. An update of this very upload that failed here is not
        // offered again: the login said so.
        const int revision = modMain::ProgramRevision();
        modMain::SetProgramRevision(7);
        rec->clear();
        auto w = mainWindow();
        w->TimerTick();
        QVERIFY(rec->shown.empty());
        modMain::SetProgramRevision(6);
        const QString folder = modMain::State().ProgramFolder;
        QVERIFY(tav::updateattempt::write(folder, {QStringLiteral("7"), row.rows->value(0, 1).toString(), QStringLiteral("6"),
                                                   QStringLiteral("失败")}));
        for (int i = 0; i < 1800; ++i)
            w->TimerTick();
        QVERIFY(rec->shown.empty());
        tav::updateattempt::clear(folder);
        // an older program: the question, answered No, lets the user finish what he has in hand; the
        // next period the program closes for the update, centred over it
        QVERIFY(writeUpdater(folder));
        rec->replies.push_back(tav::MsgReply::No);
        for (int i = 0; i < 1800; ++i)
            w->TimerTick();
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("程序版本已经进行了升级，请先升级程序再使用！是否现在关闭升级？\n"
                                                          "选“否”可以先做完手头的工作，半小时后程序将关闭升级。")});
        QVERIFY(w->isVisible());
        rec->clear();
        for (int i = 0; i < 1799; ++i)
            w->TimerTick();
        QVERIFY(rec->shown.empty());
        const QString working = OperatorNo();
        QVERIFY(!working.isEmpty());
        w->TimerTick();
        modMain::SetProgramRevision(revision);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("程序版本已经进行了升级，请先升级程序再使用！程序现在关闭升级。")});
        QCOMPARE(rec->shown[0].request.buttons, tav::MsgButtons::Ok);
        QVERIFY(!w->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder + QStringLiteral("/updater.log")), 120000);
        // told where the main window was
        QTRY_VERIFY2_WITH_TIMEOUT(QRegularExpression(QStringLiteral("^-?\\d+,-?\\d+,[1-9]\\d*,[1-9]\\d*\n$"))
                         .match(readText(folder + QStringLiteral("/updater.log")))
                         .hasMatch(),
                     qPrintable(readText(folder + QStringLiteral("/updater.log"))), 120000);
        // and the user who was working is the one the login shows after the update
        const auto asked = tav::updateattempt::read(folder);
        QVERIFY(asked);
        QCOMPARE(asked->user, working);
        QFile::remove(folder + QStringLiteral("/Tavaro"));
        tav::updateattempt::clear(folder);
    }

    // 系统 → 上传更新 opens over the main window, centred on it, at the screen sizes the shops use; its
    // notice is read whole at the size it opens with (it scrolls where the window is too short), and
    // the list of tills keeps room for rows. With TAVARO_WINDOW_PICTURES set, a picture of it at each
    // size is written to that folder for a person to look at.
    void uploadWindowOpensOverTheMainWindow_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("1024x768") << QSize(1024, 768);
    }
    void uploadWindowOpensOverTheMainWindow()
    {
        QFETCH(QSize, screen);
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("ADMIN"));
        auto w = mainWindow();
        w->showNormal();
        w->resize(screen);
        QApplication::processEvents();
        w->Action(QStringLiteral("updateVersion"))->trigger();
        auto* up = w->findChild<frmupdate*>();
        QVERIFY(up && up->isVisible() && up->isWindow());
        QApplication::processEvents();
        auto* hint = up->findChild<QLabel*>(QStringLiteral("labHint"));
        auto* scroll = up->findChild<QScrollArea*>(QStringLiteral("scrHint"));
        QVERIFY(hint && scroll && scroll->isVisible());
        QVERIFY(up->height() <= screen.height() && up->width() <= screen.width());
        // every line of the notice within the view, or within reach of its scroll bar
        const int hidden = hint->heightForWidth(scroll->viewport()->width()) - scroll->viewport()->height();
        QVERIFY2(hidden <= 0 || (scroll->verticalScrollBar()->isVisible() && scroll->verticalScrollBar()->maximum() >= hidden),
                 qPrintable(QStringLiteral("%1 px of the notice out of reach").arg(hidden)));
        QVERIFY2(hint->width() <= scroll->viewport()->width(), "the notice is wider than its box");
        QVERIFY(scroll->viewport()->height() >= 2 * hint->fontMetrics().lineSpacing());
        auto* list = up->findChild<QTreeWidget*>(QStringLiteral("lstReport"));
        QVERIFY(list->viewport()->height() >= 3 * list->fontMetrics().lineSpacing());
        const QString folder = qEnvironmentVariable("TAVARO_WINDOW_PICTURES");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            up->grab().save(QDir(folder).filePath(QStringLiteral("frmupdate_%1x%2.png").arg(screen.width()).arg(screen.height())));
        }
        QVERIFY2(w->geometry().contains(up->geometry().center()), qPrintable(QStringLiteral("%1,%2 in %3,%4 %5x%6")
                                                                              .arg(up->geometry().center().x())
                                                                              .arg(up->geometry().center().y())
                                                                              .arg(w->geometry().x())
                                                                              .arg(w->geometry().y())
                                                                              .arg(w->width())
                                                                              .arg(w->height())));
        QVERIFY(w->close());
    }

    // Each till tells the server what it runs and what its updater made of the program it was offered,
    // before any login; the upload window (titled as its menu item) lists them for the administrator by
    // database login and workstation, those behind the server's program first, failures first among
    // them, and nothing for a clerk. What a till reports while the window is open shows at 刷新.
    void uploadWindowListsWhatEachTillReported()
    {
        QVERIFY(testdb::superExec(db, QStringLiteral("delete from tbdown_report")).ok);
        QVERIFY(testdb::superExec(db, QStringLiteral("delete from tbdown")).ok);
        QVERIFY(testdb::superExec(db, QStringLiteral("insert into tbdown (type, version, data, sha256) "
                                                     "values ('exe', '3', 'archive', 'x')")).ok);
        testdb::logout();
        const auto tell = [](const QString& station, const QVariant& installed, const QString& program,
                             const QString& reason = {}) {
            QVERIFY(SharedDataAccessor()->ExecuteProcedureOnly(
                QStringLiteral("sp_fileupdate_report"),
                {QStringLiteral("workstation"), station, QStringLiteral("version"), QStringLiteral("3"), QStringLiteral("program"),
                 program, QStringLiteral("installed"), installed, QStringLiteral("reason"), reason}));
        };
        tell(QStringLiteral("till-1"), 1, QStringLiteral("3"));
        tell(QStringLiteral("till-2"), 0, QStringLiteral("2"), QStringLiteral("新的主程序不能运行"));
        // a till reports again: its row is replaced, and a long reason is cut short
        tell(QStringLiteral("till-2"), 0, QStringLiteral("2"), QString(2000, u'因'));
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbdown_report")).toLongLong(), 2LL);

        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("ADMIN"));
        frmupdate up;
        up.show();
        QCOMPARE(up.windowTitle(), QStringLiteral("上传更新"));
        auto* list = up.findChild<QTreeWidget*>(QStringLiteral("lstReport"));
        QVERIFY(list && list->isVisible());
        const auto row = [&](int i) {
            QStringList cells;
            for (int c = 0; c < 6; ++c)
                cells << list->topLevelItem(i)->text(c);
            return cells.join(u'|');
        };
        const QString login = testdb::env().clientUser;
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(row(0), QStringList({login, "till-2", "2", "否（服务器上是3）", "版本3：失败", QString(800, u'因')}).join(u'|'));
        QCOMPARE(row(1), QStringList({login, "till-1", "3", "是", "版本3：已装入", ""}).join(u'|'));
        // the reason is wide enough to be read (a long one wraps within forty characters)
        QVERIFY2(list->columnWidth(5) >= list->fontMetrics().horizontalAdvance(QString(20, u'因')),
                 qPrintable(QString::number(list->columnWidth(5))));
        // the time of the report reads as every date of the program
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                     .match(list->topLevelItem(1)->text(6)).hasMatch(),
                 qPrintable(list->topLevelItem(1)->text(6)));
        // the reason is read whole below the list, without hovering: the till the list puts first (a
        // failure), then the one clicked
        auto* reason = up.findChild<QPlainTextEdit*>(QStringLiteral("txtReason"));
        QVERIFY(reason && reason->isVisible());
        QCOMPARE(reason->toPlainText(), QStringLiteral("%1／till-2：版本3：失败。原因：").arg(login) + QString(800, u'因'));
        QVERIFY(user::clickItem(list, list->model()->index(1, 0)));
        QCOMPARE(reason->toPlainText(), QStringLiteral("%1／till-1：版本3：已装入").arg(login));

        // a third till starts while the window is open: it tells what it runs, and shows at 刷新
        const QString token = ServerDataConnection::SessionToken();
        testdb::logout();
        tell(QStringLiteral("till-3"), QVariant(), QStringLiteral("3"));
        ServerDataConnection::SetSessionToken(token);
        QCOMPARE(list->topLevelItemCount(), 2);
        QVERIFY(user::click(&up, QStringLiteral("cmdRefresh")));
        QCOMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(row(0), QStringList({login, "till-2", "2", "否（服务器上是3）", "版本3：失败", QString(800, u'因')}).join(u'|'));
        QStringList current{row(1), row(2)};
        current.sort();
        QCOMPARE(current, (QStringList{QStringList({login, "till-1", "3", "是", "版本3：已装入", ""}).join(u'|'),
                                       QStringList({login, "till-3", "3", "是", "无", ""}).join(u'|')}));
        up.close();

        as(QStringLiteral("E0002"));
        frmupdate clerks;
        clerks.show();
        QCOMPARE(clerks.findChild<QTreeWidget*>(QStringLiteral("lstReport"))->topLevelItemCount(), 0);
        QVERIFY(rec->shown.empty());
    }

    // Every archive is read whole before anything is stored, as the updater will read it: one the
    // updater would refuse, a program archive without the main program or with another version
    // than the one typed is refused with the reason, and nothing is stored.
    void uploadChecksTheArchive_data()
    {
        using fixture::Entry;
        using fixture::fakeMainProgram;
        using fixture::makeArchive;
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QByteArray>("reports");
        QTest::addColumn<QString>("says");
        const QByteArray main7 = makeArchive({{"Tavaro_main", fakeMainProgram(QStringLiteral("1.0.0.7")), 0755}});
        QTest::newRow("no archive") << QByteArray("Rar!\x1a\x07\x00", 7) + QByteArray(5000, 'x') << QByteArray()
                                    << QStringLiteral("程序文件不能上传：更新文件");
        QTest::newRow("no main program") << makeArchive({{"libPelvan.so", "x"}, {"rp/a.grf", "a"}}) << QByteArray()
                                         << QStringLiteral("程序文件中没有主程序Tavaro_main，不能上传！");
        QTest::newRow("main program in a folder")
            << makeArchive({{"tavaro/Tavaro_main", fakeMainProgram(QStringLiteral("1.0.0.7")), 0755}}) << QByteArray()
            << QStringLiteral("程序文件中的主程序在“tavaro/Tavaro_main”，不在压缩文件的最上层，不能上传！");
        QTest::newRow("another version") << makeArchive({{"Tavaro_main", fakeMainProgram(QStringLiteral("1.0.0.8")), 0755}})
                                         << QByteArray()
                                         << QStringLiteral("程序文件中主程序Tavaro_main的版本是1.0.0.8，修订号是8，与填写的版本序号7不符，不能上传！");
        QTest::newRow("a hard link") << makeArchive({{"Tavaro_main", fakeMainProgram(QStringLiteral("1.0.0.7")), 0755},
                                                     Entry::hard("Tavaro", "Tavaro_main")})
                                     << QByteArray() << QStringLiteral("“Tavaro”是指向“Tavaro_main”的硬链接");
        QTest::newRow("unmarked main program") << makeArchive({{"Tavaro_main", fakeMainProgram(QString()), 0755}})
                                               << QByteArray()
                                               << QStringLiteral("程序文件中的主程序Tavaro_main没有版本标记，不能上传！");
        QTest::newRow("a device node") << makeArchive({{"Tavaro_main", fakeMainProgram(QStringLiteral("1.0.0.7")), 0755},
                                                       Entry::special("null", AE_IFCHR)})
                                       << QByteArray() << QStringLiteral("“null”是字符设备");
        // the program itself, unpacked and started in its check mode as the tills' updater will
        QTest::newRow("does not start here") << makeArchive({{"Tavaro_main", fixture::brokenMainProgram(QStringLiteral("1.0.0.7")), 0755}})
                                             << QByteArray()
                                             << QStringLiteral("程序文件中的主程序Tavaro_main在本机不能运行：一启动就出错退出："
                                                               "本机的系统库缺少它需要的版本“GLIBC_2.99”");
        QTest::newRow("reports another version")
            << makeArchive({{"Tavaro_main", "#!/bin/sh\n# TAVARO_FILE_VERSION=1.0.0.7\necho 1.0.0.6\n", 0755}}) << QByteArray()
            << QStringLiteral("程序文件中的主程序Tavaro_main启动后报告的版本是1.0.0.6，与填写的版本序号7不符，不能上传！");
        {
            QFile own(QStringLiteral("/proc/self/exe"));
            QByteArray other = own.open(QIODevice::ReadOnly) ? own.read(4096) : QByteArray(4096, 'x');
            other[18] = char(other[18] ^ 0x40);
            QTest::newRow("another machine's program")
                << makeArchive({{"Tavaro_main", other + "TAVARO_FILE_VERSION=1.0.0.7\n", 0755}}) << QByteArray()
                << QStringLiteral("是为另一类电脑（另一种处理器）编译的程序");
        }
        QTest::newRow("reports out of their folder")
            << main7 << makeArchive({{"../escaped.grf", "x"}}) << QStringLiteral("报表文件不能上传：");
        {
            // cut short on its way: its entries still claim their whole sizes, which a file this short
            // may not unpack to; it is damaged, and said so before any size
            const QByteArray whole =
                makeArchive({{"Tavaro_main", fakeMainProgram(QStringLiteral("1.0.0.7")), 0755},
                             {"libPelvan.so", QByteArray(70 * 1024 * 1024, 'x')}});
            QTest::newRow("cut short")
                << whole.left(1024 * 1024) << QByteArray()
                << QStringLiteral("程序文件不能上传：更新文件已损坏，无法读出其中的“libPelvan.so”");
            QTest::newRow("reports cut short")
                << main7 << whole.left(1024 * 1024)
                << QStringLiteral("报表文件不能上传：更新文件已损坏，无法读出其中的“libPelvan.so”");
        }
    }
    void uploadChecksTheArchive()
    {
        QFETCH(QByteArray, program);
        QFETCH(QByteArray, reports);
        QFETCH(QString, says);
        QVERIFY(testdb::superExec(db, QStringLiteral("delete from tbdown")).ok);
        QTemporaryDir dir;
        as(QStringLiteral("ADMIN"));
        tav::ScopedRecordingDialogs rec;
        upload(archiveFile(dir, QStringLiteral("program.rar"), program), QStringLiteral("7"),
               reports.isEmpty() ? QString() : archiveFile(dir, QStringLiteral("reports.rar"), reports));
        QCOMPARE(rec->texts().size(), qsizetype(1));
        QVERIFY2(rec->texts()[0].contains(says), qPrintable(rec->texts()[0]));
        // in the user's words: what remains without the program's name, the archive's path and the
        // entry names is Chinese
        QString words = rec->texts()[0];
        words.remove(QStringLiteral("Tavaro_main"));
        words.remove(QRegularExpression(QRegularExpression::escape(dir.path()) + QStringLiteral("/[A-Za-z0-9_.-]+")));
        words.remove(QRegularExpression(QStringLiteral("“[^”]*”")));
        QVERIFY2(!QRegularExpression(QStringLiteral("[A-Za-z]{3,}")).match(words).hasMatch(), qPrintable(rec->texts()[0]));
        QCOMPARE(rec->shown[0].request.icon, tav::MsgIcon::Critical);
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbdown")).toLongLong(), 0LL);
    }

    // "撤回上传" takes back the latest upload: each kind it stored goes back to what it replaced (a
    // kind stored for the first time goes away), and each further press takes back the upload
    // before, until nothing is left; the same archive uploaded again is no upload of its own, so a
    // withdrawal after it goes back to the upload before the archive's first upload. Only the upload
    // right withdraws. A program behind the withdrawn upload is behind no more.
    void withdrawsTheLatestUpload()
    {
        for (const char* table : {"tbdown", "tbdown_history"})
            QVERIFY(testdb::superExec(db, QStringLiteral("delete from ") + QLatin1String(table)).ok);
        QTemporaryDir dir;
        using fixture::fakeMainProgram;
        using fixture::makeArchive;
        const QByteArray seven = makeArchive({{"Tavaro_main", fakeMainProgram(QStringLiteral("1.0.0.7")), 0755}});
        const QByteArray eight = makeArchive({{"Tavaro_main", fakeMainProgram(QStringLiteral("1.0.0.8")), 0755}});
        const QByteArray reports = makeArchive({{"a.grf", "a"}});
        as(QStringLiteral("ADMIN"));
        tav::ScopedRecordingDialogs rec;
        upload(archiveFile(dir, QStringLiteral("7.tar"), seven), QStringLiteral("7"));
        upload(archiveFile(dir, QStringLiteral("8.tar"), eight), QStringLiteral("8"),
               archiveFile(dir, QStringLiteral("rpt.tar"), reports));
        const auto storedNo = [this] { return scalar(QStringLiteral("select stored_no from tbdown where type = 'exe'")); };
        const QVariant before = storedNo();
        // the update to 8 failed on a till; the same archive again
        upload(archiveFile(dir, QStringLiteral("8.tar"), eight), QStringLiteral("8"));
        QCOMPARE(rec->texts(), (QStringList{QStringLiteral("上传成功！"),
                                            QStringLiteral("上传成功！\n报表文件和图片文件随这次程序更新，在各工作站下次启动时一起装入。"),
                                            QStringLiteral("上传成功！\n程序文件与服务器上现有的相同：程序更新没有成功的工作站下次启动时会再试一次。")}));
        QVERIFY(storedNo() != before);
        const auto stored = [this] {
            return testdb::superExec(db, QStringLiteral("select coalesce(string_agg(type || '=' || version || ':' || sha256, ' ' "
                                                        "order by type), '') from tbdown"))
                .rows->value(0, 0)
                .toString();
        };
        const QString sha7 = QString::fromLatin1(QCryptographicHash::hash(seven, QCryptographicHash::Sha256).toHex());

        // a clerk cannot
        as(QStringLiteral("E0002"));
        rec->clear();
        rec->replies = {tav::MsgReply::Yes};
        frmupdate up;
        up.show();
        QVERIFY(user::click(&up, QStringLiteral("cmdWithdraw")));
        QCOMPARE(rec->texts().size(), qsizetype(2));
        QVERIFY2(rec->texts().at(1).contains(QStringLiteral("权限")), qPrintable(rec->texts().at(1)));
        QVERIFY(stored().startsWith(QStringLiteral("exe=8:")));

        as(QStringLiteral("ADMIN"));
        rec->clear();
        rec->replies = {tav::MsgReply::No};
        QVERIFY(user::click(&up, QStringLiteral("cmdWithdraw")));
        QVERIFY(stored().startsWith(QStringLiteral("exe=8:")));
        rec->clear();
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(&up, QStringLiteral("cmdWithdraw")));
        // asked so that the tills that installed it are seen to go back too
        QVERIFY2(rec->texts().at(0).contains(QStringLiteral("已经装了这次上传的工作站，下次启动时也会装回之前的版本")),
                 qPrintable(rec->texts().at(0)));
        // back before the failed upload, and said plainly what is there now
        QVERIFY2(QRegularExpression(QStringLiteral("^已撤回最近一次上传。\n程序文件：现为7（ADMIN于\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d上传）\n"
                                                   "报表文件：已无\n每台工作站下次启动时装入服务器上现在的文件，即使比它现有的旧也装入。$"))
                     .match(rec->texts().at(1))
                     .hasMatch(),
                 qPrintable(rec->texts().at(1)));
        QCOMPARE(stored(), QStringLiteral("exe=7:") + sha7);
        // one more: the upload before that (the first: nothing was stored before it)
        rec->clear();
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(&up, QStringLiteral("cmdWithdraw")));
        QCOMPARE(rec->texts().at(1), QStringLiteral("已撤回最近一次上传。\n程序文件：已无\n"
                                                    "每台工作站下次启动时装入服务器上现在的文件，即使比它现有的旧也装入。"));
        QCOMPARE(stored(), QString());
        rec->clear();
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(&up, QStringLiteral("cmdWithdraw")));
        QCOMPARE(rec->texts().at(1), QStringLiteral("没有可以撤回的上传：最近一次上传已经撤回，或它替换的文件已不在。"));

        // "重新尝试" with nothing stored says so; with a program stored it changes the stored upload
        rec->clear();
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(&up, QStringLiteral("cmdRetry")));
        QCOMPARE(rec->texts().at(1), QStringLiteral("服务器上没有程序更新，无需重新尝试。"));
        upload(archiveFile(dir, QStringLiteral("7.tar"), seven), QStringLiteral("7"));
        const QVariant uploaded = storedNo();
        rec->clear();
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(&up, QStringLiteral("cmdRetry")));
        QCOMPARE(rec->texts().at(1), QStringLiteral("程序更新没有成功的工作站下次启动时会再试一次更新到版本序号7。"));
        QVERIFY(storedNo() != uploaded);
        QCOMPARE(stored(), QStringLiteral("exe=7:") + sha7);

        // a till whose update to 8 failed is behind no more: its record goes
        QVERIFY(tav::updateattempt::write(modMain::State().ProgramFolder,
                                          {QStringLiteral("8"), QStringLiteral("x"), QStringLiteral("7"), QStringLiteral("失败")}));
        const int revision = modMain::ProgramRevision();
        modMain::SetProgramRevision(7);
        auto w = mainWindow();
        w->TimerTick();
        modMain::SetProgramRevision(revision);
        QVERIFY(!tav::updateattempt::read(modMain::State().ProgramFolder));
        QVERIFY(w->close());
    }

    // A withdrawal that would put back a program the tills reported failing names every till that ever
    // did, with its reason, whatever it reported since (one failed 7, then installed 8): "否" changes
    // nothing; "是" withdraws, and the box says again that tills failed on what is there now. A
    // withdrawal to a program nobody reported failing asks as before. A till is told what the server
    // holds: a withdrawal as that, an older program uploaded to go back as what it is.
    void withdrawalNamesTheFailuresItWouldPutBack()
    {
        for (const char* table : {"tbdown", "tbdown_history", "tbdown_report", "tbdown_failure"})
            QVERIFY(testdb::superExec(db, QStringLiteral("delete from ") + QLatin1String(table)).ok);
        QTemporaryDir dir;
        using fixture::fakeMainProgram;
        using fixture::makeArchive;
        const auto archive = [&](const char* version) {
            return archiveFile(dir, QStringLiteral("%1.tar").arg(QLatin1String(version)),
                               makeArchive({{"Tavaro_main", fakeMainProgram(QStringLiteral("1.0.0.") + QLatin1String(version)), 0755}}));
        };
        as(QStringLiteral("ADMIN"));
        tav::ScopedRecordingDialogs rec;
        for (const char* version : {"6", "7", "8"})
            upload(archive(version), QLatin1String(version));
        const auto storedProgram = [this] { return scalar(QStringLiteral("select version from tbdown where type = 'exe'")).toString(); };
        QCOMPARE(storedProgram(), QStringLiteral("8"));
        // the tills' updaters report as they do, before any login: 7 failed on POS-1, which installed 8
        // after; POS-2 installed 7
        testdb::logout();
        const auto tell = [](const QString& station, const QString& version, const QString& program, int installed,
                             const QString& reason) {
            QVERIFY(SharedDataAccessor()->ExecuteProcedureOnly(
                QStringLiteral("sp_fileupdate_report"),
                {QStringLiteral("workstation"), station, QStringLiteral("version"), version, QStringLiteral("program"), program,
                 QStringLiteral("installed"), installed, QStringLiteral("reason"), reason}));
        };
        tell(QStringLiteral("POS-1"), QStringLiteral("7"), QStringLiteral("6"), 0, QStringLiteral("新的主程序不能运行：缺少库libfoo.so"));
        tell(QStringLiteral("POS-1"), QStringLiteral("8"), QStringLiteral("8"), 1, QString());
        tell(QStringLiteral("POS-2"), QStringLiteral("7"), QStringLiteral("7"), 1, QString());
        as(QStringLiteral("ADMIN"));
        const QString login = testdb::env().clientUser;
        frmupdate up;
        up.show();
        // the list shows each till's latest: POS-1 installed 8
        auto* list = up.findChild<QTreeWidget*>(QStringLiteral("lstReport"));
        const auto listed = [&](const QString& station) {
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                if (list->topLevelItem(i)->text(1) == station)
                    return list->topLevelItem(i)->text(4);
            return QString();
        };
        QCOMPARE(listed(QStringLiteral("POS-1")), QStringLiteral("版本8：已装入"));
        rec->clear();
        rec->replies = {tav::MsgReply::No};
        QVERIFY(user::click(&up, QStringLiteral("cmdWithdraw")));
        QCOMPARE(rec->texts().size(), qsizetype(1));
        const QString asked = rec->texts().at(0);
        QVERIFY2(asked.contains(QStringLiteral("将回到版本7（ADMIN于"))
                     && asked.contains(QStringLiteral("・%1／POS-1：新的主程序不能运行：缺少库libfoo.so").arg(login))
                     && !asked.contains(QStringLiteral("POS-2")) && asked.contains(QStringLiteral("撤回后，该工作站下次启动时会再装一次这个版本"))
                     && !asked.contains(QStringLiteral("本机")) && asked.contains(QStringLiteral("是否仍然撤回？")),
                 qPrintable(asked));
        QCOMPARE(rec->shown.front().request.icon, tav::MsgIcon::Exclamation);
        QCOMPARE(storedProgram(), QStringLiteral("8"));

        rec->clear();
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(&up, QStringLiteral("cmdWithdraw")));
        QCOMPARE(rec->texts().size(), qsizetype(2));
        QVERIFY2(QRegularExpression(QStringLiteral("\n程序文件：现为7（ADMIN于[^）]+上传），有1台工作站报告过这个版本更新失败\n"))
                     .match(rec->texts().at(1)).hasMatch() && !rec->texts().at(1).contains(QStringLiteral("本机")),
                 qPrintable(rec->texts().at(1)));
        QCOMPARE(storedProgram(), QStringLiteral("7"));
        // a till that runs 8 reads what the server holds, as its login does: put back by a withdrawal
        const int revision = modMain::ProgramRevision();
        const auto restore = qScopeGuard([&] { modMain::SetProgramRevision(revision); });
        const auto tillIsTold = [] {
            modMain::SetProgramRevision(8);
            const auto stored = modMain::StoredProgramFrom(SharedDataAccessor()->Execute(modMain::StoredProgramQuery(), false));
            return stored ? modMain::UpdateNeededNotice(modMain::ProgramUpdateState(stored), *stored) : QString();
        };
        QCOMPARE(tillIsTold(), QStringLiteral("服务器上的程序已退回到版本序号7（较新的上传已撤回），本机的程序是8，请先更新程序再使用！"));

        // back to 6, which nobody reported failing: the plain question
        rec->clear();
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(&up, QStringLiteral("cmdWithdraw")));
        QVERIFY2(rec->texts().at(0).startsWith(QStringLiteral("是否撤回最近一次上传？")), qPrintable(rec->texts().at(0)));
        QVERIFY2(rec->texts().at(1).contains(QStringLiteral("程序文件：现为6（")) && !rec->texts().at(1).contains(QStringLiteral("失败")),
                 qPrintable(rec->texts().at(1)));
        QCOMPARE(storedProgram(), QStringLiteral("6"));

        // an older program uploaded to go back, without a withdrawal: taken, and said as what it is
        rec->clear();
        upload(archive("5"), QStringLiteral("5"));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("上传成功！")});
        QCOMPARE(storedProgram(), QStringLiteral("5"));
        QCOMPARE(tillIsTold(), QStringLiteral("服务器上的程序是版本5，本机的程序是版本8，请先更新程序再使用！"));
        for (const char* table : {"tbdown_report", "tbdown_failure"})
            QVERIFY(testdb::superExec(db, QStringLiteral("delete from ") + QLatin1String(table)).ok);
    }

    // "帮助" says what is true: no help file is shipped.
    void helpSaysNoneIsShipped()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = mainWindow();
        rec->clear();
        w->Action(QStringLiteral("MenuHelp"))->trigger();
        QCOMPARE(rec->texts().size(), qsizetype(1));
        QVERIFY2(rec->texts()[0].startsWith(QStringLiteral("本软件没有附带帮助文件。")), qPrintable(rec->texts()[0]));
        QVERIFY(w->close());
    }

    // Settings saved from the menu "系统设置" take effect through the start-up: a bill being entered
    // cancels it and the program stays as it was; otherwise every window closes, the session ends and
    // the login shows again on the settings saved.
    void configSavedFromMenu()
    {
        FormRegistry::instance().Register(QStringLiteral("frmConfig"), [] {
            auto* editor = new QDialog;
            editor->setObjectName(QStringLiteral("frmConfig"));
            return static_cast<QWidget*>(editor);
        });
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("TB1"));
        const QString session = ServerDataConnection::SessionToken();
        auto w = mainWindow();
        w->ShowModels(QStringLiteral("frmGoodsOut"));
        auto* bill = dynamic_cast<TestBillWindow*>(FormRegistry::instance().Window(QStringLiteral("frmGoodsOut")));
        QVERIFY(bill);
        bill->handler.NewBill();
        rec->clear();
        rec->dialogResults = {QDialog::Accepted};
        w->Action(QStringLiteral("menuConfig"))->trigger();
        QCOMPARE(rec->dialogsShown, QStringList{QStringLiteral("frmConfig")});
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("测试单正在编辑，请先保存或取消！")});
        QTest::qWait(50);
        QVERIFY(w->isVisible());
        QCOMPARE(ServerDataConnection::SessionToken(), session);
        bill->handler.CancelBill();

        // the start-up of this program reads the connection file beside it
        const QString file = modMain::ConfigFilePath(QCoreApplication::applicationFilePath());
        QVERIFY(modMain::WriteConnectionFile(file, {{"Server", testdb::serverAddress()},
                                                    {"UserID", testdb::env().clientUser},
                                                    {"Psw", testdb::env().clientPassword},
                                                    {"DBName", db}}));
        const int revision = modMain::ProgramRevision();
        modMain::SetProgramRevision(32767); // the login offers no update of the archive uploaded above
        QPointer<QWidget> vip = FormRegistry::instance().Window(QStringLiteral("frmVip"));
        w->ShowModels(QStringLiteral("frmVip"));
        rec->clear();
        rec->dialogResults = {QDialog::Accepted};
        w->Action(QStringLiteral("menuConfig"))->trigger();
        QTRY_VERIFY(rec->dialogsShown.contains(QStringLiteral("frmUserLogin")));
        QFile::remove(file);
        modMain::SetProgramRevision(revision);
        QCOMPARE(rec->dialogsShown, (QStringList{QStringLiteral("frmConfig"), QStringLiteral("frmUserLogin")}));
        QVERIFY(!w->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(vip.isNull());
        QVERIFY(ServerDataConnection::SessionToken().isEmpty());
    }

    // 系统 → 重新登录 on a program the server has replaced: the login that opens starts the update, and
    // the update keeps the number of the clerk who was working. After it, failed or installed, the
    // login shows his number and waits for his password, as after an update reached by 登录.
    void reLoginUpdateKeepsTheClerksNumber()
    {
        for (const char* table : {"tbdown", "tbdown_history"})
            QVERIFY(testdb::superExec(db, QStringLiteral("delete from ") + QLatin1String(table)).ok);
        const int revision = modMain::ProgramRevision();
        const QString newer = QString::number(revision + 1);
        QVERIFY(testdb::superExec(db, QStringLiteral("insert into tbdown (type, version, data, sha256, stored_no) "
                                                     "values ('exe', $1, 'x', 'abc', nextval('tbdown_upload_no'))"),
                                  {newer}).ok);
        // the start-up runs from this program's folder, with a connection file and an updater beside it
        const QString before = modMain::State().ProgramFolder;
        const QString folder = QCoreApplication::applicationDirPath();
        const QString file = modMain::ConfigFilePath(QCoreApplication::applicationFilePath());
        QVERIFY(modMain::WriteConnectionFile(file, {{"Server", testdb::serverAddress()},
                                                    {"UserID", testdb::env().clientUser},
                                                    {"Psw", testdb::env().clientPassword},
                                                    {"DBName", db}}));
        QVERIFY(writeUpdater(folder));
        tav::updateattempt::clear(folder);
        QList<modMain::StartOutcome> ended;
        modMain::SetEndAtOnce([&ended](modMain::StartOutcome o) { ended << o; });
        const auto restore = qScopeGuard([&] {
            modMain::SetEndAtOnce({});
            modMain::SetProgramRevision(revision);
            tav::updateattempt::clear(folder);
            for (const QString& f : {file, folder + QStringLiteral("/Tavaro"), folder + QStringLiteral("/updater.log")})
                QFile::remove(f);
            modMain::State().ProgramFolder = before;
            testdb::superExec(db, QStringLiteral("delete from tbdown"));
        });
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("TB1"));
        auto w = mainWindow();
        rec->clear();
        w->Action(QStringLiteral("menuReLogin"))->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(ended, QList<modMain::StartOutcome>{modMain::StartOutcome::UpdateForced}, 60000);
        QVERIFY(!w->isVisible());
        QCOMPARE(rec->texts(), QStringList{SetData::GetResourceText(10006)});
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder + QStringLiteral("/updater.log")), 120000); // a process of its own
        auto attempt = tav::updateattempt::read(folder);
        QVERIFY(attempt);
        QCOMPARE(attempt->user, QStringLiteral("TB1"));

        // the program starts again after the update: a new process, nobody logged in
        const auto loginAfterTheUpdate = [&](bool logIn) {
            SetOperatorNo(QString());
            rec->clear();
            QString shown;
            rec->dialogActions.push_back([&](QDialog& login) {
                shown = login.findChild<QLineEdit*>(QStringLiteral("txtUser_ID"))->text();
                if (logIn) {
                    QTRY_VERIFY(login.findChild<QLineEdit*>(QStringLiteral("txtPassword"))->hasFocus());
                    QVERIFY(user::typeHere(QStringLiteral("test1")));
                    QVERIFY(user::press(Qt::Key_Return));
                }
            });
            const modMain::StartOutcome outcome = modMain::Main();
            QCOMPARE(shown, QStringLiteral("TB1"));
            QVERIFY2(outcome == (logIn ? modMain::StartOutcome::NoMainWindow : modMain::StartOutcome::LoginCancelled),
                     qPrintable(rec->texts().join(u'|')));
        };
        // failed: the updater said why and started the old program
        attempt->reason = QStringLiteral("没有写入权限。");
        QVERIFY(tav::updateattempt::write(folder, *attempt));
        loginAfterTheUpdate(false);
        QVERIFY2(rec->texts().value(0).startsWith(QStringLiteral("程序更新没有成功：没有写入权限。")), qPrintable(rec->texts().join(u'|')));
        // installed: the program is the version the server holds, and the clerk logs in with his password
        attempt->reason.clear();
        attempt->installed = true;
        QVERIFY(tav::updateattempt::write(folder, *attempt));
        modMain::SetProgramRevision(revision + 1);
        loginAfterTheUpdate(true);
        QCOMPARE(OperatorNo(), QStringLiteral("TB1"));
        QCOMPARE(ended.size(), qsizetype(1));
    }

    // The SMS gateway that the member SMS window's message sends the administrator to set is set from
    // 系统 → 参数设置 by an administrator; a clerk is refused there and sees no window.
    void parametersFromTheSystemMenu()
    {
        FormRegistry::instance().RegisterCreator(QStringLiteral("frmParameter"),
                                          [] { return static_cast<QWidget*>(new frmParameter); });
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("E0002"));
        {
            auto w = mainWindow();
            rec->clear();
            w->Action(QStringLiteral("menuParameter"))->trigger();
            QCOMPARE(rec->dialogsShown, QStringList{});
            QCOMPARE(rec->texts().size(), qsizetype(1));
            QVERIFY(w->close());
        }
        as(QStringLiteral("ADMIN"));
        auto w = mainWindow();
        QCOMPARE(w->Action(QStringLiteral("menuParameter"))->text(), QStringLiteral("参数设置"));
        rec->clear();
        rec->replies = {tav::MsgReply::No}; // no restart afterwards
        rec->dialogActions.push_back([](QDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("参数设置"));
            QVERIFY(user::type(&dialog, QStringLiteral("txtsms_gateway_url"), QStringLiteral("http://sms.example.com:8080")));
            QVERIFY(user::type(&dialog, QStringLiteral("numsms_timeout_seconds"), QStringLiteral("20")));
            QVERIFY(user::click(&dialog, QStringLiteral("cmdok")));
        });
        w->Action(QStringLiteral("menuParameter"))->trigger();
        QCOMPARE(rec->dialogsShown, QStringList{QStringLiteral("frmParameter")});
        QCOMPARE(scalar(QStringLiteral("select key_value from tbParam where key_id = 'smsGatewayUrl'")).toString(),
                 QStringLiteral("http://sms.example.com:8080"));
        QCOMPARE(scalar(QStringLiteral("select key_value from tbParam where key_id = 'smsTimeoutSeconds'")).toString(),
                 QStringLiteral("20"));
        QVERIFY(w->close());
    }

    void cleanupTestCase()
    {
        testdb::logout();
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
