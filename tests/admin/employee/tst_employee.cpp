// Employees over a real database: numbers formed by the server, the password kept only as a hash that
// never comes back, level and group taken from the department, the delete and edit refusals, a clerk
// refused, and the window's tree, presets, cascading combos and delete driven through its controls.
#include "BoundCombo.h"
#include "BoundText.h"
#include "DataAccessor.h"
#include "DataSet.h"
#include "EmployeeRegistration.h"
#include "EmployeeTree.h"
#include "ErrorState.h"
#include "FormRegistry.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "RecordSet.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmEmployee.h"

#include <QAbstractButton>
#include <QApplication>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

namespace {

// A second level D0102 in the head-office group with its shop D010201, a shop D010102 beside the head
// office, and a clerk whose role may only open the window. The administrator's saves do not check the
// record at once here, so that it stays editable.
const char* const kEmployeeFixture = R"SQL(
insert into tbDeptLevel (level_no, level_name, parent_level_no, seq_no) values ('D0102', '二级', 'D01', 2);
insert into tbDept (dept_no, dept_name, dept_level, dept_level1, seq_no) values
  ('D010102', '一号店', 'D0101', 'D01', 2), ('D010201', '二号店', 'D0102', 'D01', 3);
insert into tbRole (role_no, role_name) values ('ZECLERK', '店员');
insert into tbRoleRight (role_no, model_no, right_level, allow_run) values ('ZECLERK', 'frmEmployee', 4, -1);
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, dept_level, dept_level1, role_no) values
  ('ZE1', '店员甲', crypt('clerk1', gen_salt('bf', 4)), 'D010101', 'D0101', 'D01', 'ZECLERK');
update tbRoleRight set allow_autocheck = 0 where role_no = 'ADMIN' and model_no = 'frmEmployee';
)SQL";

using Row = testdb::DocRow;

} // namespace

class TestEmployee : public QObject
{
    Q_OBJECT
    QString db;

    QString scalar(const QString& sql, const QVariantList& values = {})
    {
        const QVariant v = testdb::superValue(db, sql, values);
        return v.isValid() ? v.toString() : QStringLiteral("<none>");
    }

    void as(const QString& empl, const QString& password)
    {
        testdb::logout();
        QVERIFY(!testdb::login(empl, password).isEmpty());
        SetOperatorNo(empl);
        SetOperatorName(empl);
    }
    void asAdmin() { as(QStringLiteral("ADMIN"), testdb::env().adminPassword); }

    // The employee number answered, or "!" + the key of the server's refusal.
    static QString oprt(const QString& mode, const QString& key, const Row& main = {}, DataSetPtr* answer = nullptr)
    {
        tav::Err::clear();
        QVariantList params{"operatemode", mode, "keyvalue", key, "operator", OperatorNo()};
        if (!main.isEmpty())
            params << "main" << testdb::requestDoc({main});
        const DataSetPtr ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_Employee_oprt"), params);
        if (answer)
            *answer = ds;
        QString got;
        if (!ds)
            got = QLatin1Char('!') + tav::Err::current().hint;
        else if (const tav::RecordSetPtr m = ds->GetResult(QStringLiteral("main")); m && m->count())
            got = m->value(0, QStringLiteral("empl_no")).toString();
        tav::Err::clear();
        return got;
    }

