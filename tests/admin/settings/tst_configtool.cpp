// tavaro-config, the set-up scripts' writer of the connection file, run as a script runs it: the
// password comes on standard input or from the environment and the file is the one the command line
// wrote before; a password on the command line is refused and changes nothing; the usage names
// every key of the file.

#include "ConnectionFile.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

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
    tool.waitForStarted();
    tool.write(input);
    tool.closeWriteChannel();
    tool.waitForFinished(30000);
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
        QTest::newRow("password on the command line") << QStringList{"Psw=visible"} << "Psw is a password";
        QTest::newRow("FTP password on the command line") << QStringList{"ftppsw=visible"} << "ftppsw is a password";
        QTest::newRow("unknown key") << QStringList{"Password=x"} << "not a key of the connection file: Password";
        QTest::newRow("key in another case") << QStringList{"server=db2"} << "keys are spelt exactly: Server";
        QTest::newRow("unset variable") << QStringList{"--env", "Psw=TAVARO_NO_SUCH_VARIABLE"} << "is not set";
        // what it suggests for a key that may not be empty is what the next call takes
        QTest::newRow("key without a value") << QStringList{"Server"}
                                             << "Server has no value: Server needs a host: Server=host or Server=host,port";
        QTest::newRow("key that may be empty, without a value") << QStringList{"DBName"}
                                                                << "DBName has no value: write DBName=VALUE (DBName=, with nothing";
        QTest::newRow("server mode not in the usage") << QStringList{"ServerMode=Triple"}
                                                      << "ServerMode is Single or Double, not \"Triple\"";
        QTest::newRow("picture source not in the usage") << QStringList{"ImgType=ftp"} << "ImgType is oplocal or opserver";
        QTest::newRow("port above 65535") << QStringList{"Server=127.0.0.1,99999"}
                                          << "Server: the port is a number from 1 to 65535, not \"99999\"";
        QTest::newRow("port 0") << QStringList{"Server=127.0.0.1,0"} << "the port is a number from 1 to 65535";
        QTest::newRow("port not a number") << QStringList{"DServer=db2,pg"} << "the port is a number from 1 to 65535";
        QTest::newRow("server without a host") << QStringList{"Server=,5432"} << "Server is host or host,port";
        QTest::newRow("two ports") << QStringList{"Server=db1,5432,5433"} << "Server is host or host,port";
        QTest::newRow("empty server") << QStringList{"Server="} << "Server needs a host";
        QTest::newRow("a bad value among good ones") << QStringList{"DBName=shop", "ServerMode=double"}
                                                     << "ServerMode is Single or Double";
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, says);
        const QString path = dir.filePath(QStringLiteral("kept.dat"));
        ConnectionFile f;
        f.setValue(QStringLiteral("Server"), QStringLiteral("db1"));
        QVERIFY(f.write(path));
        const QByteArray before = bytesOf(path);
        const Run run = runTool(QStringList{path} + args);
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains(says.toUtf8()), run.err.constData());
        QVERIFY(!run.err.contains("visible"));
        // one language, the usage's
        for (const char c : run.err)
            QVERIFY2(static_cast<unsigned char>(c) < 0x80, run.err.constData());
        QCOMPARE(bytesOf(path), before);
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
