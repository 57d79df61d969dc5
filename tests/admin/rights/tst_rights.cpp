// The role rights over a real database: one row per role for a module, rights stored as the
// readers take them (-1), a hidden column keeping its stored value, refusals of the server, the
// effect of a saved right on what a user may open, and the window's tree, copy buttons and save.
#include "DataSet.h"
#include "ErrorState.h"
#include "FormRegistry.h"
#include "Grid.h"
#include "GridSplit.h"
#include "GridModel.h"
#include "Helper.h"
#include "KeyTree.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "RightsRegistration.h"
#include "SetData.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmRight.h"

#include <QAbstractButton>
#include <QTest>
#include <QTreeWidget>
#include <QApplication>
#include <QTableView>

namespace {

const QStringList Flags = {"allow_run",   "allow_add",     "allow_edit",      "allow_dele", "allow_print",
                           "allow_check", "allow_uncheck", "allow_autocheck", "allow_cost", "allow_data"};

} // namespace

class TestRights : public QObject
{
    Q_OBJECT
    QString db;

    QString scalar(const QString& sql)
    {
        const QVariant v = testdb::superValue(db, sql);
        return v.isValid() ? v.toString() : QStringLiteral("<none>");
    }

    // The stored row of a role in a module: "level:flag,flag,…".
    QString stored(const QString& role, const QString& module)
    {
        return scalar(QStringLiteral("select right_level || ':' || concat_ws(',', allow_run, allow_add, allow_edit, "
                                     "allow_dele, allow_print, allow_check, allow_uncheck, allow_autocheck, allow_cost, "
                                     "allow_data) from tbRoleRight where role_no = '%1' and model_no = '%2'")
                          .arg(role, module));
    }

    void as(const QString& empl, const QString& password)
    {
        QVERIFY(!testdb::login(empl, password).isEmpty());
        SetOperatorNo(empl);
        SetOperatorName(empl);
    }

    // "" when saved, else "!" + the key of the server's refusal.
    static QString save(const QString& module, const QList<testdb::DocRow>& rows)
    {
        tav::Err::clear();
        const DataSetPtr answer = SharedHelper().ExecuteQuery(
            QStringLiteral("sp_right_oprt"), {QStringLiteral("OperateMode"), QStringLiteral("UPDATE"),
                                              QStringLiteral("KeyValue"), module, QStringLiteral("Operator"),
                                              OperatorNo(), QStringLiteral("Grid"), testdb::requestDoc(rows)});
        if (answer)
            return {};
        const QString why = QLatin1Char('!') + tav::Err::current().hint;
        tav::Err::clear();
        return why;
    }

    // "run" when the user may open the form's data, else "!" + the refusal.
    static QString openDept()
    {
        tav::Err::clear();
        const tav::RecordSetPtr rs = SharedHelper().ExecuteQueryWithParamArray(
            QStringLiteral("sp_dept_show"), {QStringLiteral("OPERATEMODE"), QStringLiteral("INI"),
                                             QStringLiteral("OPERATOR"), OperatorNo()});
        const QString got = rs ? QStringLiteral("run") : QLatin1Char('!') + tav::Err::current().hint;
        tav::Err::clear();
        return got;
    }

    static QString menuHasDept()
    {
        const tav::RecordSetPtr rs = SharedHelper().ExecuteQueryWithParamArray(
            QStringLiteral("sp_MainMenu_getAll"), {QStringLiteral("operator"), OperatorNo()});
        return rs && rs->find(QStringLiteral("model_no"), QStringLiteral("frmDept")) >= 0 ? QStringLiteral("in menu")
                                                                                        : QStringLiteral("not in menu");
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QStringLiteral(
            "insert into tbRole (role_no, role_name) values ('ZZR', '新角色'), ('ZZCLERK', '店员');"
            "insert into tbRoleRight (role_no, model_no, right_level, allow_run) values ('ZZCLERK', 'frmRight', 4, -1);"
            "insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, dept_level, dept_level1, role_no) values "
            "('ZZ1', '店员甲', crypt('clerk1', gen_salt('bf', 4)), 'D010101', 'D0101', 'D01', 'ZZCLERK'),"
            "('ZZ3', '新人', crypt('newbie3', gen_salt('bf', 4)), 'D010101', 'D0101', 'D01', 'ZZR');"
            "update tbModel set visible = 0 where model_no = 'M06';"), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        as(QStringLiteral("ADMIN"), testdb::env().adminPassword);
        SharedHelper().LoadCaches();
    }

    void init() { testdb::superExec(db, QStringLiteral("delete from tbDistributed")); }

