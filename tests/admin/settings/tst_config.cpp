// The connection settings editor against the test cluster: what it shows from a file, its button
// states for every event, the main and backup tests and their messages, the save (the file read back,
// nothing typed left in clear, owner-only), a file that cannot be written, a link or a device where the
// file belongs (refused, left as it was), and the roads after a save:
// the start-up running again at a first start, and the login window reconnecting.

#include "ConfigFile.h"
#include "DataAccessor.h"
#include "MessageSeam.h"
#include "NotOwnFile.h"
#include "PgConnection.h"
#include "SetData.h"
#include "SettingsRegistration.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmConfig.h"
#include "frmUserLogin.h"
#include "modMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Answers boxes as the recorder does and works the settings editor through a script when it opens.
class EditorDialogs : public tav::RecordingDialogs
{
public:
    std::function<void(frmConfig&)> script;
    int exec(QDialog& dialog) override
    {
        dialogsShown << dialog.objectName();
        auto* editor = qobject_cast<frmConfig*>(&dialog);
        if (!editor || !script)
            return QDialog::Rejected;
        editor->setResult(QDialog::Rejected);
        editor->show();
        script(*editor);
        const int r = editor->result();
        editor->hide();
        return r;
    }
};

// Installs EditorDialogs for the lifetime of the guard.
struct ScopedEditorDialogs
{
    EditorDialogs* rec;
    std::unique_ptr<tav::DialogSeam> previous;
    ScopedEditorDialogs()
    {
        auto seam = std::make_unique<EditorDialogs>();
        rec = seam.get();
        previous = tav::setDialogs(std::move(seam));
    }
    ~ScopedEditorDialogs() { tav::setDialogs(std::move(previous)); }
    EditorDialogs* operator->() { return rec; }
};

QLineEdit* cfgField(frmConfig& w, const char* name) { return w.findChild<QLineEdit*>(QString::fromLatin1(name)); }

void cfgType(frmConfig& w, const char* name, const QString& text)
{
    QLineEdit* field = cfgField(w, name);
    // carried fields are not shown: they hold what the file brings
    const QString box = field->parentWidget() ? field->parentWidget()->objectName() : QString();
    if (box == u"carried" && !field->isVisibleTo(&w)) {
        field->setText(text);
        return;
    }
    QVERIFY(user::type(field, text));
}

void cfgClick(frmConfig& w, const char* name) { QVERIFY(user::click(&w, QString::fromLatin1(name))); }

// "1" or "0" for cmdtest, cmdDtest, cmdOK.
QString cfgButtons(frmConfig& w)
{
    QString out;
    for (const char* name : {"cmdtest", "cmdDtest", "cmdOK"})
        out += w.findChild<QPushButton*>(QString::fromLatin1(name))->isEnabled() ? u'1' : u'0';
    return out;
}

QString cfgPicture(frmConfig& w)
{
    for (const char* name : {"oplocal", "opserver"})
        if (w.findChild<QRadioButton*>(QString::fromLatin1(name))->isChecked())
            return QString::fromLatin1(name);
    return QStringLiteral("none");
}

QString cfgText(long id, const QStringList& args = {})
{
    return SetData::FillPlaceholders(SetData::GetResourceText(id), args);
}

// Makes the file unreadable for the running user, as a file left owned by root with mode 0600 is for
// the till's user: no rights for anyone, and a root test process reads as "nobody" meanwhile (its
// folder open to him, so that he sees the file exists).
struct UnreadableFile
{
    bool dropped = false;
    UnreadableFile(const QString& file, const QString& folder)
    {
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        ::chmod(QFile::encodeName(file).constData(), 0);
        if (::geteuid() == 0)
            dropped = ::seteuid(65534) == 0;
    }
    ~UnreadableFile()
    {
        if (dropped && ::seteuid(0) != 0)
            qFatal("cannot take back the test's user");
    }
};

// A port on which nothing listens.
constexpr const char* kClosedPort = "127.0.0.1,1";

} // namespace

class TestConfig : public QObject
{
    Q_OBJECT
    QString db;
    QString otherDb;
    QTemporaryDir dir;

    QString path() const { return dir.filePath(QStringLiteral("Tavaro_config.dat")); }

