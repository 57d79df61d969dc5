// The repair windows driven through their controls: the order window's presets, its read-only step
// flags and the shop it keeps on Edit; the handling window's department presets by right level, Clear,
// the cascade that drops codes of emptied choices, the pieces and history that follow the selected
// row, and the step buttons with the server's answers.

#include "BoundButton.h"
#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundText.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "RepairFixture.h"
#include "RepairRegistration.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmCustomerRepair.h"
#include "frmCustomerRepairManagement.h"
#include "frmMDImain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTimer>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

namespace {

QString cell(const tav::Grid* grid, int row, const char* field)
{
    return grid->model()->text(row, grid->columnIndex(QString::fromLatin1(field))).trimmed();
}

int rowOf(const tav::Grid* grid, const QString& bill)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (cell(grid, r, "bill_no") == bill)
            return r;
    return -1;
}

QStringList filledRows(const tav::Grid* grid, const char* field)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (!cell(grid, r, field).isEmpty())
            out << cell(grid, r, field);
    return out;
}

void press(QWidget& w, const char* button)
{
    auto* b = w.findChild<QAbstractButton*>(QString::fromLatin1(button));
    QVERIFY2(b && b->isEnabled(), button);
    QVERIFY(user::click(b));
}

} // namespace

class TestRepairWindows : public QObject
{
    Q_OBJECT
    QString db;

    void as(const QString& user)
    {
        testdb::logout();
        QVERIFY(!testdb::login(user, QStringLiteral("pw")).isEmpty());
        SetOperatorNo(user);
        SetOperatorName(user);
    }

