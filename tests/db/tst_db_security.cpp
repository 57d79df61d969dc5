// Login, sessions, rights, department scope and what the shared client role may do, tested through
// the client's data layer as the client role, the way the program calls the server.

#include "ConnectionFailure.h"
#include "DataAccessor.h"
#include "Decimal.h"
#include "MessageSeam.h"
#include "PgConnection.h"
#include "TestDb.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <thread>

namespace {

// Turns a braced list into the flat argument list the data layer takes, in which names and values
// alternate: L_sec({"empl_no", "E0001", "model_no", "frmGoodsIn"}) is two arguments in four
// elements. Because the elements are QVariant, strings, integers and null values can stand side by
// side. Other code relies on the positions, for instance operatorMustBeTheSessionUser, which
// replaces element 1 as the value of the first argument.
QVariantList L_sec(std::initializer_list<QVariant> v) { return QVariantList(v); }

// Numbers are written through Decimal, so a numeric cell gets one spelling whatever type the
// driver delivered. A cell that is already a string is returned as it is, even when it reads as a
// number: a code with leading zeros must not lose them in a comparison.
QString text_sec(const QVariant& v)
{
    if (auto d = tav::toDecimal(v); d && v.typeId() != QMetaType::QString)
        return d->toString();
    return v.toString();
}

// The values of one column, joined by commas.
QString column_sec(const tav::RecordSetPtr& rs, const QString& field)
{
    // A null record set ends the loop before its first turn, so a failed call and an empty answer
    // both give an empty string. A caller that must tell them apart has to check the pointer
    // first, as departmentScope does.
    QStringList out;
    for (int r = 0; rs && r < rs->count(); ++r)
        out << text_sec(rs->value(r, field));
    return out.join(QLatin1Char(','));
}

// The people and rights the expectations below count on. The password of employee E000n is pwn,
// except E0002, whose stored hash is empty. A right is given by -1 and withheld by 0. Three shops
// lie under D02, two of them in D0201 and one in D0202, while DX has neither level nor group. With
// the department and the administrator the build brings, that makes 5 departments and 6 employees.
// Hashing at cost 4 keeps the many logins quick. The last statements run as tavaro_owner, so that
// sp_t_require belongs to the same owner as the program's own procedures.
const char* const kFixture_sec = R"SQL(
insert into tbDeptLevel values ('D02', '华南区', 'Root1', 2), ('D0201', '广州', 'D02', 1), ('D0202', '深圳', 'D02', 2);
insert into tbDept (dept_no, dept_name, dept_level, dept_level1, seq_no) values
  ('D020101', '天河店', 'D0201', 'D02', 2), ('D020102', '北京路店', 'D0201', 'D02', 3),
  ('D020201', '福田店', 'D0202', 'D02', 4), ('DX', '无区域店', '', '', 5);
insert into tbRole values ('R02', '营业员', '');
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, dept_level, dept_level1, role_no) values
  ('E0001', '张三', crypt('pw1', gen_salt('bf', 4)), 'D020101', 'D0201', 'D02', 'R02'),
  ('E0002', '李四', '', 'D020101', 'D0201', 'D02', 'R02'),
  ('E0003', '王五', crypt('pw3', gen_salt('bf', 4)), 'DX', '', '', 'R02'),
  ('E0004', '赵六', crypt('pw4', gen_salt('bf', 4)), 'D020201', 'D0202', 'D02', 'R02');
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_add, allow_cost, allow_data) values
  ('R02', 'frmGoodsSale', 4, -1, -1, 0, 0),
  ('R02', 'frmGoodsIn', 1, -1, 0, -1, 0),
  ('R02', 'frmGoodsOut', 2, 0, 0, 0, 0),
  ('R02', 'frmGoodsMove', 3, -1, 0, 0, 0),
  ('R02', 'frmGoodsPrice', 0, -1, 0, 0, 0);
-- a receiving clerk of 天河店: edits receipts of his own department
insert into tbRole values ('R03', '收货员', '');
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, dept_level, dept_level1, role_no) values
  ('E0005', '钱七', crypt('pw5', gen_salt('bf', 4)), 'D020101', 'D0201', 'D02', 'R03');
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_add, allow_edit) values
  ('R03', 'frmGoodsIn', 4, -1, -1, -1), ('R03', 'frmGoodsType', 1, -1, 0, -1);
insert into tbGoodsIn (bill_no, dept_no) values ('RK00000001', 'D020101'), ('RK00000002', 'D020201');
set role tavaro_owner;
-- what every data-changing function does first: refuse the session user without the right
create function sp_t_require(form text default null, right_name text default null)
returns table (empl_no text) language plpgsql stable security definer set search_path = public, pg_temp
as $$ begin return query select fn_require_right($1, $2)::text; end $$;
grant execute on function sp_t_require(text, text) to tavaro_app;
)SQL";

} // namespace

// One database serves the whole class, and Qt runs the slots in the order they are declared, once
// for each row of a _data slot. What a test leaves in the login log, the sessions or the fixture
// is therefore there for the next one, which is why so many tests delete from tbLoginLog and
// tbSession. Two routes lead to the server: the shared accessor with the session token set on it,
// and separate connections from testdb for tests that need their own transaction, login or
// settings. Results are checked past the client role, with superuser statements.
class TestDbSecurity : public QObject
{
    Q_OBJECT
    QString db;