    // The main login of the test cluster typed into the editor.
    void typeGoodLogin(frmConfig& w, const QString& database)
    {
        cfgType(w, "txtServer", testdb::serverAddress());
        cfgType(w, "txtUserID", testdb::env().clientUser);
        cfgType(w, "txtPsw", testdb::env().clientPassword);
        cfgType(w, "txtDBName", database);
    }

    void writeGoodFile(const QHash<QString, QString>& more = {})
    {
        QFile::remove(path());
        QHash<QString, QString> values{{"Server", testdb::serverAddress()},
                                       {"UserID", testdb::env().clientUser},
                                       {"Psw", testdb::env().clientPassword},
                                       {"DBName", db}};
        values.insert(more);
        QVERIFY(modMain::WriteConnectionFile(path(), values));
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        otherDb = testdb::createDatabase();
        RegisterSettingsWindows();
    }

    void init()
    {
        QFile::remove(path());
        modMain::State().CfgFilePath = path();
        modMain::State().CfgDbName.clear();
    }

    // What the editor shows when it opens, and what a save then writes for the server mode.
    void opens_data()
    {
        QTest::addColumn<QStringList>("file"); // key=value; empty: no file
        QTest::addColumn<QString>("shown");    // Server|DBName|ServerMode|picture|BoxNo
        QTest::addColumn<QString>("savedMode");
        QTest::addColumn<QString>("savedPicture"); // ImgType after a save that chose no picture option
        QTest::newRow("no file") << QStringList{} << "||0|none|001" << "Single" << "";
        // the set-up line writes no ServerMode: one server, as the program connects
        QTest::newRow("no ServerMode, odd ImgType") << QStringList{"Server=db1", "DBName=shop", "ImgType=ftp"}
                                                    << "db1|shop|0|opserver|001" << "Single" << "opserver";
        QTest::newRow("Double") << QStringList{"ServerMode=Double"} << "||1|none|001" << "Double" << "";
        QTest::newRow("Single and oplocal") << QStringList{"ServerMode=Single", "ImgType=oplocal", "BoxNo=007"}
                                            << "||0|oplocal|001" << "Single" << "oplocal";
        // a file that names no picture source keeps naming none: the start-up reads that as the folder,
        // a written "opserver" would switch the till to the FTP server
        QTest::newRow("only Single unticks, no ImgType")
            << QStringList{"ServerMode=single"} << "||1|none|001" << "Double" << "";
    }
    void opens()
    {
        QFETCH(QStringList, file);
        QFETCH(QString, shown);
        QFETCH(QString, savedMode);
        QFETCH(QString, savedPicture);
        if (!file.isEmpty()) {
            QHash<QString, QString> values;
            for (const QString& kv : file)
                values.insert(kv.section(u'=', 0, 0), kv.section(u'=', 1));
            QVERIFY(modMain::WriteConnectionFile(path(), values));
        }
        tav::ScopedRecordingDialogs rec;
        frmConfig w;
        w.show();
        const QString got = QStringList{cfgField(w, "txtServer")->text(), cfgField(w, "txtDBName")->text(),
                                        w.findChild<QCheckBox*>(QStringLiteral("ServerMode"))->isChecked() ? "1" : "0",
                                        cfgPicture(w), cfgField(w, "txtBoxNo")->text()}
                                .join(u'|');
        QCOMPARE(got, shown);
        QCOMPARE(cfgButtons(w), QStringLiteral("100"));
        QCOMPARE(w.focusWidget(), cfgField(w, "txtServer"));
        // passwords masked; addresses and login names in clear, so that a typo shows
        for (const char* name : {"txtPsw", "txtftppsw"})
            QCOMPARE(cfgField(w, name)->echoMode(), QLineEdit::Password);
        for (const char* name : {"txtServer", "txtUserID", "txtftpip", "txtftpuser"})
            QCOMPARE(cfgField(w, name)->echoMode(), QLineEdit::Normal);
        // saved as the user saves: a tested login, then OK
        typeGoodLogin(w, db);
        cfgClick(w, "cmdtest");
        cfgClick(w, "cmdOK");
        QVERIFY2(!w.isVisible(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(modMain::ReadConfigValue(path(), QStringLiteral("ServerMode")), savedMode);
        QCOMPARE(modMain::ReadConfigValue(path(), QStringLiteral("BoxNo")), QStringLiteral("001"));
        QCOMPARE(modMain::ReadConfigValue(path(), QStringLiteral("ImgType")), savedPicture);
    }

    // A file the user cannot read is named with its path and the user, is not shown as an empty file,
    // and is never written over: OK stays off even after a passing test.
    void unreadableFile()
    {
        writeGoodFile({{"ImagePath", QStringLiteral("/srv/pictures")}});
        const QByteArray before = [this] {
            QFile f(path());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        tav::ScopedRecordingDialogs rec;
        frmConfig w;
        {
            UnreadableFile unreadable(path(), dir.path());
            w.show();
        }
        QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(rec->shown.size(), size_t(1));
        QCOMPARE(rec->shown.front().request.icon, tav::MsgIcon::Critical);
        const QString told = rec->texts().front();
        QVERIFY2(told.contains(QDir::toNativeSeparators(path())) && told.contains(QStringLiteral("无法读取")),
                 qPrintable(told));
        auto* note = w.findChild<QLabel*>(QStringLiteral("unreadableNote"));
        QVERIFY(note && note->isVisible());
        QCOMPARE(note->text(), told);
        QCOMPARE(cfgField(w, "txtImagePath")->text(), QString());
        typeGoodLogin(w, db);
        cfgClick(w, "cmdtest");
        QCOMPARE(rec->texts().back(), cfgText(32001));
        QCOMPARE(cfgButtons(w), QStringLiteral("010"));
        QFile after(path());
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);
    }

    // The states of the test, backup test and OK buttons after each event (1 enabled).
    void buttonStates_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("states");
        QTest::newRow("opening") << QStringList{} << "100";
        QTest::newRow("main test passed") << QStringList{"pass"} << "011";
        QTest::newRow("server changed after a pass") << QStringList{"pass", "txtServer"} << "100";
        QTest::newRow("user changed after a pass") << QStringList{"pass", "txtUserID"} << "100";
        QTest::newRow("database changed after a pass") << QStringList{"pass", "txtDBName"} << "100";
        QTest::newRow("password alone keeps the backup test") << QStringList{"pass", "txtPsw"} << "110";
        QTest::newRow("password before any test") << QStringList{"txtPsw"} << "100";
        QTest::newRow("backup passed from its button") << QStringList{"pass", "backup"} << "001";
        QTest::newRow("backup server changed while the main test is off")
            << QStringList{"pass", "backup", "txtDServer"} << "011";
        QTest::newRow("backup password changed while the main test is off")
            << QStringList{"pass", "backup", "txtDPsw"} << "011";
        QTest::newRow("backup server changed while the main test is on") << QStringList{"txtDServer"} << "100";
        QTest::newRow("a failing main test changes nothing") << QStringList{"fail"} << "100";
        QTest::newRow("a failing backup test changes nothing") << QStringList{"pass", "badBackup"} << "011";
    }
    void buttonStates()
    {
        QFETCH(QStringList, events);
        QFETCH(QString, states);
        tav::ScopedRecordingDialogs rec;
        frmConfig w;
        w.show();
        typeGoodLogin(w, db);
        for (const QString& e : events) {
            if (e == u"pass" || e == u"fail") {
                if (e == u"fail")
                    cfgType(w, "txtPsw", QStringLiteral("wrong"));
                cfgClick(w, "cmdtest");
            } else if (e == u"backup" || e == u"badBackup") {
                cfgType(w, "txtDServer", e == u"backup" ? testdb::serverAddress() : QString::fromLatin1(kClosedPort));
                QVERIFY(user::click(&w, QStringLiteral("cmdDtest")));
            } else {
                cfgType(w, e.toLatin1().constData(), cfgField(w, e.toLatin1().constData())->text() + u'x');
            }
        }
        QCOMPARE(cfgButtons(w), states);
    }

    // The main test: a login without a database first, then the database named (or the default).
    void mainTest_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("database");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QString>("message");
        const QString good = testdb::env().clientPassword;
        // a failure says why in plain words on a line of its own; the message naming the missing
        // database needs none
        // the first line says what to check, following the reason
        const QString why = cfgText(32002) + QStringLiteral("\n原因：");
        QTest::newRow("good login") << testdb::serverAddress() << good << db << true << cfgText(32001);
        QTest::newRow("wrong password") << testdb::serverAddress() << "wrong" << db << false
                                        << cfgText(32007) + QStringLiteral("\n原因：登录帐户或密码不正确。");
        QTest::newRow("unknown database") << testdb::serverAddress() << good << "no_such_db" << false
                                          << cfgText(32005, {"no_such_db"});
        QTest::newRow("empty name means the start-up's default") << testdb::serverAddress() << good << "" << false
                                                                 << cfgText(32005, {"Tavaro"});
        QTest::newRow("empty server") << "" << good << db << false << QStringLiteral("“服务器名”没有填写，请填写数据库的服务器地址。");
        QTest::newRow("blank server") << "  " << good << db << false << QStringLiteral("“服务器名”没有填写，请填写数据库的服务器地址。");
        QTest::newRow("closed port") << kClosedPort << good << db << false
                                     << cfgText(32008) + QStringLiteral("\n原因：服务器拒绝连接：这个地址的这个端口上没有数据库服务（服务器没有启动，或端口不对）。");
        QTest::newRow("unknown host") << "no-such-host.invalid" << good << db << false
                                      << why + QStringLiteral("找不到这个服务器地址（地址写错了，或网络不通）。");
    }
    void mainTest()
    {
        QFETCH(QString, server);
        QFETCH(QString, password);
        QFETCH(QString, database);
        QFETCH(bool, passes);
        QFETCH(QString, message);
        modMain::State().CfgServer = QStringLiteral("before");
        tav::ScopedRecordingDialogs rec;
        frmConfig w;
        w.show();
        typeGoodLogin(w, database);
        cfgType(w, "txtServer", server);
        cfgType(w, "txtPsw", password);
        cfgClick(w, "cmdtest");
        QCOMPARE(cfgButtons(w), passes ? QStringLiteral("011") : QStringLiteral("100"));
        QCOMPARE(rec->texts(), QStringList{message});
        QCOMPARE(rec->shown.front().request.icon, passes ? tav::MsgIcon::Information : tav::MsgIcon::Critical);
        QCOMPARE(rec->shown.front().request.title, SetData::MessageTitle().isEmpty() ? modMain::DefaultTitle()
                                                                                      : SetData::MessageTitle());
        QCOMPARE(modMain::State().CfgServer, passes ? server : QStringLiteral("before"));
        // the keyboard is on the field the failure is about, and the editor shown again starts at its first
        if (server.trimmed().isEmpty()) {
            QCOMPARE(w.focusWidget(), cfgField(w, "txtServer"));
        } else if (database == u"no_such_db") {
            QCOMPARE(w.focusWidget(), cfgField(w, "txtDBName"));
            w.hide();
            w.show();
            QCOMPARE(w.focusWidget(), cfgField(w, "txtServer"));
        }
    }

