// tavaro-config, the set-up scripts' writer of the connection file, run as a script runs it: the
// password comes on standard input or from the environment and the file is the one the command line
// wrote before; a password on the command line is refused and changes nothing; the usage names
// every key of the file.

#include "ConnectionFile.h"
#include "NotOwnFile.h"
#include "PgConnection.h"
#include "TestDb.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

namespace {

struct Run
{
    int code = -1;
    QByteArray out, err;
};

Run runTool(const QStringList& args, const QByteArray& input = {}, const QProcessEnvironment& env = {})
{
    QProcess tool;
    if (!env.isEmpty())
        tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(TAVARO_CONFIG_TOOL), args);
    // bounds a loaded machine keeps: the tool itself takes milliseconds
    tool.waitForStarted(120000);
    tool.write(input);
    tool.closeWriteChannel();
    tool.waitForFinished(120000);
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1, tool.readAllStandardOutput(),
            tool.readAllStandardError()};
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString kPassword = QStringLiteral("s3cret=with equals");

} // namespace

class TestConfigTool : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    // The file as the tool wrote it from its command line before ("Server=… UserID=… Psw=… DBName=…"):
    // the keys set in their order.
    QByteArray asBefore()
    {
        ConnectionFile f;
        f.setValue(QStringLiteral("Server"), QStringLiteral("db1,5433"));
        f.setValue(QStringLiteral("UserID"), QStringLiteral("tavaro_client"));
        f.setValue(QStringLiteral("Psw"), kPassword);
        f.setValue(QStringLiteral("DBName"), QStringLiteral("shop"));
        const QString path = dir.filePath(QStringLiteral("before.dat"));
        f.write(path);
        return bytesOf(path);
    }