    QString value(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values).toString();
    }

    void resetSteps()
    {
        QVERIFY(testdb::superScript(db, QStringLiteral("delete from tbCustomerRepair_log; update tbCustomerRepair set "
                                                       "is_sended_factory = 0, is_repaired = 0, is_completed = 0;")));
    }

    std::unique_ptr<frmCustomerRepairManagement> handling()
    {
        auto w = std::make_unique<frmCustomerRepairManagement>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1400, 800);
        w->show();
        return w;
    }

    // Queries and stands the list on that order's row.
    static int select(frmCustomerRepairManagement& w, const QString& bill)
    {
        press(w, "cmdQuery");
        const int row = rowOf(w.ResultList(), bill);
        if (row >= 0 && !user::clickCell(w.ResultList(), row, QStringLiteral("bill_no")))
            return -1;
        return row;
    }

    static QString flags(const frmCustomerRepairManagement& w, int row)
    {
        const tav::Grid* g = w.ResultList();
        return cell(g, row, "is_sended_factory") + cell(g, row, "is_repaired") + cell(g, row, "is_completed");
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(repairtest::kFixture), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        RegisterRepairWindows();
    }

    void cleanupTestCase() { ReleaseSharedHelper(); }

    // New presets the user's shop and the present time and nothing else; the step flags cannot be
    // ticked into the server; Edit keeps the shop and locks it.
    void orderWindow()
    {
        QVERIFY(testdb::superScript(db, QStringLiteral(
            "set role tavaro_owner; insert into tbcustomer (cust_no, cust_name, cust_kind_no) "
            "select 'FL' || i, '深圳市水贝金辉珠宝首饰加工制造有限公司第' || i || '分厂', '04' from generate_series(1, 12) i "
            "on conflict do nothing;")));
        as(QStringLiteral("E2"));
        tav::ScopedRecordingDialogs rec;
        frmCustomerRepair w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.resize(1400, 700);
        w.show();
        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        press(w, "cmdadd");
        QCOMPARE(w.Combo(0)->tag(), QStringLiteral("D010102"));
        QCOMPARE(w.Combo(0)->text(), QStringLiteral("一号店"));
        QVERIFY(w.Date(0)->value() && *w.Date(0)->value() >= before);
        QCOMPARE(w.Combo(1)->index(), 2);
        // the factory is the clerk's to choose: the list's first is nobody's default
        QCOMPARE(w.Combo(1)->tag() + w.Combo(1)->text(), QString());
        QCOMPARE(w.Text(1)->text(), QString());
        QCOMPARE(w.Text(2)->text(), QString());
        for (int i = 0; i < 3; ++i) {
            QVERIFY(!w.StepFlag(i)->isEnabled());
            QCOMPARE(w.StepFlag(i)->value(), 0);
        }

        QVERIFY(user::type(w.Text(1), QStringLiteral("孙八")));
        // a list of many factories with long names shows every name whole (its scroll bar beside them)
        QVERIFY(user::focus(w.Combo(1)));
        QVERIFY(user::press(Qt::Key_F4));
        auto* factories = qobject_cast<QTableView*>(w.Combo(1)->dropDown());
        QVERIFY(factories && factories->isVisible());
        QVERIFY2(factories->model()->rowCount() > 10, "the list has no more rows than it shows");
        QCOMPARE(factories->horizontalScrollBar()->maximum(), 0);
        QVERIFY(user::press(Qt::Key_Escape));
        QVERIFY(user::pick(w.Combo(1), QStringLiteral("金辉工厂")));
        QVERIFY(user::editCell(w.listGrid(), 0, QStringLiteral("goods_name"), QStringLiteral("足金项链")));
        QVERIFY(user::editCell(w.listGrid(), 0, QStringLiteral("wgt"), QStringLiteral("8.5")));
        // what no user can tick (the boxes are disabled) is forged here: the server keeps its own steps
        for (int i = 0; i < 3; ++i)
            w.StepFlag(i)->setValue(1);
        press(w, "cmdsave");
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'\n')));
        const QString bill = w.KeyControl()->text().trimmed();
        QVERIFY2(bill.startsWith(QStringLiteral("WX")), qPrintable(bill));
        QCOMPARE(value("select format('%s%s%s %s %s', is_sended_factory, is_repaired, is_completed, cust_name, "
                       "factory_no) from tbCustomerRepair where bill_no = $1", {bill}),
                 QStringLiteral("000 孙八 F1"));
        QCOMPARE(value("select string_agg(goods_name, ',') from tbCustomerRepair_dtl where bill_no = $1", {bill}),
                 QStringLiteral("足金项链"));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(w.StepFlag(i)->value(), 0); // the answer shows what the server holds

        press(w, "cmdedit");
        QVERIFY(!w.Combo(0)->isEnabled());
        QCOMPARE(w.Combo(0)->tag(), QStringLiteral("D010102"));
        QCOMPARE(w.Combo(0)->text(), QStringLiteral("一号店"));
        press(w, "cmdcancel");
        w.close();
        QVERIFY(testdb::superScript(db, QStringLiteral("delete from tbCustomerRepair where bill_no = '%1';").arg(bill)));
    }

    // The main window opens the handling window from the module tree with a tab of its own; closing the
    // window takes the tab away.
    void opensWithATabOfItsOwn()
    {
        as(QStringLiteral("E4"));
        tav::ScopedRecordingDialogs rec;
        frmMDImain main;
        main.ShowMain();
        if (auto* timer = main.findChild<QTimer*>(QStringLiteral("Timer")))
            timer->stop();
        const QString caption = SharedHelper().GetFormCaption(QStringLiteral("frmCustomerRepairManagement"));
        auto tabs = [&main] {
            QStringList t;
            for (int i = 0; i < main.C1Tab1()->count(); ++i)
                t << main.C1Tab1()->tabText(i);
            return t;
        };
        main.ShowModels(QStringLiteral("frmCustomerRepairManagement"));
        QMdiSubWindow* shown = nullptr;
        for (QMdiSubWindow* sub : main.MdiArea()->subWindowList())
            if (sub->widget() && qobject_cast<frmCustomerRepairManagement*>(sub->widget()))
                shown = sub;
        QVERIFY(shown);
        QVERIFY(tabs().contains(caption));
        shown->widget()->close();
        QVERIFY(!tabs().contains(caption));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'\n')));
        main.close();
    }

    // Right levels 1 to 4 preset and disable group, level and department from level 2, 3 and 4 on; Clear
    // empties them and leaves them disabled, and the query still keeps to the user's departments.
    void presetsByRightLevel_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("afterClear");
        QTest::newRow("level 1") << "E1" << QStringList{"", "", ""}
                                 << QStringList{"WX0001", "WX0002", "WX0003", "WX0004", "WX0005"};
        QTest::newRow("level 2") << "E2" << QStringList{"D01", "", ""}
                                 << QStringList{"WX0001", "WX0002", "WX0003", "WX0005"};
        QTest::newRow("level 3") << "E3" << QStringList{"D01", "D0101", ""}
                                 << QStringList{"WX0001", "WX0002", "WX0005"};
        QTest::newRow("level 4") << "E4" << QStringList{"D01", "D0101", "D010102"} << QStringList{"WX0002", "WX0005"};
    }
    void presetsByRightLevel()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, codes);
        QFETCH(QStringList, afterClear);
        as(user);
        tav::ScopedRecordingDialogs rec;
        auto w = handling();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(w->Condition(i)->tag(), codes[i]);
            QCOMPARE(w->Condition(i)->isEnabled(), codes[i].isEmpty());
            QCOMPARE(w->Condition(i)->text().isEmpty(), codes[i].isEmpty());
        }
        QVERIFY(w->Condition(3)->isEnabled());

        press(*w, "cmdQuery");
        QStringList listed = filledRows(w->ResultList(), "bill_no");
        listed.sort();
        const QStringList own{"WX0002", "WX0005"};
        if (user == u"E4")
            QCOMPARE(listed, own);

        press(*w, "cmdClear");
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(w->Condition(i)->tag(), QString());
            QCOMPARE(w->Condition(i)->text(), QString());
            QCOMPARE(w->Condition(i)->isEnabled(), codes[i].isEmpty());
        }
        press(*w, "cmdQuery");
        listed = filledRows(w->ResultList(), "bill_no");
        listed.sort();
        QCOMPARE(listed, afterClear);
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'\n')));
    }

    // A new group or level empties the choices under it with their codes, so the next query is not
    // narrowed by a department of the group left before.
    void cascadeDropsCodesOfEmptiedChoices()
    {
        as(QStringLiteral("E1"));
        tav::ScopedRecordingDialogs rec;
        auto w = handling();
        QVERIFY(user::pick(w->Condition(0), QStringLiteral("D01")));
        QVERIFY(user::pick(w->Condition(1), QStringLiteral("D0102")));
        QVERIFY(user::pick(w->Condition(2), QStringLiteral("D010201")));
        press(*w, "cmdQuery");
        QCOMPARE(filledRows(w->ResultList(), "bill_no"), QStringList{"WX0003"});

        QVERIFY(user::pick(w->Condition(0), QStringLiteral("D01")));
        for (int i : {1, 2}) {
            QCOMPARE(w->Condition(i)->tag(), QString());
            QCOMPARE(w->Condition(i)->text(), QString());
        }
        press(*w, "cmdQuery");
        QStringList listed = filledRows(w->ResultList(), "bill_no");
        listed.sort();
        QCOMPARE(listed, (QStringList{"WX0001", "WX0002", "WX0003", "WX0005"}));

        // the level's own change empties only the department
        QVERIFY(user::pick(w->Condition(1), QStringLiteral("D0101")));
        QVERIFY(user::pick(w->Condition(2), QStringLiteral("D010102")));
        QCOMPARE(w->Condition(2)->tag(), QStringLiteral("D010102"));
        QVERIFY(user::pick(w->Condition(1), QStringLiteral("D0101")));
        QCOMPARE(w->Condition(1)->tag(), QStringLiteral("D0101"));
        QCOMPARE(w->Condition(2)->tag(), QString());
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'\n')));
    }

    // Moving to another row of the list loads that order's pieces and history; moving within a row
    // loads nothing.
    void selectedRowLoadsPiecesAndHistory()
    {
        resetSteps();
        as(QStringLiteral("E1"));
        tav::ScopedRecordingDialogs rec;
        auto w = handling();
        const int row2 = select(*w, QStringLiteral("WX0002"));
        QVERIFY(row2 >= 0);
        QCOMPARE(filledRows(w->DetailList(), "goods_name"), (QStringList{"足金戒指", "银手链"}));

        // the history of a step done elsewhere appears only when the row is loaded again
        testdb::superExec(db, QStringLiteral("insert into tbCustomerRepair_log (bill_no, status, empl_no, operate_time) "
                                             "values ('WX0002', 1, 'E3', localtimestamp(0))"));
        w->DetailList()->model()->clear(0);
        QVERIFY(user::clickCell(w->ResultList(), row2, QStringLiteral("cust_name")));
        QCOMPARE(w->DetailList()->rowCount(), 0);
        QCOMPARE(filledRows(w->OperateList(), "operator_name"), QStringList{});

        const int row3 = rowOf(w->ResultList(), QStringLiteral("WX0003"));
        QVERIFY(user::clickCell(w->ResultList(), row3, QStringLiteral("cust_name")));
        QCOMPARE(filledRows(w->DetailList(), "goods_name"), QStringList{"铂金耳钉"});
        QVERIFY(user::clickCell(w->ResultList(), row2, QStringLiteral("bill_no")));
        QCOMPARE(filledRows(w->DetailList(), "goods_name"), (QStringList{"足金戒指", "银手链"}));
        QCOMPARE(filledRows(w->OperateList(), "operator_name"), QStringList{"员工E3"});
        QCOMPARE(filledRows(w->OperateList(), "operate_name"), QStringList{"送厂"});
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'\n')));
        resetSteps();
    }

    // The step buttons: a step done shows in the row as the only flag set; a refused one shows 16001
    // with the order's number and changes nothing; other refusals show the server's text; without an
    // order nothing is sent.
    void stepButtons()
    {
        resetSteps();
        as(QStringLiteral("E1"));
        tav::ScopedRecordingDialogs rec;
        auto w = handling();

        press(*w, "cmdSendFactory"); // nothing listed yet
        QCOMPARE(rec->texts(), QStringList{SharedHelper().GetMessage(QStringLiteral("customerRepair.order.noSelect"))});
        QCOMPARE(value("select count(*) from tbCustomerRepair_log"), QStringLiteral("0"));
        rec->clear();

        const int row = select(*w, QStringLiteral("WX0002"));
        press(*w, "cmdSendFactory");
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'\n')));
        QCOMPARE(flags(*w, row), QStringLiteral("100"));
        // the step answers at once: the order's log shows it without a new query
        QCOMPARE(filledRows(w->OperateList(), "operate_name"), QStringList{"送厂"});

        press(*w, "cmdCompleted");
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("您无法对WX0002进行操作，状态数据不允许！")});
        QCOMPARE(rec->shown.back().request.icon, tav::MsgIcon::Information);
        QCOMPARE(flags(*w, row), QStringLiteral("100"));
        rec->clear();

        press(*w, "cmdRepaired");
        QVERIFY(rec->texts().isEmpty());
        QCOMPARE(flags(*w, row), QStringLiteral("010")); // the step just done, until the next query
        QCOMPARE(filledRows(w->OperateList(), "operate_name"), (QStringList{"送厂", "维修完成"}));
        QCOMPARE(value("select format('%s%s%s', is_sended_factory, is_repaired, is_completed) from tbCustomerRepair "
                       "where bill_no = 'WX0002'"),
                 QStringLiteral("110"));
        select(*w, QStringLiteral("WX0002"));
        QCOMPARE(flags(*w, rowOf(w->ResultList(), QStringLiteral("WX0002"))), QStringLiteral("110"));
        QCOMPARE(value("select string_agg(status || ':' || empl_no, ' ' order by id) from tbCustomerRepair_log"),
                 QStringLiteral("1:E1 2:E1"));

        // a user without the edit right gets the server's own text
        as(QStringLiteral("NE"));
        rec->clear();
        auto ne = handling();
        const int neRow = select(*ne, QStringLiteral("WX0002"));
        QVERIFY(neRow >= 0);
        press(*ne, "cmdCompleted");
        QCOMPARE(rec->texts().size(), 1);
        QCOMPARE(rec->shown.back().request.icon, tav::MsgIcon::Critical);
        QVERIFY2(rec->texts().first().contains(QStringLiteral("维修单处理")), qPrintable(rec->texts().first()));
        QCOMPARE(flags(*ne, neRow), QStringLiteral("110"));
        QCOMPARE(value("select count(*) from tbCustomerRepair_log"), QStringLiteral("2"));
        resetSteps();
    }

    // The order shown in its own window while the handling window moves it through its three steps:
    // 刷新 shows the steps as the server now holds them.
    void refreshShowsTheStepsDone()
    {
        resetSteps();
        as(QStringLiteral("E1"));
        tav::ScopedRecordingDialogs rec;
        frmCustomerRepair order;
        order.setAttribute(Qt::WA_DeleteOnClose, false);
        order.resize(1400, 700);
        order.show();
        order.ShowBill(QStringLiteral("WX0002"));
        const auto ticked = [&order] {
            QString out;
            for (int i = 0; i < 3; ++i)
                out += QString::number(order.StepFlag(i)->value());
            return out;
        };
        QCOMPARE(ticked(), QStringLiteral("000"));

        auto w = handling();
        QVERIFY(select(*w, QStringLiteral("WX0002")) >= 0);
        for (const char* step : {"cmdSendFactory", "cmdRepaired", "cmdCompleted"})
            press(*w, step);
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'\n')));
        QCOMPARE(filledRows(w->OperateList(), "operate_name").size(), 3);
        w->close();

        press(order, "cmdRefreshData");
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'\n')));
        QCOMPARE(order.KeyControl()->text(), QStringLiteral("WX0002"));
        QCOMPARE(ticked(), QStringLiteral("111"));
        order.close();
        resetSteps();
    }
};

QTEST_MAIN(TestRepairWindows)
#include "tst_repair_windows.moc"