    // Runs a procedure on the shared connection, under whatever session is set at that moment.
    // When the server refuses, the returned pointer is null and the reason stays in
    // tav::Err::current(), so the tests first check the pointer and then compare the hint, which
    // is the message's key and does not change with the wording.
    tav::RecordSetPtr call(const QString& proc, const QVariantList& params = {})
    {
        return SharedDataAccessor()->ExecuteProcedureOnly(proc, params);
    }
    // Asks for a login and hands back the answer row as it is, wrong passwords included. It puts
    // no token on the connection, so a test can look at the row without becoming that user;
    // loginAs is the one that switches the user. It shares its name with the test slot without
    // parameters, and the arguments tell the two apart.
    tav::RecordSetPtr login(const QString& user, const QString& password)
    {
        return call(QStringLiteral("sp_user_login"),
                    L_sec({"user_id", user, "password", password, "workstation", "ws-test"}));
    }
    // Reads one number as superuser, so neither row policies nor missing grants can hide a row
    // from a check. A failed statement gives -1, not 0: many tests expect 0 rows, and a misspelt
    // table must not pass as an empty one. The first cell is converted to a number, so text that
    // is no number counts as 0.
    qlonglong count(const QString& sql, const QVariantList& values = {})
    {
        auto r = testdb::superExec(db, sql, values);
        return r.ok ? r.rows->value(0, 0).toLongLong() : -1;
    }
    // The session of `user` on every later connection.
    QString loginAs(const QString& user, const QString& password)
    {
        // The session before is dropped first, so that the new login is not made under the old
        // user's token. An empty result means the login failed, and callers test for that at once,
        // since every later refusal would otherwise have the wrong cause. For ADMIN the tests pass
        // an empty password and still expect a token.
        testdb::logout();
        const QString token = testdb::login(user, password);
        return token;
    }

private slots:
    void initTestCase()
    {
        // The name is kept in the member because count() and the separate connections of later
        // tests all address this database. The fixture is loaded as superuser, which lets it write
        // the tables directly and change its role half-way; the shared client connection comes
        // after it. If one of these steps fails, Qt skips the tests instead of running them on a
        // half-filled database.
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kFixture_sec), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
    }

    void login_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("passwordOk");
        // The administrator's password comes from the environment of the test cluster. The row
        // that lowers its case can hold only if that password has at least one capital letter;
        // without one, toLower() would return the right password and the expected 0 would be
        // wrong.
        const QString admin = testdb::env().adminPassword;
        // The last two columns are the number of rows and the value of password_ok, where -1 is
        // yes and 0 is no. A failed login is no error here: each case expects exactly one row, so
        // that the caller learns nothing from the form of the answer about whether the user
        // exists.
        QTest::newRow("right password") << "ADMIN" << admin << 1 << -1;
        QTest::newRow("user in lower case, blanks around both") << " admin " << admin + "  " << 1 << -1;
        QTest::newRow("password differing in case") << "ADMIN" << admin.toLower() << 1 << 0;
        QTest::newRow("wrong password") << "ADMIN" << "wrong" << 1 << 0;
        QTest::newRow("empty password") << "ADMIN" << "" << 1 << 0;
        // E0002 has an empty string where a hash belongs. An empty password typed for him must
        // still give 0, so an account without a password cannot be entered by leaving the field
        // blank.
        QTest::newRow("empty stored hash never matches") << "E0002" << "" << 1 << 0;
        QTest::newRow("unknown user: answered as a wrong password") << "NOBODY" << "x" << 1 << 0;
    }
    void login()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, rows);
        QFETCH(int, passwordOk);
        // Both counts are taken before the attempt, because earlier rows of this test have already
        // left entries. Comparing with the difference keeps the test independent of them: one more
        // log row for each attempt, right or wrong, and no further session after a wrong one.
        const qlonglong logged = count(QStringLiteral("select count(*) from tbLoginLog"));
        const qlonglong sessions = count(QStringLiteral("select count(*) from tbSession"));
        auto rs = login(user, password);
        QVERIFY2(rs, qPrintable(tav::Err::current().description));
        QCOMPARE(rs->count(), rows);
        QCOMPARE(count(QStringLiteral("select count(*) from tbLoginLog")), logged + 1);
        // Looks at the names of the columns, not their values: apart from password_ok, no column
        // whose name contains "password" may come back. A procedure that started to return the
        // employee's row as a whole would fail here.
        for (int i = 0; i < rs->fieldCount(); ++i)
            QVERIFY(rs->field(i).name == QLatin1String("password_ok")
                    || !rs->field(i).name.contains(QLatin1String("password")));
        if (rows == 0)
            return;
        QCOMPARE(rs->value(0, QStringLiteral("password_ok")).toInt(), passwordOk);
        const QString token = rs->value(0, QStringLiteral("session_token")).toString();
        // After a wrong password the row must carry nothing about the person: number, name, role
        // and department are empty just as they are for NOBODY, and no session was written.
        // Otherwise a guess at a user number could be confirmed without its password.
        if (passwordOk == 0) {
            for (const char* f : {"session_token", "empl_no", "empl_name", "role_name", "dept_no", "dept_name"})
                QVERIFY(rs->value(0, QLatin1String(f)).toString().isEmpty());
            QCOMPARE(count(QStringLiteral("select count(*) from tbSession")), sessions);
            return;
        }
        // The token is 64 lower-case hexadecimal digits, which is 32 bytes. The test for refused
        // tokens builds its forged one in the same form, so that it is turned down for being
        // unknown and not for its shape.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(token).hasMatch());
        QCOMPARE(rs->value(0, QStringLiteral("empl_no")).toString(), QStringLiteral("ADMIN"));
        QCOMPARE(rs->value(0, QStringLiteral("role_name")).toString(), QStringLiteral("系统管理员"));
        QCOMPARE(rs->value(0, QStringLiteral("dept_no")).toString(), QStringLiteral("D010101"));
        QCOMPARE(rs->value(0, QStringLiteral("dept_name")).toString(), QStringLiteral("总部"));
        // only the hash of the token is kept
        QCOMPARE(count(QStringLiteral("select count(*) from tbSession where token_hash = digest($1, 'sha256')"),
                       {token}), 1LL);
        // The second look for the token in plain form. If its 32 bytes were stored as they are,
        // encoding them would give back the very text the client holds, and a copy of the table
        // would be enough to take over a session. The workstation column is searched too, as it is
        // the text the client supplies with the login.
        QCOMPARE(count(QStringLiteral("select count(*) from tbSession where encode(token_hash, 'hex') = $1 "
                                      "or workstation = $1"), {token}), 0LL);
    }

    void tokensThatAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("none") << "none";
        QTest::newRow("malformed") << "malformed";
        QTest::newRow("forged") << "forged";
        QTest::newRow("hash of a real token") << "hash";
        QTest::newRow("expired") << "expired";
        QTest::newRow("logged out") << "logout";
    }
    // Brings one bad token after another to the client's connection and expects the same refusal
    // for each. Having one hint for the six kinds matters: the client can react to
    // main.session.invalid alone by asking for a new login, and the answer does not tell a made-up
    // token from one that ran out.
    void tokensThatAreRefused()
    {
        QFETCH(QString, kind);
        QString token;
        // A real session is opened in every case, also where its token is not used. The refusals
        // thus happen while a valid session exists in the table, which would show a check that
        // merely asks whether there is any session.
        const QString real = loginAs(QStringLiteral("E0003"), QStringLiteral("pw3"));
        QVERIFY(!real.isEmpty());
        // Each branch picks the text to present. The hash case takes the value that the session
        // table holds for the real token: the server hashes what it is given, so the stored value
        // is hashed once more and finds no row. The case "none" enters no branch and leaves the
        // token empty.
        if (kind == QLatin1String("malformed"))
            token = QStringLiteral("abc");
        else if (kind == QLatin1String("forged"))
            token = testdb::superExec(db, QStringLiteral("select encode(gen_random_bytes(32), 'hex')")).rows->value(0, 0).toString();
        else if (kind == QLatin1String("hash"))
            token = testdb::superExec(db, QStringLiteral("select encode(digest($1, 'sha256'), 'hex')"), {real})
                        .rows->value(0, 0).toString();
        else if (kind == QLatin1String("expired")) {
            // The token itself stays genuine and only its row is moved one second into the past,
            // so nothing but the expiry time can cause the refusal. Waiting for a real expiry
            // would take as long as a session lives.
            token = real;
            QVERIFY(testdb::superExec(db, QStringLiteral("update tbSession set expires_at = localtimestamp - interval '1 second' "
                                                         "where token_hash = digest($1, 'sha256')"), {real}).ok);
        } else if (kind == QLatin1String("logout")) {
            // The token is remembered before the logout, because the point is to present it again
            // afterwards. The logout goes through the procedure and must succeed, or the later
            // refusal would prove nothing.
            token = real;
            SharedDataAccessor()->ExecuteProcedureNoResult(QStringLiteral("sp_user_logout"), {});
            QVERIFY(!tav::Err::pending());
        }
        // Puts the chosen text on the connection directly, past any login. From here on the calls
        // run with it, until the logout at the end of the test clears it for the next row.
        ServerDataConnection::SetSessionToken(token);
        QVERIFY(!call(QStringLiteral("sp_dept_get")));
        QCOMPARE(tav::Err::current().hint, QStringLiteral("main.session.invalid"));
        QCOMPARE(tav::Err::current().description, QStringLiteral("登录已失效，请重新登录！"));
        // rows of the business tables stay hidden from plain statements as well
        auto da = SharedDataAccessor();
        // A plain select is not refused but finds 0 rows, because the client role may read this
        // table and its rows are filtered by session. The fixture put four departments there, so 0
        // can come only from the filter.
        QCOMPARE(da->Execute(QStringLiteral("select count(*) from tbDept"), false)->value(0, 0).toLongLong(), 0LL);
        QCOMPARE(da->Execute(QStringLiteral("select fn_session_ok()"), false)->value(0, 0).toBool(), false);
        testdb::logout();
    }

    // Each row names a procedure that takes the acting user as an argument. The user is always the
    // value of the first argument, except in sp_query_ini, which counts on the second place for
    // it.
    void operatorMustBeTheSessionUser_data()
    {
        QTest::addColumn<QString>("proc");
        QTest::addColumn<QVariantList>("params");
        QTest::newRow("SP_RIGHT_QUERY") << "SP_RIGHT_QUERY" << L_sec({"empl_no", "E0001", "model_no", "frmGoodsIn"});
        QTest::newRow("sp_query_right") << "sp_query_right" << L_sec({"empl_no", "E0001", "model_no", "frmGoodsIn"});
        QTest::newRow("sp_query_ini") << "sp_query_ini" << L_sec({"empl_no", "E0001", "data_field", "dept_no"});
        QTest::newRow("sp_password_verify") << "sp_password_verify" << L_sec({"user_id", "E0001", "password", "pw1"});
        QTest::newRow("sp_password_change")
            << "sp_password_change" << L_sec({"user_id", "E0001", "password", "x", "old_password", "pw1"});
        QTest::newRow("sp_GridConfig_show") << "sp_GridConfig_show" << L_sec({"empl_no", "E0001", "model_no", "frmGoodsIn"});
        QTest::newRow("sp_GridConfig_oprt")
            << "sp_GridConfig_oprt"
            << L_sec({"empl_no", "E0001", "model_no", "frmGoodsIn", "grid_name", "listGrid", "detail", "<ROOT></ROOT>"});
    }
    void operatorMustBeTheSessionUser()
    {
        QFETCH(QString, proc);
        QFETCH(QVariantList, params);
        // The session belongs to the administrator while the arguments speak for E0001. Even the
        // user with the widest rights may not act under another's number, so the refusal is one of
        // identity and comes before any question of rights.
        QVERIFY(!loginAs(QStringLiteral("ADMIN"), {}).isEmpty());
        QVERIFY(!call(proc, params));
        QCOMPARE(tav::Err::current().hint, QStringLiteral("main.session.operator"));
        QCOMPARE(tav::Err::current().sqlState, QStringLiteral("P0001"));
        // the session user himself, in any letter case, or no operator at all, is accepted
        for (const QString& self : {QStringLiteral("admin"), QString()}) {
            QVariantList own = params;
            own[1] = self;
            // With the session user's own number this call would be accepted and go on to the
            // password, so it is left out. For the other procedures only a pending error counts as
            // failure. An answer without rows is in order, and so is password_ok 0 for
            // sp_password_verify, whose sample password is not the administrator's.
            if (proc.compare(QLatin1String("sp_password_change"), Qt::CaseInsensitive) == 0)
                continue; // would change the password
            call(proc, own);
            QVERIFY2(!tav::Err::pending(), qPrintable(tav::Err::current().description));
        }
    }

    void rightsFailClosed_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("granted");
        // Rights of E0001 through role R02 as the fixture sets them: on frmGoodsSale allow_run and
        // allow_add are -1 and allow_cost is 0. The cases that end in false are a right set to 0,
        // a form without any row and a right name that does not exist: whatever is not clearly
        // given is withheld.
        QTest::newRow("run at -1") << "frmGoodsSale" << "allow_run" << true;
        QTest::newRow("form and right in other case") << "FRMGOODSSALE" << "ALLOW_ADD" << true;
        QTest::newRow("flag 0") << "frmGoodsSale" << "allow_cost" << false;
        QTest::newRow("run at 0") << "frmGoodsOut" << "allow_run" << false;
        QTest::newRow("no rights row") << "frmGoodsCheckIn" << "allow_run" << false;
        QTest::newRow("unknown right") << "frmGoodsSale" << "allow_all" << false;
    }
    void rightsFailClosed()
    {
        QFETCH(QString, form);
        QFETCH(QString, right);
        QFETCH(bool, granted);
        QVERIFY(!loginAs(QStringLiteral("E0001"), QStringLiteral("pw1")).isEmpty());
        // sp_t_require, made by the fixture, does nothing but call fn_require_right, which the
        // client role may not run itself. It runs with its owner's rights and so lets the test
        // reach the check that the data-changing procedures begin with. On success it returns the
        // user's number, and on refusal it raises, which makes the record set null.
        auto rs = call(QStringLiteral("sp_t_require"), L_sec({"form", form, "right_name", right}));
        QCOMPARE(bool(rs), granted);
        if (granted) {
            QCOMPARE(rs->value(0, 0).toString(), QStringLiteral("E0001"));
            return;
        }
        QCOMPARE(tav::Err::current().hint, QStringLiteral("main.operate.noRight"));
        // For a form without a rights row two things are added. The message names the form by its
        // caption rather than its internal name, and asking for one's rights there is no error but
        // an answer with 0 rows. The client must be able to tell "no rights" from "the question
        // failed".
        if (form == QLatin1String("frmGoodsCheckIn")) {
            QCOMPARE(tav::Err::current().description, QStringLiteral("您没有调拨验收单的操作权限！"));
            auto own = call(QStringLiteral("SP_RIGHT_QUERY"), L_sec({"empl_no", "E0001", "model_no", form}));
            QVERIFY(own);
            QCOMPARE(own->count(), 0);
        }
    }

    void departmentScope_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("depts");
        // E0001 works in D020101, level D0201, group D02. Level 1 gives the 5 departments, level 2
        // the 3 of group D02, level 3 the 2 of D0201, and level 4 his own. A value outside 1 to 4
        // falls back to his own department, and a missing row is reported as 4.
        QTest::newRow("1 all departments") << "E0001" << "pw1" << "frmGoodsIn" << 1
                                           << "D010101,D020101,D020102,D020201,DX";
        QTest::newRow("2 own group") << "E0001" << "pw1" << "frmGoodsOut" << 2 << "D020101,D020102,D020201";
        QTest::newRow("3 own level") << "E0001" << "pw1" << "frmGoodsMove" << 3 << "D020101,D020102";
        QTest::newRow("4 own department") << "E0001" << "pw1" << "frmGoodsSale" << 4 << "D020101";
        QTest::newRow("other value: own department") << "E0001" << "pw1" << "frmGoodsPrice" << 0 << "D020101";
        QTest::newRow("no rights row: own department") << "E0001" << "pw1" << "frmGoodsCheckIn" << 4 << "D020101";
        // E0003 belongs to DX, whose level and group are empty strings. Comparing empty with empty
        // would match every other department without a group, so the wider levels must shrink to
        // his own department instead.
        QTest::newRow("group level without a group: own") << "E0003" << "pw3" << "frmGoodsOut" << 2 << "DX";
        QTest::newRow("level without a level: own") << "E0003" << "pw3" << "frmGoodsMove" << 3 << "DX";
    }
    void departmentScope()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, form);
        QFETCH(int, level);
        QFETCH(QString, depts);
        QVERIFY(!loginAs(user, password).isEmpty());
        auto right = call(QStringLiteral("sp_query_right"), L_sec({"empl_no", user, "model_no", form}));
        QVERIFY2(right, qPrintable(tav::Err::current().description));
        QCOMPARE(right->count(), 1);
        QCOMPARE(right->value(0, QStringLiteral("right_level")).toInt(), level);
        // The scope is read from where the user meets it, the list of departments offered to
        // choose from. The level and the list come from two separate calls, and comparing both
        // shows that they follow the same rule.
        auto choices = call(QStringLiteral("sp_query_ini"), L_sec({"data_field", "dept_no", "empl_no", user, "model_no", form}));
        QVERIFY2(choices, qPrintable(tav::Err::current().description));
        // Empty parts are skipped so that an empty answer gives an empty list and not one blank
        // code. The codes are sorted because the order of the list is not tested here; the
        // expected texts are written in ascending order, with DX after the numbered ones, since
        // digits sort before letters.
        QStringList codes = column_sec(choices, QStringLiteral("code")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        codes.sort();
        QCOMPARE(codes.join(QLatin1Char(',')), depts);
    }

    void clientRoleWritesNoTable_data()
    {
        QTest::addColumn<QString>("sql");
        // The first group changes tables, the second reads tables that hold hashes, sessions,
        // rights or logs, and the last calls functions meant for the server's own use. Each
        // statement is well formed and names things that exist, because an error about an unknown
        // name would not contain the words the test looks for.
        QTest::newRow("insert") << "insert into tbParam (key_id, key_value) values ('x', 'y')";
        QTest::newRow("update a pre-login table") << "update tbModel set model_name = 'x'";
        QTest::newRow("update a business table") << "update tbDept set dept_name = 'x'";
        QTest::newRow("delete") << "delete from tbKind_dtl";
        QTest::newRow("truncate") << "truncate tbFieldName";
        QTest::newRow("forge a session") << "insert into tbSession (token_hash, empl_no, created_at, expires_at) "
                                            "values ('\\x00', 'ADMIN', now(), now() + interval '1 day')";
        QTest::newRow("read password hashes") << "select password_hash from tbEmployee";
        QTest::newRow("read sessions") << "select * from tbSession";
        QTest::newRow("read rights") << "select * from tbRoleRight";
        QTest::newRow("internal function") << "select fn_session_empl()";
        QTest::newRow("internal raise") << "select fn_raise('main.session.invalid')";
        QTest::newRow("internal rights") << "select fn_right('ADMIN', 'frmGoodsIn', 'allow_run')";
        QTest::newRow("internal numbers") << "select fn_number_next('GoodsIn', 'RK', 8)";
        QTest::newRow("read the password log") << "select * from tbLoginLog";
        QTest::newRow("read the rights log") << "select * from tbRightChangeLog";
        QTest::newRow("write the password log as the loopback does") << "select fn_login_failure_write('ADMIN', 0, 'x', null)";
        QTest::newRow("the loopback itself") << "select tavaro_loopback.login_failure('ADMIN', 0, 'x', null)";
        QTest::newRow("the server's connection to itself")
            << "select * from tavaro_loopback.dblink('dbname=postgres user=tavaro_authlog', 'select 1') t(x int)";
    }
    void clientRoleWritesNoTable()
    {
        QFETCH(QString, sql);
        // The administrator is logged in so that the application's rights cannot be the reason for
        // a refusal. What is left is the database role behind the connection, which is the same
        // for each user of the program.
        QVERIFY(!loginAs(QStringLiteral("ADMIN"), {}).isEmpty());
        // Execute reports a failed statement in a message window. The recorder takes the place of
        // the real dialogs for the length of this test, so nothing waits for a click and the text
        // can be read. Exactly one message is expected: none would mean a silent failure, two a
        // failure reported twice.
        tav::ScopedRecordingDialogs rec;
        QVERIFY(!SharedDataAccessor()->Execute(sql, false));
        QCOMPARE(rec->shown.size(), size_t(1));
        QVERIFY(rec->texts().join(QString()).contains(QLatin1String("permission denied")));
    }

    // The statements of the test before are samples; this one asks the catalog, so an object added
    // later is covered without a new row. The privilege functions answer for what a role holds in
    // effect, including what reaches it through a group or through everybody, which a look at the
    // granted lists would miss.
    void grantsOverTheWholeCatalog()
    {
        // nothing the owner made is writable by the client role
        QCOMPARE(count(QStringLiteral(
                     "select count(*) from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                     "where n.nspname = 'public' and c.relowner = 'tavaro_owner'::regrole "
                     "and (has_table_privilege('tavaro_client', c.oid, 'insert') or has_table_privilege('tavaro_client', c.oid, 'update') "
                     "or has_table_privilege('tavaro_client', c.oid, 'delete') or has_table_privilege('tavaro_client', c.oid, 'truncate'))")),
                 0LL);
        // of the internal functions only the two that views and policies call
        auto fns = testdb::superExec(db, QStringLiteral(
            "select string_agg(p.proname, ',' order by p.proname) from pg_proc p "
            "join pg_namespace n on n.oid = p.pronamespace and n.nspname = 'public' "
            "where p.proname like 'fn\\_%' and has_function_privilege('tavaro_client', p.oid, 'execute')"));
        // The list is compared as a whole, so an internal function that becomes callable fails the
        // test by its name. The underscore in the pattern is escaped, as it would otherwise stand
        // for any character. Functions created in PostgreSQL are callable by everybody until that
        // is revoked, so a new one can slip in by mere omission.
        QCOMPARE(fns.rows->value(0, 0).toString(), QStringLiteral("fn_cost_visible,fn_session_ok"));
        // The opposite check: a procedure or report of the owner that the client role cannot call
        // would fail in the program, so the number of those must be 0. The fixture's sp_t_require
        // belongs to the same owner and falls under this count too, which its grant to tavaro_app
        // provides for.
        QCOMPARE(count(QStringLiteral(
                     "select count(*) from pg_proc p join pg_namespace n on n.oid = p.pronamespace and n.nspname = 'public' "
                     "where (p.proname like 'sp\\_%' or p.proname like 'rpt\\_%') and p.proowner = 'tavaro_owner'::regrole "
                     "and not has_function_privilege('tavaro_client', p.oid, 'execute')")),
                 0LL);
        // the citext operators keep working in the client's own statements
        QCOMPARE(count(QStringLiteral("select has_function_privilege('tavaro_client', 'citext_eq(citext,citext)', 'execute')::int")),
                 1LL);
    }

    void grantedTablesShowNoRowWithoutSession()
    {
        auto da = SharedDataAccessor();
        // Gives -1 when the statement is refused and the count when it runs. The two must stay
        // apart here: without a session these tables are meant to answer with 0 rows, not with a
        // denied permission.
        auto rows = [&](const QString& sql) {
            auto rs = da->Execute(sql, false);
            return rs ? rs->value(0, 0).toLongLong() : -1LL;
        };
        testdb::logout();
        for (const char* table : {"tbDept", "tbDeptLevel", "tbStoreBox", "tbGoodsKind", "tbFAccount", "tbIncome",
                                  "tbOutlay", "tbQuery_Fields", "tbaccountset_bill", "tbprodtree"})
            QCOMPARE(rows(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))), 0LL);
        // Names three columns instead of the whole table, since password_hash is closed to the
        // client role. The employees, too, are readable as a table and empty without a session.
        QCOMPARE(rows(QStringLiteral("select count(*) from (select empl_no, empl_name, dept_no from tbEmployee) e")), 0LL);
        // the start-up caches and the version check read before any login
        for (const char* table : {"tbModel", "tbSystemMessage", "tbKind_dtl", "tbParam", "tbCostField"})
            QVERIFY(rows(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))) > 0);
        // These two tables may well be empty in a new database, so 0 is accepted. The comparison
        // still tests something: a refused statement would give -1. The parameters, read next
        // through their procedure, must also come without a login, because the program needs them
        // to start.
        QVERIFY(rows(QStringLiteral("select count(*) from tbFieldName")) >= 0);
        QVERIFY(rows(QStringLiteral("select count(*) from (select version from tbdown where type = 'exe') v")) >= 0);
        QVERIFY(call(QStringLiteral("sp_params_query")));
        QVERIFY(!loginAs(QStringLiteral("E0001"), QStringLiteral("pw1")).isEmpty());
        // The same statements now find the rows: 5 departments and 6 employees. E0001 has a scope
        // of his own on several forms, yet sees them all here: the filter on these tables asks for
        // a valid session and not for the user's department scope.
        QCOMPARE(rows(QStringLiteral("select count(*) from tbDept")), 5LL);
        QCOMPARE(rows(QStringLiteral("select count(*) from (select empl_no, empl_name, dept_no from tbEmployee) e")), 6LL);
    }

    void supervisorAuthorisation()
    {
        const QString token = loginAs(QStringLiteral("E0001"), QStringLiteral("pw1"));
        QVERIFY(!token.isEmpty());
        const qlonglong logged = count(QStringLiteral("select count(*) from tbLoginLog"));
        // Plays the window in which a second person lends a right by typing number and password.
        // The form's name goes along each time, the right's name only when a test gives one, so
        // that the procedure's own default is tested as well.
        auto check = [&](const QString& empl, const QString& pw, const QString& form, const QString& right = {}) {
            QVariantList p = L_sec({"empl_no", empl, "password", pw, "model_no", form});
            if (!right.isEmpty())
                p << QStringLiteral("right_name") << right;
            return call(QStringLiteral("sp_userRight_check"), p);
        };
        // A wrong password and an unknown user both give an answer without rows. This differs from
        // a matching password without the right, which gives a row, so the number of rows tells
        // the window which message to show.
        QCOMPARE(check(QStringLiteral("ADMIN"), QStringLiteral("wrong"), QStringLiteral("frmGoodsSale"))->count(), 0);
        QCOMPARE(check(QStringLiteral("NOBODY"), QStringLiteral("x"), QStringLiteral("frmGoodsSale"))->count(), 0);
        // a password that matches but a right the role lacks: a row with 0, so the window says "no right"
        auto own = check(QStringLiteral("e0001"), QStringLiteral("pw1"), QStringLiteral("frmGoodsSale"));
        QCOMPARE(own->count(), 1);
        QCOMPARE(own->value(0, QStringLiteral("allow_run")).toInt(), -1);
        QCOMPARE(own->value(0, QStringLiteral("allow_data")).toInt(), 0);
        // The password is right but the role has no row for this form. The answer is a row with 0,
        // not an empty set, so that a missing right is not mistaken for a wrong password.
        auto none = check(QStringLiteral("E0001"), QStringLiteral("pw1"), QStringLiteral("frmGoodsCheckIn"));
        QCOMPARE(none->count(), 1);
        QCOMPARE(none->value(0, QStringLiteral("allow_run")).toInt(), 0);
        // None of the four attempts so far may have lent anything, not even the two with a
        // matching password. All four are in the login log, though, because each of them was a try
        // at somebody's password.
        QCOMPARE(count(QStringLiteral("select count(*) from tbSessionGrant")), 0LL);
        QCOMPARE(count(QStringLiteral("select count(*) from tbLoginLog")), logged + 4);

        auto sup = check(QStringLiteral("admin"), testdb::env().adminPassword, QStringLiteral("frmGoodsSale"));
        QCOMPARE(sup->value(0, QStringLiteral("allow_data")).toInt(), -1);
        // No right was named, and the grant is for allow_data, the procedure's default. It is tied
        // to the token of the session that asked, E0001's, and not to the administrator who typed
        // his password. It lasts ten minutes; the range from 9 to 11 leaves room for the time
        // between the call and this check.
        QCOMPARE(count(QStringLiteral("select count(*) from tbSessionGrant g where g.token_hash = digest($1, 'sha256') "
                                      "and g.model_no = 'frmGoodsSale' and g.right_name = 'allow_data' "
                                      "and g.expires_at between localtimestamp + interval '9 minutes' "
                                      "and localtimestamp + interval '11 minutes'"), {token}),
                 1LL);
        // the grant serves this session: a cost right lent on the form shows costs there
        auto da = SharedDataAccessor();
        auto costs = [&] {
            return da->Execute(QStringLiteral("select fn_cost_visible('frmGoodsSale')"), false)->value(0, 0).toBool();
        };
        // The fixture sets allow_cost to 0 for this role and form, and the grant made above is for
        // another right. Costs therefore stay hidden until the next call asks for allow_cost by
        // name: a loan covers one right on one form.
        QVERIFY(!costs());
        check(QStringLiteral("ADMIN"), testdb::env().adminPassword, QStringLiteral("frmGoodsSale"), QStringLiteral("allow_cost"));
        QVERIFY(costs());
        // Moving the expiry into the past stands in for ten minutes of waiting. The next answer is
        // false again without a new login, so a grant is judged at each question and not once when
        // it is made.
        QVERIFY(testdb::superExec(db, QStringLiteral("update tbSessionGrant set expires_at = localtimestamp - interval '1 second'")).ok);
        QVERIFY(!costs());
    }

    void passwordChange()
    {
        QVERIFY(!loginAs(QStringLiteral("E0004"), QStringLiteral("pw4")).isEmpty());
        // Returns -1 or 0 and expects a row each time. Wrong answers count towards the hold, so
        // their number matters: this test gives at most four for E0004, one short of the five
        // after which even a right password would be turned away.
        auto verify = [&](const QString& pw) {
            return call(QStringLiteral("sp_password_verify"), L_sec({"user_id", "E0004", "password", pw}))
                ->value(0, QStringLiteral("password_ok")).toInt();
        };
        // Blanks around the password are ignored but its case is not. The same trimming has to
        // apply when a password is set, or one typed with a blank could never be entered again; "
        // new4 " below is stored and then found as "new4".
        QCOMPARE(verify(QStringLiteral(" pw4 ")), -1);
        QCOMPARE(verify(QStringLiteral("PW4")), 0);
        // The parameters are QVariant so that the old password can also be left null. A null must
        // count as a wrong old password and not as a question that was not asked, which the second
        // call checks.
        auto change = [&](const QVariant& pw, const QVariant& old) {
            return call(QStringLiteral("sp_password_change"),
                        L_sec({"user_id", "E0004", "password", pw, "old_password", old}));
        };
        // a wrong old password answers ok 0 and stays counted (a refusal would take its log row back)
        QCOMPARE(change(QStringLiteral("new4"), QStringLiteral("bad"))->value(0, QStringLiteral("ok")).toInt(), 0);
        QCOMPARE(change(QStringLiteral("new4"), QVariant())->value(0, QStringLiteral("ok")).toInt(), 0);
        // A new password of blanks is trimmed to nothing and refused with an error. This can be a
        // real refusal, unlike the wrong old password, since it is no guess and leaves nothing
        // that has to be recorded.
        QVERIFY(!change(QStringLiteral("  "), QStringLiteral("pw4")));
        QCOMPARE(tav::Err::current().hint, QStringLiteral("main.password.empty"));
        QVERIFY(change(QStringLiteral(" new4 "), QStringLiteral("pw4")));
        QCOMPARE(verify(QStringLiteral("new4")), -1);
        // Checks the change from the login's side: the old password is dead and the new one works.
        // From here to the end of the class E0004 keeps the new password.
        QCOMPARE(login(QStringLiteral("E0004"), QStringLiteral("pw4"))->value(0, QStringLiteral("password_ok")).toInt(), 0);
        QCOMPARE(login(QStringLiteral("E0004"), QStringLiteral("new4"))->value(0, QStringLiteral("password_ok")).toInt(), -1);
        // The prefix says bcrypt at cost 10. The fixture made its hashes at cost 4, so this prefix
        // can only come from the change itself, and it fixes how much work a guess at a stored
        // hash takes.
        QCOMPARE(count(QStringLiteral("select count(*) from tbEmployee where empl_no = 'E0004' and password_hash like '$2a$10$%'")),
                 1LL);
    }

    void loginThrottle_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        // The second row has no password because there is no such user. Both must be held after
        // the same number of tries, or the hold itself would tell which user numbers exist.
        QTest::newRow("known user") << "E0003" << "pw3";
        QTest::newRow("unknown user, held alike") << "GHOST" << QString();
    }
    void loginThrottle()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        testdb::logout();
        // Puts an answer into one short text: password_ok, minutes held, and whether a token came.
        // "0/0/-" is a wrong password, "0/15/-" a hold, "-1/0/token" a login. One comparison thus
        // covers all three values, and a failed test shows the whole answer.
        auto answer = [&](const QString& pw) {
            auto rs = login(user, pw);
            if (!rs || rs->count() != 1)
                return QStringLiteral("no row");
            return QStringLiteral("%1/%2/%3").arg(rs->value(0, QStringLiteral("password_ok")).toInt())
                .arg(rs->value(0, QStringLiteral("held_minutes")).toInt())
                .arg(rs->value(0, QStringLiteral("session_token")).toString().isEmpty() ? "-" : "token");
        };
        // Five wrong passwords are each compared and answered as wrong, with no sign of the hold
        // that is about to begin. The limit is reached with the fifth, and the sixth is the first
        // to be turned away.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(answer(QStringLiteral("wrong%1").arg(i)), QStringLiteral("0/0/-"));
        // the sixth attempt and every further one are held back, the right password too, in any case
        QCOMPARE(answer(QStringLiteral("wrong5")), QStringLiteral("0/15/-"));
        // While the hold lasts, the right password gets the same answer as a wrong one, so trying
        // on tells a guesser nothing. The user number in lower case must meet the same hold, or
        // each spelling would bring five more tries.
        if (!password.isEmpty()) {
            QCOMPARE(answer(password), QStringLiteral("0/15/-"));
            QCOMPARE(login(user.toLower(), password)->value(0, QStringLiteral("held_minutes")).toInt(), 15);
        }
        // the supervisor check guards the same password the same way
        QVERIFY(!loginAs(QStringLiteral("E0001"), QStringLiteral("pw1")).isEmpty());
        // The same user's password can also be tried through the supervisor window, from another
        // person's session. This call has to find the hold and give no rows; it leaves a held
        // attempt in the log, which the count below includes.
        auto sup = call(QStringLiteral("sp_userRight_check"),
                        L_sec({"empl_no", user, "password", password, "model_no", "frmGoodsSale"}));
        QVERIFY(sup && sup->count() == 0);
        testdb::logout();
        // An entry with ok 2 is an attempt turned away by the hold. For the known user there are
        // four: the sixth guess, the right password, the one in lower case and the supervisor
        // check. For the unknown user the two with a password fall away, which leaves 2.
        QCOMPARE(count(QStringLiteral("select count(*) from tbLoginLog where lower(user_id) = lower($1) and ok = 2"), {user}),
                 password.isEmpty() ? 2LL : 4LL);
        // the failures age out: the held attempts did not prolong the hold
        QVERIFY(testdb::superExec(db, QStringLiteral("update tbLoginLog set at = at - interval '16 minutes' "
                                                     "where lower(user_id) = lower($1)"), {user}).ok);
        // The unknown user has no right password to try, so it is enough that his next guess is
        // answered as wrong and not as held. The log was moved 16 minutes back just before, one
        // minute more than the hold lasts.
        if (password.isEmpty()) {
            QCOMPARE(answer(QStringLiteral("wrong6")), QStringLiteral("0/0/-"));
            return;
        }
        QCOMPARE(answer(password), QStringLiteral("-1/0/token"));
        // a success starts the count afresh
        for (int i = 0; i < 5; ++i)
            QCOMPARE(answer(QStringLiteral("wrong%1").arg(i)), QStringLiteral("0/0/-"));
        // The five wrong answers since the last success are counted alone. Together with the first
        // five they would be ten, for which the table of holds further down gives 30 minutes; the
        // 15 here shows that a fresh count was begun.
        QCOMPARE(answer(password), QStringLiteral("0/15/-"));
    }

    // The password dialogs guard the user's password like the login: wrong answers are counted, the
    // sixth is refused in words without a comparison, and the login from that till waits as well.
    void passwordDialogsCountFailures()
    {
        QVERIFY(!loginAs(QStringLiteral("E0001"), QStringLiteral("pw1")).isEmpty());
        // Gives the answer as text, or "!" and the message key when the call is refused. The
        // difference matters here: in the dialog a hold is an error with words, while the login
        // answers it with a row and held_minutes.
        auto verify = [&](const QString& pw) {
            auto rs = call(QStringLiteral("sp_password_verify"), L_sec({"user_id", "E0001", "password", pw}));
            return rs ? QString::number(rs->value(0, QStringLiteral("password_ok")).toInt())
                      : QStringLiteral("!") + tav::Err::current().hint;
        };
        // Three guesses through one dialog and two through the other make the five. Neither
        // reaches the limit alone, so the hold that follows shows that both write to one common
        // count.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(verify(QStringLiteral("guess%1").arg(i)), QStringLiteral("0"));
        for (int i = 0; i < 2; ++i)
            QCOMPARE(call(QStringLiteral("sp_password_change"),
                          L_sec({"user_id", "E0001", "password", "mine", "old_password", "guess"}))
                         ->value(0, QStringLiteral("ok")).toInt(),
                     0);
        QCOMPARE(count(QStringLiteral("select count(*) from tbLoginLog where user_id = 'E0001' and ok = 0")), 5LL);
        // The password is right and still refused, because the count is looked at before the
        // password. The message has to name the 15 minutes, since the dialog has no column for
        // them.
        QCOMPARE(verify(QStringLiteral("pw1")), QStringLiteral("!main.password.held"));
        QVERIFY2(tav::Err::current().description.contains(QStringLiteral("15")), qPrintable(tav::Err::current().description));
        QCOMPARE(login(QStringLiteral("E0001"), QStringLiteral("pw1"))->value(0, QStringLiteral("held_minutes")).toInt(), 15);
        // Tests the stored hash directly, since the calls for this user are held. The two change
        // calls carried a new password along with the wrong old one, and it must not have been
        // stored.
        QCOMPARE(count(QStringLiteral("select count(*) from tbEmployee where empl_no = 'E0001' "
                                      "and fn_password_ok(password_hash, 'pw1')")),
                 1LL);
        testdb::logout();
        // Later tests log in as E0001, and the failures made here would hold him for a quarter of
        // an hour. The table is cleared for him alone.
        QVERIFY(testdb::superExec(db, QStringLiteral("delete from tbLoginLog where user_id = 'E0001'")).ok);
    }

    // A wrong password stays counted whatever the caller does with his transaction: five guesses, wrapped
    // as a guesser would wrap them, leave five refusals in the log and the user held; under repeatable
    // read, whose snapshot never sees them, and in a session that moved its clock a day ahead by its time
    // zone, the hold is found all the same.
    void failuresOutliveTheCallersTransaction_data()
    {
        QTest::addColumn<QString>("wrap");
        QTest::addColumn<QString>("guess"); // %1: the guess's number
        QTest::addColumn<QString>("session"); // the user whose session makes the guesses; empty: none
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        // Each text is a complete statement with a place for the guess's number, so that the same
        // guess can be run alone, inside a transaction or as part of a script. Written as plain
        // SQL they pass by the client's data layer, which would not let the test choose the
        // transaction.
        const QString login = QStringLiteral("select password_ok from sp_user_login('E0003', 'guess%1', 'ws')");
        const QString verify = QStringLiteral("select password_ok from sp_password_verify('E0005', 'guess%1')");
        const QString change = QStringLiteral("select ok from sp_password_change('E0005', 'mine', 'guess%1')");
        const QString supervisor = QStringLiteral("select count(*) from sp_userRight_check('E0003', 'guess%1', 'frmGoodsSale')");
        // Five ways to wrap the guesses times four procedures that compare a password make 20
        // rows. The session column says who asks: nobody for the login, the user himself for the
        // two dialogs, and another employee for the supervisor check, where E0001 guesses at the
        // password of E0003.
        for (const char* wrap : {"rollback", "savepoint", "failing statement after", "repeatable read", "time zone"}) {
            const QString w = QString::fromLatin1(wrap);
            QTest::addRow("login, %s", wrap) << w << login << QString() << "E0003" << "pw3";
            QTest::addRow("password verify, %s", wrap) << w << verify << "E0005" << "E0005" << "pw5";
            QTest::addRow("password change, %s", wrap) << w << change << "E0005" << "E0005" << "pw5";
            QTest::addRow("supervisor check, %s", wrap) << w << supervisor << "E0001" << "E0003" << "pw3";
        }
    }
    void failuresOutliveTheCallersTransaction()
    {
        QFETCH(QString, wrap);
        QFETCH(QString, guess);
        QFETCH(QString, session);
        QFETCH(QString, user);
        QFETCH(QString, password);
        // Counts the employees whose stored hash fits a password. It is used at the end and must
        // give 1: the password is still what it was, also after the guesses that tried to change
        // it.
        const QString passwords = QStringLiteral("select count(*) from tbEmployee where fn_password_ok(password_hash, $1)");
        QVERIFY(testdb::superExec(db, QStringLiteral("delete from tbLoginLog")).ok);
        QString token;
        if (!session.isEmpty()) {
            // Builds the password from the last digit of the user number, E0005 giving pw5, which
            // works because the fixture follows that pattern. The session is opened on a superuser
            // connection with workstation ws, the name the log is searched for later.
            const auto pw = QStringLiteral("pw%1").arg(session.right(1));
            token = testdb::superExec(db, QStringLiteral("select session_token from sp_user_login($1, $2, 'ws')"), {session, pw})
                        .rows->value(0, 0).toString();
            QVERIFY(!token.isEmpty());
        }
        // A connection of its own, since the test begins and rolls back transactions and changes
        // the time zone. On the shared one this would carry over into the calls of other tests.
        auto c = testdb::clientConnection(db, token);
        QVERIFY(c);
        QStringList guesses;
        for (int i = 0; i < 5; ++i)
            guesses << guess.arg(i);
        const QString rightLogin = QStringLiteral("select held_minutes from sp_user_login('%1', '%2', 'ws')").arg(user, password);
        // PostgreSQL runs several statements sent as one text in a single transaction. The
        // division by zero at the end undoes what the five guesses did, after they have been
        // answered. Six results are expected, the last one failed, so each guess really ran before
        // the failure.
        if (wrap == QLatin1String("failing statement after")) {
            // one query string: one transaction, which the failure at its end takes back
            const auto results = c->execScript(guesses + QStringList{QStringLiteral("select 1/0")});
            QCOMPARE(results.size(), size_t(6));
            QVERIFY(!results.back().ok);
        } else {
            // the time zone's guesses stand on their own, committed one by one
            const bool inTransaction = wrap != QLatin1String("time zone");
            // Two switches describe the remaining four ways. With "savepoint" each guess is undone
            // by itself and the outer transaction lives on; with "time zone" there is no
            // transaction around them, and the session's clock is changed after the guesses.
            const bool savepoint = wrap == QLatin1String("savepoint");
            if (inTransaction) {
                QVERIFY(c->exec(wrap == QLatin1String("repeatable read") ? QStringLiteral("begin isolation level repeatable read")
                                                                         : QStringLiteral("begin")).ok);
                // Under repeatable read the first query fixes what the transaction can see. It has
                // to run before the guesses: afterwards the entries they cause belong to a later
                // state, and the check of the hold inside this transaction must find them
                // regardless.
                QVERIFY(c->exec(QStringLiteral("select count(*) from tbDept")).ok); // the snapshot is taken here
            }
            for (const QString& g : guesses) {
                if (savepoint)
                    QVERIFY(c->exec(QStringLiteral("savepoint s")).ok);
                // A wrong guess is an answer, so the statement itself must succeed. This also
                // keeps the transaction usable, because an error would make PostgreSQL refuse the
                // following statements until a rollback.
                const auto r = c->exec(g);
                QVERIFY2(r.ok, qPrintable(r.error.description));
                if (savepoint)
                    QVERIFY(c->exec(QStringLiteral("rollback to savepoint s")).ok);
            }
            // Etc/GMT-14 is 14 hours ahead of UTC, as the sign in these names is reversed. If the
            // hold compared the stored times with the session's local time, the failures would
            // look hours old and a hold of 15 minutes would seem long past.
            if (!inTransaction)
                QVERIFY(c->exec(QStringLiteral("set timezone = 'Etc/GMT-14'")).ok);
            // In these two cases the hold is also asked for on the same connection, because the
            // difficulty lies in the connection: an old view of the data in one, a shifted clock
            // in the other. The other wrappings are judged after their rollback, from outside.
            if (!inTransaction || wrap == QLatin1String("repeatable read")) {
                const auto held = c->exec(rightLogin);
                QVERIFY2(held.ok, qPrintable(held.error.description));
                QCOMPARE(held.rows->value(0, 0).toInt(), 15);
            }
            if (inTransaction)
                QVERIFY(c->exec(QStringLiteral("rollback")).ok);
        }
        // All five refusals are there although the transaction that caused them was undone. The
        // entry also names workstation and address in the cases where the call passes neither. The
        // attempts turned away by the hold carry another value of ok and do not change the 5.
        QCOMPARE(count(QStringLiteral("select count(*) from tbLoginLog where user_id = $1 and ok = 0 "
                                      "and workstation = 'ws' and client_addr = '127.0.0.1'"), {user}),
                 5LL);
        // the right password now waits, from any connection of that till
        const auto held = testdb::clientConnection(db, QString())->exec(rightLogin);
        QVERIFY2(held.ok, qPrintable(held.error.description));
        QCOMPARE(held.rows->value(0, 0).toInt(), 15);
        QCOMPARE(count(passwords, {password}), 1LL);
        QVERIFY(testdb::superExec(db, QStringLiteral("delete from tbLoginLog")).ok);
        QVERIFY(testdb::superExec(db, QStringLiteral("delete from tbSession")).ok);
    }

    // No password is compared before its attempt is recorded: while the loopback cannot record (its
    // write refused, or its connection refused as a role without login would be: here for this
    // database only, so that the cluster's other tests log in as before), every attempt is refused
    // unchecked, the right password included, in words that say to try again or call IT, and no
    // session comes of it; once it can, the right password logs in as before and leaves one accepted
    // attempt.
    void noComparisonWithoutARecord_data()
    {
        // Each row carries the statements that shut the loopback out and those that let it in
        // again, since the two ways of failing need different ones. The place for the database's
        // name is used by the second row alone.
        QTest::addColumn<QString>("close");
        QTest::addColumn<QString>("open");
        QTest::newRow("its write refused")
            << "revoke execute on function fn_login_failure_write(text, integer, text, inet), fn_login_held(text, inet) "
               "from tavaro_authlog"
            << "grant execute on function fn_login_failure_write(text, integer, text, inet), fn_login_held(text, inet) "
               "to tavaro_authlog";
        QTest::newRow("its connection refused")
            << "revoke connect on database %1 from public; grant connect on database %1 to tavaro_app"
            << "grant connect on database %1 to public";
    }
    void noComparisonWithoutARecord()
    {
        QFETCH(QString, close);
        QFETCH(QString, open);
        QVERIFY(testdb::superExec(db, QStringLiteral("delete from tbLoginLog")).ok);
        // Works on a copy and puts the database's name in where there is a place for it.
        // QString::arg() would complain about the first row, which has none; replace() leaves such
        // a text alone.
        const auto script = [&](const QString& sql) { return testdb::superScript(db, QString(sql).replace(QStringLiteral("%1"), db)); };
        QVERIFY(script(close));
        // QVERIFY and QCOMPARE leave the function when they fail. Without this guard a failed
        // check would keep the loopback closed, and each later login in this class would be
        // refused. In the normal course the opening runs twice, which is harmless because granting
        // a right again changes nothing.
        const auto reopen = qScopeGuard([&] { script(open); });
        const auto refusal = [&](const QString& pw) {
            auto rs = login(QStringLiteral("E0003"), pw);
            return rs ? QStringLiteral("answered") : tav::Err::current().hint;
        };
        // The guess and the right password get the same refusal, since neither was compared. An
        // answer that differed would be a free guess, one that leaves no trace in the log.
        QCOMPARE(refusal(QStringLiteral("guess")), QStringLiteral("main.password.unrecorded"));
        QCOMPARE(tav::Err::current().description,
                 QStringLiteral("本次密码核对暂时无法记录，密码未核对，请稍后再试；一直如此请联系系统管理员检查数据库设置！"));
        QCOMPARE(refusal(QStringLiteral("pw3")), QStringLiteral("main.password.unrecorded"));
        QCOMPARE(count(QStringLiteral("select count(*) from tbSession where empl_no = 'E0003'")), 0LL);
        QCOMPARE(count(QStringLiteral("select count(*) from tbLoginLog")), 0LL);
        QVERIFY(script(open));
        auto rs = login(QStringLiteral("E0003"), QStringLiteral("pw3"));
        QVERIFY2(rs && rs->count() == 1, qPrintable(tav::Err::current().description));
        QVERIFY(!rs->value(0, QStringLiteral("session_token")).toString().isEmpty());
        // Joins the values of ok into one text and reads it as a number. A single accepted attempt
        // gives "1"; two would give "1,1", which is no number and counts as 0, so one check covers
        // both how many entries there are and what they say. It also shows that the refused
        // attempts were not entered afterwards.
        QCOMPARE(count(QStringLiteral("select string_agg(ok::text, ',') from tbLoginLog where user_id = 'E0003'")), 1LL);
        testdb::superExec(db, QStringLiteral("delete from tbSession"));
        testdb::superExec(db, QStringLiteral("delete from tbLoginLog"));
    }

    // The race of a till that crowds the loopback out: the database is full but for the guesser, and a
    // helper frees one connection before each guess and grabs it back at once. Whatever wins the slot,
    // every guess that was answered is recorded, the hold starts after five, and the right password is
    // then held back like any guess.
    void crowdingTheLoopbackOutGainsNoGuess()
    {
        QVERIFY(testdb::superExec(db, QStringLiteral("delete from tbLoginLog")).ok);
        // The guesser connects before the limit is set, so his place is certain. What remains
        // scarce is the additional connection the server needs to record a failure.
        auto guesser = testdb::clientConnection(db, QString());
        QVERIFY(guesser);
        // Set before the limit is lowered, so that it is lifted even when a check fails in
        // between. The statements about the limit are sent through the database postgres, where
        // the superuser's own connection does not take part in the count for this one.
        const auto unlimit = qScopeGuard([&] {
            testdb::superExec(QStringLiteral("postgres"), QStringLiteral("alter database %1 connection limit -1").arg(db));
        });
        const int helpers = 3;
        const qlonglong present = testdb::superValue(QStringLiteral("postgres"),
                                                     QStringLiteral("select count(*) from pg_stat_activity where datname = $1"), {db})
                                      .toLongLong();
        // The limit is what is open now plus three: with 4 connections present it becomes 7, and
        // the three helpers fill it. It is calculated because the number of connections left from
        // other tests is not fixed.
        QVERIFY(testdb::superExec(QStringLiteral("postgres"),
                                  QStringLiteral("alter database %1 connection limit %2").arg(db).arg(present + helpers))
                    .ok);
        std::vector<std::unique_ptr<tav::PgConnection>> held;
        for (int i = 0; i < helpers; ++i) {
            held.push_back(testdb::clientConnection(db, QString()));
            QVERIFY(held.back());
        }
        // a connection of the previous test still closing was counted above: take its slot too, so the
        // database is full whatever was ending
        for (int extra = 0; extra < 10; ++extra) {
            auto more = testdb::clientConnection(db, QString());
            if (!more)
                break;
            // Further connections go to the front of the vector, so the last element stays the one
            // that the loop below gives up and takes back. Ten tries are enough to fill what may
            // have come free, and the check that follows shows that no place is left.
            held.insert(held.begin(), std::move(more));
        }
        QVERIFY(!testdb::clientConnection(db, QString())); // full
        int answered = 0, unrecorded = 0;
        // a loaded machine may let the helper win many times over: the guesses go on until six were
        // answered, within a bound
        for (int i = 0; i < 300 && answered < 6; ++i) {
            // Dropping the connection frees exactly one place, for which the server's recording
            // and the helper thread now compete. That is the moment under test.
            held.back().reset();
            // the slot is taken back at once or a little later, while the guess is on its way (later
            // still, now and then, for a guess the load slows down)
            std::thread grab([&, i] {
                // The pause runs through 0, 10, 20 and 30 ms, and each fifth turn adds 200: turn 3
                // waits 30 ms, turn 4 waits 200, turn 9 waits 210. The helper so comes sometimes
                // before, sometimes during and sometimes after the recording, without chance
                // deciding which cases are met.
                std::this_thread::sleep_for(std::chrono::milliseconds(i % 4 * 10 + (i % 5 == 4 ? 200 : 0)));
                QElapsedTimer trying;
                trying.start();
                // Tries again until the place is his, since the server may hold it for the moment.
                // The bound of two minutes keeps a test that went wrong from hanging for good; the
                // check after join() then reports it.
                while (!held.back() && trying.elapsed() < 120000)
                    held.back() = testdb::clientConnection(db, QString());
            });
            const auto r = guesser->exec(QStringLiteral("select password_ok, held_minutes from sp_user_login('E0004', $1, 'ws')"),
                                         {QStringLiteral("guess%1").arg(i)});
            // The thread must end before the vector is looked at, as both sides would otherwise
            // use the same element at once. The result of the guess is kept in a variable and
            // checked only after this point: a check that failed earlier would leave the function
            // with the thread still running, which ends the program.
            grab.join();
            QVERIFY(held.back());
            // Two outcomes are allowed. Either the guess was answered, then it must be wrong, or
            // it was refused because it could not be recorded. Any other error fails the test, and
            // the two counters are printed if too few were answered.
            if (r.ok) {
                QCOMPARE(r.rows->value(0, 0).toInt(), 0);
                ++answered;
            } else {
                QVERIFY2(r.error.hint == QLatin1String("main.password.unrecorded"), qPrintable(r.error.description));
                ++unrecorded;
            }
        }
        QVERIFY2(answered >= 6, qPrintable(QStringLiteral("%1 answered, %2 unrecorded").arg(answered).arg(unrecorded)));
        // five refusals counted, then the sixth and every later answer is a hold (ok 2)
        QCOMPARE(count(QStringLiteral("select count(*) from tbLoginLog where user_id = 'E0004' and ok in (0, 2)")),
                 qlonglong(answered));
        // Exactly five guesses were compared, however the race went. Together with the count above
        // this means that each answer left an entry and that refused tries neither used up a guess
        // nor gave one away.
        QCOMPARE(count(QStringLiteral("select count(*) from tbLoginLog where user_id = 'E0004' and ok = 0")), 5LL);
        // Gives the places back before the last login, which has to be recorded as well and would
        // otherwise be turned away for lack of a connection rather than by the hold.
        held.clear();
        const auto right = guesser->exec(QStringLiteral("select held_minutes, session_token from sp_user_login('E0004', 'pw4', 'ws')"));
        QVERIFY2(right.ok, qPrintable(right.error.description));
        QCOMPARE(right.rows->value(0, 0).toInt(), 15);
        QCOMPARE(right.rows->value(0, 1).toString(), QString());
        QVERIFY(testdb::superExec(db, QStringLiteral("delete from tbLoginLog")).ok);
    }

    // A workstation login of a till, made by the administrator's script (scripts/workstation) with the
    // cluster superuser's connection; its password, empty when the script failed.
    QString workstation(const QStringList& args, const QString& password = {})
    {
        QString err;
        // The script reports success by the exit code 0. Its words are printed as a warning
        // instead of failing at once, because the helper also runs in scope guards, where a test
        // can no longer be failed.
        if (testdb::workstation(args, password, nullptr, &err) != 0) {
            qWarning("workstation %s: %s", qPrintable(args.join(u' ')), qPrintable(err));
            return {};
        }
        // The result serves as a sign of success. Without a given password it is the fixed word
        // "generated", which is not the password the script made; a test that wants to connect
        // must pass a password of its own.
        return password.isEmpty() ? QStringLiteral("generated") : password;
    }
    // A connection of workstation login `user`, as its till holds one; the failure's words in *error.
    std::unique_ptr<tav::PgConnection> tillConnection(const QString& user, const QString& password, QString* error = nullptr)
    {
        // Connects with a workstation's own login instead of the shared client login, which is
        // what separates one till from another here. No session token is set, so such a connection
        // begins like a till before anybody has logged in. The pointer is null when the server
        // refuses.
        tav::PgSettings s = tav::PgSettings::fromAddress(testdb::serverAddress(), user, password, db);
        tav::ErrorInfo e;
        auto c = tav::PgConnection::connect(s, &e);
        // The text is written on each call, so after a series of tries it holds the words of the
        // last one. The next test counts on this when it asks why the sixth connection failed.
        if (error)
            *error = e.description;
        return c;
    }

    // Every workstation logs in with a login of its own, which holds the client's grants through its
    // group and as many connections as its own limit allows. The first till holds all of its slots (and
    // asks for more): the second and third, behind the same address, connect and log the administrator
    // in, and so does the superuser; dropped, the first is shut out alone.
    void eachWorkstationHasItsOwnConnections()
    {
        // Logins exist once for the whole server, not for each database. Taking the name of this
        // test's database as a prefix keeps them apart from those of a test running beside it.
        const QString tag = db.toLower();
        const QString first = tag + QStringLiteral("_a"), second = tag + QStringLiteral("_b"), third = tag + QStringLiteral("_c");
        const auto drop = qScopeGuard([&] {
            for (const QString& w : {first, second, third})
                workstation({QStringLiteral("drop"), w});
        });
        // The 2 is the number of connections the login may hold. It is small so that the test can
        // use it up with few connections.
        for (const QString& w : {first, second, third})
            QVERIFY(!workstation({QStringLiteral("add"), w, QStringLiteral("2")}, QStringLiteral("pw-") + w).isEmpty());
        // the build's first login stays within the tills' share of the server
        const auto limits = testdb::superExec(
            db, QStringLiteral("select r.rolconnlimit, current_setting('max_connections')::int "
                               "- current_setting('superuser_reserved_connections')::int "
                               "from pg_roles r where r.rolname = $1"),
            {testdb::env().clientUser});
        // The limit must be set at all, as -1 would mean none, and must leave at least ten places.
        // With 100 connections of which 3 are reserved for superusers, 97 remain, so the role may
        // have at most 87.
        const int role = limits.rows->value(0, 0).toInt();
        QVERIFY2(role > 0 && role <= limits.rows->value(0, 1).toInt() - 10, qPrintable(QString::number(role)));

        std::vector<std::unique_ptr<tav::PgConnection>> held;
        QString refusal;
        // Asks for six and keeps what it gets. Exactly two succeed, and the last refusal is
        // recognised as the login's own limit being reached. The client needs this distinction,
        // since a full server would call for different words.
        for (int i = 0; i < 6; ++i)
            if (auto c = tillConnection(first, QStringLiteral("pw-") + first, &refusal))
                held.push_back(std::move(c));
        QCOMPARE(int(held.size()), 2);
        QCOMPARE(tav::connectionFailureOf(refusal), tav::ConnectionFailure::LoginBusy);
        const QString admin = QStringLiteral("select session_token from sp_user_login('ADMIN', $1, 'ws')");
        for (const QString& w : {second, third}) {
            auto till = tillConnection(w, QStringLiteral("pw-") + w, &refusal);
            QVERIFY2(till, qPrintable(refusal));
            const auto in = till->exec(admin, {testdb::env().adminPassword});
            QVERIFY2(in.ok, qPrintable(in.error.description));
            QVERIFY(!in.rows->value(0, 0).toString().isEmpty());
            // what the till's sessions start with, and cannot change where it counts
            QCOMPARE(till->exec(QStringLiteral("select concat_ws(' ', current_setting('idle_session_timeout'), "
                                               "current_setting('idle_in_transaction_session_timeout'), "
                                               "current_setting('temp_file_limit'), current_setting('track_activities'))"))
                         .rows->value(0, 0).toString(),
                     QStringLiteral("5min 15s 1GB off"));
            // Changing this setting is reserved to superusers, so the till cannot lift the bound
            // on its temporary files. It could change the others for itself, which is why this is
            // the one tried.
            QVERIFY(!till->exec(QStringLiteral("set temp_file_limit = -1")).ok);
        }
        QCOMPARE(testdb::superValue(QStringLiteral("postgres"), QStringLiteral("select 1")).toInt(), 1);
        QVERIFY(!workstation({QStringLiteral("drop"), first}).isEmpty());
        // Dropping the login must also end the connections it already holds. A removed login alone
        // would refuse new ones and leave those open at work, with the session of whoever is
        // logged in there.
        for (auto& c : held)
            QVERIFY(!c->exec(QStringLiteral("select 1")).ok);
        QVERIFY(!tillConnection(first, QStringLiteral("pw-") + first));
        QVERIFY(tillConnection(second, QStringLiteral("pw-") + second));
        testdb::superExec(db, QStringLiteral("delete from tbSession"));
    }

    // The updaters' reports reach the server before any login: a till that floods them with made-up
    // workstation names (or versions) pushes out only its own login's, never another till's report or
    // failure.
    void updateReportsBoundedPerLogin()
    {
        const QString flood = db.toLower() + QStringLiteral("_f"), honest = db.toLower() + QStringLiteral("_h");
        const auto drop = qScopeGuard([&] {
            workstation({QStringLiteral("drop"), flood});
            workstation({QStringLiteral("drop"), honest});
        });
        QVERIFY(!workstation({QStringLiteral("add"), flood}, QStringLiteral("pw-f")).isEmpty());
        QVERIFY(!workstation({QStringLiteral("add"), honest}, QStringLiteral("pw-h")).isEmpty());
        // The report carries a workstation name, two versions, an outcome and a reason. The
        // outcome 0 enters it among the failures as well, which is why both tables can be checked
        // after one call.
        const QString report = QStringLiteral("select count(*) from sp_fileupdate_report($1, '2', '1', 0, 'reason')");
        auto mine = tillConnection(honest, QStringLiteral("pw-h"));
        // The honest till reports first. Its entry is then older than the flood, and a bound that
        // removed the oldest entries of all tills together would throw out this one.
        QVERIFY(mine->exec(report, {QStringLiteral("SHOP-TILL-1")}).ok);
        auto hostile = tillConnection(flood, QStringLiteral("pw-f"));
        QVERIFY(hostile->exec(QStringLiteral("select count(*) from generate_series(1, 300) g, "
                                             "lateral sp_fileupdate_report('fake-' || g, '2', '1', 0, 'x')"))
                    .ok);
        const auto kept = [&](const QString& login) {
            return testdb::superValue(db, QStringLiteral("select count(*) from tbdown_report where db_login = $1"), {login})
                .toLongLong();
        };
        QCOMPARE(kept(honest), 1LL);
        // 300 names were sent and at most 50 may remain, counted by the login that sent them. The
        // login is what the server knows about a connection; the workstation name is whatever the
        // sender writes.
        QVERIFY2(kept(flood) <= 50, qPrintable(QString::number(kept(flood))));
        QCOMPARE(testdb::superValue(db, QStringLiteral("select reason from tbdown_report where workstation = 'SHOP-TILL-1'"))
                     .toString(),
                 QStringLiteral("reason"));
        // the failures' history is bounded the same way, and by the versions kept for each name
        QVERIFY(hostile->exec(QStringLiteral("select count(*) from generate_series(1, 40) v, "
                                             "lateral sp_fileupdate_report('fake-300', v::text, '1', 0, 'x')"))
                    .ok);
        const auto failures = [&](const QString& login) {
            return testdb::superValue(db, QStringLiteral("select count(*) from tbdown_failure where db_login = $1"), {login})
                .toLongLong();
        };
        QCOMPARE(failures(honest), 1LL);
        QVERIFY2(failures(flood) <= 50 + 12, qPrintable(QString::number(failures(flood))));
        testdb::superExec(db, QStringLiteral("delete from tbdown_report"));
        testdb::superExec(db, QStringLiteral("delete from tbdown_failure"));
    }

    // A user's login turn at one workstation is held by a transaction left open there after a login
    // call: that user's next login at that workstation waits about a second and says the server is
    // busy; at another workstation behind the same address he logs in at once.
    void aHeldLoginTurnDelaysOnlyItsWorkstation()
    {
        const QString mine = db.toLower() + QStringLiteral("_t"), other = db.toLower() + QStringLiteral("_u");
        const auto drop = qScopeGuard([&] {
            workstation({QStringLiteral("drop"), mine});
            workstation({QStringLiteral("drop"), other});
        });
        QVERIFY(!workstation({QStringLiteral("add"), mine}, QStringLiteral("pw-t")).isEmpty());
        QVERIFY(!workstation({QStringLiteral("add"), other}, QStringLiteral("pw-u")).isEmpty());
        auto holder = tillConnection(mine, QStringLiteral("pw-t"));
        QVERIFY(holder->exec(QStringLiteral("begin")).ok);
        // The guess is answered, but the open transaction keeps the user's turn at this
        // workstation. A till whose program stopped at this point would leave the same state
        // behind.
        QVERIFY(holder->exec(QStringLiteral("select count(*) from sp_user_login('ADMIN', 'a guess', 'ws')")).ok);
        const QString admin = QStringLiteral("select session_token from sp_user_login('ADMIN', $1, 'ws')");
        auto till = tillConnection(mine, QStringLiteral("pw-t"));
        // the turn's own bound ends the wait (its words, not the statement time-out's); at the other
        // workstation the login is answered while the turn is still held, so it did not wait for it
        const auto busy = till->exec(admin, {testdb::env().adminPassword});
        // The wait has to end by itself with a message the client knows. Had the general time
        // limit for statements stepped in, the hint would be missing and the user would have
        // waited far longer.
        QVERIFY(!busy.ok);
        QCOMPARE(busy.error.hint, QStringLiteral("main.login.busy"));
        QCOMPARE(busy.error.description, QStringLiteral("服务器繁忙，请稍后再试！"));
        const auto elsewhere = tillConnection(other, QStringLiteral("pw-u"))->exec(admin, {testdb::env().adminPassword});
        QVERIFY2(elsewhere.ok, qPrintable(elsewhere.error.description));
        QVERIFY(!elsewhere.rows->value(0, 0).toString().isEmpty());
        // Ending the transaction gives the turn back at once, and the same connection that was
        // refused before can log in. The count of 0 afterwards shows that taking turns leaves no
        // rows behind that somebody would have to clear.
        QVERIFY(holder->exec(QStringLiteral("rollback")).ok);
        const auto ok = till->exec(admin, {testdb::env().adminPassword});
        QVERIFY2(ok.ok, qPrintable(ok.error.description));
        QVERIFY(!ok.rows->value(0, 0).toString().isEmpty());
        QCOMPARE(count(QStringLiteral("select count(*) from tbLoginTurn")), 0LL);
        testdb::superExec(db, QStringLiteral("delete from tbSession"));
        testdb::superExec(db, QStringLiteral("delete from tbLoginLog"));
    }

    // The cluster's own databases take no till: there every database's statistics and locks are shown.
    void theClusterDatabasesTakeNoTill_data()
    {
        QTest::addColumn<QString>("database");
        QTest::newRow("postgres") << "postgres";
        QTest::newRow("template1") << "template1";
    }
    void theClusterDatabasesTakeNoTill()
    {
        QFETCH(QString, database);
        // Uses the client's own login and password, which are right for the test's database. The
        // refusal can therefore come only from the missing right to connect to this one, and it
        // must be recognised as that rather than as a wrong password.
        tav::PgSettings s = tav::PgSettings::fromAddress(testdb::serverAddress(), testdb::env().clientUser,
                                                         testdb::env().clientPassword, database);
        tav::ErrorInfo e;
        QVERIFY(!tav::PgConnection::connect(s, &e));
        QCOMPARE(tav::connectionFailureOf(e.description), tav::ConnectionFailure::NoDatabaseRight);
        // and a database the build made takes no till's temporary tables, which no limit counts (a copy
        // of it gets the rights of a new database, so the build's own is asked)
        QCOMPARE(testdb::superValue(QStringLiteral("postgres"),
                                    QStringLiteral("select count(*) from pg_database d, aclexplode(d.datacl) a "
                                                   "where d.datname = 'tavaro_tpl_seed' and a.grantee = 0 "
                                                   "and a.privilege_type = 'TEMPORARY'")).toInt(),
                 0);
    }

    // No till reads another's statements or address: the client role may not read the activity of the
    // server's sessions, and its own sessions' statements are not even kept there.
    void noTillReadsAnothersActivity_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("the activity view") << "select count(*) from pg_stat_activity";
        QTest::newRow("its function") << "select count(*) from pg_stat_get_activity(null)";
        QTest::newRow("a session's statement") << "select pg_stat_get_backend_activity(s) from pg_stat_get_backend_idset() s";
        QTest::newRow("a session's address") << "select pg_stat_get_backend_client_addr(1)";
    }
    void noTillReadsAnothersActivity()
    {
        QFETCH(QString, sql);
        auto other = testdb::clientConnection(db, QString());
        // Makes one connection run a statement with an argument that nobody else should see, and
        // keeps it open. The second connection then has something to find if the activity were
        // readable.
        QVERIFY(other->exec(QStringLiteral("select count(*) from sp_user_login('ADMIN', $1, 'ws')"), {QStringLiteral("secret-guess")}).ok);
        const auto r = testdb::clientConnection(db, QString())->exec(sql);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.description.contains(QLatin1String("permission denied")), qPrintable(r.error.description));
        // not even the administrator finds a till's statement there; a session cannot track itself again
        QCOMPARE(count(QStringLiteral("select count(*) from pg_stat_activity where usename = $1 and query <> ''"),
                       {testdb::env().clientUser}),
                 0LL);
        // With this setting on, the statements of the session would show up again in the server's
        // activity list. The client role may not turn it on, so the rule does not depend on what a
        // till's program sends.
        QVERIFY(!other->exec(QStringLiteral("set track_activities = on")).ok);
        testdb::superExec(db, QStringLiteral("delete from tbLoginLog"));
    }

    // What the server keeps before any login is bounded: a workstation name or user number of millions
    // of characters is recorded cut short (and that user number matches nobody).
    void textsBeforeLoginAreBounded()
    {
        QVERIFY(testdb::superExec(db, QStringLiteral("delete from tbLoginLog")).ok);
        const QString huge(1000000, QLatin1Char('W'));
        auto till = testdb::clientConnection(db, QString());
        // The long number begins with E0001, and the password is E0001's own. Cutting it to a
        // stored length must not turn it into the existing number, so the answer has to be 0.
        const auto r = till->exec(QStringLiteral("select password_ok from sp_user_login($1, 'pw1', $2)"),
                                  {QStringLiteral("E0001") + huge, huge});
        QVERIFY2(r.ok, qPrintable(r.error.description));
        QCOMPARE(r.rows->value(0, 0).toInt(), 0);
        // A long workstation name is no reason to refuse a real user. He logs in, and the name is
        // cut where it is stored, in the log as well as in the session.
        const auto ok = till->exec(QStringLiteral("select password_ok from sp_user_login('E0001', 'pw1', $1)"), {huge});
        QCOMPARE(ok.rows->value(0, 0).toInt(), -1);
        // The sum of the two longest entries in the log. The session table below shows 64
        // characters for the workstation; with the same cut here, 40 remain for the user number,
        // together 104. Without a bound each try would have stored a million characters.
        QCOMPARE(count(QStringLiteral("select max(char_length(user_id)) + max(char_length(workstation)) from tbLoginLog")), 104LL);
        QCOMPARE(count(QStringLiteral("select max(char_length(workstation)) from tbSession")), 64LL);
        testdb::superExec(db, QStringLiteral("delete from tbSession"));
        testdb::superExec(db, QStringLiteral("delete from tbLoginLog"));
    }

    // The security log answers the last 31 days when no dates are given, and its latest rows up to
    // securityLogMaxRows.
    void securityLogIsBounded()
    {
        // One entry lies 40 days back, outside the 31 days, and five lie 1 to 5 minutes back, NEW1
        // being the latest. The limit of 3 is smaller than five on purpose, so that the number of
        // rows and the period can each be seen at work.
        QVERIFY(testdb::superScript(db, QStringLiteral(
            "delete from tbLoginLog; "
            "insert into tbLoginLog (user_id, ok, workstation, client_addr, at) "
            "select 'OLD', 0, 'ws', '10.1.1.1'::inet, now() - interval '40 days' union all "
            "select 'NEW' || g, 0, 'ws', '10.1.1.1'::inet, now() - make_interval(mins => g) from generate_series(1, 5) g; "
            "update tbParam set key_value = '3' where key_id = 'securityLogMaxRows'")));
        const auto reset = qScopeGuard([&] {
            testdb::superExec(db, QStringLiteral("update tbParam set key_value = '5000' where key_id = 'securityLogMaxRows'"));
            testdb::superExec(db, QStringLiteral("delete from tbLoginLog"));
        });
        QVERIFY(!loginAs(QStringLiteral("ADMIN"), testdb::env().adminPassword).isEmpty());
        // Reads the report as a window would and joins the user numbers in the order they come. A
        // failure gives "!" and its words, which no expected list can equal. The end date stays
        // null, and so does the start date unless a test gives one.
        const auto report = [&](const QVariant& from) {
            auto ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("rpt_SecurityLog"),
                                                             L_sec({"begin_date", from, "end_date", QVariant(), "log_kind_no", "1"}));
            auto rs = ds ? ds->GetResult(QStringLiteral("result")) : nullptr;
            return rs ? column_sec(rs, QStringLiteral("object_no")) : QStringLiteral("!") + tav::Err::current().description;
        };
        // The limit keeps the latest entries, yet they are listed from old to new: NEW3 to NEW1,
        // not NEW5 to NEW3. The administrator's own login just before is not among them, as this
        // kind shows the refusals.
        QCOMPARE(report(QVariant()), QStringLiteral("NEW3,NEW2,NEW1"));
        testdb::superExec(db, QStringLiteral("update tbParam set key_value = '10' where key_id = 'securityLogMaxRows'"));
        QCOMPARE(report(QVariant()), QStringLiteral("NEW5,NEW4,NEW3,NEW2,NEW1"));
        // With a start date given, the 31 days no longer apply and the entry of 40 days ago
        // appears. The limit is 10 at this point, so that all six fit.
        QCOMPARE(report(QDate::currentDate().addDays(-60)), QStringLiteral("OLD,NEW5,NEW4,NEW3,NEW2,NEW1"));
        // guesses at user numbers nobody has, however many and however late, push out no refusal of an
        // employee: each is kept to the limit apart
        testdb::superExec(db, QStringLiteral("update tbParam set key_value = '3' where key_id = 'securityLogMaxRows'"));
        QVERIFY(testdb::superScript(db, QStringLiteral(
            "insert into tbLoginLog (user_id, ok, workstation, client_addr, at) "
            "select 'E0001', 0, 'ws', '10.1.1.2'::inet, now() - interval '2 days' union all "
            "select 'X' || g, 0, 'ws', '10.1.1.3'::inet, now() - make_interval(secs => g) from generate_series(1, 200) g")));
        // The limit is 3 again and 200 newer guesses at unknown numbers have been added. Of those
        // the latest three stay, X1 to X3 from the last seconds, which also push out the NEW
        // entries. E0001 is an employee and is counted apart, so his refusal of two days ago is
        // still shown.
        QCOMPARE(report(QVariant()), QStringLiteral("E0001,X3,X2,X1"));
        testdb::logout();
    }

    // What an administrator changes beside roles, rights and passwords reaches the security log, by kind:
    // a system parameter (only the values that changed), the shop structure (a counter and a tray made,
    // renamed, deleted; a department moved to another level) and an employee checked and unchecked. A
    // change the server refuses leaves no record.
    void administratorsChangesAreLogged()
    {
        testdb::superExec(db, QStringLiteral("delete from tbAdminChangeLog"));
        // The token is kept, because later in this test a separate connection has to work in the
        // same session as the shared one.
        const QString adminToken = loginAs(QStringLiteral("ADMIN"), testdb::env().adminPassword);
        QVERIFY(!adminToken.isEmpty());
        const auto reset = qScopeGuard([&] {
            testdb::superExec(db, QStringLiteral("delete from tbAdminChangeLog"));
            testdb::superExec(db, QStringLiteral("delete from tbDistributed"));
            testdb::logout();
        });
        // the key saved, or "!" and the key of the refusal
        const auto run = [&](const QString& proc, const QVariantList& params) {
            // The error state outlives the call that set it. It is cleared before, so that an old
            // refusal is not taken for this call's, and after, so that an expected refusal does
            // not reach the next check.
            tav::Err::clear();
            const auto rs = call(proc, params);
            const QString got = tav::Err::pending() ? QLatin1Char('!') + tav::Err::current().hint
                                : rs && !rs->isEmpty() ? rs->value(0, 0).toString()
                                                       : QString();
            tav::Err::clear();
            return got;
        };
        // Builds the procedure's name from the kind of thing, so "StoreBox" calls
        // sp_StoreBox_oprt. The attributes travel as one document; without any, as for a deletion,
        // the document is an empty text.
        const auto oprt = [&](const QString& kind, const QString& mode, const QString& key, const testdb::DocRow& attrs) {
            return run(QStringLiteral("sp_") + kind + QStringLiteral("_oprt"),
                       L_sec({"operatemode", mode, "operator", "ADMIN", "keyvalue", key, "main",
                              attrs.isEmpty() ? QString() : testdb::requestDoc({attrs})}));
        };
        // Both values are remembered for two purposes: they are the expected old values in the
        // log, and they are written back at the end so that the parameters are as before.
        const QString company = testdb::superValue(db, QStringLiteral("select key_value from tbParam where key_id = 'companyName'")).toString();
        const QString phone = testdb::superValue(db, QStringLiteral("select key_value from tbParam where key_id = 'phone'")).toString();
        QCOMPARE(run(QStringLiteral("sp_parameter_changeset"),
                     L_sec({"company_name", QStringLiteral("新名字珠宝"), "phone", QStringLiteral("0755-8888")})),
                 QString());
        // a value refused changes nothing, and records nothing
        QCOMPARE(run(QStringLiteral("sp_parameter_changeset"), L_sec({"company_name", QStringLiteral("又一个名字"), "qty_zero", "x"})),
                 QStringLiteral("!parameter.value.notNumber"));
        // New keys are the parent's key and two digits: under shop D020101 the first counter is
        // D02010101, and its first tray D0201010101. A counter and a tray go through the same
        // procedure and differ only in the parent, which the log has to turn into the right word.
        QCOMPARE(oprt(QStringLiteral("StoreBox"), QStringLiteral("NEW"), QStringLiteral("D020101"),
                      {{"name", QStringLiteral("安全柜")}, {"parent_no", "D020101"}}), QStringLiteral("D02010101"));
        QCOMPARE(oprt(QStringLiteral("StoreBox"), QStringLiteral("NEW"), QStringLiteral("D02010101"),
                      {{"name", QStringLiteral("一号盘")}, {"parent_no", "D02010101"}}), QStringLiteral("D0201010101"));
        // A name of one blank is refused. It stands among the successful changes so that the list
        // compared later would show an entry for it if the refusal had left one.
        QCOMPARE(oprt(QStringLiteral("StoreBox"), QStringLiteral("NEW"), QStringLiteral("D020101"),
                      {{"name", " "}, {"parent_no", "D020101"}}), QStringLiteral("!dept.name.empty"));
        QCOMPARE(oprt(QStringLiteral("StoreBox"), QStringLiteral("UPDATE"), QStringLiteral("D02010101"),
                      {{"name", QStringLiteral("保险柜")}, {"parent_no", "D020101"}}), QStringLiteral("D02010101"));
        QCOMPARE(oprt(QStringLiteral("StoreBox"), QStringLiteral("DELE"), QStringLiteral("D0201010101"), {}), QString());
        // Sends the unchanged name together with the new level, and one entry is expected, for the
        // level. The shop now stays in D0202; departmentScope expects it in D0201 and comes
        // earlier in the class.
        QCOMPARE(oprt(QStringLiteral("Dept"), QStringLiteral("UPDATE"), QStringLiteral("D020102"),
                      {{"dept_name", QStringLiteral("北京路店")}, {"dept_level", "D0202"}}), QStringLiteral("D020102"));
        QVERIFY(testdb::superExec(db, QStringLiteral("update tbEmployee set check_status = 0 where empl_no = 'E0004'")).ok);
        // Checks the employee and takes the check back, two entries. The state was set to
        // unchecked just before, so that the first step is a real change, and it ends where it
        // began.
        for (int value : {1, 0})
            QCOMPARE(run(QStringLiteral("SP_Employee_CHECK"), L_sec({"operator", "ADMIN", "keyvalue", "E0004", "check_value", value})),
                     QStringLiteral("E0004"));
        // a till of his that sends its own SQL says in its session that it runs the automatic check of a
        // save, then checks and unchecks by hand: the log says by hand, as it is
        {
            auto till = testdb::clientConnection(db, adminToken);
            QVERIFY(till);
            // A setting with a dot in its name can be set by any session, so it cannot serve as
            // proof of anything. The two steps that follow must be logged like the two before,
            // although the session claims otherwise.
            QVERIFY(till->exec(QStringLiteral("select set_config('tavaro.autocheck', '1', false)")).ok);
            for (int value : {1, 0}) {
                const auto r = till->exec(QStringLiteral("select * from sp_employee_check(operator => 'ADMIN', keyvalue => 'E0004', "
                                                         "check_value => $1)"), {value});
                QVERIFY2(r.ok, qPrintable(r.error.description));
            }
        }

        // read as the administrator reads it: the report of the log
        const auto report = [&](const QString& kind) {
            const auto ds = SharedDataAccessor()->ExecuteProcedure(
                QStringLiteral("rpt_SecurityLog"), L_sec({"begin_date", QVariant(), "end_date", QVariant(), "log_kind_no", kind}));
            const auto rs = ds ? ds->GetResult(QStringLiteral("result")) : nullptr;
            QStringList rows;
            for (int r = 0; rs && r < rs->count(); ++r) {
                QStringList cells;
                for (const char* f : {"log_kind_name", "empl_no", "object_no", "object_name", "item", "old_value", "new_value", "remark"})
                    cells << rs->value(r, QLatin1String(f)).toString();
                rows << cells.join(u'|');
            }
            // Several entries fall into the same moment, so their order is not fixed. Both sides
            // are sorted before they are compared, here and for each expected list.
            rows.sort();
            return rows;
        };
        // a parameter is named by its caption, never by its key
        QStringList parameters{QStringLiteral("参数设置|ADMIN|公司名称|系统参数|公司名称|%1|新名字珠宝|").arg(company),
                               QStringLiteral("参数设置|ADMIN|电话|系统参数|电话|%1|0755-8888|").arg(phone)};
        parameters.sort();
        QCOMPARE(report(QStringLiteral("7")), parameters);
        // Each entry keeps the name the thing had at that time: the counter is 安全柜 when it is made
        // and 保险柜 in the entry of its renaming. The parent is given in the remark for new things,
        // and the old and new value stay empty where there is none.
        QStringList structure{
            QStringLiteral("机构设置|ADMIN|D02010101|保险柜|柜台名称|安全柜|保险柜|"),
            QStringLiteral("机构设置|ADMIN|D02010101|安全柜|新增柜台||安全柜|上级 D020101"),
            QStringLiteral("机构设置|ADMIN|D0201010101|一号盘|删除托盘|一号盘||"),
            QStringLiteral("机构设置|ADMIN|D0201010101|一号盘|新增托盘||一号盘|上级 D02010101"),
            QStringLiteral("机构设置|ADMIN|D020102|北京路店|部门所属级别|D0201|D0202|"),
        };
        structure.sort();
        QCOMPARE(report(QStringLiteral("8")), structure);
        // Two pairs, one from the shared connection and one from the till that had set the marker.
        // They are word for word the same, which is the point: the log shows no difference between
        // them.
        QStringList checks{QStringLiteral("员工审核|ADMIN|E0004|赵六|审核|未审核|已审核|"),
                           QStringLiteral("员工审核|ADMIN|E0004|赵六|反审核|已审核|未审核|"),
                           QStringLiteral("员工审核|ADMIN|E0004|赵六|审核|未审核|已审核|"),
                           QStringLiteral("员工审核|ADMIN|E0004|赵六|反审核|已审核|未审核|")};
        checks.sort();
        QCOMPARE(report(QStringLiteral("9")), checks);
        // all kinds together hold these and nothing of the refused changes
        QCOMPARE(report(QString()).filter(QRegularExpression(QStringLiteral("^(参数设置|机构设置|员工审核)\\|"))).size(), 11);
        // a sale line let below a floor no window names (no day's price of its metal) reads in words too
        QVERIFY(testdb::superExec(db, QStringLiteral("insert into tbSellingOverride (model_no, bill_no, seq_no, ser_no, what, "
                                                     "value, allowed, granted_by, checked_by, at) values ('GoodsSale', "
                                                     "'XS0000001', 1, 'P1', 'sale_prc_noprice', 300, 0, 'E0002', 'ADMIN', "
                                                     "localtimestamp(0))")).ok);
        // An entry written straight into the table, since no real sale is needed to test its
        // wording. The line is named by its number, 第1行 for seq_no 1, and the internal name of the
        // reason must not appear in the text.
        const QStringList below = report(QStringLiteral("5")).filter(QStringLiteral("XS0000001"));
        QCOMPARE(below.size(), 1);
        QVERIFY2(below.first().contains(QStringLiteral("第1行 ")) && !below.first().contains(QStringLiteral("sale_prc")),
                 qPrintable(below.first()));
        // nothing the log shows of these kinds is a field's name
        for (const QString& row : report(QString()))
            QVERIFY2(!row.contains(QRegularExpression(QStringLiteral("\\b[a-z]+_[a-z_]+\\b"))), qPrintable(row));
        // Puts back what the guard does not cover. The parameters are restored by the superuser
        // and after the reports were read, so that this change cannot get into the lists compared
        // above.
        testdb::superExec(db, QStringLiteral("delete from tbSellingOverride where bill_no = 'XS0000001'"));
        testdb::superExec(db, QStringLiteral("update tbParam set key_value = $1 where key_id = 'companyName'"), {company});
        testdb::superExec(db, QStringLiteral("update tbParam set key_value = $1 where key_id = 'phone'"), {phone});
    }

    // Every change of a day's metal price reaches the security log (who, the metal, the day, the price it
    // replaced and the new one), read through the report as the administrator reads it; a price set
    // again to what it was is no change, and a refused one leaves no record.
    void goldPriceChangesAreLogged()
    {
        testdb::superExec(db, QStringLiteral("delete from tbAdminChangeLog"));
        testdb::superExec(db, QStringLiteral("insert into tbKind_dtl (type_no, kind_no, kind_name) values ('metal', 'AUT', '足金T') "
                                             "on conflict do nothing"));
        QVERIFY(!loginAs(QStringLiteral("ADMIN"), testdb::env().adminPassword).isEmpty());
        const auto reset = qScopeGuard([&] {
            testdb::superExec(db, QStringLiteral("delete from tbAdminChangeLog"));
            testdb::superExec(db, QStringLiteral("delete from tbGoldPrice where metal_no = 'AUT'"));
            testdb::logout();
        });
        // The day is asked of the server, which has its own rule for what today is. Around
        // midnight the clock of the machine running the test could name another day.
        const QDate today = QDate::fromString(
            testdb::superValue(db, QStringLiteral("select fn_today()::text")).toString(), Qt::ISODate);
        const auto set = [&](const QVariant& price) {
            tav::Err::clear();
            call(QStringLiteral("sp_goldPrice_set"), L_sec({"metal_no", "AUT", "price_date", today, "price", price}));
            const QString refused = tav::Err::pending() ? tav::Err::current().hint : QString();
            tav::Err::clear();
            return refused;
        };
        // Four calls and two entries: 600 is the first price, 612.5 replaces it, the same again
        // changes nothing, and -1 is refused. The empty text from set() means accepted.
        QCOMPARE(set(QStringLiteral("600")), QString());
        QCOMPARE(set(QStringLiteral("612.5")), QString());
        QCOMPARE(set(QStringLiteral("612.5")), QString());
        QCOMPARE(set(QStringLiteral("-1")), QStringLiteral("main.goldPrice.invalid"));
        const auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("rpt_SecurityLog"), L_sec({"begin_date", QVariant(), "end_date", QVariant(), "log_kind_no", "10"}));
        const auto rs = ds ? ds->GetResult(QStringLiteral("result")) : nullptr;
        QVERIFY(rs);
        QStringList rows;
        for (int r = 0; r < rs->count(); ++r) {
            QStringList cells;
            for (const char* f : {"log_kind_name", "empl_no", "object_no", "object_name", "item", "old_value", "new_value"})
                cells << rs->value(r, QLatin1String(f)).toString();
            // The time is only required to be there. It differs with each run and is therefore
            // left out of the text that is compared.
            QVERIFY(!rs->value(r, QStringLiteral("log_time")).toString().isEmpty());
            rows << cells.join(u'|');
        }
        const QString day = today.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral("牌价");
        // The first entry has an empty old value, as there was no price for that day. Prices are
        // shown with two decimals, so 612.5 reads 612.50.
        QStringList expected{QStringLiteral("金价变更|ADMIN|AUT|足金T|%1||600.00").arg(day),
                             QStringLiteral("金价变更|ADMIN|AUT|足金T|%1|600.00|612.50").arg(day)};
        expected.sort();
        rows.sort();
        QCOMPARE(rows, expected);
    }

    // Values the superuser or an administrator writes are checked whoever writes them: a time zone the
    // server knows, margins, limits and time-outs within their bounds; a refused value leaves the stored one.
    void parametersAreBounded_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("a zone nobody has") << "chainTimeZone" << "Mars/Olympus" << "parameter.zone.unknown";
        QTest::newRow("a far zone") << "chainTimeZone" << "Pacific/Kiritimati" << "";
        QTest::newRow("a trade-in margin past all reason") << "tradeInPriceMargin" << "999999999999" << "parameter.value.range";
        QTest::newRow("a trade-in margin") << "tradeInPriceMargin" << "25.5" << "";
        QTest::newRow("a negative margin") << "tradeInPriceMargin" << "-5" << "parameter.value.range";
        QTest::newRow("an SMS time-out of years") << "smsTimeoutSeconds" << "999999999" << "parameter.value.range";
        QTest::newRow("no SMS time-out") << "smsTimeoutSeconds" << "0" << "parameter.value.range";
        QTest::newRow("an empty security log") << "securityLogMaxRows" << "0" << "parameter.value.range";
        QTest::newRow("sessions of a month") << "sessionHours" << "720" << "parameter.value.range";
        // Empty is allowed here and means the default, but not for the first day of the books, two
        // rows below. Whether a parameter may be empty is thus decided for each one, and a common
        // rule for all would break one of the two rows.
        QTest::newRow("empty is the default") << "lockMinutes" << "" << "";
        QTest::newRow("the books' first day, no day") << "booksBeginDate" << "soon" << "parameter.day.invalid";
        QTest::newRow("the books' first day, empty") << "booksBeginDate" << "" << "parameter.day.invalid";
        QTest::newRow("the books' first day") << "booksBeginDate" << "2010-07-01" << "";
    }
    void parametersAreBounded()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, refusal);
        const QString before = testdb::superValue(db, QStringLiteral("select key_value from tbParam where key_id = $1"), {key}).toString();
        // Writes the table directly as superuser and not through the procedure of the settings
        // window. The rule must therefore sit at the table itself, where it also meets a script or
        // a hand-written statement.
        auto c = testdb::superConnection(db);
        const auto r = c->exec(QStringLiteral("update tbParam set key_value = $2 where key_id = $1"), {key, value});
        QCOMPARE(r.ok ? QString() : r.error.hint, refusal);
        QCOMPARE(testdb::superValue(db, QStringLiteral("select key_value from tbParam where key_id = $1"), {key}).toString(),
                 refusal.isEmpty() ? value : before);
        // Written back in each case; after a refusal this changes nothing. The other tests count
        // on the usual values, the chain's time zone above all.
        testdb::superExec(db, QStringLiteral("update tbParam set key_value = $2 where key_id = $1"), {key, before});
    }

    // The caller's session settings move no moment: from sessions whose clock reads a week ahead or
    // behind (and whose dates are written otherwise), a login deletes no live session, an expired
    // session and an expired supervisor's grant stay refused, and a clerk without the date right saves
    // no sale dated on another day than the chain's today, while today's passes the date test.
    void theCallersClockMovesNoMoment_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("dateStyle");
        // 167 hours are one less than seven days. Each row also changes how dates are written,
        // because a date turned into text and read again under another style could swap day and
        // month.
        QTest::newRow("a week ahead") << "set time zone interval '+167 hours'" << "SQL, DMY";
        QTest::newRow("a week behind") << "set time zone interval '-167 hours'" << "German";
        QTest::newRow("the earliest zone") << "set time zone 'Etc/GMT-14'" << "Postgres, MDY";
        QTest::newRow("the latest zone") << "set time zone 'Etc/GMT+12'" << "ISO, YMD";
    }
    void theCallersClockMovesNoMoment()
    {
        QFETCH(QString, zone);
        QFETCH(QString, dateStyle);
        testdb::superExec(db, QStringLiteral("delete from tbSession"));
        testdb::superExec(db, QStringLiteral("delete from tbLoginLog"));
        const QString adminToken = testdb::superExec(db, QStringLiteral("select session_token from sp_user_login('ADMIN', $1, 'ws')"),
                                                     {testdb::env().adminPassword}).rows->value(0, 0).toString();
        const QString clerk = testdb::superExec(db, QStringLiteral("select session_token from sp_user_login('E0001', 'pw1', 'ws')"))
                                  .rows->value(0, 0).toString();
        QVERIFY(!adminToken.isEmpty() && !clerk.isEmpty());
        const QString expired = testdb::superExec(db, QStringLiteral("select session_token from sp_user_login('E0003', 'pw3', 'ws')"))
                                    .rows->value(0, 0).toString();
        // Six days are 144 hours, less than the 167 the clock is moved. Read on a clock that is
        // behind, this session would still have 23 hours to live, so the row would catch a check
        // that uses the caller's time. The grant below has the same age for the same reason.
        QVERIFY(testdb::superExec(db, QStringLiteral("update tbSession set expires_at = now() - interval '6 days' "
                                                     "where token_hash = digest($1, 'sha256')"), {expired}).ok);
        // a supervisor's date grant to the clerk that ran out six days ago
        QVERIFY(testdb::superExec(db, QStringLiteral("insert into tbSessionGrant (token_hash, model_no, right_name, granted_by, expires_at) "
                                                     "values (digest($1, 'sha256'), 'frmGoodsSale', 'allow_data', 'ADMIN', "
                                                     "now() - interval '6 days')"), {clerk}).ok);
        // Opens a fresh connection each time and turns its clock before anything else is sent. The
        // settings belong to the connection, so the superuser's checks in between keep the normal
        // time.
        const auto hostile = [&](const QString& token) {
            auto c = testdb::clientConnection(db, token);
            if (c) {
                c->exec(zone);
                c->exec(QStringLiteral("set datestyle = '%1'").arg(dateStyle));
            }
            return c;
        };
        const QString today = testdb::superValue(db, QStringLiteral("select to_char(fn_today(), 'YYYY-MM-DD')")).toString();
        // The server's today is today in the time zone stored for the chain. It is calculated a
        // second time here, so that the sale dates below are measured against a value that does
        // not rest on fn_today() alone.
        QCOMPARE(today, testdb::superValue(db, QStringLiteral("select to_char((now() at time zone key_value)::date, 'YYYY-MM-DD') "
                                                             "from tbParam where key_id = 'chainTimeZone'")).toString());

        // a login from that clock keeps every live session, and ends none
        const auto login3 = hostile(QString())->exec(QStringLiteral("select session_token from sp_user_login('E0004', 'pw4', 'ws')"));
        QVERIFY2(login3.ok, qPrintable(login3.error.description));
        // A login clears away sessions that have run out. From a clock a week ahead, sessions made
        // a moment ago could look old enough for that, so both must still be there.
        QCOMPARE(count(QStringLiteral("select count(*) from tbSession where token_hash in (digest($1, 'sha256'), digest($2, 'sha256'))"),
                       {adminToken, clerk}),
                 2LL);
        QVERIFY(hostile(adminToken)->exec(QStringLiteral("select * from sp_t_require('frmGoodsSale', 'allow_run')")).ok);
        // an expired session stays expired, an expired grant lends nothing
        const auto dead = hostile(expired)->exec(QStringLiteral("select * from sp_t_require('frmGoodsSale', 'allow_run')"));
        QVERIFY(!dead.ok);
        QCOMPARE(dead.error.hint, QStringLiteral("main.session.invalid"));
        // E0001 has no date right of his own on this form, so only the expired grant could let him
        // through. The refusal speaks of the right and not of the session, which shows that his
        // session was accepted.
        const auto lent = hostile(clerk)->exec(QStringLiteral("select * from sp_t_require('frmGoodsSale', 'allow_data')"));
        QVERIFY(!lent.ok);
        QCOMPARE(lent.error.hint, QStringLiteral("main.operate.noRight"));

        // the sale date against the chain's today: a week back needs the date right, tomorrow is no
        // day to sell on at all, today passes to the next test
        const auto sale = [&](const QString& date) {
            // The sale is complete in its head and has no lines. It can never be saved, so the
            // test leaves nothing behind, and the hint tells which check stopped it.
            const QString main = testdb::requestDoc({{{"bill_date", date + QStringLiteral(" 10:00:00")}, {"dept_no", "D020101"},
                                                      {"vip_no", ""}, {"remark", ""}}});
            const auto r = hostile(clerk)->exec(QStringLiteral("select * from sp_goodssale_oprt(operatemode => 'NEW', keyvalue => 'XS', "
                                                               "operator => '', main => $1, grid => $2, metal => $2, man => $2)"),
                                                {main, testdb::requestDoc({})});
            return r.ok ? QStringLiteral("saved") : r.error.hint;
        };
        const QDate day = QDate::fromString(today, Qt::ISODate);
        // Three dates and three different hints. The last one complains about missing lines, which
        // is checked after the date, and so shows that today's date was accepted from each of the
        // clocks.
        QCOMPARE(sale(day.addDays(-7).toString(Qt::ISODate)), QStringLiteral("goodsSale.date.noRight"));
        QCOMPARE(sale(day.addDays(1).toString(Qt::ISODate)), QStringLiteral("selling.date.future"));
        QCOMPARE(sale(today), QStringLiteral("goodsSale.lines.empty"));
        testdb::superExec(db, QStringLiteral("delete from tbSession"));
        testdb::superExec(db, QStringLiteral("delete from tbLoginLog"));
    }

    // The demo's and the tests' clusters take no stranger over their socket: no local line trusts, and
    // the socket folder is the server's user's alone.
    void theClusterSocketIsClosed()
    {
        QCOMPARE(count(QStringLiteral("select count(*) from pg_hba_file_rules where type = 'local' and auth_method <> 'peer'")),
                 0LL);
        QCOMPARE(count(QStringLiteral("select count(*) from pg_hba_file_rules where type = 'local' "
                                      "and coalesce(array_to_string(options, ','), '') not like 'map=%'")),
                 0LL);
        // Neither the group nor others may read or enter the folder of the socket. Only the bits
        // that were found set remain after the mask, so the expected value is an empty set of
        // permissions.
        QCOMPARE(QFileInfo(testdb::env().socketDir).permissions() & (QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                                    | QFileDevice::ReadOther | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
    }

    // Failures are held where they were made: guesses at another till hold the administrator there,
    // longer for every further round, and never at his own till.
    void holdsBelongToTheTillThatGuessed_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("minutes");
        // The hold begins with the fifth failure and doubles with each further five: 15, 30, 60
        // minutes. With 200 failures the doubling would go far beyond any sense, so it stops at
        // 1440 minutes, which is one day.
        QTest::newRow("four") << 4 << 0;
        QTest::newRow("five") << 5 << 15;
        QTest::newRow("ten") << 10 << 30;
        QTest::newRow("fifteen") << 15 << 60;
        QTest::newRow("a day's worth is held a day at most") << 200 << 1440;
    }
    void holdsBelongToTheTillThatGuessed()
    {
        QFETCH(int, failures);
        QFETCH(int, minutes);
        // the failures of a stranger at the till 10.9.9.9, logged as the login logs them
        QVERIFY(testdb::superExec(db, QStringLiteral("insert into tbLoginLog (user_id, ok, workstation, client_addr, at) "
                                                     "select 'ADMIN', 0, 'other till', '10.9.9.9', localtimestamp(0) "
                                                     "from generate_series(1, $1)"),
                                  {failures})
                    .ok);
        // Asks for the hold at the address the failures came from, with the user number in lower
        // case while the log has it in capitals.
        QCOMPARE(count(QStringLiteral("select fn_login_held('admin', '10.9.9.9')")), qlonglong(minutes));
        testdb::logout();
        // The same user from the test's own address, with the right password and no waiting. If
        // the failures counted for the user alone, anybody could lock the administrator out by
        // typing wrong passwords at some other till.
        auto rs = login(QStringLiteral("ADMIN"), testdb::env().adminPassword);
        QCOMPARE(rs->value(0, QStringLiteral("password_ok")).toInt(), -1);
        QCOMPARE(rs->value(0, QStringLiteral("held_minutes")).toInt(), 0);
        QVERIFY(testdb::superExec(db, QStringLiteral("delete from tbLoginLog where user_id = 'ADMIN'")).ok);
        QVERIFY(testdb::superExec(db, QStringLiteral("delete from tbSession where empl_no = 'ADMIN'")).ok);
    }

    void parallelGuessesStayWithinTheLimit()
    {
        // Eight guesses at once, each on its own connection. If two of them could read the count
        // of failures before either had added to it, more than five would be compared; taking
        // turns is what prevents that.
        std::vector<testdb::Call> calls;
        for (int i = 0; i < 8; ++i)
            calls.push_back({QString(), QStringLiteral("select password_ok, held_minutes from sp_user_login($1, $2, 'ws')"),
                             {QStringLiteral("E0004"), QStringLiteral("guess%1").arg(i)}});
        // each waits its turn for a second at most: a guess that could not get it is refused unchecked
        int held = 0, compared = 0, busy = 0;
        for (const auto& r : testdb::concurrently(db, calls)) {
            // A guess that waited too long for its turn is refused and counted apart. How many
            // this hits depends on the machine, so the checks below allow for any number of them.
            if (!r.ok) {
                QVERIFY2(r.error.hint == QLatin1String("main.login.busy"), qPrintable(r.error.description));
                ++busy;
                continue;
            }
            (r.rows->value(0, 1).toInt() > 0 ? held : compared) += 1;
        }
        QCOMPARE(held + compared + busy, 8);
        QVERIFY2(compared <= 5, qPrintable(QString::number(compared)));
        // Each compared guess has left a failure in the log, and the refused ones have left none.
        // When nobody had to give up, the numbers are fixed: 8 guesses less 5 compared leaves 3
        // held.
        QCOMPARE(count(QStringLiteral("select count(*) from tbLoginLog where user_id = 'E0004' and ok = 0")), qlonglong(compared));
        if (busy == 0)
            QCOMPARE(held, 3);
        QVERIFY(testdb::superExec(db, QStringLiteral("delete from tbLoginLog where user_id = 'E0004'")).ok);
    }

    void sharedLoginReachesNoSystemFunction_data()
    {
        QTest::addColumn<QString>("sql");
        // Statements that contain $1 are given the process number of another live connection; the
        // others take no argument. The numbers and paths in the rest need not exist, since the
        // refusal comes from the right to call the function, before it looks at them.
        QTest::newRow("end another connection") << "select pg_terminate_backend($1)";
        QTest::newRow("cancel another connection") << "select pg_cancel_backend($1)";
        QTest::newRow("create a large object") << "select lo_create(0)";
        QTest::newRow("create one the old way") << "select lo_creat(-1)";
        QTest::newRow("large object from bytes") << "select lo_from_bytea(0, '\\x00')";
        QTest::newRow("open one") << "select lo_open(1, 262144)";
        QTest::newRow("write one") << "select lo_put(1, 0, '\\x00')";
        QTest::newRow("read one") << "select lo_get(1)";
        QTest::newRow("write by descriptor") << "select lowrite(0, '\\x00')";
        QTest::newRow("remove one") << "select lo_unlink(1)";
        QTest::newRow("import a server file") << "select lo_import('/etc/hostname')";
        QTest::newRow("export to a server file") << "select lo_export(1, '/tmp/tavaro-lo')";
        // what every connection of the server shares, and what shows the other sessions
        QTest::newRow("advisory locks by the thousand") << "select count(pg_advisory_lock(g)) from generate_series(1, 30000) g";
        QTest::newRow("an advisory lock tried") << "select pg_try_advisory_lock(1)";
        QTest::newRow("a transaction's advisory lock") << "select pg_advisory_xact_lock(1)";
        QTest::newRow("a shared advisory lock") << "select pg_advisory_lock_shared(1)";
        QTest::newRow("the lock table") << "select count(*) from pg_locks";
        QTest::newRow("its function") << "select count(*) from pg_lock_status()";
        QTest::newRow("who blocks whom") << "select pg_blocking_pids($1)";
        QTest::newRow("table statistics") << "select sum(n_tup_ins) from pg_stat_all_tables";
        QTest::newRow("a statistics function") << "select pg_stat_get_tuples_inserted('tbsession'::regclass)";
        QTest::newRow("database statistics") << "select count(*) from pg_stat_database";
    }
    void sharedLoginReachesNoSystemFunction()
    {
        QFETCH(QString, sql);
        testdb::logout();
        // another workstation's connection, as the same shared role
        auto other = testdb::clientConnection(db, QString());
        QVERIFY(other);
        // A real process number is needed, or a call that was allowed after all would do nothing
        // and look harmless. The argument is passed only where the statement has a place for it,
        // because PostgreSQL refuses a statement with more values than places.
        const QVariant pid = other->exec(QStringLiteral("select pg_backend_pid()")).rows->value(0, 0);
        const auto r = testdb::clientConnection(db, QString())->exec(sql, sql.contains(u'$') ? QVariantList{pid} : QVariantList{});
        QVERIFY(!r.ok);
        QVERIFY2(r.error.description.contains(QLatin1String("permission denied")), qPrintable(r.error.description));
        // The other connection must still answer, and the server must still accept a new one. This
        // looks at the effect and not only at the message.
        QVERIFY(other->exec(QStringLiteral("select 1")).ok);
        QCOMPARE(testdb::superValue(QStringLiteral("postgres"), QStringLiteral("select 1")).toInt(), 1);
    }

    void clientStatementsAreBounded()
    {
        testdb::logout();
        // The limit is read without a login, so it comes with the connection and not with the
        // session. One minute is what ends a statement of the client that would otherwise keep the
        // server busy.
        auto rs = SharedDataAccessor()->Execute(QStringLiteral("show statement_timeout"), false);
        QVERIFY(rs);
        QCOMPARE(rs->value(0, 0).toString(), QStringLiteral("1min"));
    }

    void locksNeedTheRightToEdit_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("refusal");
        // E0001 may open the receipts but has no right to edit them. E0005 may edit them at level
        // 4, which is his own department: RK00000001 belongs to it, RK00000002 to another. The two
        // refusals differ, one for the right and one for the department.
        QTest::newRow("clerk without receiving rights") << "E0001" << "pw1" << "GoodsIn" << "RK00000001" << "main.operate.noRight";
        QTest::newRow("receiving clerk, own department") << "E0005" << "pw5" << "GoodsIn" << "RK00000001" << "";
        QTest::newRow("model in other case") << "E0005" << "pw5" << "goodsin" << "RK00000001" << "";
        QTest::newRow("receiving clerk, other department") << "E0005" << "pw5" << "GoodsIn" << "RK00000002" << "main.dept.noRight";
        QTest::newRow("a bill that does not exist") << "E0005" << "pw5" << "GoodsIn" << "RK00000099" << "main.moveBillByNo.error";
        QTest::newRow("unknown model") << "E0005" << "pw5" << "NoSuchBill" << "X1" << "main.model.unknown";
        // The settings lists have no bill, so the key is empty and the list is locked as a whole.
        // No department comes into it; the right to edit decides alone.
        QTest::newRow("settings list he may edit") << "E0005" << "pw5" << "GoodsType" << "" << "";
        QTest::newRow("settings list he may not edit") << "E0001" << "pw1" << "GoodsType" << "" << "main.operate.noRight";
        QTest::newRow("administrator") << "ADMIN" << "" << "GoodsIn" << "RK00000002" << "";
    }
    void locksNeedTheRightToEdit()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, model);
        QFETCH(QString, key);
        QFETCH(QString, refusal);
        QVERIFY(!loginAs(user, password).isEmpty());
        // Starts without any lock, so that the row counted below can only come from this call and
        // a lock of an earlier case does not stand in the way.
        QVERIFY(testdb::superExec(db, QStringLiteral("delete from tbDistributed")).ok);
        auto rs = call(QStringLiteral("sp_distributed_limit"),
                       L_sec({"model_name", model, "bill_no", key, "operate_mode", 0, "operator", user}));
        QCOMPARE(rs ? QString() : tav::Err::current().hint, refusal);
        // The lock is entered under the number in capitals, whatever the caller typed. A refused
        // call must leave no row at all, because a lock left behind would keep others from the
        // bill.
        QCOMPARE(count(QStringLiteral("select count(*) from tbDistributed where operator = $1"), {user.toUpper()}),
                 refusal.isEmpty() ? 1LL : 0LL);
        QVERIFY(testdb::superExec(db, QStringLiteral("delete from tbDistributed")).ok);
        testdb::logout();
    }

    void numbersNeedARightOnTheirWindow_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("series");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("clerk without receiving rights") << "E0001" << "pw1" << "SerNo" << "main.operate.noRight";
        QTest::newRow("receiving clerk") << "E0005" << "pw5" << "SerNo" << "";
        // The numbers of bills are given out by the save itself. If a client could draw them, each
        // one drawn and not used would leave a gap in the series, so this is closed to the
        // administrator as well.
        QTest::newRow("receipt numbers come from the save") << "E0005" << "pw5" << "GoodsIn" << "main.number.billSeries";
        QTest::newRow("not even the administrator") << "ADMIN" << "" << "GoodsIn" << "main.number.billSeries";
        QTest::newRow("a series no window draws") << "ADMIN" << "" << "Anything" << "main.number.unknown";
    }
    void numbersNeedARightOnTheirWindow()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, series);
        QFETCH(QString, refusal);
        QVERIFY(!loginAs(user, password).isEmpty());
        // The sum over all series, so that a number drawn from the wrong one is noticed too. It
        // must grow by 1 after a success and stay the same after a refusal: a refused call uses up
        // no number.
        const qlonglong drawn = count(QStringLiteral("select coalesce(sum(last_no), 0) from tbNumber"));
        // the serial template's prefix of this month for a line without a metal
        const QString month = QDate::currentDate().toString(QStringLiteral("yyMM"));
        // Asks for a number with the month in front, such as 2403 for March 2024, and a running
        // part of length 6. Only the beginning of the answer is checked, as the running part
        // depends on what was drawn before.
        auto rs = call(QStringLiteral("sp_number_get"), L_sec({"name", series, "pre_char", month, "length", 6}));
        QCOMPARE(rs ? QString() : tav::Err::current().hint, refusal);
        QCOMPARE(count(QStringLiteral("select coalesce(sum(last_no), 0) from tbNumber")), drawn + (refusal.isEmpty() ? 1 : 0));
        if (refusal.isEmpty())
            QVERIFY(rs->value(0, QStringLiteral("keyvalue")).toString().startsWith(month));
        testdb::logout();
    }

    void logoutEndsTheSessionAndFreesItsLocks()
    {
        // Two logins for two tokens, of which the second is the current one. The administrator's
        // serves here to mark a lock as belonging to another session.
        const QString other = loginAs(QStringLiteral("ADMIN"), {});
        const QString token = loginAs(QStringLiteral("E0001"), QStringLiteral("pw1"));
        QVERIFY(testdb::superExec(db, QStringLiteral(
            "insert into tbDistributed values ('GoodsIn', 'RK1', 'E0001', digest($1, 'sha256'), localtimestamp), "
            "('GoodsIn', 'RK2', 'ADMIN', digest($2, 'sha256'), localtimestamp)"), {token, other}).ok);
        SharedDataAccessor()->ExecuteProcedureNoResult(QStringLiteral("sp_user_logout"), {});
        QVERIFY2(!tav::Err::pending(), qPrintable(tav::Err::current().description));
        QCOMPARE(count(QStringLiteral("select count(*) from tbSession where token_hash = digest($1, 'sha256')"), {token}), 0LL);
        // A lock belongs to a session and not just to a user, so the logout removes RK1 and leaves
        // RK2. Otherwise a bill would stay closed to others after its editor had gone home, or one
        // user's logout would open a bill another is still working on.
        QCOMPARE(testdb::superExec(db, QStringLiteral("select string_agg(bill_no, ',') from tbDistributed")).rows->value(0, 0).toString(),
                 QStringLiteral("RK2"));
        QVERIFY(!call(QStringLiteral("sp_dept_get")));
        QCOMPARE(tav::Err::current().hint, QStringLiteral("main.session.invalid"));
        // a second logout with the dead token has nothing left to end
        SharedDataAccessor()->ExecuteProcedureNoResult(QStringLiteral("sp_user_logout"), {});
        // Logging out twice is no error. A program that closes after its session has already ended
        // can call this without having to ask first.
        QVERIFY(!tav::Err::pending());
        testdb::logout();
    }
};

// Makes the program's entry point with an application object that needs no display, so the tests
// run on a server without a screen. The line after it brings in the code generated for Q_OBJECT,
// which a class defined in a source file instead of a header needs at the end of that file.
QTEST_GUILESS_MAIN(TestDbSecurity)
#include "tst_db_security.moc"