    // A first start: no file, 10001, the editor (wholly on the screen) tested and saved, a backup
    // server and its login named in it, and the start-up again up to the login.
    void firstStartSaves()
    {
        ScopedEditorDialogs rec;
        rec->script = [this](frmConfig& w) {
            QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(w.frameGeometry()));
            QCOMPARE(cfgButtons(w), QStringLiteral("100"));
            typeGoodLogin(w, db);
            cfgType(w, "txtftppsw", QStringLiteral("ftp-secret"));
            cfgType(w, "txtImagePath", QStringLiteral("/srv/pictures"));
            QVERIFY(user::click(&w, QStringLiteral("oplocal")));
            // the backup server, which the main login tests
            QVERIFY(user::type(cfgField(w, "txtDServer"), testdb::serverAddress()));
            QVERIFY(user::type(cfgField(w, "txtDUserID"), QStringLiteral("standby_login")));
            cfgClick(w, "cmdtest");
            cfgClick(w, "cmdOK");
        };
        ReleaseSharedDataAccessor();
        const modMain::StartOutcome outcome = modMain::Main(
            {dir.filePath(QStringLiteral("Tavaro_main")), dir.filePath(QStringLiteral("tst_settings.lock"))});
        QCOMPARE(outcome, modMain::StartOutcome::LoginCancelled);
        QCOMPARE(rec->dialogsShown, (QStringList{"frmConfig", "frmUserLogin"}));
        QCOMPARE(rec->texts(), (QStringList{cfgText(10001), cfgText(32001), cfgText(32001), cfgText(32003)}));
        // no company name yet: the boxes carry the program's title, never an empty one
        for (const auto& shown : rec->shown)
            QCOMPARE(shown.request.title, QStringLiteral("Tavaro Information"));