private slots:
    void passwordFromStandardInputOrEnvironment_data()
    {
        QTest::addColumn<QStringList>("passing"); // how the password is passed
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("standard input") << QStringList{"--stdin"} << (QStringLiteral("Psw=") + kPassword + u'\n').toUtf8();
        QTest::newRow("standard input, CR LF, no last line end")
            << QStringList{"--stdin"} << (QStringLiteral("\r\nPsw=") + kPassword).toUtf8();
        QTest::newRow("environment") << QStringList{"--env", "Psw=SETUP_DB_PASSWORD"} << QByteArray();
    }
    void passwordFromStandardInputOrEnvironment()
    {
        QFETCH(QStringList, passing);
        QFETCH(QByteArray, input);
        const QString path = dir.filePath(QStringLiteral("Tavaro_config.dat"));
        QFile::remove(path);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SETUP_DB_PASSWORD"), kPassword);
        // the password where the command line had it: the tool takes its arguments in order
        const Run run = runTool(QStringList{path, "Server=db1,5433", "UserID=tavaro_client"} + passing
                                    + QStringList{"DBName=shop"},
                                input, env);
        QCOMPARE(run.code, 0);
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        QCOMPARE(bytesOf(path), asBefore());
        QCOMPARE(ConnectionFile::read(path).value(QStringLiteral("Psw")), kPassword);
        QCOMPARE(QFile(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }

    // A password on the command line, a key the file does not know (or spelt in another case), a key
    // without a value, a value its usage does not allow and an unset variable are refused, in the
    // usage's language; the file stays as it was.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("says");
        QTest::addColumn<QByteArray>("input"); // on the standard input, with --stdin
        QTest::newRow("password on the command line") << QStringList{"Psw=visible"} << "Psw is a password" << QByteArray();
        QTest::newRow("FTP password on the command line") << QStringList{"ftppsw=visible"} << "ftppsw is a password" << QByteArray();
        QTest::newRow("unknown key") << QStringList{"visible=x"} << "argument 1: not a key of the connection file" << QByteArray();
        QTest::newRow("key in another case") << QStringList{"server=db2"} << "keys are spelt exactly: Server" << QByteArray();
        QTest::newRow("unset variable") << QStringList{"--env", "Psw=TAVARO_NO_SUCH_VARIABLE"} << "is not set" << QByteArray();
        // --env names the key it was given, not only the variable; a key the file does not know is
        // refused before the variable is looked at
        QTest::newRow("unknown key from the environment")
            << QStringList{"--env", "Foo=HOME"} << "--env Foo=HOME: not a key of the connection file" << QByteArray();
        QTest::newRow("key in another case from the environment")
            << QStringList{"--env", "psw=TAVARO_NO_SUCH_VARIABLE"} << "--env psw=TAVARO_NO_SUCH_VARIABLE: not a key of the "
                                                                      "connection file (keys are spelt exactly: Psw)"
            << QByteArray();
        // what it suggests for a key that may not be empty is what the next call takes
        QTest::newRow("key without a value") << QStringList{"Server"}
                                             << "Server has no value: Server needs a host: Server=host or Server=host,port" << QByteArray();
        QTest::newRow("key that may be empty, without a value") << QStringList{"ImagePath"}
                                                                << "ImagePath has no value: write ImagePath=VALUE (ImagePath=, with nothing" << QByteArray();
        // the login and the database the program cannot do without: an empty one would reach the till
        // as a refused login
        QTest::newRow("empty login") << QStringList{"UserID="} << "argument 1: UserID needs the till's database login" << QByteArray();
        QTest::newRow("empty database") << QStringList{"DBName=  "} << "argument 1: DBName needs the shop's database" << QByteArray();
        QTest::newRow("empty password on the standard input")
            << QStringList{"--stdin"} << "line 1 of the standard input: Psw needs the database login's password" << QByteArray("Psw=\n");
        QTest::newRow("empty password from the environment")
            << QStringList{"--env", "Psw=TAVARO_EMPTY_FOR_TEST"} << "--env Psw=TAVARO_EMPTY_FOR_TEST: Psw needs" << QByteArray();
        QTest::newRow("server mode not in the usage") << QStringList{"ServerMode=visible"}
                                                      << "argument 1: ServerMode is Single or Double" << QByteArray();
        QTest::newRow("picture source not in the usage") << QStringList{"ImgType=ftp"} << "ImgType is oplocal or opserver" << QByteArray();
        QTest::newRow("port above 65535") << QStringList{"Server=127.0.0.1,99999"}
                                          << "Server: the port is a number from 1 to 65535\n" << QByteArray();
        QTest::newRow("port 0") << QStringList{"Server=127.0.0.1,0"} << "the port is a number from 1 to 65535" << QByteArray();
        QTest::newRow("port not a number") << QStringList{"DServer=db2,pg"} << "the port is a number from 1 to 65535" << QByteArray();
        QTest::newRow("server without a host") << QStringList{"Server=,5432"} << "Server is host or host,port" << QByteArray();
        QTest::newRow("two ports") << QStringList{"Server=db1,5432,5433"} << "Server is host or host,port" << QByteArray();
        QTest::newRow("empty server") << QStringList{"Server="} << "Server needs a host" << QByteArray();
        QTest::newRow("a bad value among good ones") << QStringList{"DBName=shop", "ServerMode=double"}
                                                     << "argument 2: ServerMode is Single or Double" << QByteArray();
        // a password typed as an argument of its own is named by its place, never shown
        QTest::newRow("a password alone on the command line")
            << QStringList{"Server=db1", "visible"} << "argument 2: not Key=Value (a password alone is written Psw=PASSWORD)"
            << QByteArray();
        // what comes on the standard input may be a password too: a line that is no Key=Value, or a
        // value refused, is named by its line, never shown
        QTest::newRow("a password alone on the standard input")
            << QStringList{"Server=db1", "--stdin"}
            << "line 1 of the standard input: not Key=Value (a password alone is written Psw=PASSWORD)"
            << QByteArray("visible\n");
        QTest::newRow("a bare word after a good line")
            << QStringList{"--stdin"} << "line 2 of the standard input: not Key=Value" << QByteArray("DBName=shop\nvisible\n");
        QTest::newRow("a value refused on the standard input")
            << QStringList{"--stdin"} << "line 1 of the standard input: ServerMode is Single or Double\n"
            << QByteArray("ServerMode=visible\n");
        QTest::newRow("a port refused on the standard input")
            << QStringList{"--stdin"} << "line 1 of the standard input: Server: the port is a number from 1 to 65535\n"
            << QByteArray("Server=db1,visible\n");
        QTest::newRow("a key unknown on the standard input")
            << QStringList{"--stdin"} << "line 1 of the standard input: not a key of the connection file\n"
            << QByteArray("visible=x\n");
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, says);
        QFETCH(QByteArray, input);
        const QString path = dir.filePath(QStringLiteral("kept.dat"));
        ConnectionFile f;
        f.setValue(QStringLiteral("Server"), QStringLiteral("db1"));
        QVERIFY(f.write(path));
        const QByteArray before = bytesOf(path);
        qputenv("TAVARO_EMPTY_FOR_TEST", QByteArray(""));
        const Run run = runTool(QStringList{path} + args, input);
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains(says.toUtf8()), run.err.constData());
        QVERIFY(!run.err.contains("visible"));
        // one language, the usage's
        for (const char c : run.err)
            QVERIFY2(static_cast<unsigned char>(c) < 0x80, run.err.constData());
        QCOMPARE(bytesOf(path), before);
    }

    // A new file lacking what a till cannot connect without is refused naming what is missing, and
    // nothing is written; a file that exists keeps what it holds for the keys left out.
    void newFileNamesWhatIsMissing_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("missing");
        const QByteArray psw("Psw=visible\n");
        QTest::newRow("no database") << QStringList{"Server=db1", "UserID=till07", "--stdin"} << psw << "DBName";
        QTest::newRow("no server") << QStringList{"UserID=till07", "DBName=shop", "--stdin"} << psw << "Server";
        QTest::newRow("no login") << QStringList{"Server=db1", "DBName=shop", "--stdin"} << psw << "UserID";
        QTest::newRow("no password") << QStringList{"Server=db1", "UserID=till07", "DBName=shop"} << QByteArray() << "Psw";
        QTest::newRow("the password only") << QStringList{"--stdin"} << psw << "Server, UserID, DBName";
    }
    void newFileNamesWhatIsMissing()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(QString, missing);
        const QString path = dir.filePath(QStringLiteral("new.dat"));
        QFile::remove(path);
        const Run run = runTool(QStringList{path} + args, input);
        QCOMPARE(run.code, 2);
        const QByteArray named = QByteArray(": ") + missing.toUtf8() + QByteArray(" missing (");
        QVERIFY2(run.err.contains(named) && run.err.contains("nothing was written"),
                 run.err.constData());
        QVERIFY(!run.err.contains("visible"));
        QVERIFY(!QFileInfo::exists(path));
        // the same keys into a file that holds the rest: written
        ConnectionFile whole;
        for (const char* key : {"Server", "UserID", "DBName", "Psw"})
            whole.setValue(QLatin1String(key), QStringLiteral("kept"));
        QVERIFY(whole.write(path));
        QCOMPARE(runTool(QStringList{path} + args, input).code, 0);
        QCOMPARE(ConnectionFile::read(path).value(QStringLiteral("Server")).isEmpty(), false);
        QFile::remove(path);
    }

    // A file that cannot be written says why, in one line: a folder that is missing is named so.
    void writeFailureSaysWhy()
    {
        const QString path = dir.filePath(QStringLiteral("no_such_folder/Tavaro_config.dat"));
        const Run run = runTool({path, QStringLiteral("Server=db1"), QStringLiteral("UserID=till07"),
                                 QStringLiteral("DBName=shop"), QStringLiteral("--stdin")},
                                QByteArray("Psw=visible\n"));
        QCOMPARE(run.code, 1);
        QCOMPARE(run.err, (QStringLiteral("tavaro-config: cannot write %1: the folder %2: %3\n")
                               .arg(path, dir.filePath(QStringLiteral("no_such_folder")),
                                    QString::fromLocal8Bit(std::strerror(ENOENT))))
                              .toUtf8());
        QVERIFY(!QFileInfo::exists(path));
    }

    // Only a regular file of its own is written at the path: a link (to a file, or to none), a device,
    // a pipe or a second name of another file standing there is refused in the settings editor's words,
    // naming the path, and neither it nor the file it stands for changes (content, mode, owner).
    void notOwnFileRefused_data()
    {
        QTest::addColumn<notownfile::Kind>("kind");
        QTest::addColumn<bool>("otherExists"); // the file a link names is there
        QTest::newRow("link to a file") << notownfile::Kind::Link << true;
        QTest::newRow("link to no file") << notownfile::Kind::Link << false;
        QTest::newRow("device") << notownfile::Kind::Device << true;
        QTest::newRow("pipe") << notownfile::Kind::Pipe << true;
        QTest::newRow("second name of a file") << notownfile::Kind::SecondName << true;
    }
    void notOwnFileRefused()
    {
        QFETCH(notownfile::Kind, kind);
        QFETCH(bool, otherExists);
        const QString path = dir.filePath(QStringLiteral("link.dat"));
        const QString other = dir.filePath(QStringLiteral("other-program.conf"));
        bool deviceMade = false;
        QVERIFY(notownfile::make(kind, path, other, &deviceMade));
        if (!otherExists)
            QVERIFY(QFile::remove(other));
        const QString pathBefore = notownfile::standing(path);
        const QString otherBefore = notownfile::standing(other);
        const Run run = runTool({path, QStringLiteral("Server=db1"), QStringLiteral("UserID=till07"),
                                 QStringLiteral("DBName=shop"), QStringLiteral("--stdin")},
                                QByteArray("Psw=visible\n"));
        QCOMPARE(run.code, 1);
        const QString said = QString::fromUtf8(run.err);
        QVERIFY2(said.startsWith(QStringLiteral("tavaro-config: 连接配置文件“%1”").arg(path)),
                 qPrintable(said));
        QVERIFY2(said.contains(notownfile::wordsFor(kind, deviceMade)), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("没有写入")), qPrintable(said));
        QVERIFY(!run.err.contains("visible"));
        QCOMPARE(notownfile::standing(path), pathBefore);
        QCOMPARE(notownfile::standing(other), otherBefore);
        QFile::remove(path);
        QFile::remove(other);
    }

    // A file that is there is written in place: the same file, its owner kept, user-only afterwards,
    // holding the new value and what it held for the keys left out.
    void ownFileRewrittenInPlace()
    {
        const QString path = dir.filePath(QStringLiteral("Tavaro_config.dat"));
        QFile::remove(path);
        ConnectionFile f;
        f.setValue(QStringLiteral("Server"), QStringLiteral("db1"));
        f.setValue(QStringLiteral("UserID"), QStringLiteral("till07"));
        f.setValue(QStringLiteral("Psw"), QStringLiteral("old-pass"));
        f.setValue(QStringLiteral("DBName"), QStringLiteral("shop"));
        QVERIFY(f.write(path));
        const QByteArray name = QFile::encodeName(path);
        QCOMPARE(::chmod(name.constData(), 0644), 0);
        // the till's user owns it; set-up may run as root
        const uid_t owner = ::geteuid() == 0 ? 65534 : ::geteuid();
        QCOMPARE(::chown(name.constData(), owner, gid_t(-1)), 0);
        struct stat before = {};
        QCOMPARE(::lstat(name.constData(), &before), 0);
        const Run run = runTool({path, QStringLiteral("Server=db2,5433")});
        QVERIFY2(run.code == 0, run.err.constData());
        struct stat after = {};
        QCOMPARE(::lstat(name.constData(), &after), 0);
        QVERIFY(S_ISREG(after.st_mode));
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_uid, owner);
        QCOMPARE(after.st_mode & 07777, mode_t(0600));
        const ConnectionFile back = ConnectionFile::read(path);
        QCOMPARE(back.value(QStringLiteral("Server")), QStringLiteral("db2,5433"));
        QCOMPARE(back.value(QStringLiteral("Psw")), QStringLiteral("old-pass"));
        QFile::remove(path);
    }

    // The line scripts/workstation prints for a till (a new login, a new password) runs as printed on
    // the till, where tavaro-config is on the PATH: the connection file it writes names the server as
    // the tills reach it, the till's own login and password and the database, and the till connects
    // with it and logs a user in. A new password shuts the old file out.
    void workstationLineRunsAsPrinted()
    {
        const QString db = testdb::createDatabase();
        const QString login = db + QStringLiteral("_cfg");
        const auto drop = qScopeGuard([&] { testdb::workstation({QStringLiteral("drop"), login}); });
        QTemporaryDir till;
        const QMap<QString, QString> setting{{QStringLiteral("TAVARO_SERVER"), testdb::serverAddress()},
                                             {QStringLiteral("PGDATABASE"), db},
                                             {QStringLiteral("TAVARO_PROGRAM_FOLDER"), till.path()}};
        const QString file = till.filePath(QStringLiteral("Tavaro_config.dat"));
        // the printed line run by the till's shell; the password the script said
        const auto runPrinted = [&](const QStringList& args, const QString& input, QString* password) {
            QString out, err;
            QCOMPARE(testdb::workstation(args, input, &out, &err, setting), 0);
            const QRegularExpression said(QStringLiteral("password (\\S+)\n"));
            *password = said.match(out).captured(1);
            QString line;
            for (const QString& l : out.split(u'\n'))
                if (l.startsWith(QStringLiteral("  printf 'Psw=%s\\n' ")))
                    line = l.trimmed();
            QVERIFY2(!line.isEmpty(), qPrintable(out + err));
            QVERIFY2(line.contains(QStringLiteral("| tavaro-config ") + file + u' '), qPrintable(line));
            QProcess shell;
            QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
            e.insert(QStringLiteral("PATH"), QFileInfo(QStringLiteral(TAVARO_CONFIG_TOOL)).path() + QStringLiteral(":/usr/bin:/bin"));
            shell.setProcessEnvironment(e);
            shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line});
            QVERIFY(shell.waitForFinished(120000));
            QVERIFY2(shell.exitCode() == 0, shell.readAllStandardError().constData());
        };
        // what the file holds lets the till in: its connection, and a user's login over it
        const auto tillLogsIn = [&](const QString& password) {
            const ConnectionFile cfg = ConnectionFile::read(file);
            if (cfg.value(QStringLiteral("Psw")) != password || cfg.value(QStringLiteral("UserID")) != login
                || cfg.value(QStringLiteral("DBName")) != db || cfg.value(QStringLiteral("Server")) != testdb::serverAddress())
                return false;
            auto c = tav::PgConnection::connect(tav::PgSettings::fromAddress(cfg.value(QStringLiteral("Server")), login,
                                                                              password, cfg.value(QStringLiteral("DBName"))));
            if (!c)
                return false;
            const auto r = c->exec(QStringLiteral("select session_token from sp_user_login('ADMIN', $1, 'till')"),
                                   {testdb::env().adminPassword});
            return r.ok && r.rows && !r.rows->value(0, 0).toString().isEmpty();
        };

        // On a cluster of several databases the shop's must be named: without it (or with one the
        // cluster does not hold) nothing is made and no password is printed, so that the run with it
        // is the first, and its password and line are the only ones.
        const auto loginExists = [&] {
            return testdb::superExec(QStringLiteral("postgres"), QStringLiteral("select count(*) from pg_roles where rolname = $1"),
                                     {login})
                       .rows->value(0, 0)
                       .toInt()
                   == 1;
        };
        for (const QString& named : {QString(), QStringLiteral("no_such_shop")}) {
            QMap<QString, QString> unnamed = setting;
            unnamed.insert(QStringLiteral("PGDATABASE"), named);
            QString out, err;
            QCOMPARE(testdb::workstation({QStringLiteral("add"), login}, QString(), &out, &err, unnamed), 2);
            QVERIFY2(err.contains(QStringLiteral("PGDATABASE")) && err.contains(QStringLiteral("nothing was changed")),
                     qPrintable(err));
            // one line of its own (psql's wrapper may warn of the test's locale before it)
            QVERIFY2(err.count(QStringLiteral("workstation:")) == 1 && err.endsWith(QStringLiteral("nothing was changed\n")),
                     qPrintable(err));
            QVERIFY2(!out.contains(QStringLiteral("password")), qPrintable(out));
            QVERIFY(!loginExists());
        }
        QString first;
        runPrinted({QStringLiteral("add"), login}, QString(), &first);
        QVERIFY(!first.isEmpty());
        QVERIFY(tillLogsIn(first));
        QCOMPARE(QFile(file).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

        // a new password of the administrator's own, with what a shell would take for its own
        const QString chosen = QStringLiteral("it's $HOME \"q\" `x`");
        QString said;
        runPrinted({QStringLiteral("password"), login}, chosen, &said);
        QCOMPARE(ConnectionFile::read(file).value(QStringLiteral("Psw")), chosen);
        QVERIFY(tillLogsIn(chosen));
        QVERIFY(!tav::PgConnection::connect(tav::PgSettings::fromAddress(testdb::serverAddress(), login, first, db)));
    }

    void usageNamesEveryKey()
    {
        const Run run = runTool({QStringLiteral("--help")});
        QCOMPARE(run.code, 0);
        for (const ConnectionFile::Key& k : ConnectionFile::keys())
            QVERIFY2(run.out.contains(QByteArray("\n  ") + k.name), k.name);
        QVERIFY(run.out.contains("--stdin") && run.out.contains("--env"));
        QVERIFY(run.out.contains("port 1-65535") && run.out.contains("Single or Double"));
        QCOMPARE(runTool({}).code, 2);
    }
};

int runConfigToolTests(int argc, char* argv[])
{
    TestConfigTool t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_configtool.moc"
