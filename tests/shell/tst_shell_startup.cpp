// The start-up from a cold program folder to the login window, and the connection file it reads.

#include "ConfigFile.h"
#include "ConnectionFailure.h"
#include "ConnectionFile.h"
#include "DataAccessor.h"
#include "ErrorState.h"
#include "MessageSeam.h"
#include "SetData.h"
#include "TestDb.h"
#include "UserInput.h"
#include "OperatorNo.h"
#include "frmUserLogin.h"
#include "modMain.h"

#include <QLineEdit>
#include <QPushButton>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using modMain::StartOutcome;
Q_DECLARE_METATYPE(modMain::StartOutcome)

namespace {

// Answers boxes as the recorder does, and types "user/password" attempts into the login window.
class TypingDialogs : public tav::RecordingDialogs
{
public:
    QStringList tries;
    int exec(QDialog& dialog) override
    {
        dialogsShown << dialog.objectName();
        auto* login = qobject_cast<frmUserLogin*>(&dialog);
        if (!login)
            return QDialog::Rejected;
        login->show();
        for (const QString& t : std::as_const(tries)) {
            if (login->Outcome() != frmUserLogin::Result::None)
                break;
            // a failed step has failed the test already; the login then ends as cancelled
            if (!user::type(login, QStringLiteral("txtUser_ID"), t.section(u'/', 0, 0))
                || !user::type(login, QStringLiteral("txtPassword"), t.section(u'/', 1))
                || !user::click(login, QStringLiteral("cmdsure")))
                return QDialog::Rejected;
        }
        return login->result();
    }
};

const char* const kFixture = R"SQL(
insert into tbRole values ('R02', '营业员', '');
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, dept_level, dept_level1, role_no) values
  ('E0001', '张三', crypt('pw1', gen_salt('bf', 4)), 'D010101', 'D0101', 'D01', 'R02');
)SQL";

} // namespace

class TestShellStartup : public QObject
{
    Q_OBJECT
    QString db;
    // the start-up's single-instance lock of this run: a folder of its own, open to every user as /tmp is
    // (a test reads as "nobody" for a while), so that another test run of the same user never meets it
    QTemporaryDir lockDir;

    QString instanceLock() const { return lockDir.filePath(QStringLiteral("tst_shell_startup.lock")); }

    // Tavaro_main in a program folder of its own, beside the build (one file system: the program is
    // linked in, not copied); its path, empty when it could not be put there.
    static QString linkProgram(const QTemporaryDir& folder)
    {
        const QFileInfo built(QStringLiteral(TAVARO_MAIN_PROGRAM));
        const QString program = folder.filePath(built.fileName());
        if (::link(QFile::encodeName(built.absoluteFilePath()).constData(), QFile::encodeName(program).constData()) != 0
            && !QFile::copy(built.absoluteFilePath(), program))
            return {};
        for (const QFileInfo& lib : QDir(built.absolutePath()).entryInfoList({QStringLiteral("*.so")}, QDir::Files))
            if (!QFile::link(lib.absoluteFilePath(), folder.filePath(lib.fileName())))
                return {};
        return program;
    }