        const QHash<QString, QString> expected{{"Server", testdb::serverAddress()},
                                               {"UserID", testdb::env().clientUser},
                                               {"Psw", testdb::env().clientPassword},
                                               {"DBName", db},
                                               {"ftppsw", "ftp-secret"},
                                               {"ImagePath", "/srv/pictures"},
                                               {"ImgType", "oplocal"},
                                               {"ServerMode", "Single"},
                                               {"DServer", testdb::serverAddress()},
                                               {"DUserID", "standby_login"},
                                               {"BoxNo", "001"}};
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(modMain::ReadConfigValue(path(), it.key()), it.value());
        QFile raw(path());
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        for (const QString& typed : {testdb::env().clientPassword, testdb::env().clientUser, db,
                                     QStringLiteral("ftp-secret"), QStringLiteral("pictures")})
            QVERIFY2(!bytes.contains(typed.toUtf8()), qPrintable(typed));
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther;
        QCOMPARE(QFileInfo(path()).permissions() & others, QFileDevice::Permissions());
        modMain::Shutdown();
    }

    // A backup server that cannot be reached stops the save after its message, which names the field
    // and says why in plain words; the field shows, so that it can be mended or emptied, and then the
    // settings save.
    void unreachableBackupStopsSave()
    {
        writeGoodFile({{"DServer", QString::fromLatin1(kClosedPort)}});
        tav::ScopedRecordingDialogs rec;
        frmConfig w;
        w.show();
        QCOMPARE(cfgField(w, "txtDServer")->text(), QString::fromLatin1(kClosedPort));
        cfgClick(w, "cmdtest");
        QCOMPARE(cfgButtons(w), QStringLiteral("011"));
        cfgType(w, "txtImagePath", QStringLiteral("/changed"));
        rec->clear();
        cfgClick(w, "cmdOK");
        QCOMPARE(rec->shown.size(), size_t(1));
        QCOMPARE(rec->shown.front().request.icon, tav::MsgIcon::Critical);
        QCOMPARE(rec->shown.front().request.title, modMain::DefaultTitle());
        QCOMPARE(rec->texts().front(),
                 cfgText(32013) + QStringLiteral("\n原因：服务器拒绝连接：这个地址的这个端口上没有数据库服务（服务器没有启动，或端口不对）。"));
        QVERIFY(w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY(modMain::ReadConfigValue(path(), QStringLiteral("ImagePath")).isEmpty());
        QLineEdit* backup = cfgField(w, "txtDServer");
        QVERIFY(backup->isVisible());
        QCOMPARE(w.focusWidget(), backup);

        // the user empties the field he sees and saves
        rec->clear();
        QVERIFY(user::type(backup, QString()));
        QVERIFY(user::press(Qt::Key_Backspace));
        QCOMPARE(backup->text(), QString());
        cfgClick(w, "cmdOK");
        QCOMPARE(rec->texts(), QStringList{cfgText(32003)});
        QVERIFY(!w.isVisible());
        QCOMPARE(modMain::ReadConfigValue(path(), QStringLiteral("ImagePath")), QStringLiteral("/changed"));
        QCOMPARE(modMain::ReadConfigValue(path(), QStringLiteral("DServer")), QString());
    }

    // The port has a field of its own beside the server, whose address is not masked: the file's
    // "host,port" (or "host:port") shows in the two fields, and a save writes "host,port" again.
    void serverAndPort_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::newRow("comma") << "db1,6543" << "db1" << "6543";
        QTest::newRow("colon") << "db1:6543" << "db1" << "6543";
        QTest::newRow("no port") << "db1" << "db1" << "";
        QTest::newRow("not a port") << "db1,abc" << "db1,abc" << "";
    }
    void serverAndPort()
    {
        QFETCH(QString, stored);
        QFETCH(QString, host);
        QFETCH(QString, port);
        QVERIFY(modMain::WriteConnectionFile(path(), {{"Server", stored}}));
        tav::ScopedRecordingDialogs rec;
        frmConfig w;
        w.show();
        QLineEdit* server = cfgField(w, "txtServer");
        QCOMPARE(server->text(), host);
        QCOMPARE(server->echoMode(), QLineEdit::Normal);
        QCOMPARE(cfgField(w, "txtPort")->text(), port);
    }
    void portFieldSaves()
    {
        tav::ScopedRecordingDialogs rec;
        frmConfig w;
        w.show();
        const tav::PgSettings cluster = tav::PgSettings::fromAddress(testdb::serverAddress(), {}, {}, {});
        typeGoodLogin(w, db);
        cfgType(w, "txtServer", cluster.host);
        QVERIFY(user::type(cfgField(w, "txtPort"), QString::number(cluster.port)));
        cfgClick(w, "cmdtest");
        QCOMPARE(rec->texts(), QStringList{cfgText(32001)});
        // a changed port asks for a new test, as a changed server does
        QVERIFY(user::type(cfgField(w, "txtPort"), QStringLiteral("1")));
        QCOMPARE(cfgButtons(w), QStringLiteral("100"));
        QVERIFY(user::type(cfgField(w, "txtPort"), QString::number(cluster.port)));
        cfgClick(w, "cmdtest");
        cfgClick(w, "cmdOK");
        QVERIFY(!w.isVisible());
        QCOMPARE(modMain::ReadConfigValue(path(), QStringLiteral("Server")),
                 cluster.host + u',' + QString::number(cluster.port));
    }

    // A file that cannot be written is reported; the dialog is not accepted, so nothing restarts.
    void unwritableFile()
    {
        modMain::State().CfgFilePath = dir.filePath(QStringLiteral("no-such-folder/Tavaro_config.dat"));
        tav::ScopedRecordingDialogs rec;
        frmConfig w;
        w.show();
        typeGoodLogin(w, db);
        cfgClick(w, "cmdtest");
        cfgClick(w, "cmdOK");
        QCOMPARE(rec->texts().size(), 3);
        QCOMPARE(rec->texts().at(1), cfgText(32003));
        QCOMPARE(rec->texts().at(2), cfgText(32006, {QDir::toNativeSeparators(modMain::State().CfgFilePath)}));
        QCOMPARE(rec->shown.back().request.icon, tav::MsgIcon::Critical);
        QVERIFY(w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY(!QFileInfo::exists(modMain::State().CfgFilePath));
    }

    // A link, a device or a pipe where the file belongs: the editor opens (nothing waits on a pipe),
    // and the save is refused naming the path and what stands there; the dialog stays, and neither
    // what stands there nor the file a link names changes. The same settings then save to a file of
    // its own, user-only.
    void notOwnFileRefused_data()
    {
        QTest::addColumn<notownfile::Kind>("kind");
        QTest::newRow("link to a file") << notownfile::Kind::Link;
        QTest::newRow("device") << notownfile::Kind::Device;
        QTest::newRow("pipe") << notownfile::Kind::Pipe;
    }
    void notOwnFileRefused()
    {
        QFETCH(notownfile::Kind, kind);
        const QString other = dir.filePath(QStringLiteral("other-program.conf"));
        bool deviceMade = false;
        QVERIFY(notownfile::make(kind, path(), other, &deviceMade));
        const QString pathBefore = notownfile::standing(path());
        const QString otherBefore = notownfile::standing(other);
        tav::ScopedRecordingDialogs rec;
        frmConfig w;
        w.show();
        typeGoodLogin(w, db);
        cfgClick(w, "cmdtest");
        cfgClick(w, "cmdOK");
        QCOMPARE(rec->texts().size(), 3);
        QCOMPARE(rec->texts().at(1), cfgText(32003));
        const QString said = rec->texts().at(2);
        const QString where = QDir::toNativeSeparators(path());
        QVERIFY2(said.startsWith(QStringLiteral("连接配置文件“%1”").arg(where)), qPrintable(said));
        QVERIFY2(said.contains(notownfile::wordsFor(kind, deviceMade)), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("没有写入")), qPrintable(said));
        QCOMPARE(rec->shown.back().request.icon, tav::MsgIcon::Critical);
        QVERIFY(w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QCOMPARE(notownfile::standing(path()), pathBefore);
        QCOMPARE(notownfile::standing(other), otherBefore);

        // what stood there taken away, the same settings save to a file of the editor's own
        QVERIFY(::unlink(QFile::encodeName(path()).constData()) == 0);
        rec->clear();
        cfgClick(w, "cmdOK");
        QVERIFY(!w.isVisible());
        struct stat st = {};
        QCOMPARE(::lstat(QFile::encodeName(path()).constData(), &st), 0);
        QVERIFY(S_ISREG(st.st_mode));
        QCOMPARE(st.st_mode & 07777, mode_t(0600));
        QCOMPARE(modMain::ReadConfigValue(path(), QStringLiteral("DBName")), db);
        QCOMPARE(notownfile::standing(other), otherBefore);
        QFile::remove(other);
    }

    // No at the save question closes the editor without writing.
    void saveDeclined()
    {
        tav::ScopedRecordingDialogs rec;
        rec->replies = {tav::MsgReply::Ok, tav::MsgReply::No};
        frmConfig w;
        w.show();
        typeGoodLogin(w, db);
        cfgClick(w, "cmdtest");
        cfgClick(w, "cmdOK");
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY(!QFileInfo::exists(path()));
    }

    // Saved from the login window: the settings are read again and the program connects to the new
    // database while the login window stays open.
    void loginWindowReconnects()
    {
        writeGoodFile();
        modMain::LoadConnectionSettings();
        QCOMPARE(modMain::ConnectDatabase(), 1);
        ScopedEditorDialogs rec;
        rec->script = [this](frmConfig& w) {
            QVERIFY(!w.IsLogin());
            cfgType(w, "txtDBName", otherDb);
            cfgClick(w, "cmdtest");
            cfgClick(w, "cmdOK");
        };
        frmUserLogin login;
        login.show();
        QVERIFY(user::click(login.findChild<QPushButton*>(QStringLiteral("cmdconfig"))));
        QCOMPARE(rec->dialogsShown, QStringList{QStringLiteral("frmConfig")});
        QCOMPARE(modMain::State().CfgDbName, otherDb);
        QVERIFY(login.isVisible());
        QCOMPARE(login.Outcome(), frmUserLogin::Result::None);
        const auto rs = SharedDataAccessor()->Execute(QStringLiteral("select current_database()"), false);
        QVERIFY(rs && !rs->isEmpty());
        QCOMPARE(rs->value(0, 0).toString(), otherDb);
    }

    // A closed port answers at once, long before the time-out (a bound no load reaches); an address
    // that accepts and never answers ends with the time-out, not before it and not never.
    void testEndsInTime()
    {
        QElapsedTimer t;
        t.start();
        QCOMPARE(SetData::TestServerConnection(QString::fromLatin1(kClosedPort), "u", "p", "postgres", 300), short(0));
        QVERIFY2(t.elapsed() < 120000, qPrintable(QString::number(t.elapsed())));

        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        QVERIFY(::bind(fd, reinterpret_cast<sockaddr*>(&a), len) == 0 && ::listen(fd, 4) == 0);
        QVERIFY(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0);
        const QString silent = QStringLiteral("127.0.0.1,%1").arg(ntohs(a.sin_port));
        t.restart();
        QCOMPARE(SetData::TestServerConnection(silent, "u", "p", "postgres", 2), short(0));
        const qint64 ms = t.elapsed();
        ::close(fd);
        QVERIFY2(ms >= 1500 && ms < 120000, qPrintable(QString::number(ms)));
    }

    void cleanupTestCase()
    {
        modMain::State().CfgFilePath.clear();
        ReleaseSharedDataAccessor();
    }
};

int runConfigTests(int argc, char* argv[])
{
    TestConfig t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_config.moc"
