// The login window (version check, three attempts, the skin), the password change and the
// supervisor authorisation, on a real shop database.

#include "DataAccessor.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "SetData.h"
#include "ProgramUpdate.h"
#include "PgConnection.h"
#include "TestDb.h"
#include "UpdateAttempt.h"
#include "UserInput.h"
#include "frmCheckUser.h"
#include "frmPassword.h"
#include "frmSplash.h"
#include "frmUserLogin.h"
#include "ScreenPlace.h"
#include "modMain.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const char* const kFixture_login = R"SQL(
insert into tbRole values ('R02', '营业员', ''), ('R03', '店长', '');
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, dept_level, dept_level1, role_no) values
  ('E0001', '张三', crypt('pw1', gen_salt('bf', 4)), 'D010101', 'D0101', 'D01', 'R02'),
  ('E0004', '赵六', crypt('pw4', gen_salt('bf', 4)), 'D010101', 'D0101', 'D01', 'R02'),
  ('E0009', '钱九', crypt('boss', gen_salt('bf', 4)), 'D010101', 'D0101', 'D01', 'R03');
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_data) values
  ('R02', 'frmGoodsSale', 4, -1, 0),
  ('R03', 'frmGoodsSale', 4, -1, -1);
-- the store manager may upload update archives
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_add) values ('R03', 'sysAdmin', 1, -1, -1);
)SQL";

QLineEdit* box(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(QLatin1String(name)); }
QPushButton* button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(QLatin1String(name)); }

QLineEdit* newPasswordBox(QWidget* w, int index)
{
    for (QLineEdit* b : w->findChildren<QLineEdit*>(QStringLiteral("txtNewUser_password")))
        if (b->property("index").toInt() == index)
            return b;
    return nullptr;
}

} // namespace

class TestShellLogin : public QObject
{
    Q_OBJECT
    QString db;
    QTemporaryDir folder;