    // The environment of such a program: no display, and its one-instance lock of its own (a
    // Tavaro_main another test run starts meanwhile, another checkout's as the same user, must not
    // find this one running and end at once).
    static QProcessEnvironment programEnvironment(const QTemporaryDir& folder)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("TAVARO_SCREENSHOT"));
        const QString runtime = folder.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        return env;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(lockDir.isValid());
        QVERIFY(QFile::setPermissions(lockDir.path(), QFileDevice::Permissions(0x7777)));
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kFixture), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
    }

    void loginThroughStartUp_data()
    {
        QTest::addColumn<QStringList>("tries");
        QTest::addColumn<StartOutcome>("outcome");
        QTest::addColumn<QStringList>("messages");
        const QString wrong = QStringLiteral("用户E0001不存在或密码不正确！");
        QTest::newRow("three wrong passwords end at once")
            << QStringList{"E0001/a", "E0001/b", "E0001/c"} << StartOutcome::LoginFailed
            << QStringList{wrong, wrong, wrong, SetData::GetResourceText(10003)};
        QTest::newRow("good login, no main window yet")
            << QStringList{"E0001/a", "e0001/pw1"} << StartOutcome::NoMainWindow
            << QStringList{wrong, SetData::GetResourceText(10008)};
    }
    void loginThroughStartUp()
    {
        QFETCH(QStringList, tries);
        QFETCH(StartOutcome, outcome);
        QFETCH(QStringList, messages);
        QTemporaryDir dir;
        QVERIFY(modMain::WriteConnectionFile(dir.filePath(QStringLiteral("Tavaro_config.dat")),
                                             {{"Server", testdb::serverAddress()},
                                              {"UserID", testdb::env().clientUser},
                                              {"Psw", testdb::env().clientPassword},
                                              {"DBName", db}}));
        SetOperatorNo(QString());
        auto seam = std::make_unique<TypingDialogs>();
        TypingDialogs* rec = seam.get();
        rec->tries = tries;
        auto previous = tav::setDialogs(std::move(seam));
        ReleaseSharedDataAccessor();
        const StartOutcome got = modMain::Main({dir.filePath(QStringLiteral("Tavaro_main")),
                                                instanceLock()});
        const QStringList texts = rec->texts();
        tav::setDialogs(std::move(previous));
        QCOMPARE(got, outcome);
        QCOMPARE(texts, messages);
        QCOMPARE(modMain::EndsAtOnce(got), outcome == StartOutcome::LoginFailed);
        QCOMPARE(OperatorNo(), outcome == StartOutcome::NoMainWindow ? QStringLiteral("E0001") : QString());
        modMain::Shutdown();
        QVERIFY(ServerDataConnection::SessionToken().isEmpty());
    }

    // Without a connection the till is told why, in the words the settings editor's test gives, and
    // whom to call; no settings editor is handed to whoever started it.
    void startUp_data()
    {
        QTest::addColumn<QString>("file");    // "", "good", "closed port", "no DBName", "missing DBName", "wrong password"
        QTest::addColumn<bool>("otherInstance");
        QTest::addColumn<StartOutcome>("outcome");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("dialog");
        const auto refused = [](tav::ConnectionFailure why) {
            return QStringList{SetData::FillPlaceholders(SetData::GetResourceText(10011), {tav::connectionFailureText(why)})};
        };
        QTest::newRow("no connection file") << "" << false << StartOutcome::NoConfigFile
                                            << QStringList{SetData::GetResourceText(10001)} << "";
        QTest::newRow("closed port") << "closed port" << false << StartOutcome::ConnectionRefused
                                     << refused(tav::ConnectionFailure::Refused) << "";
        QTest::newRow("the till's password changed") << "wrong password" << false << StartOutcome::ConnectionRefused
                                                     << refused(tav::ConnectionFailure::Login) << "";
        // the database named and missing is said as that; a file that names none says so
        QStringList noneNamed{SetData::FillPlaceholders(
            SetData::GetResourceText(10011),
            {QStringLiteral("连接配置文件没有写数据库名（DBName），程序按数据库“Tavaro”连接，而服务器上没有这个数据库")})};
        QTest::newRow("empty DBName means Tavaro") << "no DBName" << false << StartOutcome::ConnectionRefused << noneNamed << "";
        QTest::newRow("a database the server lacks") << "missing DBName" << false << StartOutcome::ConnectionRefused
                                                     << refused(tav::ConnectionFailure::NoDatabase) << "";
        QTest::newRow("good file: the login window")
            << "good" << false << StartOutcome::LoginCancelled << QStringList{} << "frmUserLogin";
        QTest::newRow("second instance is told the program runs")
            << "good" << true << StartOutcome::SecondInstance << QStringList{SetData::GetResourceText(10010)} << "";
    }
    void startUp()
    {
        QFETCH(QString, file);
        QFETCH(bool, otherInstance);
        QFETCH(StartOutcome, outcome);
        QFETCH(QStringList, messages);
        QFETCH(QString, dialog);

        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("Tavaro_main"));
        const QString cfg = dir.filePath(QStringLiteral("Tavaro_config.dat"));
        const QString server = file == u"closed port" ? QStringLiteral("127.0.0.1,1") : testdb::serverAddress();
        if (!file.isEmpty())
            QVERIFY(modMain::WriteConnectionFile(cfg, {{"Server", server},
                                                       {"UserID", testdb::env().clientUser},
                                                       {"Psw", file == u"wrong password" ? QStringLiteral("not-its-password")
                                                                                         : testdb::env().clientPassword},
                                                       {"DBName", file == u"no DBName"        ? QString()
                                                                  : file == u"missing DBName" ? QStringLiteral("no_such_shop")
                                                                                              : db}}));
        QLockFile other(dir.filePath(QStringLiteral("instance.lock")));
        if (otherInstance)
            QVERIFY(other.tryLock(0));
        const QString lock = otherInstance ? dir.filePath(QStringLiteral("instance.lock"))
                                           : instanceLock();

        tav::ScopedRecordingDialogs rec;
        ReleaseSharedDataAccessor();
        modMain::State().LoginCancelled = false;
        const StartOutcome got = modMain::Main({program, lock});
        QCOMPARE(got, outcome);
        QCOMPARE(rec->texts(), messages);
        for (const auto& shown : rec->shown) {
            // the program's one title: the company's name once the database gave it
            QCOMPARE(shown.request.title, otherInstance ? SetData::MessageTitle() : QStringLiteral("Tavaro Information"));
            // a failure is an error; being told the program already runs is a notice
            QCOMPARE(shown.request.icon, otherInstance ? tav::MsgIcon::Information : tav::MsgIcon::Critical);
        }
        QCOMPARE(rec->dialogsShown, dialog.isEmpty() ? QStringList{} : QStringList{dialog});
        QCOMPARE(modMain::State().CfgFilePath, cfg);
        if (file == u"no DBName")
            QCOMPARE(modMain::State().CfgDbName, QStringLiteral("Tavaro"));
        if (file == u"good") {
            // the company name titles every box from the connection on
            QCOMPARE(SetData::MessageTitle(), QStringLiteral("Tavaro 珠宝"));
            QCOMPARE(modMain::State().LoginCancelled, !otherInstance);
        }
        QCOMPARE(modMain::EndsAtOnce(got), got != StartOutcome::LoginCancelled);
    }

    // A connection file left owned by root with mode 0600: the till's user is told which file he cannot
    // read, the settings editor does not open on it as if it were empty, and the program ends.
    void unreadableConnectionFile()
    {
        QTemporaryDir dir;
        const QString cfg = dir.filePath(QStringLiteral("Tavaro_config.dat"));
        QVERIFY(modMain::WriteConnectionFile(cfg, {{"Server", testdb::serverAddress()},
                                                   {"UserID", testdb::env().clientUser},
                                                   {"Psw", testdb::env().clientPassword},
                                                   {"DBName", db}}));
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        ::chmod(QFile::encodeName(cfg).constData(), 0);
        tav::ScopedRecordingDialogs rec;
        ReleaseSharedDataAccessor();
        StartOutcome got;
        QString user;
        {
            // a root test process reads as "nobody" meanwhile, as the till's user reads root's file
            const bool dropped = ::geteuid() == 0 && ::seteuid(65534) == 0;
            user = modMain::CurrentUserName();
            got = modMain::Main({dir.filePath(QStringLiteral("Tavaro_main")),
                                 instanceLock()});
            if (dropped && ::seteuid(0) != 0)
                qFatal("cannot take back the test's user");
        }
        QFile::setPermissions(cfg, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(got, StartOutcome::ConfigUnreadable);
        QVERIFY(modMain::EndsAtOnce(got));
        QCOMPARE(rec->texts(), QStringList{SetData::FillPlaceholders(SetData::GetResourceText(32010),
                                                                     {QDir::toNativeSeparators(cfg), user})});
        QCOMPARE(rec->shown.front().request.icon, tav::MsgIcon::Critical);
        QCOMPARE(rec->dialogsShown, QStringList{});
        QVERIFY(QFileInfo::exists(cfg));
    }

    // Tavaro_main itself, started from a program folder of its own and ended by a signal while its
    // start-up waits on the "no connection" question: its working database goes with it. The start
    // removed the file a dead run left, and kept the one a running run holds.
    void signalLeavesNoWorkingDatabase_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void signalLeavesNoWorkingDatabase()
    {
        QFETCH(int, signal);
        QTemporaryDir folder(QDir::currentPath() + QStringLiteral("/program-XXXXXX"));
        QVERIFY(folder.isValid());
        const QString program = linkProgram(folder);
        QVERIFY(!program.isEmpty());
        QVERIFY(modMain::WriteConnectionFile(folder.filePath(QStringLiteral("Tavaro_config.dat")),
                                             {{"Server", QStringLiteral("127.0.0.1,1")}, {"UserID", "u"}, {"DBName", "d"}}));
        // a dead run's file and a running run's, both older than a minute
        const auto oldFile = [&folder](const char* name) {
            const QString path = folder.filePath(QString::fromLatin1(name));
            const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY, 0600);
            const utimbuf old{std::time(nullptr) - 600, std::time(nullptr) - 600};
            ::utime(QFile::encodeName(path).constData(), &old);
            return fd;
        };
        ::close(oldFile("123.db"));
        const int held = oldFile("456.db");
        QVERIFY(held >= 0 && ::flock(held, LOCK_EX) == 0);

        QProcess run;
        run.setProcessEnvironment(programEnvironment(folder));
        run.start(program, {});
        QVERIFY(run.waitForStarted(120000));
        const auto workingFiles = [&folder] {
            QStringList files = QDir(folder.path()).entryList({QStringLiteral("*.db")}, QDir::Files);
            files.removeAll(QStringLiteral("456.db"));
            return files;
        };
        // the dead run's file goes before the run's own comes
        QTRY_VERIFY_WITH_TIMEOUT(workingFiles().size() == 1 && !workingFiles().contains(QStringLiteral("123.db")), 300000);
        QTest::qWait(300);
        QCOMPARE(run.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(run.processId()), signal);
        QVERIFY(run.waitForFinished(120000));
        QCOMPARE(run.exitStatus(), QProcess::CrashExit);
        QCOMPARE(workingFiles(), QStringList{});
        QVERIFY(QFileInfo::exists(folder.filePath(QStringLiteral("456.db"))));
        ::close(held);
    }

    // Tavaro_main logged in against a shop database holds 批发单 PF00000001 for 修改 (the lock its
    // session takes, put in place here). Alive and idle, it keeps the bill past every lifetime: its
    // heartbeat renews the lock two hours on. Ended by a signal, it ends as 退出 does: its session is
    // gone and another user's 修改 of the bill goes through at once. Killed outright (its connection
    // gone with it), it loses the bill within the seconds the server gives a silent program.
    void aProgramsBillsDieWithIt_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGKILL") << int(SIGKILL);
    }
    void aProgramsBillsDieWithIt()
    {
        QFETCH(int, signal);
        const QString shop = testdb::createDatabase(QStringLiteral("demo"));
        // a password the login window's box takes whole
        QVERIFY(testdb::superScript(shop, QStringLiteral("update tbParam set key_value = '3' where key_id = 'lockAliveSeconds';"
                                                         "update tbEmployee set password_hash = crypt('pw2', gen_salt('bf', 4)) "
                                                         "where empl_no = 'E0002'")));
        QTemporaryDir folder(QDir::currentPath() + QStringLiteral("/program-XXXXXX"));
        QVERIFY(folder.isValid());
        const QString program = linkProgram(folder);
        QVERIFY(!program.isEmpty());
        QVERIFY(modMain::WriteConnectionFile(folder.filePath(QStringLiteral("Tavaro_config.dat")),
                                             {{"Server", testdb::serverAddress()},
                                              {"UserID", testdb::env().clientUser},
                                              {"Psw", testdb::env().clientPassword},
                                              {"DBName", shop}}));
        QProcess run;
        QProcessEnvironment env = programEnvironment(folder);
        // the clerk who made the bill logs in as she would (the start-up's login hook types it)
        env.insert(QStringLiteral("TAVARO_SCREENSHOT"), folder.filePath(QStringLiteral("shown.png")));
        env.insert(QStringLiteral("TAVARO_SCREENSHOT_USER"), QStringLiteral("E0002"));
        env.insert(QStringLiteral("TAVARO_SCREENSHOT_PASSWORD"), QStringLiteral("pw2"));
        run.setProcessEnvironment(env);
        run.start(program, {});
        QVERIFY(run.waitForStarted(120000));
        const auto value = [&shop](const QString& sql) { return testdb::superValue(shop, sql).toString(); };
        QTRY_VERIFY_WITH_TIMEOUT(value(QStringLiteral("select count(*) from tbSession where empl_no = 'E0002'")) == u"1", 300000);
        QVERIFY(testdb::superExec(shop, QStringLiteral("insert into tbDistributed (model_name, bill_no, operator, session_hash, lock_time) "
                                                       "select 'GoodsWholesale', 'PF00000001', s.empl_no, s.token_hash, now() "
                                                       "from tbSession s where s.empl_no = 'E0002'")).ok);

        // another user at head office
        QCOMPARE(testdb::connectShared(shop), 1);
        QVERIFY(!testdb::login(QStringLiteral("ADMIN"), testdb::env().adminPassword).isEmpty());
        const auto edit = [] {
            auto rs = SharedDataAccessor()->ExecuteProcedureOnly(
                QStringLiteral("sp_distributed_limit"),
                {"model_name", "GoodsWholesale", "bill_no", "PF00000001", "operate_mode", 0, "operator", QString()});
            return !rs ? QStringLiteral("ERR ") + tav::Err::current().description
                       : rs->count() ? rs->value(0, QStringLiteral("empl_name")).toString() : QString();
        };
        const auto cleanup = qScopeGuard([this] {
            testdb::logout();
            testdb::connectShared(db);
        });

        // two hours at the window: the heartbeat keeps alive what the clock would have ended
        QVERIFY(testdb::superScript(shop, QStringLiteral(
            "update tbSession set seen_at = seen_at - interval '2 hours', created_at = created_at - interval '2 hours';"
            "update tbDistributed set lock_time = lock_time - interval '2 hours'")));
        QTRY_VERIFY_WITH_TIMEOUT(value(QStringLiteral("select count(*) from tbSession where empl_no = 'E0002' "
                                                      "and seen_at > now() - interval '1 minute'")) == u"1", 30000);
        QCOMPARE(edit(), QStringLiteral("林小燕"));

        QCOMPARE(run.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(run.processId()), signal);
        QVERIFY(run.waitForFinished(120000));
        QCOMPARE(run.exitStatus(), QProcess::CrashExit);
        if (signal == SIGTERM) {
            QCOMPARE(value(QStringLiteral("select count(*) from tbSession where empl_no = 'E0002'")), QStringLiteral("0"));
            QCOMPARE(edit(), QString());
        } else {
            // no word from the program any more: the lock is free within a minute and a half at most
            QElapsedTimer waited;
            waited.start();
            QTRY_COMPARE_WITH_TIMEOUT(edit(), QString(), 90000);
            QVERIFY(waited.elapsed() < 90000);
        }
        QCOMPARE(value(QStringLiteral("select operator from tbDistributed")), QStringLiteral("ADMIN"));
        QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("*.db")}, QDir::Files).isEmpty(), signal == SIGTERM);
    }

    void configFilePath_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("path");
        QTest::newRow("main program") << "/opt/tavaro/Tavaro_main" << "/opt/tavaro/Tavaro_config.dat";
        QTest::newRow("other letter case") << "/opt/tavaro/tavaro_MAIN" << "/opt/tavaro/Tavaro_config.dat";
        QTest::newRow("another program file") << "/opt/tavaro/shop" << "/opt/tavaro/shop.dat";
        QTest::newRow("root folder, one separator") << "/shop" << "/shop.dat";
    }
    void configFilePath()
    {
        QFETCH(QString, program);
        QFETCH(QString, path);
        QCOMPARE(modMain::ConfigFilePath(program), path);
    }

    void connectionFileReadsBackIdentically()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Tavaro_config.dat"));
        // a file someone else left readable by everybody, holding a key the editor does not write
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
            QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        ConnectionFile kept = ConnectionFile::read(path);
        kept.setValue(QStringLiteral("Rserver"), QStringLiteral("r1"));
        QVERIFY(kept.write(path));

        const QHash<QString, QString> values = {
            {"Server", "db.shop.local,5432"}, {"UserID", "tavaro_client"}, {"Psw", "p@ss=word;'\"x密码"},
            {"DBName", "tavaro_shop"},        {"ImagePath", "/srv/图片 目录"},  {"ftppsw", "  padded  "},
            {"ImgType", "opserver"},          {"ServerMode", "Single"}};
        QVERIFY(modMain::WriteConnectionFile(path, values));

        for (auto it = values.cbegin(); it != values.cend(); ++it)
            QCOMPARE(modMain::ReadConfigValue(path, it.key()), it.value().trimmed());
        QCOMPARE(modMain::ReadConfigValue(path, QStringLiteral("Rserver")), QStringLiteral("r1"));
        QCOMPARE(modMain::ReadConfigValue(path, QStringLiteral("LabelProgram")), QString());
        QCOMPARE(modMain::ReadConfigValue(dir.filePath(QStringLiteral("missing.dat")), QStringLiteral("Server")),
                 QString());

        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                          | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFile::permissions(path) & others, QFile::Permissions());

        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        for (const char* plain : {"Data", "Server", "Psw", "tavaro_client", "tavaro_shop", "opserver"})
            QVERIFY2(!bytes.contains(plain), plain);
    }
};

QTEST_MAIN(TestShellStartup)
#include "tst_shell_startup.moc"