    void roleWithoutRowShowsNoRights()
    {
        tav::ScopedRecordingDialogs rec;
        const DataSetPtr answer = SharedHelper().ExecuteQuery(
            QStringLiteral("sp_right_show"), {QStringLiteral("OPERATEMODE"), QStringLiteral("BYNO"),
                                              QStringLiteral("KEYVALUE"), QStringLiteral("frmDept"),
                                              QStringLiteral("OPERATOR"), OperatorNo()});
        QVERIFY(answer);
        const tav::RecordSetPtr grid = answer->GetResult(QStringLiteral("Grid"));
        QVERIFY(grid);
        const int row = grid->find(QStringLiteral("role_no"), QStringLiteral("ZZR"));
        QVERIFY(row >= 0);
        QCOMPARE(grid->count(), scalar(QStringLiteral("select count(*) from tbRole")).toInt());
        QCOMPARE(grid->value(row, QStringLiteral("right_level")).toInt(), 4);
        for (const QString& flag : Flags)
            QCOMPARE(grid->value(row, flag).toInt(), 0);
        QCOMPARE(answer->GetResult(QStringLiteral("main"))->value(0, QStringLiteral("model_name")).toString(),
                 QStringLiteral("组织结构"));
    }

    // Rows run in order on the rights of role ZZR in module frmKind.
    void savesAsTheReadersTakeIt_data()
    {
        using R = testdb::DocRow;
        QTest::addColumn<QList<R>>("rows");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("stored");
        const R all{{"seq_no", "1"}, {"role_no", "ZZR"}, {"right_level", "2"}, {"allow_run", "1"}, {"allow_add", "True"},
                    {"allow_edit", "-1"}, {"allow_dele", "0"}, {"allow_print", ""}, {"allow_check", "0"},
                    {"allow_uncheck", "0"}, {"allow_autocheck", "0"}, {"allow_cost", "-1"}, {"allow_data", "0"}};
        QTest::newRow("any ticked value is stored as -1") << QList<R>{all, R{{"seq_no", "2"}, {"role_no", ""}}} << ""
                                                          << "2:-1,-1,-1,0,0,0,0,0,-1,0";
        R hidden = all;
        hidden.remove("allow_cost");
        hidden["allow_run"] = "0";
        hidden["right_level"] = "9";
        QTest::newRow("a column not sent keeps its value; a scope out of range is the own department")
            << QList<R>{hidden} << "" << "4:0,-1,-1,0,0,0,0,0,-1,0";
        QTest::newRow("unknown role") << QList<R>{R{{"role_no", "NOPE"}, {"allow_run", "-1"}}}
                                      << "!right.role.notExists" << "4:0,-1,-1,0,0,0,0,0,-1,0";
        QTest::newRow("a role twice") << QList<R>{all, all} << "!main.item.duplicate" << "4:0,-1,-1,0,0,0,0,0,-1,0";
    }

    void savesAsTheReadersTakeIt()
    {
        QFETCH(QList<testdb::DocRow>, rows);
        QFETCH(QString, result);
        QFETCH(QString, stored);
        tav::ScopedRecordingDialogs rec;
        // the seeded administrator holds every right but auto-check
        const QString admin = QStringLiteral("1:-1,-1,-1,-1,-1,-1,-1,0,-1,-1");
        QCOMPARE(this->stored(QStringLiteral("ADMIN"), QStringLiteral("frmKind")), admin);
        QCOMPARE(save(QStringLiteral("frmKind"), rows), result);
        QCOMPARE(this->stored(QStringLiteral("ZZR"), QStringLiteral("frmKind")), stored);
        // ADMIN's row, which no document carried, is untouched
        QCOMPARE(this->stored(QStringLiteral("ADMIN"), QStringLiteral("frmKind")), admin);
    }