    QString hashOf(const QString& empl)
    {
        return testdb::superExec(db, QStringLiteral("select password_hash from tbEmployee where empl_no = $1"), {empl})
            .rows->value(0, 0).toString();
    }
    void setVersion(const QString& version, const QString& sha256 = QStringLiteral("abc"), bool withdrawn = false)
    {
        QVERIFY(testdb::superExec(db, QStringLiteral("delete from tbdown")).ok);
        if (!version.isNull())
            QVERIFY(testdb::superExec(db, QStringLiteral("insert into tbdown (type, version, sha256, stored_no, withdrawn) "
                                                         "values ('exe', $1, $2, nextval('tbdown_upload_no'), $3::int <> 0)"),
                                      {version, sha256, withdrawn}).ok);
    }
    // A stand-in for the updater beside the program: it counts its starts.
    void writeUpdater()
    {
        QFile f(folder.filePath(QStringLiteral("Tavaro")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("#!/bin/sh\necho \"$TAVARO_WINDOW_PLACE\" > \"$(dirname \"$0\")/place.log\"\n"
                "echo started >> \"$(dirname \"$0\")/updater.log\"\n");
        f.close();
        QVERIFY(f.setPermissions(f.permissions() | QFile::ExeOwner));
    }
    int updaterStarts()
    {
        QFile f(folder.filePath(QStringLiteral("updater.log")));
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count("started")) : 0;
    }
    // Logs in through the plain look as the user does.
    void logIn(frmUserLogin& login, const QString& userId, const QString& password)
    {
        QVERIFY(user::type(box(&login, "txtUser_ID"), userId));
        QVERIFY(user::type(box(&login, "txtPassword"), password));
        QVERIFY(user::click(button(&login, "cmdsure")));
    }
    // A skin folder beside the program: set.ini with the given lines and, when named, a picture.
    void writeSkin(const QStringList& lines, const QString& picture)
    {
        QDir(folder.path()).mkpath(QStringLiteral("skin"));
        QFile ini(folder.filePath(QStringLiteral("skin/set.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(("[section]\r\n" + lines.join(QStringLiteral("\r\n")) + "\r\n").toUtf8());
        ini.close();
        if (!picture.isEmpty()) {
            QPixmap pm(300, 200);
            pm.fill(Qt::darkRed);
            QVERIFY(pm.save(folder.filePath(QStringLiteral("skin/") + picture), "PNG"));
        }
    }
    void removeSkin() { QDir(folder.filePath(QStringLiteral("skin"))).removeRecursively(); }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true); // an update record that falls back to the data folder stays the test's
        QVERIFY(folder.isValid());
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kFixture_login), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        SharedHelper(); // the start-up's first use: loads the message table
        modMain::State().ProgramFolder = folder.path();
        modMain::SetProgramRevision(5);
        SetData::SetMessageTitle(QStringLiteral("Tavaro 珠宝"));
    }
    void init()
    {
        testdb::logout();
        SetOperatorNo(QString());
        setVersion(QString());
        removeSkin();
        tav::updateattempt::clear(folder.path());
        QFile::remove(folder.filePath(QStringLiteral("Tavaro")));
        QFile::remove(folder.filePath(QStringLiteral("updater.log")));
        // each case starts with no failures on record, so the server's throttle holds back nobody
        QVERIFY(testdb::superExec(db, QStringLiteral("delete from tbLoginLog")).ok);
    }

    void versionCheck_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<QString>("says");
        QTest::addColumn<bool>("withdrawn"); // the stored program is what a withdrawal put back
        const QString newer = SetData::GetResourceText(10006);
        QTest::newRow("no row") << QString() << true << QString() << false;
        QTest::newRow("equal to the revision") << "5" << true << QString() << false;
        // the till takes what the server holds: an older version uploaded to go back, or put back by a
        // withdrawal, each said as it is
        QTest::newRow("older, uploaded") << "4" << false << QStringLiteral("服务器上的程序是版本4，本机的程序是版本5，请先更新程序再使用！")
                                         << false;
        QTest::newRow("older, withdrawn to")
            << "4" << false << QStringLiteral("服务器上的程序已退回到版本序号4（较新的上传已撤回），本机的程序是5，请先更新程序再使用！")
            << true;
        QTest::newRow("newer") << "6" << false << newer << false;
        QTest::newRow("newer, withdrawn to") << "6" << false << newer << true;
        QTest::newRow("fraction rounded up to newer") << "5.6" << false << newer << false;
        QTest::newRow("fraction rounded down") << "5.4" << true << QString() << false;
        QTest::newRow("not a number") << "v6" << true << QString() << false;
        QTest::newRow("empty") << "" << true << QString() << false;
        QTest::newRow("outside 16 bits") << "70000" << true << QString() << false;
    }
    void versionCheck()
    {
        QFETCH(QString, version);
        QFETCH(bool, goesOn);
        QFETCH(QString, says);
        QFETCH(bool, withdrawn);
        setVersion(version, QStringLiteral("abc"), withdrawn);
        writeUpdater();
        tav::ScopedRecordingDialogs rec;
        frmUserLogin login;
        QCOMPARE(login.Load(), goesOn);
        if (goesOn) {
            QCOMPARE(rec->texts(), QStringList{});
            QCOMPARE(login.Outcome(), frmUserLogin::Result::None);
            QCOMPARE(updaterStarts(), 0);
            return;
        }
        // even before anybody logged in; the updater beside the program starts and the program ends
        QCOMPARE(login.Outcome(), frmUserLogin::Result::UpdateForced);
        QCOMPARE(rec->texts(), QStringList{says});
        QTRY_COMPARE_WITH_TIMEOUT(updaterStarts(), 1, 120000); // a process of its own
    }

    // An updater that cannot start fails the update at once: said, and only an administrator logs in.
    void updaterMissing()
    {
        setVersion(QStringLiteral("6"));
        tav::ScopedRecordingDialogs rec;
        frmUserLogin login;
        QVERIFY(login.Load());
        QVERIFY(login.UpdateFailed());
        QCOMPARE(rec->texts(), (QStringList{SetData::GetResourceText(10006),
                                            modMain::UpdateFailedNotice(QStringLiteral("更新程序Tavaro不在程序目录中或不能运行。"))}));
    }