    static QString check(const QString& key, int value)
    {
        tav::Err::clear();
        const DataSetPtr ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("SP_Employee_CHECK"), {"operator", OperatorNo(), "keyvalue", key, "check_value", value});
        const QString got = ds ? QString() : QLatin1Char('!') + tav::Err::current().hint;
        tav::Err::clear();
        return got;
    }

    QString hashOf(const QString& no)
    {
        return scalar(QStringLiteral("select password_hash from tbEmployee where empl_no = $1"), {no});
    }

    static bool canLogIn(const QString& no, const QString& password)
    {
        testdb::logout();
        return !testdb::login(no, password).isEmpty();
    }

    // A shop manager ZGM (role ZGMGR: the employees of his shop), his clerk ZGC and a regional manager
    // ZGW beside him (role ZGWIDE: every shop), as they start; nobody's password reset yet.
    void superiorsFixture()
    {
        QVERIFY(testdb::superScript(db, QStringLiteral(R"SQL(
set role tavaro_owner;
insert into tbRole (role_no, role_name) values ('ZGMGR', '店长'), ('ZGWIDE', '区域经理') on conflict do nothing;
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_add, allow_edit, allow_dele) values
  ('ZGMGR', 'frmEmployee', 4, -1, -1, -1, -1), ('ZGWIDE', 'frmEmployee', 1, -1, -1, -1, -1),
  ('ZGWIDE', 'frmGoodsSale', 1, -1, -1, -1, -1)
on conflict do nothing;
delete from tbPasswordResetLog;
delete from tbDistributed;
delete from tbSession where empl_no in ('ZGM', 'ZGC', 'ZGW');
delete from tbEmployee where empl_no in ('ZGM', 'ZGC', 'ZGW');
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, dept_level, dept_level1, role_no) values
  ('ZGM', '店长乙', crypt('boss1', gen_salt('bf', 4)), 'D010101', 'D0101', 'D01', 'ZGMGR'),
  ('ZGC', '店员丙', crypt('clerk1', gen_salt('bf', 4)), 'D010101', 'D0101', 'D01', 'ZECLERK'),
  ('ZGW', '经理丁', crypt('wide1', gen_salt('bf', 4)), 'D010101', 'D0101', 'D01', 'ZGWIDE');
)SQL")));
    }

    static QAbstractButton* button(QWidget& w, const char* name)
    {
        return w.findChild<QAbstractButton*>(QString::fromLatin1(name));
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kEmployeeFixture), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        asAdmin();
        SharedHelper().LoadCaches();
    }

    void init() { testdb::superExec(db, QStringLiteral("delete from tbDistributed")); }
    void cleanupTestCase() { ReleaseSharedHelper(); }

    // A new employee is numbered by the server, takes level and group from his shop whatever the
    // document says, logs in with the password typed, and the password never comes back.
    void newEmployeeAndPassword()
    {
        DataSetPtr answer;
        const QString no = oprt("NEW", "E",
                                {{"empl_name", "王小红"}, {"password", " secret7 "}, {"dept_no", "D010201"},
                                 {"dept_level", "D0101"}, {"dept_level1", "X"}, {"role_no", "ZECLERK"},
                                 {"password_hash", "planted"}},
                                &answer);
        QVERIFY2(QRegularExpression(QStringLiteral("^E\\d{4}$")).match(no).hasMatch(), qPrintable(no));
        const tav::RecordSetPtr main = answer->GetResult(QStringLiteral("main"));
        QCOMPARE(main->value(0, QStringLiteral("password")).toString(), QString());
        QCOMPARE(main->value(0, QStringLiteral("dept_level_name")).toString(), QStringLiteral("二级"));
        QCOMPARE(scalar(QStringLiteral("select dept_level || ' ' || dept_level1 from tbEmployee where empl_no = $1"), {no}),
                 QStringLiteral("D0102 D01"));
        QVERIFY(hashOf(no).startsWith(QStringLiteral("$2")));
        // no view the client reads has the password or its hash
        QCOMPARE(scalar(QStringLiteral("select count(*) from information_schema.columns where table_name in "
                                       "('tbemployee_view', 'tbemployee_search') and column_name like 'password%' "
                                       "and not (table_name = 'tbemployee_view' and column_name = 'password')")),
                 QStringLiteral("0"));
        const tav::RecordSetPtr shown = SharedHelper().ExecuteQueryWithParamArray(
            QStringLiteral("sp_Employee_show"), {"OPERATEMODE", "BYNO", "KEYVALUE", no, "OPERATOR", OperatorNo()});
        QVERIFY(shown && shown->count() == 1);
        QCOMPARE(shown->value(0, QStringLiteral("password")).toString(), QString());

        // an edit without a password (or with a planted hash) keeps the stored hash
        const QString hash = hashOf(no);
        QCOMPARE(oprt("UPDATE", no, {{"empl_name", "王小红"}, {"password", ""}, {"dept_no", "D010102"},
                                      {"role_no", "ZECLERK"}, {"password_hash", "planted"}}),
                 no);
        QCOMPARE(hashOf(no), hash);
        QCOMPARE(scalar(QStringLiteral("select dept_level from tbEmployee where empl_no = $1"), {no}), QStringLiteral("D0101"));
        QVERIFY(canLogIn(no, QStringLiteral("secret7")));
        QVERIFY(!canLogIn(no, QStringLiteral("planted")));
        asAdmin();

        // a new employee saved without a password cannot log in until one is set
        const QString bare = oprt("NEW", "E", {{"empl_name", "无密码"}, {"dept_no", "D010101"}, {"role_no", "ZECLERK"}});
        QVERIFY2(bare.startsWith(u'E'), qPrintable(bare));
        QCOMPARE(hashOf(bare), QString());
        QVERIFY(!canLogIn(bare, QString()));
        asAdmin();
        QCOMPARE(oprt("UPDATE", bare, {{"empl_name", "无密码"}, {"password", "later9"}, {"dept_no", "D010101"},
                                        {"role_no", "ZECLERK"}}),
                 bare);
        QVERIFY(canLogIn(bare, QStringLiteral("later9")));
        asAdmin();
    }

    // What the server refuses, in order on one employee.
    void refusals()
    {
        const QString no = oprt("NEW", "E", {{"empl_name", "试用"}, {"password", "try1"}, {"dept_no", "D010101"},
                                             {"role_no", "ZECLERK"}});
        QVERIFY2(no.startsWith(u'E'), qPrintable(no));
        const Row good{{"empl_name", "试用"}, {"dept_no", "D010101"}, {"role_no", "ZECLERK"}};
        struct Case
        {
            const char* name;
            QString mode;
            Row main;
            QString result;
        };
        Row noDept = good;
        noDept["dept_no"] = "NOPE";
        Row noName = good;
        noName["empl_name"] = " ";
        const Case cases[] = {
            {"unknown department", "UPDATE", noDept, "!main.mustInput.empty"},
            {"empty name", "NEW", noName, "!main.mustInput.empty"},
        };
        for (const Case& c : cases) {
            const QString got = oprt(c.mode, c.mode == u"NEW" ? QStringLiteral("E") : no, c.main);
            QVERIFY2(got == c.result, qPrintable(QString::fromLatin1(c.name) + u' ' + got));
        }

        // checked: neither edited nor deleted
        QCOMPARE(check(no, 1), QString());
        QCOMPARE(oprt("UPDATE", no, good), QStringLiteral("!main.bill.checked"));
        QCOMPARE(oprt("DELE", no), QStringLiteral("!main.bill.checked"));
        QCOMPARE(check(no, 0), QString());

        // one who has logged in stays
        QVERIFY(canLogIn(no, QStringLiteral("try1")));
        asAdmin();
        QCOMPARE(oprt("DELE", no), QStringLiteral("!employee.delete.inUse"));
        testdb::superExec(db, QStringLiteral("delete from tbLoginLog where lower(user_id) = lower($1)"), {no});
        testdb::superExec(db, QStringLiteral("delete from tbSession where empl_no = $1"), {no});
        testdb::superExec(db, QStringLiteral("insert into tbStockFlow (ser_no, model, form_name, bill_no, flow_type, sign, "
                                             "empl_no, create_date) values ('S1', 'GoodsIn', 'frmGoodsIn', 'B1', 'in', 1, $1, "
                                             "localtimestamp(0))"),
                          {no});
        QCOMPARE(oprt("DELE", no), QStringLiteral("!employee.delete.inUse"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbEmployee where empl_no = $1"), {no}), QStringLiteral("1"));

        // a clerk who may open the window changes nothing
        as(QStringLiteral("ZE1"), QStringLiteral("clerk1"));
        const QString byClerk = oprt("NEW", "E", good);
        const QString editByClerk = oprt("UPDATE", QStringLiteral("ZE1"), good);
        asAdmin();
        QCOMPARE(byClerk, QStringLiteral("!main.operate.noRight"));
        QCOMPARE(editByClerk, QStringLiteral("!main.operate.noRight"));
    }

    // A shop manager who keeps the employees of his shop gives only roles within his own rights and
    // scope: not his own record a wider role, not a new employee the administrator's; a narrower role
    // is given, logged, and ends the employee's open session, so it counts from his next login.
    void rolesOnlyWithinOwnRights()
    {
        QVERIFY(testdb::superScript(db, QStringLiteral(R"SQL(
set role tavaro_owner;
insert into tbRole (role_no, role_name) values ('ZEMGR', '店长'), ('ZEWIDE', '区域经理'), ('ZENARROW', '收银');
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_add, allow_edit, allow_cost) values
  ('ZEMGR', 'frmEmployee', 4, -1, -1, -1, 0), ('ZEMGR', 'frmGoodsSale', 4, -1, -1, 0, 0),
  ('ZEWIDE', 'frmEmployee', 1, -1, -1, -1, -1), ('ZENARROW', 'frmGoodsSale', 4, -1, 0, 0, 0);
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, dept_level, dept_level1, role_no) values
  ('ZM1', '店长甲', crypt('mgr1', gen_salt('bf', 4)), 'D010101', 'D0101', 'D01', 'ZEMGR'),
  ('ZC2', '收银乙', crypt('cash2', gen_salt('bf', 4)), 'D010101', 'D0101', 'D01', 'ZECLERK');
insert into tbSession (token_hash, empl_no, created_at, expires_at)
  values (digest('zc2-session', 'sha256'), 'ZC2', localtimestamp(0), localtimestamp(0) + interval '1 hour');
)SQL")));
        const auto record = [](const QString& name, const QString& role) {
            return Row{{"empl_name", name}, {"password", ""}, {"dept_no", "D010101"}, {"role_no", role}};
        };
        as(QStringLiteral("ZM1"), QStringLiteral("mgr1"));
        const QString ownWider = oprt("UPDATE", QStringLiteral("ZM1"), record(QStringLiteral("店长甲"), QStringLiteral("ZEWIDE")));
        const QString newAdmin = oprt("NEW", "E", record(QStringLiteral("新人"), QStringLiteral("ADMIN")));
        const QString narrower = oprt("UPDATE", QStringLiteral("ZC2"), record(QStringLiteral("收银乙"), QStringLiteral("ZENARROW")));
        asAdmin();
        QCOMPARE(ownWider, QStringLiteral("!employee.role.beyondOwn"));
        QCOMPARE(newAdmin, QStringLiteral("!employee.role.beyondOwn"));
        QCOMPARE(scalar(QStringLiteral("select role_no from tbEmployee where empl_no = 'ZM1'")), QStringLiteral("ZEMGR"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbEmployee where role_no = 'ADMIN'")), QStringLiteral("1"));
        QCOMPARE(narrower, QStringLiteral("ZC2"));
        QCOMPARE(scalar(QStringLiteral("select format('%s>%s by %s', old_role_no, new_role_no, changed_by) "
                                       "from tbRoleChangeLog where empl_no = 'ZC2'")),
                 QStringLiteral("ZECLERK>ZENARROW by ZM1"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbSession where empl_no = 'ZC2'")), QStringLiteral("0"));
        // the administrator gives any role (the manager's edit lock of the record is gone with his session)
        testdb::superExec(db, QStringLiteral("delete from tbDistributed"));
        QCOMPARE(oprt("UPDATE", QStringLiteral("ZC2"), record(QStringLiteral("收银乙"), QStringLiteral("ZEWIDE"))),
                 QStringLiteral("ZC2"));
    }

    // A shop manager keeps his own clerks, his password resets logged, and not those above him: an edit,
    // a password reset (through any operate mode) or a delete of an employee whose role goes beyond his
    // own is refused with nothing written; the administrator keeps everybody.
    void superiorsAreNotEdited_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("result");
        QTest::newRow("his clerk's password") << "ZGM" << "UPDATE" << "ZGC" << "clerk9" << "ZGC";
        QTest::newRow("his own password") << "ZGM" << "UPDATE" << "ZGM" << "boss9" << "ZGM";
        QTest::newRow("a superior's password") << "ZGM" << "UPDATE" << "ZGW" << "taken9" << "!employee.edit.beyondOwn";
        QTest::newRow("a superior's name") << "ZGM" << "UPDATE" << "ZGW" << "" << "!employee.edit.beyondOwn";
        QTest::newRow("a superior's password, sent as VIEW") << "ZGM" << "VIEW" << "ZGW" << "taken9" << "!employee.edit.beyondOwn";
        QTest::newRow("the administrator's password") << "ZGM" << "UPDATE" << "ADMIN" << "taken9" << "!employee.edit.beyondOwn";
        QTest::newRow("a superior deleted") << "ZGM" << "DELE" << "ZGW" << "" << "!employee.edit.beyondOwn";
        QTest::newRow("the administrator resets anybody's") << "ADMIN" << "UPDATE" << "ZGW" << "wide9" << "ZGW";
    }
    void superiorsAreNotEdited()
    {
        QFETCH(QString, editor);
        QFETCH(QString, mode);
        QFETCH(QString, target);
        QFETCH(QString, password);
        QFETCH(QString, result);
        superiorsFixture();
        const QString name = scalar(QStringLiteral("select empl_name from tbEmployee where empl_no = $1"), {target});
        const QString role = scalar(QStringLiteral("select role_no from tbEmployee where empl_no = $1"), {target});
        const QString hash = hashOf(target);
        if (editor == u"ADMIN")
            asAdmin();
        else
            as(editor, QStringLiteral("boss1"));
        const QString got = oprt(mode, target,
                                 {{"empl_name", name + QStringLiteral("改")}, {"password", password},
                                  {"dept_no", "D010101"}, {"role_no", role}});
        asAdmin();
        QCOMPARE(got, result);
        const bool saved = !result.startsWith(u'!');
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbEmployee where empl_no = $1 and empl_name = $2"),
                        {target, saved ? name + QStringLiteral("改") : name}),
                 QStringLiteral("1"));
        QCOMPARE(hashOf(target) != hash, saved);
        QCOMPARE(scalar(QStringLiteral("select coalesce(string_agg(changed_by || '>' || empl_no, ','), '') "
                                       "from tbPasswordResetLog where at >= localtimestamp(0) - interval '1 minute'")),
                 saved ? editor + u'>' + target : QString());
        if (saved)
            QVERIFY(canLogIn(target, password));
        asAdmin();
        testdb::superExec(db, QStringLiteral("delete from tbDistributed"));
    }

    // Checking and unchecking a record follow the test of an edit: the shop manager approves or withdraws
    // his clerk's record, never a superior's (nor the administrator's).
    void superiorsAreNotCheckedOrUnchecked_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("result");
        QTest::newRow("checks his clerk") << "ZGC" << 1 << "";
        QTest::newRow("unchecks his clerk") << "ZGC" << 0 << "";
        QTest::newRow("checks a superior") << "ZGW" << 1 << "!employee.edit.beyondOwn";
        QTest::newRow("unchecks a superior") << "ZGW" << 0 << "!employee.edit.beyondOwn";
        QTest::newRow("unchecks the administrator") << "ADMIN" << 0 << "!employee.edit.beyondOwn";
    }
    void superiorsAreNotCheckedOrUnchecked()
    {
        QFETCH(QString, target);
        QFETCH(int, value);
        QFETCH(QString, result);
        superiorsFixture();
        QVERIFY(testdb::superExec(db, QStringLiteral("update tbRoleRight set allow_check = -1, allow_uncheck = -1 "
                                                     "where role_no = 'ZGMGR' and model_no = 'frmEmployee'")).ok);
        // what he is to withdraw stands checked, what he is to approve unchecked
        QVERIFY(testdb::superExec(db, QStringLiteral("update tbEmployee set check_status = $2 where empl_no = $1"),
                                  {target, value == 0 ? 1 : 0}).ok);
        as(QStringLiteral("ZGM"), QStringLiteral("boss1"));
        const QString got = check(target, value);
        asAdmin();
        QCOMPARE(got, result);
        QCOMPARE(scalar(QStringLiteral("select check_status from tbEmployee where empl_no = $1"), {target}),
                 QString::number(result.isEmpty() ? value : (value == 0 ? 1 : 0)));
        testdb::superExec(db, QStringLiteral("update tbEmployee set check_status = 1 where empl_no = 'ADMIN'"));
        testdb::superExec(db, QStringLiteral("delete from tbDistributed"));
    }

    // 修改 on a checked record says what comes first: the user who may uncheck is offered it and then
    // edits (a new password included); one who may not is told whom to ask, and nothing changes.
    void editOfACheckedRecordSaysWhatToDo()
    {
        superiorsFixture();
        asAdmin();
        QCOMPARE(check(QStringLiteral("ZGC"), 1), QString());
        tav::ScopedRecordingDialogs rec;
        RegisterEmployeeWindows();
        auto* w = qobject_cast<frmEmployee*>(FormRegistry::instance().Window(QStringLiteral("frmEmployee")));
        QVERIFY(w);
        w->resize(1024, 768);
        w->show();
        const auto open = [&](const QString& empl) {
            QTreeWidgetItem* node = employeetree::FindNode(w->Tree(), QLatin1Char('E') + empl);
            QVERIFY(node);
            QVERIFY(user::clickItem(w->Tree(), w->Tree()->indexFromItem(node)));
            QCOMPARE(w->KeyControl()->text().trimmed(), empl);
        };
        open(QStringLiteral("ZGC"));
        QVERIFY(button(*w, "cmdedit")->isEnabled());
        // he says no: nothing changes
        rec->replies.push_back(tav::MsgReply::No);
        QVERIFY(user::click(button(*w, "cmdedit")));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("employee.edit.uncheckFirst"),
                                                                       {QStringLiteral("ZGC")})});
        QVERIFY(w->Handler().isView());
        QCOMPARE(scalar(QStringLiteral("select check_status from tbEmployee where empl_no = 'ZGC'")), QStringLiteral("1"));
        // he says yes, which answers the uncheck as well (one question): the record is withdrawn and
        // open for a new password
        rec->clear();
        rec->replies.push_back(tav::MsgReply::Yes);
        QVERIFY(user::click(button(*w, "cmdedit")));
        QVERIFY2(w->Handler().IsUpdate(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("employee.edit.uncheckFirst"),
                                                                       {QStringLiteral("ZGC")})});
        QCOMPARE(scalar(QStringLiteral("select check_status from tbEmployee where empl_no = 'ZGC'")), QStringLiteral("0"));
        QVERIFY(user::type(w->Text(1), QStringLiteral("clerk7")));
        QVERIFY(user::click(button(*w, "cmdsave")));
        QVERIFY(w->Handler().isView());
        FormRegistry::instance().Clear();
        QVERIFY(canLogIn(QStringLiteral("ZGC"), QStringLiteral("clerk7")));

        // the shop manager, who may edit but not uncheck, is told so
        QVERIFY(testdb::superExec(db, QStringLiteral("update tbRoleRight set allow_uncheck = 0 "
                                                     "where role_no = 'ZGMGR' and model_no = 'frmEmployee'")).ok);
        asAdmin();
        QCOMPARE(check(QStringLiteral("ZGC"), 1), QString());
        as(QStringLiteral("ZGM"), QStringLiteral("boss1"));
        rec->clear();
        RegisterEmployeeWindows();
        w = qobject_cast<frmEmployee*>(FormRegistry::instance().Window(QStringLiteral("frmEmployee")));
        QVERIFY(w);
        w->resize(1024, 768);
        w->show();
        open(QStringLiteral("ZGC"));
        QVERIFY(button(*w, "cmdedit")->isEnabled());
        QVERIFY(user::click(button(*w, "cmdedit")));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("employee.edit.checked"),
                                                                       {QStringLiteral("ZGC")})});
        QVERIFY(w->Handler().isView());
        QCOMPARE(scalar(QStringLiteral("select check_status from tbEmployee where empl_no = 'ZGC'")), QStringLiteral("1"));
        FormRegistry::instance().Clear();
        asAdmin();
    }

    // 审核 and 反审核 ask about the employee's record by the window's own name: an employee is no 单据.
    void checkQuestionNamesTheRecord()
    {
        superiorsFixture();
        asAdmin();
        QVERIFY(testdb::superExec(db, QStringLiteral("update tbEmployee set check_status = 0 where empl_no = 'ZGC'")).ok);
        tav::ScopedRecordingDialogs rec;
        RegisterEmployeeWindows();
        auto* w = qobject_cast<frmEmployee*>(FormRegistry::instance().Window(QStringLiteral("frmEmployee")));
        QVERIFY(w);
        w->resize(1024, 768);
        w->show();
        QTreeWidgetItem* node = employeetree::FindNode(w->Tree(), QStringLiteral("EZGC"));
        QVERIFY(node);
        QVERIFY(user::clickItem(w->Tree(), w->Tree()->indexFromItem(node)));
        rec->replies.push_back(tav::MsgReply::Yes);
        QVERIFY(user::click(button(*w, "cmdcheck")));
        QCOMPARE(rec->texts().value(0), QStringLiteral("确定审核%1“ZGC”吗？").arg(w->windowTitle()));
        QCOMPARE(w->windowTitle(), QStringLiteral("员工资料"));
        QCOMPARE(scalar(QStringLiteral("select check_status from tbEmployee where empl_no = 'ZGC'")), QStringLiteral("1"));
        rec->clear();
        rec->replies.push_back(tav::MsgReply::Yes);
        QVERIFY(user::click(button(*w, "cmduncheck")));
        QCOMPARE(rec->texts().value(0), QStringLiteral("确定反审核员工资料“ZGC”吗？"));
        QCOMPARE(scalar(QStringLiteral("select check_status from tbEmployee where empl_no = 'ZGC'")), QStringLiteral("0"));
        FormRegistry::instance().Clear();
    }

    // A new employee with no department chosen in the tree: nothing is chosen for him, and the shop
    // typed into 部门 is taken and brings its level and group.
    void newEmployeeTakesTheShopTyped()
    {
        tav::ScopedRecordingDialogs rec;
        RegisterEmployeeWindows();
        auto* w = qobject_cast<frmEmployee*>(FormRegistry::instance().Window(QStringLiteral("frmEmployee")));
        QVERIFY(w);
        w->resize(1400, 800);
        w->show();
        QApplication::setActiveWindow(w);
        QVERIFY(!w->Tree()->currentItem());
        QVERIFY(user::click(button(*w, "cmdadd")));
        QVERIFY(w->Handler().IsNew());
        for (int c : {0, 1, 2})
            QCOMPARE(w->Combo(c)->tag() + w->Combo(c)->text(), QString());
        QVERIFY(user::type(w->Combo(2), QStringLiteral("D010201")));
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(w->Combo(2)->tag() + w->Combo(2)->text(), QStringLiteral("D010201二号店"));
        QCOMPARE(w->Combo(1)->tag(), QStringLiteral("D0102"));
        QCOMPARE(w->Combo(0)->tag(), QStringLiteral("D01"));
        rec->replies.push_back(tav::MsgReply::Yes);
        QVERIFY(user::click(button(*w, "cmdcancel")));
        FormRegistry::instance().Clear();
    }

    // The manager in the window: a new password typed on the regional manager's record is refused in the
    // server's words and kept from the record; the same typed on his clerk's is saved.
    void windowRefusesASuperior()
    {
        superiorsFixture();
        as(QStringLiteral("ZGM"), QStringLiteral("boss1"));
        tav::ScopedRecordingDialogs rec;
        RegisterEmployeeWindows();
        auto* w = qobject_cast<frmEmployee*>(FormRegistry::instance().Window(QStringLiteral("frmEmployee")));
        QVERIFY(w);
        w->resize(1024, 768);
        w->show();
        QTreeWidget* tree = w->Tree();
        const auto typePassword = [&](const QString& empl, const QString& password) {
            QTreeWidgetItem* node = employeetree::FindNode(tree, QLatin1Char('E') + empl);
            QVERIFY(node);
            QVERIFY(user::clickItem(tree, tree->indexFromItem(node)));
            QCOMPARE(w->KeyControl()->text().trimmed(), empl);
            QVERIFY(user::click(button(*w, "cmdedit")));
            QVERIFY2(w->Handler().IsUpdate(), qPrintable(rec->texts().join(u'|')));
            QVERIFY(user::type(w->Text(1), password));
            QVERIFY(user::click(button(*w, "cmdsave")));
        };
        const QString wideHash = hashOf(QStringLiteral("ZGW"));
        typePassword(QStringLiteral("ZGW"), QStringLiteral("taken9"));
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY2(rec->texts().first().contains(QStringLiteral("员工ZGW的角色超出您自己的权限，您不能修改或删除此员工！")),
                 qPrintable(rec->texts().first()));
        QCOMPARE(hashOf(QStringLiteral("ZGW")), wideHash);
        rec->clear();
        rec->replies.push_back(tav::MsgReply::Yes);
        QVERIFY(user::click(button(*w, "cmdcancel")));
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));

        rec->clear();
        typePassword(QStringLiteral("ZGC"), QStringLiteral("clerk9"));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QVERIFY(w->Handler().isView());
        QCOMPARE(scalar(QStringLiteral("select string_agg(changed_by || '>' || empl_no, ',') from tbPasswordResetLog")),
                 QStringLiteral("ZGM>ZGC"));
        FormRegistry::instance().Clear();
        QVERIFY(canLogIn(QStringLiteral("ZGC"), QStringLiteral("clerk9")));
        asAdmin();
    }

    // The window: the tree, the presets of a department node, the cascade of the combos, the save that
    // shows the new employee in the rebuilt tree and a delete that leaves no error box.
    void window()
    {
        tav::ScopedRecordingDialogs rec;
        RegisterEmployeeWindows();
        auto* w = qobject_cast<frmEmployee*>(FormRegistry::instance().Window(QStringLiteral("frmEmployee")));
        QVERIFY(w);
        w->resize(1400, 800);
        w->show();
        QTreeWidget* tree = w->Tree();
        QTreeWidgetItem* shop = employeetree::FindNode(tree, QStringLiteral("D010201"));
        QVERIFY(shop && shop->parent() && shop->parent()->parent());
        QCOMPARE(employeetree::NodeKey(shop->parent()), QStringLiteral("D0102"));
        QCOMPARE(shop->parent()->parent()->text(0), QStringLiteral("总部"));
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* clerk = employeetree::FindNode(tree, QStringLiteral("EZE1"));
        QVERIFY(clerk);
        QCOMPARE(clerk->text(0), QStringLiteral("[ZE1]店员甲"));
        QCOMPARE(employeetree::NodeKey(clerk->parent()), QStringLiteral("D010101"));

        // a department node presets department, level and group on Add
        QVERIFY(user::clickItem(tree, tree->indexFromItem(shop)));
        QVERIFY(button(*w, "cmdedit")->toolTip().endsWith(shop->text(0)));
        QVERIFY(user::click(button(*w, "cmdadd")));
        QVERIFY(w->Handler().IsNew());
        QCOMPARE(w->KeyControl()->text(), QStringLiteral("E"));
        QVERIFY(!w->KeyControl()->isEnabled());
        QVERIFY(!tree->isEnabled());
        QCOMPARE(w->Combo(2)->tag(), QStringLiteral("D010201"));
        QCOMPARE(w->Combo(1)->tag(), QStringLiteral("D0102"));
        QCOMPARE(w->Combo(0)->tag(), QStringLiteral("D01"));
        QCOMPARE(w->Text(1)->echoMode(), QLineEdit::Password);
        // no role is given without choosing one (the list's first is the administrators'): the save asks
        QCOMPARE(w->Combo(3)->tag() + w->Combo(3)->text(), QString());
        QVERIFY(w->Combo(3)->rowCount() > 0);
        QVERIFY(user::type(w->Text(2), QStringLiteral("窗口员工")));
        QVERIFY(user::click(button(*w, "cmdsave")));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("main.mustInput.empty"),
                                                                       {QStringLiteral("角色")})});
        QVERIFY(w->Handler().IsNew());
        rec->clear();

        // the department list offers only the departments of the chosen level
        QVERIFY(user::focus(w->Combo(2)));
        QCOMPARE(w->Combo(2)->rowCount(), 1);
        // a group chosen anew empties level and department
        QVERIFY(user::pick(w->Combo(0), QStringLiteral("总部")));
        QCOMPARE(w->Combo(1)->tag() + w->Combo(1)->text() + w->Combo(2)->tag() + w->Combo(2)->text(), QString());
        QCOMPARE(w->Combo(0)->tag(), QStringLiteral("D01"));
        // the head office's level (named like its group); then its shop, and a level chosen anew
        // empties the department
        QVERIFY(user::pick(w->Combo(1), QStringLiteral("总部")));
        QCOMPARE(w->Combo(1)->tag(), QStringLiteral("D0101"));
        QVERIFY(user::pick(w->Combo(2), QStringLiteral("一号店")));
        QCOMPARE(w->Combo(2)->tag(), QStringLiteral("D010102"));
        QVERIFY(user::pick(w->Combo(1), QStringLiteral("总部")));
        QCOMPARE(w->Combo(2)->tag() + w->Combo(2)->text(), QString());
        QCOMPARE(w->Combo(0)->tag(), QStringLiteral("D01"));

        QVERIFY(user::pick(w->Combo(2), QStringLiteral("一号店")));
        QVERIFY(user::pick(w->Combo(3), QStringLiteral("店员")));
        QVERIFY(user::type(w->Text(2), QStringLiteral("窗口员工")));
        QVERIFY(user::type(w->Text(1), QStringLiteral("win5pw")));
        QVERIFY(user::click(button(*w, "cmdsave")));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'\n')));
        QVERIFY(w->Handler().isView());
        QVERIFY(tree->isEnabled());
        const QString no = w->KeyControl()->text().trimmed();
        QVERIFY2(QRegularExpression(QStringLiteral("^E\\d{4}$")).match(no).hasMatch(), qPrintable(no));
        QCOMPARE(w->Text(1)->text(), QString());
        QTreeWidgetItem* added = employeetree::FindNode(tree, QLatin1Char('E') + no);
        QVERIFY(added);
        QCOMPARE(employeetree::NodeKey(added->parent()), QStringLiteral("D010102"));
        QCOMPARE(employeetree::NodeKey(tree->currentItem()), QStringLiteral("D010102"));

        // the employee node shows him; a delete of a never-used one leaves no error box
        QVERIFY(user::clickItem(tree, tree->indexFromItem(added)));
        QCOMPARE(w->Text(2)->text(), QStringLiteral("窗口员工"));
        rec->inputs.push_back(QStringLiteral("DEL"));
        QVERIFY(user::click(button(*w, "cmddele")));
        QCOMPARE(rec->shown.size(), size_t(1)); // the confirmation word only
        QVERIFY(!employeetree::FindNode(tree, QLatin1Char('E') + no));
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbEmployee where empl_no = $1"), {no}), QStringLiteral("0"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbDistributed")), QStringLiteral("0"));
        QVERIFY(w->Handler().isView());

        // 转到 another employee: his node is the one highlighted, not the department clicked before
        QTreeWidgetItem* shopNow = employeetree::FindNode(tree, QStringLiteral("D010201")); // the tree was rebuilt
        QVERIFY(shopNow);
        QVERIFY(user::clickItem(tree, tree->indexFromItem(shopNow)));
        QVERIFY(user::type(w, QStringLiteral("bill_no"), QStringLiteral("ZE1")));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(w->KeyControl()->text().trimmed(), QStringLiteral("ZE1"));
        QCOMPARE(employeetree::NodeKey(tree->currentItem()), QStringLiteral("EZE1"));
        FormRegistry::instance().Clear();
    }
};

int runEmployeeTests(int argc, char* argv[])
{
    TestEmployee t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_employee.moc"