    void clerkRefused()
    {
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("ZZ1"), QStringLiteral("clerk1"));
        const QString got = save(QStringLiteral("frmRight"), {{{"role_no", "ZZCLERK"}, {"allow_edit", "-1"}}});
        as(QStringLiteral("ADMIN"), testdb::env().adminPassword);
        QCOMPARE(got, QStringLiteral("!main.operate.noRight"));
        QCOMPARE(stored(QStringLiteral("ZZCLERK"), QStringLiteral("frmRight")), QStringLiteral("4:-1,0,0,0,0,0,0,0,0,0"));
    }

    // Rights are weighed against the giver's own before anything is written. The giver ZZ5's role ZZMGR
    // may edit rights and holds run and add in its own department on frmFieldName; every change is logged.
    void rightsWithinTheGiversOwn_data()
    {
        using R = testdb::DocRow;
        QTest::addColumn<QString>("giver");
        QTest::addColumn<QString>("module");
        QTest::addColumn<QList<R>>("rows");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("log");
        const R adminAsStored{{"role_no", "ADMIN"}, {"right_level", "1"}, {"allow_run", "-1"}, {"allow_add", "-1"},
                              {"allow_edit", "-1"}, {"allow_dele", "-1"}, {"allow_print", "-1"}, {"allow_check", "-1"},
                              {"allow_uncheck", "-1"}, {"allow_autocheck", "0"}, {"allow_cost", "-1"}, {"allow_data", "-1"}};
        R adminLowered = adminAsStored;
        adminLowered["allow_dele"] = "0";
        QTest::newRow("within his own")
            << "ZZ5" << "frmFieldName" << QList<R>{{{"role_no", "ZZR"}, {"allow_run", "-1"}, {"allow_add", "-1"}}} << ""
            << "ZZR:allow_run 0>-1 by ZZ5, ZZR:allow_add 0>-1 by ZZ5";
        QTest::newRow("the whole grid, a superior's row as it stands")
            << "ZZ5" << "frmFieldName" << QList<R>{adminAsStored, {{"role_no", "ZZR"}, {"allow_run", "-1"}}} << ""
            << "ZZR:allow_run 0>-1 by ZZ5";
        QTest::newRow("a right he lacks")
            << "ZZ5" << "frmFieldName" << QList<R>{{{"role_no", "ZZR"}, {"allow_run", "-1"}, {"allow_edit", "-1"}}}
            << "!right.role.beyondOwn" << "";
        QTest::newRow("a scope wider than his")
            << "ZZ5" << "frmFieldName" << QList<R>{{{"role_no", "ZZR"}, {"allow_run", "-1"}, {"right_level", "1"}}}
            << "!right.role.beyondOwn" << "";
        QTest::newRow("a superior's row lowered") << "ZZ5" << "frmFieldName" << QList<R>{adminLowered}
                                                  << "!right.role.beyondOwn" << "";
        QTest::newRow("his own role raised on the administration module")
            << "ZZ5" << "sysAdmin" << QList<R>{{{"role_no", "ZZMGR"}, {"allow_run", "-1"}, {"allow_edit", "-1"}}}
            << "!right.ownRole.raise" << "";
        QTest::newRow("his own role raised where he may give it")
            << "ZZ5" << "frmFieldName" << QList<R>{{{"role_no", "ZZMGR"}, {"allow_run", "-1"}, {"allow_edit", "-1"}}}
            << "!right.ownRole.raise" << "";
        QTest::newRow("his own role lowered")
            << "ZZ5" << "frmFieldName" << QList<R>{{{"role_no", "ZZMGR"}, {"allow_add", "0"}}} << ""
            << "ZZMGR:allow_add -1>0 by ZZ5";
        QTest::newRow("the administrator gives any role more than it had")
            << "ADMIN" << "frmFieldName"
            << QList<R>{{{"role_no", "ZZR"}, {"allow_edit", "-1"}, {"allow_cost", "-1"}, {"right_level", "1"}}} << ""
            << "ZZR:right_level 4>1 by ADMIN, ZZR:allow_edit 0>-1 by ADMIN, ZZR:allow_cost 0>-1 by ADMIN";
        QTest::newRow("not even the administrator raises his own role")
            << "ADMIN" << "frmFieldName" << QList<R>{{{"role_no", "ADMIN"}, {"allow_autocheck", "-1"}}}
            << "!right.ownRole.raise" << "";
    }

    void rightsWithinTheGiversOwn()
    {
        QFETCH(QString, giver);
        QFETCH(QString, module);
        QFETCH(QList<testdb::DocRow>, rows);
        QFETCH(QString, result);
        QFETCH(QString, log);
        tav::ScopedRecordingDialogs rec;
        QString err;
        QVERIFY2(testdb::superScript(db, QStringLiteral(R"SQL(
insert into tbRole (role_no, role_name) values ('ZZMGR', '店长') on conflict do nothing;
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, dept_level, dept_level1, role_no)
values ('ZZ5', '店长乙', crypt('mgr5', gen_salt('bf', 4)), 'D010101', 'D0101', 'D01', 'ZZMGR') on conflict do nothing;
delete from tbRoleRight where role_no in ('ZZR', 'ZZMGR') and model_no in ('frmFieldName', 'sysAdmin', 'frmRight');
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_add, allow_edit) values
  ('ZZMGR', 'frmRight', 4, -1, 0, -1), ('ZZMGR', 'frmFieldName', 4, -1, -1, 0);
delete from tbRightChangeLog;
)SQL"), &err), qPrintable(err));
        const auto rowsNow = [&] {
            return scalar(QStringLiteral("select string_agg(role_no || '=' || right_level || ':' || concat_ws(',', allow_run, "
                                         "allow_add, allow_edit, allow_dele, allow_print, allow_check, allow_uncheck, "
                                         "allow_autocheck, allow_cost, allow_data), ' ' order by role_no) "
                                         "from tbRoleRight where model_no = '%1'").arg(module));
        };
        const QString before = rowsNow();
        if (giver != u"ADMIN")
            as(giver, QStringLiteral("mgr5"));
        const QString got = save(module, rows);
        as(QStringLiteral("ADMIN"), testdb::env().adminPassword);
        QCOMPARE(got, result);
        QCOMPARE(scalar(QStringLiteral("select coalesce(string_agg(format('%s:%s %s>%s by %s', role_no, right_name, old_value, "
                                       "new_value, changed_by), ', ' order by id), '') from tbRightChangeLog "
                                       "where model_no = '%1'").arg(module)),
                 log);
        if (result.startsWith(u'!'))
            QCOMPARE(rowsNow(), before);
        else
            QVERIFY(rowsNow() != before);
    }

    void runRightTakesEffect_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("menu");
        QTest::newRow("ticked") << "-1" << "run" << "in menu";
        QTest::newRow("unticked") << "0" << "!main.operate.noRight" << "not in menu";
    }

    void runRightTakesEffect()
    {
        QFETCH(QString, run);
        QFETCH(QString, data);
        QFETCH(QString, menu);
        tav::ScopedRecordingDialogs rec;
        QCOMPARE(save(QStringLiteral("frmDept"), {{{"role_no", "ZZR"}, {"right_level", "4"}, {"allow_run", run}}}),
                 QString());
        as(QStringLiteral("ZZ3"), QStringLiteral("newbie3"));
        const QString gotData = openDept();
        const QString gotMenu = menuHasDept();
        as(QStringLiteral("ADMIN"), testdb::env().adminPassword);
        QCOMPARE(gotData, data);
        QCOMPARE(gotMenu, menu);
    }

    void windowTreeCopyAndSave()
    {
        tav::ScopedRecordingDialogs rec;
        RegisterRightsWindows();
        auto* w = qobject_cast<frmRight*>(FormRegistry::instance().Window(QStringLiteral("frmRight")));
        QVERIFY(w);
        w->show();
        auto* tree = w->findChild<QTreeWidget*>(QStringLiteral("tvMain"));
        // a hidden module hides what is below it; the rights-only modules are there
        QVERIFY(!tav::FindKeyTreeNode(tree, QStringLiteral("M06")));
        QVERIFY(!tav::FindKeyTreeNode(tree, QStringLiteral("frmMetalMtrIn")));
        QVERIFY(tav::FindKeyTreeNode(tree, QStringLiteral("sysShared")));
        QVERIFY(tav::FindKeyTreeNode(tree, QStringLiteral("sysAdmin")));

        QTreeWidgetItem* node = tav::FindKeyTreeNode(tree, QStringLiteral("frmEmployee"));
        QVERIFY(node);
        QVERIFY(user::clickItem(tree, tree->indexFromItem(node)));
        auto* grid = w->findChild<tav::Grid*>(QStringLiteral("ListGrid"));
        QCOMPARE(grid->caption(), QStringLiteral("员工资料-设置"));
        const int zzr = [&] {
            for (int r = 0; r < grid->rowCount(); ++r)
                if (grid->model()->text(r, grid->columnIndex(u"role_no")) == u"ZZR")
                    return r;
            return -1;
        }();
        QVERIFY(zzr >= 0);
        // however far the rights are scrolled in a window of a 1024x768 screen, the role's name stays
        // in sight beside them
        w->resize(700, 560);
        QApplication::processEvents();
        QVERIFY(user::clickCell(grid, zzr, QStringLiteral("allow_data")));
        const int roleName = grid->columnIndex(u"role_name");
        QTableView* roles = grid->split(0)->view();
        QVERIFY(grid->split(0)->isColumnVisible(roleName));
        QVERIFY(!grid->split(0)->isColumnVisible(grid->columnIndex(u"allow_data")));
        QVERIFY(roles->viewport()->rect().contains(roles->visualRect(grid->model()->index(zzr, roleName))));
        QCOMPARE(grid->currentColumn(), grid->columnIndex(u"allow_data"));

        auto* alongTheRow = w->findChild<QAbstractButton*>(QStringLiteral("PusRightIdentical"));
        auto* down = w->findChild<QAbstractButton*>(QStringLiteral("PusDownIdentical"));
        // in VIEW the copy buttons cannot be pressed at all (the window's own 12002 refusal stays
        // behind them for a press it no longer allows)
        QVERIFY(user::clickCell(grid, zzr, QStringLiteral("allow_add")));
        QVERIFY(!user::whyNotUsable(alongTheRow, false).isEmpty());
        QVERIFY(!user::whyNotUsable(down, false).isEmpty());
        QVERIFY(rec->texts().isEmpty());

        QVERIFY(user::click(w->findChild<QAbstractButton*>(QStringLiteral("cmdedit"))));
        QVERIFY2(w->Handler().IsUpdate(), qPrintable(rec->texts().join(u'|')));
        const auto cell = [&](int r, const QString& f) { return grid->model()->text(r, grid->columnIndex(f)); };
        // a right is a tick: a click or Space changes it, so does a double-click (never opening the
        // column settings), and its column has no sum under it
        QCOMPARE(cell(zzr, QStringLiteral("allow_add")), QStringLiteral("0"));
        QVERIFY(user::clickCell(grid, zzr, QStringLiteral("allow_add")));
        QCOMPARE(cell(zzr, QStringLiteral("allow_add")), QStringLiteral("-1"));
        QVERIFY(!grid->isEditing());
        QVERIFY(user::press(Qt::Key_Space));
        QCOMPARE(cell(zzr, QStringLiteral("allow_add")), QStringLiteral("0"));
        QVERIFY(user::press(Qt::Key_Space));
        QCOMPARE(cell(zzr, QStringLiteral("allow_add")), QStringLiteral("-1"));
        QVERIFY(user::doubleClickCell(grid, zzr, QStringLiteral("allow_add")));
        QCOMPARE(cell(zzr, QStringLiteral("allow_add")), QStringLiteral("0"));
        QVERIFY(rec->dialogsShown.isEmpty());
        QVERIFY(user::press(Qt::Key_Space));
        QCOMPARE(cell(zzr, QStringLiteral("allow_add")), QStringLiteral("-1"));
        for (const QString& flag : Flags)
            QCOMPARE(grid->column(flag)->footerText(), QString());
        QVERIFY(user::click(alongTheRow));
        QCOMPARE(cell(zzr, QStringLiteral("allow_run")), QStringLiteral("0"));
        for (const QString& flag : Flags.mid(1))
            QCOMPARE(cell(zzr, flag), QStringLiteral("-1"));
        // the scope is chosen by its code in the name's list, which fills the code column
        QVERIFY(user::editCell(grid, zzr, QStringLiteral("right_level_name"), QStringLiteral("3")));
        QCOMPARE(cell(zzr, QStringLiteral("right_level_name")), QStringLiteral("本级别"));
        QCOMPARE(cell(zzr, QStringLiteral("right_level")), QStringLiteral("3"));
        // the scope's column is one of those copying leaves alone
        QVERIFY(user::clickCell(grid, zzr, QStringLiteral("right_level_name")));
        QVERIFY(user::click(alongTheRow));
        QVERIFY(user::click(down));
        QCOMPARE(cell(zzr, QStringLiteral("allow_run")), QStringLiteral("0"));
        // down the column: the first row's run right goes to every role below it
        if (cell(0, QStringLiteral("allow_print")) != u"-1")
            QVERIFY(user::clickCell(grid, 0, QStringLiteral("allow_print")));
        else
            QVERIFY(user::clickCell(grid, 0, QStringLiteral("allow_print")) && user::press(Qt::Key_Space));
        QCOMPARE(cell(0, QStringLiteral("allow_print")), QStringLiteral("-1"));
        QVERIFY(user::click(down));
        for (int r = 0; r < grid->rowCount(); ++r) {
            if (!cell(r, QStringLiteral("role_no")).isEmpty())
                QCOMPARE(cell(r, QStringLiteral("allow_print")), QStringLiteral("-1"));
        }

        QVERIFY(user::click(w->findChild<QAbstractButton*>(QStringLiteral("cmdsave"))));
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(stored(QStringLiteral("ZZR"), QStringLiteral("frmEmployee")), QStringLiteral("3:0,-1,-1,-1,-1,-1,-1,-1,-1,-1"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbDistributed")), QStringLiteral("0"));
        FormRegistry::instance().Clear();
    }
};

int runRightsTests(int argc, char* argv[])
{
    TestRights t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_rights.moc"