    // A forced update that failed: the next start does not start the updater again (no loop), says
    // why, and lets only a user with the upload right in (the administrator's role), who can then
    // withdraw or replace the upload.
    // A withdrawn upload ends it; a replaced one is tried afresh.
    void failedUpdateLetsOnlyTheAdministratorIn()
    {
        writeUpdater();
        setVersion(QStringLiteral("6"), QStringLiteral("first"));
        tav::ScopedRecordingDialogs rec;
        {
            frmUserLogin login;
            QVERIFY(!login.Load());
            QTRY_COMPARE_WITH_TIMEOUT(updaterStarts(), 1, 120000); // a process of its own
        }
        // the updater failed, and said why in the record, then started the program again
        auto attempt = tav::updateattempt::read(folder.path());
        QVERIFY(attempt);
        QCOMPARE(attempt->version, QStringLiteral("6"));
        QCOMPARE(attempt->sha256, QStringLiteral("first"));
        QCOMPARE(attempt->program, QStringLiteral("5"));
        attempt->reason = QStringLiteral("上传的程序文件与登记的版本不符。");
        QVERIFY(tav::updateattempt::write(folder.path(), *attempt));
        for (int start = 0; start < 2; ++start) {
            rec->clear();
            frmUserLogin login;
            QVERIFY(login.Load());
            login.show();
            QCOMPARE(rec->texts(), QStringList{modMain::UpdateFailedNotice(attempt->reason)});
            QCOMPARE(rec->shown[0].request.icon, tav::MsgIcon::Critical);
            // a clerk is told to ask the administrator; he is not logged in and may try again
            rec->clear();
            logIn(login, QStringLiteral("E0001"), QStringLiteral("pw1"));
            QCOMPARE(rec->texts(), QStringList{modMain::UpdateFailedAdminOnly()});
            QCOMPARE(login.Outcome(), frmUserLogin::Result::None);
            QCOMPARE(login.FailedAttempts(), short(0));
            QVERIFY(ServerDataConnection::SessionToken().isEmpty());
            QVERIFY(OperatorNo().isEmpty());
            // a user with the upload right is let in, and told what mends the update
            rec->clear();
            logIn(login, QStringLiteral("E0009"), QStringLiteral("boss"));
            QCOMPARE(login.Outcome(), frmUserLogin::Result::LoggedIn);
            QCOMPARE(rec->texts(), QStringList{modMain::UpdateFailedAdminTodo(attempt->reason)});
            testdb::logout();
        }
        QCOMPARE(updaterStarts(), 1);

        // replaced by another upload of the same version: tried afresh
        setVersion(QStringLiteral("6"), QStringLiteral("second"));
        {
            frmUserLogin login;
            QVERIFY(!login.Load());
            QTRY_COMPARE_WITH_TIMEOUT(updaterStarts(), 2, 120000); // a process of its own
        }
        // withdrawn (the database back at this program's revision): nothing to do, the record goes
        setVersion(QStringLiteral("5"));
        rec->clear();
        frmUserLogin login;
        QVERIFY(login.Load());
        QVERIFY(!login.UpdateFailed());
        QCOMPARE(rec->texts(), QStringList{});
        QVERIFY(!tav::updateattempt::read(folder.path()));
    }

    void attempts_data()
    {
        QTest::addColumn<bool>("skin");
        QTest::addColumn<QStringList>("tries"); // "user/password"; the last one may succeed
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("messages");
        // an unknown user and a wrong password are told alike
        const QString wrong = QStringLiteral("用户E0001不存在或密码不正确！");
        const QString unknown = QStringLiteral("用户NOBODY不存在或密码不正确！");
        const QString three = SetData::GetResourceText(10003);
        QTest::newRow("three failures end the program")
            << false << QStringList{"E0001/x", "NOBODY/pw1", "E0001/PW1"} << int(frmUserLogin::Result::Failed)
            << QStringList{wrong, unknown, wrong, three};
        QTest::newRow("three failures in the skin look")
            << true << QStringList{"E0001/x", "E0001/y", "E0001/z"} << int(frmUserLogin::Result::Failed)
            << QStringList{wrong, wrong, wrong, three};
        QTest::newRow("third attempt succeeds, lower case and blanks")
            << false << QStringList{"E0001/x", "E0001/y", "e0001/pw1  "} << int(frmUserLogin::Result::LoggedIn)
            << QStringList{wrong, wrong};
        QTest::newRow("skin look logs in") << true << QStringList{"e0001/pw1"} << int(frmUserLogin::Result::LoggedIn)
                                           << QStringList{};
    }
    // The windows before the main window open wholly on the screen: the login (its plain look and a
    // skin) and the splash (the settings editor: tst_config); and the updater the login starts opens centred over
    // the login window where it stands on the screen, not where it stood before it was placed.
    void windowsBeforeTheMainWindowOpenOnTheScreen()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const auto onScreen = [&](QWidget* w, const char* what) {
            QVERIFY2(area.contains(w->frameGeometry()), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5")
                                                                       .arg(QLatin1String(what))
                                                                       .arg(w->frameGeometry().x())
                                                                       .arg(w->frameGeometry().y())
                                                                       .arg(w->frameGeometry().width())
                                                                       .arg(w->frameGeometry().height())));
        };
        writeUpdater();
        setVersion(QStringLiteral("6"));
        tav::ScopedRecordingDialogs rec;
        QRect loginPlace;
        {
            frmUserLogin login;
            QVERIFY(!login.Load());
            loginPlace = login.frameGeometry();
            onScreen(&login, "login");
        }
        QTRY_COMPARE_WITH_TIMEOUT(updaterStarts(), 1, 120000); // a process of its own
        QFile place(folder.filePath(QStringLiteral("place.log")));
        QVERIFY(place.open(QIODevice::ReadOnly));
        const QStringList over = QString::fromLatin1(place.readAll()).trimmed().split(u',');
        QCOMPARE(over.size(), 4);
        // the login's place once it was centred on the screen
        QCOMPARE(QRect(over[0].toInt(), over[1].toInt(), over[2].toInt(), over[3].toInt()), loginPlace);
        QCOMPARE(loginPlace, tav::placeWithin(loginPlace.size(), {}, area));

        setVersion(QStringLiteral("5"));
        for (const bool skin : {false, true}) {
            if (skin)
                writeSkin({QStringLiteral("loginpicture_name=login.png")}, QStringLiteral("login.png"));
            frmUserLogin login;
            QVERIFY(login.Load());
            login.show();
            onScreen(&login, skin ? "skinned login" : "login");
        }
        onScreen(frmSplash::instance(), "splash");
        frmSplash::CloseSplash();
    }

    // After an update the login shows the number of the user who was logging in when it was asked
    // for, and waits for his password; the start after that starts empty again.
    void userNumberKeptOverTheUpdate()
    {
        writeUpdater();
        setVersion(QStringLiteral("5"));
        tav::ScopedRecordingDialogs rec;
        {
            frmUserLogin login;
            QVERIFY(login.Load());
            login.show();
            setVersion(QStringLiteral("6"));
            logIn(login, QStringLiteral("e0001"), QStringLiteral("pw1"));
            QCOMPARE(login.Outcome(), frmUserLogin::Result::UpdateForced);
        }
        QTRY_COMPARE_WITH_TIMEOUT(updaterStarts(), 1, 120000); // a process of its own
        // the update installed: this program is the version the server holds
        setVersion(QStringLiteral("5"));
        {
            frmUserLogin login;
            QVERIFY(login.Load());
            login.show();
            QVERIFY(QTest::qWaitForWindowActive(&login));
            QCOMPARE(box(&login, "txtUser_ID")->text(), QStringLiteral("e0001"));
            QTRY_VERIFY(box(&login, "txtPassword")->hasFocus());
            QVERIFY(user::typeHere(QStringLiteral("pw1")));
            QVERIFY(user::press(Qt::Key_Return));
            QCOMPARE(login.Outcome(), frmUserLogin::Result::LoggedIn);
            QCOMPARE(OperatorNo(), QStringLiteral("E0001"));
            testdb::logout();
        }
        frmUserLogin next;
        QVERIFY(next.Load());
        QCOMPARE(box(&next, "txtUser_ID")->text(), QString());
    }

    void attempts()
    {
        QFETCH(bool, skin);
        QFETCH(QStringList, tries);
        QFETCH(int, result);
        QFETCH(QStringList, messages);
        if (skin)
            writeSkin({"loginpicture_name=face.png"}, QStringLiteral("face.png"));
        tav::ScopedRecordingDialogs rec;
        frmUserLogin login;
        QVERIFY(login.Load());
        QCOMPARE(login.SkinApplied(), skin);
        login.show();
        QLineEdit* userBox = box(&login, skin ? "txtuser" : "txtUser_ID");
        QLineEdit* password = box(&login, skin ? "txtPsw" : "txtPassword");
        for (const QString& t : tries) {
            QVERIFY(user::type(userBox, t.section(u'/', 0, 0)));
            QVERIFY(user::type(password, t.section(u'/', 1)));
            if (skin)
                QVERIFY(user::press(Qt::Key_Return)); // Enter in the password box logs in
            else
                QVERIFY(user::click(button(&login, "cmdsure")));
        }
        QCOMPARE(int(login.Outcome()), result);
        QCOMPARE(rec->texts(), messages);
        if (result == int(frmUserLogin::Result::Failed)) {
            QCOMPARE(rec->shown.back().request.title, modMain::DefaultTitle()); // the program's one title
            QCOMPARE(rec->shown.back().request.icon, tav::MsgIcon::Critical);
            QCOMPARE(login.FailedAttempts(), short(3));
            QVERIFY(OperatorNo().isEmpty());
            QVERIFY(ServerDataConnection::SessionToken().isEmpty());
            return;
        }
        QCOMPARE(OperatorNo(), QStringLiteral("E0001"));
        QCOMPARE(modMain::State().OperatorName, QStringLiteral("张三"));
        QCOMPARE(modMain::State().OperatorRoleName, QStringLiteral("营业员"));
        QCOMPARE(modMain::State().OperatorDeptName, QStringLiteral("总部"));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(modMain::State().LoginTime).hasMatch());
        // the session now travels with every call
        auto rights = SharedDataAccessor()->ExecuteProcedureOnly(
            QStringLiteral("SP_RIGHT_QUERY"), {QStringLiteral("empl_no"), OperatorNo(), QStringLiteral("model_no"),
                                               QStringLiteral("frmGoodsSale")});
        QVERIFY2(rights && rights->count() == 1, qPrintable(tav::Err::current().description));
    }

    void loginAnswerHoldsNoPassword()
    {
        for (const QString& pw : {testdb::env().adminPassword, QStringLiteral("wrong")}) {
            auto rs = SharedDataAccessor()->ExecuteProcedureOnly(
                QStringLiteral("sp_user_login"), {QStringLiteral("user_id"), QStringLiteral("ADMIN"),
                                                  QStringLiteral("password"), pw});
            QVERIFY(rs && rs->count() == 1);
            for (int i = 0; i < rs->fieldCount(); ++i)
                QVERIFY2(rs->field(i).name == u"password_ok" || !rs->field(i).name.contains(u"password"),
                         qPrintable(rs->field(i).name));
        }
    }

    void heldBackUserIsToldForHowLong()
    {
        // five failures on record from this till (other windows' logins, logged as the server logs
        // them, with this workstation's address): the right password is held back too
        for (int i = 0; i < 5; ++i) {
            auto rs = SharedDataAccessor()->ExecuteProcedureOnly(
                QStringLiteral("sp_user_login"), {QStringLiteral("user_id"), QStringLiteral("E0001"),
                                                  QStringLiteral("password"), QStringLiteral("guess%1").arg(i)});
            QVERIFY(rs && rs->count() == 1 && rs->value(0, QStringLiteral("held_minutes")).toInt() == 0);
        }
        tav::ScopedRecordingDialogs rec;
        frmUserLogin login;
        QVERIFY(login.Load());
        login.show();
        QVERIFY(user::type(box(&login, "txtUser_ID"), QStringLiteral("e0001")));
        QVERIFY(user::type(box(&login, "txtPassword"), QStringLiteral("pw1")));
        QVERIFY(user::click(button(&login, "cmdsure")));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("用户e0001登录失败次数过多，请15分钟后再试！")});
        QCOMPARE(login.Outcome(), frmUserLogin::Result::None);
        QCOMPARE(login.FailedAttempts(), short(1));
        QVERIFY(ServerDataConnection::SessionToken().isEmpty());
        // once the failures are old enough the same entry logs in
        QVERIFY(testdb::superExec(db, QStringLiteral("update tbLoginLog set at = at - interval '1 hour'")).ok);
        QVERIFY(user::type(box(&login, "txtPassword"), QStringLiteral("pw1")));
        QVERIFY(user::click(button(&login, "cmdsure")));
        QCOMPARE(login.Outcome(), frmUserLogin::Result::LoggedIn);
    }

    // Another connection of this workstation holds this user's login turn (a login call in a transaction
    // left open): the login waits about a second and says in Chinese that the server is busy, then works
    // once the turn is free.
    void aHeldLoginTurnSaysTheServerIsBusy()
    {
        auto holder = testdb::clientConnection(db, QString());
        QVERIFY(holder->exec(QStringLiteral("begin")).ok);
        QVERIFY(holder->exec(QStringLiteral("select count(*) from sp_user_login('E0001', 'a guess', 'ws')")).ok);
        tav::ScopedRecordingDialogs rec;
        frmUserLogin login;
        QVERIFY(login.Load());
        login.show();
        logIn(login, QStringLiteral("E0001"), QStringLiteral("pw1"));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("服务器繁忙，请稍后再试！")});
        QCOMPARE(login.Outcome(), frmUserLogin::Result::None);
        QCOMPARE(login.FailedAttempts(), short(0)); // no password was compared
        QVERIFY(ServerDataConnection::SessionToken().isEmpty());
        QVERIFY(holder->exec(QStringLiteral("rollback")).ok);
        QVERIFY(user::type(box(&login, "txtPassword"), QStringLiteral("pw1")));
        QVERIFY(user::click(button(&login, "cmdsure")));
        QCOMPARE(login.Outcome(), frmUserLogin::Result::LoggedIn);
        QVERIFY(testdb::superExec(db, QStringLiteral("delete from tbLoginLog")).ok);
    }

    void escapeCancels()
    {
        tav::ScopedRecordingDialogs rec;
        frmUserLogin login;
        QVERIFY(login.Load());
        login.show();
        modMain::State().LoginCancelled = false;
        QVERIFY(user::focus(box(&login, "txtPassword")));
        QVERIFY(user::press(Qt::Key_Escape));
        QCOMPARE(login.Outcome(), frmUserLogin::Result::Cancelled);
        QVERIFY(modMain::State().LoginCancelled);
        QVERIFY(!login.isVisible());
    }

    void passwordMaskToggles()
    {
        writeSkin({"loginpicture_name=face.png"}, QStringLiteral("face.png"));
        frmUserLogin login;
        QVERIFY(login.Load());
        login.show();
        QVERIFY(user::doubleClick(box(&login, "txtPsw")));
        QCOMPARE(box(&login, "txtPsw")->echoMode(), QLineEdit::Normal);
        QCOMPARE(box(&login, "txtPassword")->echoMode(), QLineEdit::Password);
    }

    void skinLayout()
    {
        // no width: the picture's own (300); places in twips, a missing one keeps the design place
        writeSkin({"loginpicture_name= face.png ", "loginpicture_height=250px", "loginuser_left=1500",
                   "loginuser_top=300", "loginsure_left=abc"},
                  QStringLiteral("face.png"));
        frmUserLogin login;
        QVERIFY(login.Load());
        QVERIFY(login.SkinApplied());
        QCOMPARE(login.size(), QSize(300, 250));
        QCOMPARE(box(&login, "txtuser")->pos(), QPoint(100, 20));
        QCOMPARE(box(&login, "txtPsw")->pos(), QPoint(184, 192));
        QCOMPARE(button(&login, "cmdlogin")->pos(), QPoint(136, 232));

        writeSkin({"loginpicture_name=gone.png"}, QString());
        frmUserLogin broken;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, broken.Load());
    }

    void passwordChange()
    {
        QVERIFY(!testdb::login(QStringLiteral("E0004"), QStringLiteral("pw4")).isEmpty());
        SetOperatorNo(QStringLiteral("E0004"));
        const QString before = hashOf(QStringLiteral("E0004"));
        struct Case
        {
            const char* old;
            const char* first;
            const char* second;
            QString message;
            bool changed;
        };
        const Case cases[] = {
            {"wrong", "n4", "n4", SetData::GetResourceText(31001), false},
            {"pw4", "n4", "N4", SetData::GetResourceText(31002), false},
            {"pw4", "", "", QStringLiteral("新密码不能为空！"), false},
            {" pw4 ", "n4", "n4", SetData::GetResourceText(31003), true},
        };
        for (const Case& c : cases) {
            tav::ScopedRecordingDialogs rec;
            frmPassword dialog;
            dialog.show();
            QVERIFY(user::type(box(&dialog, "txtOldUser_password"), QString::fromUtf8(c.old)));
            QVERIFY(user::type(newPasswordBox(&dialog, 0), QString::fromUtf8(c.first)));
            QVERIFY(user::type(newPasswordBox(&dialog, 1), QString::fromUtf8(c.second)));
            QVERIFY(user::click(button(&dialog, "cmdsure")));
            QCOMPARE(rec->texts(), QStringList{c.message});
            QCOMPARE(dialog.result() == QDialog::Accepted, c.changed);
            QCOMPARE(hashOf(QStringLiteral("E0004")) != before, c.changed);
        }
        // the server refuses a change with a wrong old password even when a client skips its own check:
        // it answers ok 0, changes nothing and counts the failure like a wrong login
        const QString changed = hashOf(QStringLiteral("E0004"));
        auto failures = [&] {
            return testdb::superExec(db, QStringLiteral("select count(*) from tbLoginLog "
                                                        "where user_id = 'E0004' and ok = 0"))
                .rows->value(0, 0).toLongLong();
        };
        const qlonglong failedBefore = failures();
        auto rs = SharedDataAccessor()->ExecuteProcedureOnly(
            QStringLiteral("sp_password_change"), {QStringLiteral("user_id"), QStringLiteral("E0004"),
                                                   QStringLiteral("password"), QStringLiteral("x9"),
                                                   QStringLiteral("old_password"), QStringLiteral("pw4")});
        QVERIFY2(rs && rs->count() == 1, qPrintable(tav::Err::current().description));
        QCOMPARE(rs->value(0, QStringLiteral("ok")).toInt(), 0);
        QCOMPARE(hashOf(QStringLiteral("E0004")), changed);
        QCOMPARE(failures(), failedBefore + 1);
        testdb::logout();
        QVERIFY(!testdb::login(QStringLiteral("E0004"), QStringLiteral("n4")).isEmpty());
    }

    void supervisor_data()
    {
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("sure");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<long>("message"); // 0: none
        QTest::newRow("supervisor with the right") << "e0009" << "boss" << "allow_data" << true << true << 0L;
        QTest::newRow("another right the role holds, blanks around") << "E0009" << " boss " << "allow_run" << true << true << 0L;
        QTest::newRow("wrong password") << "E0009" << "Boss" << "allow_data" << true << false << 52001L;
        QTest::newRow("unknown employee") << "E0404" << "boss" << "allow_data" << true << false << 52001L;
        QTest::newRow("role lacks the right") << "E0001" << "pw1" << "allow_data" << true << false << 52002L;
        QTest::newRow("no such rights column") << "E0009" << "boss" << "allow_bogus" << true << false << 52003L;
        QTest::newRow("empty user number") << "" << "boss" << "allow_data" << true << false << 0L;
        QTest::newRow("cancelled") << "E0009" << "boss" << "allow_data" << false << false << 0L;
    }
    void supervisor()
    {
        QFETCH(QString, employee);
        QFETCH(QString, password);
        QFETCH(QString, right);
        QFETCH(bool, sure);
        QFETCH(bool, granted);
        QFETCH(long, message);
        QVERIFY(!testdb::login(QStringLiteral("E0001"), QStringLiteral("pw1")).isEmpty());
        tav::ScopedRecordingDialogs rec;
        rec->dialogActions.push_back([&](QDialog& dialog) {
            if (!employee.isEmpty())
                QVERIFY(user::type(box(&dialog, "txtUserNo"), employee));
            QVERIFY(user::type(box(&dialog, "txtPassword"), password));
            QVERIFY(user::click(button(&dialog, sure ? "cmdsure" : "cmdCancel1")));
        });
        frmCheckUser& dialog = frmCheckUser::instance();
        QCOMPARE(frmCheckUser::CheckUserAuth(QStringLiteral("frmGoodsSale"), right), granted);
        QCOMPARE(rec->dialogsShown, QStringList{QStringLiteral("frmCheckUser")});
        QCOMPARE(rec->texts(), message ? QStringList{SetData::GetResourceText(message)} : QStringList{});
        // the next call starts with empty boxes
        QVERIFY(box(&dialog, "txtUserNo")->text().isEmpty());
        QVERIFY(box(&dialog, "txtPassword")->text().isEmpty());
    }
};

QTEST_MAIN(TestShellLogin)
#include "tst_shell_login.moc"
