// The updater on a program folder of the test's own: a fake main program (a script carrying the
// version marker that records each start), the connection file, and update archives in tbdown of a
// database copy whose sp_fileupdate logs every question it is asked. Archives are made with
// libarchive's writer, and one RAR archive (stored method) by the test itself.

#include "ArchiveFile.h"
#include "ArchiveFixture.h"
#include "DataAccessor.h"
#include "Helper.h"
#include "OperatorNo.h"
#include "ProgramUpdate.h"
#include "RunState.h"
#include "SetData.h"
#include "frmUserLogin.h"
#include "ArchiveUnpacker.h"
#include "ComponentRegistry.h"
#include "ConnectionFile.h"
#include "DbCore.h"
#include "MessageSeam.h"
#include "ProgramCheck.h"
#include "ProgramFiles.h"
#include "ProgramVersion.h"
#include "StartUp.h"
#include "TestDb.h"
#include "UpdateAttempt.h"
#include "UpdateCommand.h"
#include "UserInput.h"
#include "fMain.h"
#include "frmupdate.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMovie>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QScopeGuard>

namespace {

// How long a test waits for a process it started (a program, a script standing in for one): the
// machine may be loaded with a parallel build and test run.
constexpr int kProcessWaitMs = 120000;

using fixture::Entry;
using fixture::fakeMainProgram;
using fixture::makeArchive;

bool writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions extra = {})
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    return !extra || f.setPermissions(f.permissions() | extra);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int startCount(const QString& folder)
{
    return int(readFile(folder + QStringLiteral("/started.log")).count("started"));
}

quint32 crc32Of(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A RAR 4 archive with stored (uncompressed) files, as a Windows packer writes it: marker, archive
// header, one file header with the data after it per file, end of archive. Each header's CRC is
// the low half of the CRC-32 of the header after its CRC field.
QByteArray makeStoredRar(const QList<std::pair<QByteArray, QByteArray>>& files)
{
    auto le16 = [](QByteArray& b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto le32 = [&](QByteArray& b, quint32 v) {
        le16(b, quint16(v & 0xFFFF));
        le16(b, quint16(v >> 16));
    };
    auto block = [&](const QByteArray& body) {
        QByteArray b;
        le16(b, quint16(crc32Of(body) & 0xFFFF));
        return b + body;
    };
    QByteArray out("Rar!\x1A\x07\x00", 7);
    QByteArray main;
    main.append(char(0x73));
    le16(main, 0);  // flags
    le16(main, 13); // header size
    le16(main, 0);
    le32(main, 0);
    out += block(main);
    for (const auto& [name, data] : files) {
        QByteArray h;
        h.append(char(0x74));
        le16(h, 0x8000);
        le16(h, quint16(32 + name.size()));
        le32(h, quint32(data.size())); // packed
        le32(h, quint32(data.size())); // unpacked
        h.append(char(2));             // packed on Windows
        le32(h, crc32Of(data));
        le32(h, (quint32(2024 - 1980) << 25) | (1u << 21) | (1u << 16)); // 2024-01-01 00:00
        h.append(char(20));   // version needed
        h.append(char(0x30)); // stored
        le16(h, quint16(name.size()));
        le32(h, 0x20); // archive attribute
        h += name;
        out += block(h) + data;
    }
    QByteArray end;
    end.append(char(0x7B));
    le16(end, 0x4000);
    le16(end, 7);
    out += block(end);
    return out;
}

} // namespace

class TestUpdater : public QObject
{
    Q_OBJECT

private:
    QString db_;
    QTemporaryDir registry_;

    // A program folder inside a root of its own (so that nothing may appear beside it).
    struct Folder
    {
        QTemporaryDir root;
        QString path;
        QString outside() const { return root.path(); }
    };

    std::unique_ptr<Folder> makeFolder(const QString& mainVersion = QStringLiteral("1.0.0.5"), bool withConfig = true,
                                       const QString& server = testdb::serverAddress(), bool withMain = true)
    {
        auto f = std::make_unique<Folder>();
        f->path = f->root.path() + QStringLiteral("/prog");
        QDir().mkpath(f->path);
        if (withConfig) {
            ConnectionFile cfg;
            cfg.setValue(QStringLiteral("Server"), server);
            cfg.setValue(QStringLiteral("UserID"), testdb::env().clientUser);
            cfg.setValue(QStringLiteral("Psw"), testdb::env().clientPassword);
            cfg.setValue(QStringLiteral("DBName"), db_);
            cfg.write(f->path + QStringLiteral("/Tavaro_config.dat"));
        }
        if (withMain)
            writeFile(f->path + QStringLiteral("/Tavaro_main"), fakeMainProgram(mainVersion), QFile::ExeOwner);
        return f;
    }

    void storeArchive(const QString& kind, const QString& version, const QByteArray& data)
    {
        QVERIFY(testdb::superExec(db_, QStringLiteral("insert into tbdown (type, version, data, sha256, stored_no) values ($1, $2, $3::bytea, "
                                                      "encode(digest($3::bytea, 'sha256'), 'hex'), nextval('tbdown_upload_no'))"),
                                  {kind, version, data})
                    .ok);
    }

    // The versions of the server's last question, and its mode.
    QStringList lastQuestion()
    {
        const auto r = testdb::superExec(db_, QStringLiteral("select exe_version, rpt_version, img_version, mode "
                                                             "from fx_fileupdate_calls order by id desc limit 1"));
        if (!r.rows || r.rows->isEmpty())
            return {};
        return {r.rows->value(0, 0).toString(), r.rows->value(0, 1).toString(), r.rows->value(0, 2).toString(),
                r.rows->value(0, 3).toString()};
    }

    qlonglong questions()
    {
        return testdb::superValue(db_, QStringLiteral("select count(*) from fx_fileupdate_calls")).toLongLong();
    }

    // The administrator at head office: an upload, a withdrawal or "try again" through the server's own
    // functions, as the upload window calls them.
    void asAdministrator(const QString& procedure, const QVariantList& params = {})
    {
        QVERIFY(!testdb::login(QStringLiteral("ADMIN"), testdb::env().adminPassword).isEmpty());
        const bool done = SharedDataAccessor()->ExecuteProcedureOnly(procedure, params) != nullptr;
        const QString why = tav::Err::pending() ? tav::Err::current().description : QString();
        tav::Err::clear();
        testdb::logout();
        QVERIFY2(done, qPrintable(why));
    }
    void upload(const QByteArray& archive, const QString& version)
    {
        asAdministrator(QStringLiteral("sp_upfile"), {QStringLiteral("exe"), archive, QStringLiteral("exe_version"), version});
    }

    // The till: its program folder with a stand-in for the updater that only counts its starts (the
    // test then runs the updater's own window on the folder, as that start would), and the main
    // program's start-up as a program of the given revision.
    static void writeStandInUpdater(const QString& folder)
    {
        QVERIFY(writeFile(folder + QStringLiteral("/Tavaro"),
                          "#!/bin/sh\necho started >> \"$(dirname \"$0\")/updater.log\"\n", QFile::ExeOwner));
    }
    static int updaterStarts(const QString& folder)
    {
        return int(readFile(folder + QStringLiteral("/updater.log")).count("started"));
    }
    static void becomeMainProgram(const QString& folder, int revision)
    {
        modMain::State().ProgramFolder = folder;
        modMain::SetProgramRevision(revision);
    }
    // The updater's window on the folder, its update clicked as the user does.
    static void runUpdater(const QString& folder, const updater::UpdateHooks& hooks = {})
    {
        fMain w(folder);
        QVERIFY(w.Load());
        w.show();
        w.setUpdateHooks(hooks);
        QVERIFY(user::click(&w, QStringLiteral("Labupddate")));
    }
    static void logIn(frmUserLogin& login, const QString& user, const QString& password)
    {
        QVERIFY(user::type(&login, QStringLiteral("txtUser_ID"), user));
        QVERIFY(user::type(&login, QStringLiteral("txtPassword"), password));
        QVERIFY(user::click(&login, QStringLiteral("cmdsure")));
    }
    // A start whose update failed: said why, a clerk is sent to the administrator, who logs in.
    void onlyTheAdministratorLogsIn(const QStringList& reasonSays)
    {
        tav::ScopedRecordingDialogs rec;
        frmUserLogin login;
        QVERIFY(login.Load());
        login.show();
        QVERIFY(login.UpdateFailed());
        QCOMPARE(rec->texts().size(), 1);
        for (const QString& part : reasonSays)
            QVERIFY2(rec->texts()[0].contains(part), qPrintable(rec->texts()[0]));
        QVERIFY2(rec->texts()[0].contains(QStringLiteral("只有系统管理员可以登录"))
                     && rec->texts()[0].contains(QStringLiteral("下次启动时会自动再试一次更新")),
                 qPrintable(rec->texts()[0]));
        // who may log in is said once, in that notice: not again in the reason, the clerk's refusal or
        // the administrator's list of what to do
        QStringList said = rec->texts();
        rec->clear();
        logIn(login, QStringLiteral("E0001"), QStringLiteral("pw1"));
        QCOMPARE(rec->texts(), QStringList{modMain::UpdateFailedAdminOnly()});
        said += rec->texts();
        QCOMPARE(login.Outcome(), frmUserLogin::Result::None);
        rec->clear();
        logIn(login, QStringLiteral("E0009"), QStringLiteral("boss"));
        QVERIFY2(login.Outcome() == frmUserLogin::Result::LoggedIn, qPrintable(rec->texts().join(u'|')));
        // and told what to do about it, with the reason
        QCOMPARE(rec->texts().size(), 1);
        for (const QString& part : reasonSays + QStringList{QStringLiteral("重新尝试"), QStringLiteral("撤回上传")})
            QVERIFY2(rec->texts()[0].contains(part), qPrintable(rec->texts()[0]));
        said += rec->texts();
        QCOMPARE(said.join(u'\n').count(QStringLiteral("只有系统管理员可以登录")), 1);
        testdb::logout();
        SetOperatorNo(QString());
    }
    // The main program asks for the update (the updater's starts come to `starts`), and the updater
    // installs it in one go: only the time taken is said.
    static void updateInstalls(const QString& folder, int starts)
    {
        startAsksForTheUpdate();
        QTRY_COMPARE_WITH_TIMEOUT(updaterStarts(folder), starts, kProcessWaitMs);
        tav::ScopedRecordingDialogs rec;
        runUpdater(folder);
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY2(rec->texts()[0].startsWith(QStringLiteral(" 本次更新耗时：")), qPrintable(rec->texts()[0]));
    }
    // A start that asks for the update: the updater starts, the program ends.
    static void startAsksForTheUpdate()
    {
        tav::ScopedRecordingDialogs rec;
        frmUserLogin login;
        QVERIFY(!login.Load());
        QCOMPARE(login.Outcome(), frmUserLogin::Result::UpdateForced);
    }
    // The title of every box the updater shows: the company's name the database gives.
    QString oneTitle()
    {
        const QString company =
            testdb::superValue(db_, QStringLiteral("select key_value from tbParam where key_id = 'companyName'")).toString().trimmed();
        return company.isEmpty() ? QStringLiteral("Tavaro Information") : company;
    }
    // What this workstation last told the server of its program update, as the upload window reads it.
    QString report()
    {
        return testdb::superValue(db_, QStringLiteral("select version || '|' || program || '|' || installed || '|' || reason "
                                                      "from tbdown_report where workstation = $1"),
                                  {QSysInfo::machineHostName()})
            .toString();
    }
    // A start that finds nothing to update: the login goes on without a word.
    static void startGoesOn()
    {
        tav::ScopedRecordingDialogs rec;
        frmUserLogin login;
        QVERIFY(login.Load());
        QVERIFY(!login.UpdateFailed());
        QCOMPARE(rec->texts(), QStringList{});
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true); // records that fall back to the data folder stay the test's
        qputenv("TAVARO_COMPONENTS", (registry_.path() + QStringLiteral("/components.conf")).toUtf8());
        QString error;
        QVERIFY2(tav::components::runRegistrationEntry(QStringLiteral(PELVAN_LIBRARY), QStringLiteral("tavaro_pelvan_register"),
                                                       &error),
                 qPrintable(error));
        db_ = testdb::createDatabase();
        // the server's answers stay its own; the test only logs the questions
        const QString logging = QStringLiteral(R"SQL(
create table fx_fileupdate_calls (id serial primary key, exe_version text, rpt_version text, img_version text, mode text);
grant insert on fx_fileupdate_calls to public;
-- a row here: the server answers the update without the archives (an answer cut short)
create table fx_fileupdate_mute (muted boolean);
grant select on fx_fileupdate_mute to public;
grant usage on sequence fx_fileupdate_calls_id_seq to public;
do $do$ begin
  execute replace(pg_get_functiondef('sp_fileupdate(text, text, text, text, text)'::regprocedure),
                  'sp_fileupdate', 'sp_fileupdate_served');
end $do$;
create or replace function sp_fileupdate(exe_version text default null, rpt_version text default null,
                              img_version text default null, mode text default null, main text default null)
returns setof refcursor language plpgsql volatile security definer set search_path = public, pg_temp as $$
begin
  insert into fx_fileupdate_calls (exe_version, rpt_version, img_version, mode)
  values (sp_fileupdate.exe_version, sp_fileupdate.rpt_version, sp_fileupdate.img_version, sp_fileupdate.mode);
  if sp_fileupdate.mode = 'update' and exists (select 1 from fx_fileupdate_mute) then
    return next fn_dir('nothing');
    return;
  end if;
  return query select * from sp_fileupdate_served(sp_fileupdate.exe_version, sp_fileupdate.rpt_version,
                                                  sp_fileupdate.img_version, sp_fileupdate.mode, sp_fileupdate.main);
end $$;
grant execute on function sp_fileupdate(text, text, text, text, text) to %1;
)SQL")
                                    .arg(testdb::env().clientUser);
        QVERIFY2(testdb::superScript(db_, logging, &error), qPrintable(error));
        // the till's users: a clerk, and a store manager who may upload updates (the upload right)
        QVERIFY2(testdb::superScript(db_, QStringLiteral(R"SQL(
insert into tbRole values ('R02', '营业员', ''), ('R03', '店长', '');
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, dept_level, dept_level1, role_no) values
  ('E0001', '张三', crypt('pw1', gen_salt('bf', 4)), 'D010101', 'D0101', 'D01', 'R02'),
  ('E0009', '钱九', crypt('boss', gen_salt('bf', 4)), 'D010101', 'D0101', 'D01', 'R03');
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_add) values ('R03', 'sysAdmin', 1, -1, -1);
)SQL"), &error),
                 qPrintable(error));
        QCOMPARE(testdb::connectShared(db_), 1);
        SharedHelper(); // the start-up's first use: loads the message table
        SetData::SetMessageTitle(QStringLiteral("Tavaro 珠宝"));
    }

    void init()
    {
        QVERIFY(testdb::superExec(db_, QStringLiteral("delete from tbdown")).ok);
        QVERIFY(testdb::superExec(db_, QStringLiteral("delete from tbdown_history")).ok);
        QVERIFY(testdb::superExec(db_, QStringLiteral("delete from tbdown_report")).ok);
        QVERIFY(testdb::superExec(db_, QStringLiteral("delete from tbdown_failure")).ok);
        QVERIFY(testdb::superExec(db_, QStringLiteral("delete from tbLoginLog")).ok);
        QVERIFY(testdb::superExec(db_, QStringLiteral("delete from fx_fileupdate_mute")).ok);
    }

    // Without a connection file or a server to ask, the main program starts. Nothing is said when
    // the Part says nothing, unless the main program asked for this update: then why it cannot be
    // done is shown and recorded, so that the main program does not ask again.
    void startsMainWhenItCannotAsk_data()
    {
        QTest::addColumn<bool>("withConfig");
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("says");
        QTest::newRow("no connection file") << false << testdb::serverAddress() << true << false << QString();
        QTest::newRow("server unreachable") << true << QStringLiteral("127.0.0.1,1") << true << false << QString();
        QTest::newRow("server unreachable, update asked for")
            << true << QStringLiteral("127.0.0.1,1") << true << true << QStringLiteral("无法连接数据库服务器");
        QTest::newRow("no database component") << true << testdb::serverAddress() << false << false
                                               << QStringLiteral("无法载入程序目录中的数据库组件libPelvan.so");
        QTest::newRow("no database component, update asked for")
            << true << testdb::serverAddress() << false << true << QStringLiteral("libPelvan.so");
    }
    void startsMainWhenItCannotAsk()
    {
        QFETCH(bool, withConfig);
        QFETCH(QString, server);
        QFETCH(bool, registered);
        QFETCH(bool, asked);
        QFETCH(QString, says);
        storeArchive(QStringLiteral("exe"), QStringLiteral("99"), makeArchive({{"Tavaro_main", "new", 0755}}));
        auto f = makeFolder(QStringLiteral("1.0.0.5"), withConfig, server);
        if (asked)
            QVERIFY(tav::updateattempt::write(f->path, {QStringLiteral("99"), QStringLiteral("abc"), QStringLiteral("5"), {}}));
        const QByteArray registry = qgetenv("TAVARO_COMPONENTS");
        if (!registered) // a till whose folder lacks the library and whose registration names none
            qputenv("TAVARO_COMPONENTS", f->root.filePath(QStringLiteral("components.conf")).toUtf8());
        tav::ScopedRecordingDialogs rec;
        const qlonglong before = questions();
        fMain w(f->path);
        const bool shown = w.Load();
        qputenv("TAVARO_COMPONENTS", registry);
        QVERIFY(!shown);
        QTRY_COMPARE_WITH_TIMEOUT(startCount(f->path), 1, kProcessWaitMs);
        QCOMPARE(questions(), before);
        if (says.isEmpty()) {
            QVERIFY(rec->shown.empty());
        } else {
            QCOMPARE(rec->texts().size(), 1);
            QVERIFY2(rec->texts()[0].contains(says), qPrintable(rec->texts()[0]));
            QCOMPARE(rec->shown[0].request.icon, tav::MsgIcon::Critical);
        }
        const auto attempt = tav::updateattempt::read(f->path);
        QCOMPARE(bool(attempt), asked);
        if (asked)
            QCOMPARE(attempt->reason, rec->texts().value(0));
    }

    // The three versions as the server gets them: the marker's last part, the last line of each
    // version file, "" where a file is missing. Nothing other on the server: main starts at once.
    void sendsLocalVersions_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QByteArray>("rptFile");
        QTest::addColumn<QByteArray>("imgFile");
        QTest::addColumn<QStringList>("sent");
        const QByteArray none; // no file
        QTest::newRow("four parts, two report lines, no picture file")
            << QStringLiteral("14.0.0.110") << QByteArray("A\r\nB\r\n") << none
            << QStringList{"110", "B", "", "exists"};
        QTest::newRow("no dot, picture file only") << QStringLiteral("7") << none << QByteArray("2026-01-0100:00:00\r\n")
                                                   << QStringList{"7", "", "2026-01-0100:00:00", "exists"};
        QTest::newRow("unmarked program, last line without break, empty picture file")
            << QString() << QByteArray("x\n 2026-02-0100:00:00 ") << QByteArray("")
            << QStringList{"", "2026-02-0100:00:00", "", "exists"};
    }
    void sendsLocalVersions()
    {
        QFETCH(QString, marker);
        QFETCH(QByteArray, rptFile);
        QFETCH(QByteArray, imgFile);
        QFETCH(QStringList, sent);
        // the stored reports are the version sent (an empty version differs from anything)
        storeArchive(QStringLiteral("rpt"), sent[1].isEmpty() ? QStringLiteral("2026-01-0100:00:00") : sent[1],
                     makeArchive({{"a.grf", "a"}}));
        auto f = makeFolder(marker);
        if (!rptFile.isNull())
            writeFile(f->path + QStringLiteral("/rp/rpt_version.version"), rptFile);
        if (!imgFile.isNull())
            writeFile(f->path + QStringLiteral("/image/rpt_version.version"), imgFile);
        tav::ScopedRecordingDialogs rec;
        fMain w(f->path);
        const bool shown = w.Load();
        QCOMPARE(lastQuestion(), sent);
        QCOMPARE(shown, sent[1].isEmpty());
        if (!shown)
            QTRY_COMPARE_WITH_TIMEOUT(startCount(f->path), 1, kProcessWaitMs);
    }

    // Only report templates newer, sent as a RAR archive: they land in rp, its version file is
    // written, pictures and the program stay, the time taken is shown and the main program starts.
    void installsReportsOnly()
    {
        const QByteArray design = QByteArray("<report>GoodsIn</report>").repeated(300);
        storeArchive(QStringLiteral("rpt"), QStringLiteral("2026-12-1410:00:00"),
                     makeStoredRar({{"GoodsIn.grf", design}, {"LabelPrint.grf", "label"}}));
        auto f = makeFolder();
        writeFile(f->path + QStringLiteral("/rp/rpt_version.version"), "2026-01-0100:00:00\r\n");
        writeFile(f->path + QStringLiteral("/rp/GoodsIn.grf"), "old design");
        writeFile(f->path + QStringLiteral("/image/rpt_version.version"), "2026-01-0100:00:00\r\n");
        writeFile(f->path + QStringLiteral("/image/ring.jpg"), "picture");
        writeFile(f->path + QStringLiteral("/rp/rpt.RAR"), "left over by an earlier run");
        const QByteArray program = readFile(f->path + QStringLiteral("/Tavaro_main"));

        tav::ScopedRecordingDialogs rec;
        fMain w(f->path);
        QVERIFY(w.Load());
        w.show();
        QCOMPARE(lastQuestion(), (QStringList{"5", "2026-01-0100:00:00", "2026-01-0100:00:00", "exists"}));
        // a clock that passes midnight means nothing to one that only counts forward
        QList<qint64> ticks{86399000, 86399000 + 12999};
        w.setUpdateHooks({[&ticks] { return ticks.takeFirst(); }, {}});
        QTest::mouseClick(w.findChild<QLabel*>(QStringLiteral("Labupddate")), Qt::LeftButton);

        QCOMPARE(lastQuestion().value(3), QStringLiteral("update"));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral(" 本次更新耗时：12秒")});
        QCOMPARE(rec->shown[0].request.icon, tav::MsgIcon::Information);
        QCOMPARE(rec->shown[0].request.title, oneTitle());
        QCOMPARE(readFile(f->path + QStringLiteral("/rp/GoodsIn.grf")), design);
        QCOMPARE(readFile(f->path + QStringLiteral("/rp/LabelPrint.grf")), QByteArray("label"));
        QCOMPARE(readFile(f->path + QStringLiteral("/rp/rpt_version.version")), QByteArray("2026-12-1410:00:00\r\n"));
        QCOMPARE(readFile(f->path + QStringLiteral("/image/rpt_version.version")), QByteArray("2026-01-0100:00:00\r\n"));
        QCOMPARE(readFile(f->path + QStringLiteral("/image/ring.jpg")), QByteArray("picture"));
        QCOMPARE(readFile(f->path + QStringLiteral("/Tavaro_main")), program);
        QCOMPARE(QDir(f->path + QStringLiteral("/rp")).entryList(QDir::Files),
                 (QStringList{"GoodsIn.grf", "LabelPrint.grf", "rpt_version.version"}));
        QTRY_COMPARE_WITH_TIMEOUT(startCount(f->path), 1, kProcessWaitMs);
        QVERIFY(!w.isVisible());
    }

    // An archive that fails its hash, names a place outside the folder or cannot be written whole:
    // nothing is written, the old version stays, the failure shows and the main program waits.
    void refusesArchive_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<bool>("wrongHash");
        QTest::addColumn<bool>("shortWrite");
        QTest::addColumn<QString>("says"); // where it matters: the kind of entry, in the user's words
        const QByteArray good = makeArchive({{"a.grf", QByteArray(3000, 'a')}});
        QTest::newRow("hash mismatch") << good << true << false << QString();
        QTest::newRow("short write") << good << false << true << QStringLiteral("磁盘已满或不能写入");
        QTest::newRow("dot-dot entry") << makeArchive({{"a.grf", "a"}, {"../../escaped.grf", "x"}}) << false << false << QString();
        QTest::newRow("dot-dot in zip") << makeArchive({{"sub/../../../escaped.grf", "x"}}, true) << false << false << QString();
        QTest::newRow("absolute entry") << makeArchive({{"/tmp/tavaro-updater-escaped.grf", "x"}}) << false << false << QString();
        QTest::newRow("link out of the folder")
            << makeArchive({Entry::link("out", "../../"), {"out/escaped.grf", "x"}}) << false << false << QString();
        QTest::newRow("absolute link") << makeArchive({Entry::link("etc", "/etc")}) << false << false << QString();
        QTest::newRow("hard link out of the folder")
            << makeArchive({{"a.grf", "a"}, Entry::hard("b.grf", "../../escaped.grf")}) << false << false << QString();
        // about 80 KB that unpack to 80 MB, past 20 times its size and the 64 MB floor; and more
        // entries than an update ever holds
        QTest::newRow("unpacks past its bound")
            << makeArchive({{"a.grf", "a"}, {"big.grf", QByteArray(80 * 1024 * 1024, '\0')}}, true) << false << false << QString();
        QList<Entry> many;
        for (int i = 0; i <= 20000; ++i)
            many.append({QByteArray("e") + QByteArray::number(i) + ".grf", "x"});
        QTest::newRow("too many entries") << makeArchive(many, true) << false << false << QString();
        // only files, folders and links are written: whatever else an archive holds refuses it whole
        QTest::newRow("named pipe") << makeArchive({{"a.grf", "a"}, Entry::special("pipe", AE_IFIFO)}) << false << false << QStringLiteral("“pipe”是命名管道");
        QTest::newRow("device node") << makeArchive({{"a.grf", "a"}, Entry::special("null", AE_IFCHR)}) << false << false << QStringLiteral("“null”是字符设备");
        // hard links are taken by no one: a plain one as little as one that carries data
        QTest::newRow("plain hard link") << makeArchive({{"a.grf", "a"}, Entry::hard("b.grf", "a.grf")}) << false << false << QStringLiteral("“b.grf”是指向“a.grf”的硬链接");
        {
            // as GNU tar writes one: an entry of no file type of its own (libarchive reads it so)
            using namespace fixture::tar_detail;
            QTest::newRow("hard link from tar") << header("a.grf", '0', 1) + block("a") + header("b.grf", '1', 0, "a.grf")
                                                           + QByteArray(1024, '\0')
                                                << false << false << QStringLiteral("“b.grf”是指向“a.grf”的硬链接");
        }
        QTest::newRow("hard link carrying data")
            << fixture::tarWithDataHardlink("a.grf", "a", "b.grf", "written into a.grf") << false << false << QStringLiteral("“b.grf”是指向“a.grf”的硬链接");
        // the library's own words never reach the user
        QTest::newRow("damaged archive") << good.left(700) << false << false << QStringLiteral("更新文件已损坏，无法读出其中的“a.grf”");
    }

    // The bounds are parameters: an archive within them unpacks, one entry or one byte more does not,
    // and nothing of the refused one is written.
    void unpackBoundsAreParameters()
    {
        const QByteArray data = makeArchive({{"a.grf", QByteArray(1000, 'a')}, {"b.grf", QByteArray(1000, 'b')}});
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString archivePath = dir.filePath(QStringLiteral("u.tar"));
        writeFile(archivePath, data);
        QString error;
        const auto unpackInto = [&](const QString& name, const updater::UnpackLimits& limits) {
            QDir(dir.path()).mkdir(name);
            error.clear();
            return updater::unpackArchive(archivePath, dir.filePath(name), &error, limits);
        };
        QVERIFY(!unpackInto(QStringLiteral("one"), {0, 20, 0, 1}));
        QVERIFY2(error.contains(QStringLiteral("条目")), qPrintable(error));
        QVERIFY(!unpackInto(QStringLiteral("bytes"), {1999, 20, 0, 20000}));
        QVERIFY2(error.contains(QStringLiteral("1999")), qPrintable(error));
        QVERIFY(unpackInto(QStringLiteral("fits"), {2000, 20, 0, 2}));
        QCOMPARE(QDir(dir.filePath(QStringLiteral("one"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(QDir(dir.filePath(QStringLiteral("bytes"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(QDir(dir.filePath(QStringLiteral("fits"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("a.grf"), QStringLiteral("b.grf")}));
    }
    void refusesArchive()
    {
        QFETCH(QByteArray, archive);
        QFETCH(bool, wrongHash);
        QFETCH(bool, shortWrite);
        QFETCH(QString, says);
        storeArchive(QStringLiteral("rpt"), QStringLiteral("2026-12-1410:00:00"), archive);
        if (wrongHash)
            QVERIFY(testdb::superExec(db_, QStringLiteral("update tbdown set sha256 = encode(digest('other', 'sha256'), 'hex')")).ok);
        auto f = makeFolder();
        writeFile(f->path + QStringLiteral("/rp/rpt_version.version"), "2026-01-0100:00:00\r\n");
        tav::ScopedRecordingDialogs rec;
        fMain w(f->path);
        QVERIFY(w.Load());
        w.show();
        if (shortWrite) {
            int chunk = 0;
            w.setUpdateHooks({{}, [&chunk](QIODevice& file, QByteArrayView data) {
                                  return ++chunk == 2 ? file.write(data.data(), data.size() / 2) : file.write(data.data(), data.size());
                              }});
        }
        w.UpdateProgram();
        QCOMPARE(rec->shown.size(), size_t(1));
        QCOMPARE(rec->shown[0].request.icon, tav::MsgIcon::Critical);
        QCOMPARE(rec->shown[0].request.title, oneTitle());
        QVERIFY2(rec->texts()[0].contains(says), qPrintable(rec->texts()[0]));
        QCOMPARE(readFile(f->path + QStringLiteral("/rp/rpt_version.version")), QByteArray("2026-01-0100:00:00\r\n"));
        QCOMPARE(QDir(f->path + QStringLiteral("/rp")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("rpt_version.version")});
        QCOMPARE(QDir(f->outside()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), QStringList{"prog"});
        QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/tavaro-updater-escaped.grf")));
        QVERIFY(w.isVisible());
        QCOMPARE(w.cursor().shape(), Qt::UpArrowCursor);
        QTest::qWait(400);
        QCOMPARE(startCount(f->path), 0);
    }

    // A program archive replaces the main program while a copy of it runs; the next start finds
    // nothing newer and starts the new program at once.
    void replacesRunningProgram()
    {
        auto f = makeFolder(QString(), true, testdb::serverAddress(), false);
        const QString program = f->path + QStringLiteral("/Tavaro_main");
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), program));
        QProcess running;
        running.start(program, {QStringLiteral("600")}); // still running when the test looks, however slow the machine
        QVERIFY(running.waitForStarted(kProcessWaitMs));
        storeArchive(QStringLiteral("exe"), QStringLiteral("8"),
                     makeArchive({{"Tavaro_main", fakeMainProgram(QStringLiteral("1.0.0.8")), 0755}}));
        // asked for by a main program of revision 5 (the running file carries no marker): the record
        // stays, marked installed, for the main program to remove once it is no longer behind
        QVERIFY(tav::updateattempt::write(f->path, {QStringLiteral("8"), QStringLiteral("abc"), QStringLiteral("5"), {}}));
        tav::ScopedRecordingDialogs rec;
        {
            fMain w(f->path);
            QVERIFY(w.Load());
            QCOMPARE(lastQuestion().value(0), QStringLiteral("5"));
            w.UpdateProgram();
            QCOMPARE(rec->shown.size(), size_t(1));
            QCOMPARE(rec->shown[0].request.icon, tav::MsgIcon::Information);
        }
        const auto attempt = tav::updateattempt::read(f->path);
        QVERIFY(attempt && attempt->installed && attempt->reason.isEmpty());
        QCOMPARE(readFile(program), fakeMainProgram(QStringLiteral("1.0.0.8")));
        QTRY_COMPARE_WITH_TIMEOUT(startCount(f->path), 1, kProcessWaitMs);
        {
            fMain w(f->path);
            QVERIFY(!w.Load());
            QCOMPARE(lastQuestion(), (QStringList{"8", "", "", "exists"}));
        }
        QTRY_COMPARE_WITH_TIMEOUT(startCount(f->path), 2, kProcessWaitMs);
        QCOMPARE(running.state(), QProcess::Running);
        running.kill();
        running.waitForFinished();
    }

    // Chunks as the archive field is read: the rest first, then whole 2048-byte chunks.
    void writesInChunks_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<qint64>>("chunks");
        QTest::newRow("5000") << 5000 << QList<qint64>{904, 2048, 2048};
        QTest::newRow("4096") << 4096 << QList<qint64>{2048, 2048};
        QTest::newRow("8") << 8 << QList<qint64>{8};
    }
    void writesInChunks()
    {
        QFETCH(int, size);
        QFETCH(QList<qint64>, chunks);
        QByteArray data(size, 0);
        for (int i = 0; i < size; ++i)
            data[i] = char(i * 7);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QList<qint64> seen;
        QString error;
        QVERIFY(updater::writeArchiveChunks(out, data,
                                            [&seen](QIODevice& file, QByteArrayView chunk) {
                                                seen << chunk.size();
                                                return updater::writeWholeChunk(file, chunk);
                                            },
                                            &error));
        QCOMPARE(seen, chunks);
        QCOMPARE(out.data(), data);
    }

    // Fewer than eight bytes leave the kind out (after the leftover archive was removed); eight
    // bytes are written and must then unpack. A row without a version is refused before anything.
    void shortArchivesAndMissingVersions()
    {
        auto f = makeFolder();
        writeFile(f->path + QStringLiteral("/rp/rpt_version.version"), "2026-01-0100:00:00\r\n");
        writeFile(f->path + QStringLiteral("/image/rpt_version.version"), "2026-01-0100:00:00\r\n");
        writeFile(f->path + QStringLiteral("/rp/rpt.RAR"), "left over");
        storeArchive(QStringLiteral("rpt"), QStringLiteral("2026-12-1410:00:00"), "1234567");
        tav::ScopedRecordingDialogs rec;
        fMain w(f->path);
        QVERIFY(w.Load());
        w.UpdateProgram();
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY(rec->texts()[0].startsWith(QStringLiteral(" 本次更新耗时：")));
        QVERIFY(!QFileInfo::exists(f->path + QStringLiteral("/rp/rpt.RAR")));
        QCOMPARE(readFile(f->path + QStringLiteral("/rp/rpt_version.version")), QByteArray("2026-01-0100:00:00\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(startCount(f->path), 1, kProcessWaitMs);

        // eight bytes that are no archive, and pictures without a version
        init();
        storeArchive(QStringLiteral("rpt"), QStringLiteral("2026-12-1410:00:00"), "12345678");
        rec->clear();
        fMain second(f->path);
        QVERIFY(second.Load());
        second.UpdateProgram();
        QCOMPARE(rec->shown.size(), size_t(1));
        QCOMPARE(rec->shown[0].request.icon, tav::MsgIcon::Critical);
        QCOMPARE(readFile(f->path + QStringLiteral("/rp/rpt_version.version")), QByteArray("2026-01-0100:00:00\r\n"));

        // a stored kind without a version (the workstation has none either, so it is offered)
        init();
        QFile::remove(f->path + QStringLiteral("/image/rpt_version.version"));
        storeArchive(QStringLiteral("img"), QString(""), makeArchive({{"ring.jpg", "picture"}}));
        rec->clear();
        fMain third(f->path);
        QVERIFY(third.Load());
        third.UpdateProgram();
        QCOMPARE(rec->shown.size(), size_t(1));
        QCOMPARE(rec->shown[0].request.icon, tav::MsgIcon::Critical);
        QVERIFY(!QFileInfo::exists(f->path + QStringLiteral("/image/ring.jpg")));
        QVERIFY(!QFileInfo::exists(f->path + QStringLiteral("/image/rpt_version.version")));
        QCOMPARE(startCount(f->path), 1);
    }

    // Skipping: No keeps the window; Yes starts the main program; a missing one says so.
    void skipsUpdate()
    {
        storeArchive(QStringLiteral("rpt"), QStringLiteral("2026-12-1410:00:00"), makeArchive({{"a.grf", "a"}}));
        auto f = makeFolder();
        QVERIFY(tav::updateattempt::write(f->path, {QStringLiteral("9"), QStringLiteral("abc"), QStringLiteral("5"), {}}));
        tav::ScopedRecordingDialogs rec;
        fMain w(f->path);
        QVERIFY(w.Load());
        w.show();
        rec->replies = {tav::MsgReply::No};
        QTest::mouseClick(w.findChild<QLabel*>(QStringLiteral("lab_jump")), Qt::LeftButton);
        QVERIFY(rec->texts()[0].startsWith(QStringLiteral("是否强制跳过？\n建议用户等待更新完成后使用该软件")));
        QCOMPARE(rec->shown[0].request.title, oneTitle());
        QCOMPARE(rec->shown[0].request.buttons, tav::MsgButtons::YesNo);
        QVERIFY(w.isVisible());
        rec->replies = {tav::MsgReply::Yes};
        w.SkipUpdate();
        QTRY_COMPARE_WITH_TIMEOUT(startCount(f->path), 1, kProcessWaitMs);
        QVERIFY(!w.isVisible());
        // skipped before anything failed: the main program asks for the update again, as before
        QVERIFY(!tav::updateattempt::read(f->path));

        QFile::remove(f->path + QStringLiteral("/Tavaro_main"));
        rec->clear();
        fMain missing(f->path);
        QVERIFY(missing.Load()); // nothing to compare: the window shows without asking
        missing.show();
        rec->replies = {tav::MsgReply::Yes};
        missing.SkipUpdate();
        QCOMPARE(rec->texts().size(), 2);
        QCOMPARE(rec->texts()[1], QStringLiteral("软件主程序Tavaro_main未找到！请检查安装目录或者联系管理员！") + QString(15, u' ')
                                      + QStringLiteral("软件安装目录：") + f->path);
        QCOMPARE(rec->shown[1].request.icon, tav::MsgIcon::Critical);
        QVERIFY(!missing.isVisible());
    }

    // Hover colours and the blinking picture of the update.
    void windowLook()
    {
        storeArchive(QStringLiteral("rpt"), QStringLiteral("2026-12-1410:00:00"), makeArchive({{"a.grf", "a"}}));
        auto f = makeFolder();
        fMain w(f->path);
        QVERIFY(w.Load());
        w.show();
        auto* update = w.findChild<QLabel*>(QStringLiteral("Labupddate"));
        auto* jump = w.findChild<QLabel*>(QStringLiteral("lab_jump"));
        // the notice wraps to the lines its font needs and ends above the commands, which stay inside
        // the window (it is as wide as drawn, and only grows in height)
        auto* info = w.findChild<QLabel*>(QStringLiteral("lab_info"));
        QVERIFY(info->wordWrap());
        QVERIFY(info->height() >= info->heightForWidth(info->width()));
        QVERIFY2(info->geometry().bottom() < update->geometry().top(),
                 qPrintable(QStringLiteral("%1 %2").arg(info->geometry().bottom()).arg(update->geometry().top())));
        QCOMPARE(w.width(), 580);
        QVERIFY(w.rect().contains(update->geometry()) && w.rect().contains(jump->geometry()));
        QCOMPARE(update->size(), QSize(70, 22));
        QCOMPARE(w.height() - update->geometry().top(), 152 - 114);
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(update, &enter);
        QVERIFY(update->styleSheet().contains(QStringLiteral("#ff0000")));
        QVERIFY(jump->styleSheet().contains(QStringLiteral("#008080")));
        QTest::mouseMove(&w, QPoint(5, 140));
        QVERIFY(update->styleSheet().contains(QStringLiteral("#008080")));
        auto* timer = w.findChild<QTimer*>(QStringLiteral("Timer1"));
        QVERIFY(!timer->isActive());
        QCOMPARE(timer->interval(), 300);
        auto* img = w.findChild<QLabel*>(QStringLiteral("Img"));
        QVERIFY(img->movie() && img->movie()->isValid());
    }

    // A program archive that does not bring the version the server holds for it (no main program in
    // it, or another one): the update says so and stops; the main program is not started, and the
    // record of the update keeps why, so that the main program, still behind, asks no more.
    void programArchiveMustBringItsVersion_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("after");
        QTest::newRow("no main program in it") << makeArchive({{"libOther.so", "x"}}) << QStringLiteral("的版本是5");
        QTest::newRow("another version") << makeArchive({{"Tavaro_main", fakeMainProgram(QStringLiteral("1.0.0.8")), 0755}})
                                         << QStringLiteral("的版本是8");
    }
    void programArchiveMustBringItsVersion()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, after);
        storeArchive(QStringLiteral("exe"), QStringLiteral("9"), archive);
        const QString sha = testdb::superValue(db_, QStringLiteral("select sha256 from tbdown where type = 'exe'")).toString();
        auto f = makeFolder(QStringLiteral("1.0.0.5"));
        QVERIFY(tav::updateattempt::write(f->path, {QStringLiteral("9"), sha, QStringLiteral("5"), {}}));
        tav::ScopedRecordingDialogs rec;
        fMain w(f->path);
        QVERIFY(w.Load());
        w.show();
        QVERIFY(user::click(&w, QStringLiteral("Labupddate")));
        QCOMPARE(rec->texts().size(), 1);
        const QString told = rec->texts()[0];
        QVERIFY2(told.contains(after) && told.contains(QStringLiteral("服务器上登记的程序版本是9"))
                     && told.contains(QStringLiteral("请系统管理员撤回或重新上传更新")),
                 qPrintable(told));
        QCOMPARE(rec->shown[0].request.icon, tav::MsgIcon::Critical);
        QVERIFY(w.isVisible());
        // what the archive added goes again, what it replaced comes back
        QVERIFY(!QFileInfo::exists(f->path + QStringLiteral("/libOther.so")));
        QCOMPARE(readFile(f->path + QStringLiteral("/Tavaro_main")), fakeMainProgram(QStringLiteral("1.0.0.5")));
        auto attempt = tav::updateattempt::read(f->path);
        QVERIFY(attempt);
        QCOMPARE(attempt->reason, told);
        QCOMPARE(attempt->version, QStringLiteral("9"));
        QCOMPARE(attempt->sha256, sha);
        QTest::qWait(300); // a main program started by mistake would have written its start by now
        QCOMPARE(startCount(f->path), 0);
        // the window says what comes next, and offers no update that would fail the same way
        auto* info = w.findChild<QLabel*>(QStringLiteral("lab_info"));
        QVERIFY2(info->text().contains(QStringLiteral("只有系统管理员可以登录")), qPrintable(info->text()));
        QVERIFY(!w.findChild<QLabel*>(QStringLiteral("Labupddate"))->isVisible());
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("lab_jump"))->text(), QStringLiteral("启动主程序"));

        // the main program starts at once (no question of waiting for the update), and the record
        // stays for it
        rec->clear();
        QVERIFY(user::click(&w, QStringLiteral("lab_jump")));
        QCOMPARE(rec->texts(), QStringList{});
        QTRY_COMPARE_WITH_TIMEOUT(startCount(f->path), 1, kProcessWaitMs);
        attempt = tav::updateattempt::read(f->path);
        QVERIFY(attempt);
        QCOMPARE(attempt->reason, told);
    }

    // After a failed update the window says what the till does now and offers only what can help:
    // files the till refused (a damaged report archive) fail the same way again, so only the main
    // program is started, as before for everybody; an answer cut short may pass, so "更新程序" stays and
    // its second try installs.
    void failedUpdateOffersOnlyWhatCanHelp_data()
    {
        QTest::addColumn<bool>("cutShort");
        QTest::newRow("report archive refused") << false;
        QTest::newRow("answer cut short") << true;
    }
    void failedUpdateOffersOnlyWhatCanHelp()
    {
        QFETCH(bool, cutShort);
        storeArchive(QStringLiteral("rpt"), QStringLiteral("2026-12-1410:00:00"),
                     cutShort ? makeArchive({{"a.grf", "a"}}) : QByteArray("PK\x03\x04") + QByteArray(200, 'x'));
        if (cutShort)
            QVERIFY(testdb::superExec(db_, QStringLiteral("insert into fx_fileupdate_mute values (true)")).ok);
        auto f = makeFolder();
        tav::ScopedRecordingDialogs rec;
        fMain w(f->path);
        QVERIFY(w.Load());
        w.show();
        QVERIFY(user::click(&w, QStringLiteral("Labupddate")));
        QCOMPARE(rec->texts().size(), 1);
        QCOMPARE(rec->shown[0].request.icon, tav::MsgIcon::Critical);
        QCOMPARE(rec->texts()[0].startsWith(QStringLiteral("服务器没有回答")), cutShort);
        const QString info = w.findChild<QLabel*>(QStringLiteral("lab_info"))->text();
        QVERIFY2(info.contains(QStringLiteral("可以照常使用")) && !info.contains(QStringLiteral("请耐心等待")), qPrintable(info));
        QCOMPARE(info.contains(QStringLiteral("再试一次")), cutShort);
        auto* update = w.findChild<QLabel*>(QStringLiteral("Labupddate"));
        auto* jump = w.findChild<QLabel*>(QStringLiteral("lab_jump"));
        QCOMPARE(update->isVisible(), cutShort);
        QCOMPARE(jump->text(), QStringLiteral("启动主程序"));
        // the commands stay inside the window, below the notice however many lines it took
        QVERIFY(w.findChild<QLabel*>(QStringLiteral("lab_info"))->geometry().bottom() < jump->geometry().top());
        QVERIFY(w.rect().contains(jump->geometry()));
        rec->clear();
        if (cutShort) {
            QVERIFY(testdb::superExec(db_, QStringLiteral("delete from fx_fileupdate_mute")).ok);
            QVERIFY(user::click(&w, QStringLiteral("Labupddate")));
            QCOMPARE(rec->texts().size(), 1);
            QVERIFY2(rec->texts()[0].startsWith(QStringLiteral(" 本次更新耗时：")), qPrintable(rec->texts()[0]));
            QCOMPARE(readFile(f->path + QStringLiteral("/rp/a.grf")), QByteArray("a"));
        } else {
            QVERIFY(user::click(&w, QStringLiteral("lab_jump")));
            QCOMPARE(rec->texts(), QStringList{}); // no question: there is no update to wait for
        }
        QTRY_COMPARE_WITH_TIMEOUT(startCount(f->path), 1, kProcessWaitMs);
        QVERIFY(!w.isVisible());
    }

    // A program archive whose main program's marker says 2 while the program itself is revision 1:
    // the main program starts the updater once for that upload, the updater installs it, and the
    // main program, still behind, starts it no more; it says why and lets the administrator in. A
    // withdrawal clears the till's record, and a genuine version 2 uploaded later is installed,
    // although the marker on the till says 2 already.
    void markerDisagreeingWithItsProgramIsTriedOnce()
    {
        auto f = makeFolder(QStringLiteral("1.0.0.1"));
        writeStandInUpdater(f->path);
        becomeMainProgram(f->path, 1);
        upload(makeArchive({{"Tavaro_main", fakeMainProgram(QStringLiteral("1.0.0.1")), 0755}}), QStringLiteral("1"));
        const QByteArray lying = fakeMainProgram(QStringLiteral("1.0.0.2"));
        upload(makeArchive({{"Tavaro_main", lying, 0755}}), QStringLiteral("2"));

        updateInstalls(f->path, 1);
        QCOMPARE(readFile(f->path + QStringLiteral("/Tavaro_main")), lying);
        QTRY_COMPARE_WITH_TIMEOUT(startCount(f->path), 1, kProcessWaitMs);
        // the program that started is still revision 1
        for (int start = 0; start < 2; ++start)
            onlyTheAdministratorLogsIn({QStringLiteral("版本序号为2"), QStringLiteral("版本序号是1"),
                                        QStringLiteral("版本标记与程序本身不一致")});
        QTest::qWait(200);
        QCOMPARE(updaterStarts(f->path), 1);

        // withdrawn: back at this program's revision, the record goes
        asAdministrator(QStringLiteral("sp_upfile_withdraw"));
        startGoesOn();
        QVERIFY(!tav::updateattempt::read(f->path));

        const QByteArray genuine = fakeMainProgram(QStringLiteral("1.0.0.2")) + "# the real one\n";
        upload(makeArchive({{"Tavaro_main", genuine, 0755}}), QStringLiteral("2"));
        startAsksForTheUpdate();
        QTRY_COMPARE_WITH_TIMEOUT(updaterStarts(f->path), 2, kProcessWaitMs);
        {
            tav::ScopedRecordingDialogs rec;
            runUpdater(f->path);
        }
        QCOMPARE(lastQuestion(), (QStringList{"1", "", "", "update"}));
        QCOMPARE(readFile(f->path + QStringLiteral("/Tavaro_main")), genuine);
        becomeMainProgram(f->path, 2);
        startGoesOn();
        QVERIFY(!tav::updateattempt::read(f->path));
        QCOMPARE(updaterStarts(f->path), 2);
    }

    // An update that failed on a till (its archive could not be written) is not tried again at every
    // start; it is tried once more when the administrator says so, and when the same archive is
    // uploaded again, which then installs.
    void failedUpdateIsTriedAgainWhenTheUploadChanges()
    {
        auto f = makeFolder(QStringLiteral("1.0.0.1"));
        writeStandInUpdater(f->path);
        becomeMainProgram(f->path, 1);
        const QByteArray two = makeArchive({{"Tavaro_main", fakeMainProgram(QStringLiteral("1.0.0.2")), 0755}});
        upload(two, QStringLiteral("2"));
        const updater::UpdateHooks cannotWrite{{}, [](QIODevice&, QByteArrayView) { return qint64(-1); }};
        auto failOnce = [&](int starts) {
            startAsksForTheUpdate();
            QTRY_COMPARE_WITH_TIMEOUT(updaterStarts(f->path), starts, kProcessWaitMs);
            tav::ScopedRecordingDialogs rec;
            runUpdater(f->path, cannotWrite);
            QCOMPARE(rec->texts().size(), 1);
            QVERIFY2(rec->texts()[0].contains(QStringLiteral("磁盘已满或不能写入")), qPrintable(rec->texts()[0]));
            onlyTheAdministratorLogsIn({QStringLiteral("磁盘已满或不能写入")});
            onlyTheAdministratorLogsIn({QStringLiteral("磁盘已满或不能写入")});
            QTest::qWait(200);
            QCOMPARE(updaterStarts(f->path), starts);
        };
        failOnce(1);
        // the administrator says so ("重新尝试")
        asAdministrator(QStringLiteral("sp_upfile_retry"));
        failOnce(2);
        // the same archive again, the folder mended meanwhile
        upload(two, QStringLiteral("2"));
        startAsksForTheUpdate();
        QTRY_COMPARE_WITH_TIMEOUT(updaterStarts(f->path), 3, kProcessWaitMs);
        {
            tav::ScopedRecordingDialogs rec;
            runUpdater(f->path);
        }
        QCOMPARE(readFile(f->path + QStringLiteral("/Tavaro_main")), fakeMainProgram(QStringLiteral("1.0.0.2")));
        becomeMainProgram(f->path, 2);
        startGoesOn();
        QVERIFY(!tav::updateattempt::read(f->path));
    }

    // A till through two uploads, a withdrawal and an upload that does not start on it, by its own
    // start-up and updater: the proper update installs in one start; the withdrawal takes the till
    // back to the older version; the program that does not start is put back with everything its
    // archive replaced or added, the old program goes on starting, and the till says why on its
    // screen, in its record and to the administrator.
    void updateWithdrawalAndBrokenProgram()
    {
        auto f = makeFolder(QStringLiteral("1.0.0.1"));
        const QString program = f->path + QStringLiteral("/Tavaro_main");
        const QString library = f->path + QStringLiteral("/libPanelyx.so");
        QVERIFY(writeFile(library, "library of 1"));
        writeStandInUpdater(f->path);
        becomeMainProgram(f->path, 1);
        const QByteArray one = fakeMainProgram(QStringLiteral("1.0.0.1"));
        const QByteArray two = fakeMainProgram(QStringLiteral("1.0.0.2"));
        upload(makeArchive({{"Tavaro_main", one, 0755}, {"libPanelyx.so", "library of 1"}}, true), QStringLiteral("1"));
        upload(makeArchive({{"Tavaro_main", two, 0755}, {"libPanelyx.so", "library of 2"}}, true), QStringLiteral("2"));

        updateInstalls(f->path, 1);
        QCOMPARE(readFile(program), two);
        QCOMPARE(readFile(library), QByteArray("library of 2"));
        QTRY_COMPARE_WITH_TIMEOUT(startCount(f->path), 1, kProcessWaitMs);
        becomeMainProgram(f->path, 2);
        startGoesOn();
        QCOMPARE(report(), QStringLiteral("2|2|true|"));

        // withdrawn: the till that runs 2 is told and takes 1 again
        asAdministrator(QStringLiteral("sp_upfile_withdraw"));
        {
            tav::ScopedRecordingDialogs rec;
            frmUserLogin login;
            QVERIFY(!login.Load());
            QCOMPARE(rec->texts().size(), 1);
            QVERIFY2(rec->texts()[0].contains(QStringLiteral("已退回到版本序号1")), qPrintable(rec->texts()[0]));
        }
        QTRY_COMPARE_WITH_TIMEOUT(updaterStarts(f->path), 2, kProcessWaitMs);
        {
            tav::ScopedRecordingDialogs rec;
            runUpdater(f->path);
        }
        QCOMPARE(lastQuestion(), (QStringList{"2", "", "", "update"}));
        QCOMPARE(readFile(program), one);
        QCOMPARE(readFile(library), QByteArray("library of 1"));
        QTRY_COMPARE_WITH_TIMEOUT(startCount(f->path), 2, kProcessWaitMs);
        becomeMainProgram(f->path, 1);
        startGoesOn();

        // a program built for a newer system than the till's (accepted where it was uploaded)
        upload(makeArchive({{"Tavaro_main", fixture::brokenMainProgram(QStringLiteral("1.0.0.3")), 0755},
                            {"libPanelyx.so", "library of 3"},
                            {"libAdded.so", "new"}},
                           true),
               QStringLiteral("3"));
        startAsksForTheUpdate();
        QTRY_COMPARE_WITH_TIMEOUT(updaterStarts(f->path), 3, kProcessWaitMs);
        QString told;
        {
            tav::ScopedRecordingDialogs rec;
            fMain w(f->path);
            QVERIFY(w.Load());
            w.show();
            QVERIFY(user::click(&w, QStringLiteral("Labupddate")));
            QCOMPARE(rec->texts().size(), 1);
            told = rec->texts()[0];
            QVERIFY2(told.contains(QStringLiteral("新的主程序Tavaro_main在本机不能运行"))
                         && told.contains(QStringLiteral("“GLIBC_2.99”"))
                         && told.contains(QStringLiteral("本机原来的程序已经恢复"))
                         && !told.contains(QStringLiteral("只有系统管理员可以登录")), // the window and the login say it
                     qPrintable(told));
            QCOMPARE(rec->shown[0].request.icon, tav::MsgIcon::Critical);
            QCOMPARE(rec->shown[0].request.title, oneTitle());
            QVERIFY(w.isVisible());
            QVERIFY(user::click(&w, QStringLiteral("lab_jump")));
            QCOMPARE(rec->texts().size(), 1);
        }
        QCOMPARE(readFile(program), one);
        QCOMPARE(readFile(library), QByteArray("library of 1"));
        QStringList left = QDir(f->path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        left.sort();
        QCOMPARE(left, (QStringList{"Tavaro", "Tavaro_config.dat", "Tavaro_main", "Tavaro_update.json", "libPanelyx.so",
                                    "started.log", "updater.log"}));
        // the old program starts, says why and lets the administrator in; the server has the reason
        QTRY_COMPARE_WITH_TIMEOUT(startCount(f->path), 3, kProcessWaitMs);
        QCOMPARE(tav::updateattempt::read(f->path)->reason, told);
        QCOMPARE(report(), QStringLiteral("3|1|false|") + told);
        onlyTheAdministratorLogsIn({QStringLiteral("“GLIBC_2.99”")});
        QCOMPARE(updaterStarts(f->path), 3);
    }

    // Two tills, each with a database login of its own, through an upload, its install on one of them,
    // a broken upload forced on it and the withdrawal of that: at each step the upload window lists
    // each till by its login and workstation, with the version it runs and whether that is the one the
    // server holds now; a till back on the server's version after the withdrawal is current, its
    // failure with the withdrawn upload only its history. The list refreshes by its button.
    void uploadWindowListsEachTillByItsLogin()
    {
        const QString host = QSysInfo::machineHostName();
        const QString tillA = db_ + QStringLiteral("_ta"), tillB = db_ + QStringLiteral("_tb");
        const auto drop = qScopeGuard([&] {
            testdb::connectShared(db_);
            testdb::workstation({QStringLiteral("drop"), tillA});
            testdb::workstation({QStringLiteral("drop"), tillB});
        });
        struct Till
        {
            QString login, password;
            std::unique_ptr<Folder> folder;
        };
        Till tills[2] = {{tillA, QStringLiteral("pw-a"), {}}, {tillB, QStringLiteral("pw-b"), {}}};
        for (Till& t : tills) {
            QCOMPARE(testdb::workstation({QStringLiteral("add"), t.login}, t.password), 0);
            t.folder = makeFolder(QStringLiteral("1.0.0.1"));
            ConnectionFile cfg = ConnectionFile::read(t.folder->path + QStringLiteral("/Tavaro_config.dat"));
            cfg.setValue(QStringLiteral("UserID"), t.login);
            cfg.setValue(QStringLiteral("Psw"), t.password);
            QVERIFY(cfg.write(t.folder->path + QStringLiteral("/Tavaro_config.dat")));
            writeStandInUpdater(t.folder->path);
        }
        // the till's start: its main program on its own login; *asked when it asked for the update
        const auto startTill = [&](Till& t, int revision, bool* asked) {
            QCOMPARE(testdb::connectShared(db_, t.login, t.password), 1);
            becomeMainProgram(t.folder->path, revision);
            tav::ScopedRecordingDialogs rec;
            frmUserLogin login;
            *asked = !login.Load();
        };
        bool asked = false;
        const auto start = [&](Till& t, int revision) {
            asked = false;
            startTill(t, revision, &asked);
            return asked;
        };
        // the till starts, asks for the update (its updater's starts come to `starts`) and runs it
        const auto updateTill = [&](Till& t, int revision, int starts) {
            QVERIFY(start(t, revision));
            QTRY_COMPARE_WITH_TIMEOUT(updaterStarts(t.folder->path), starts, kProcessWaitMs);
            tav::ScopedRecordingDialogs rec;
            runUpdater(t.folder->path);
        };
        // the list as the administrator reads it, sorted: login, workstation, runs, current, last update
        std::unique_ptr<frmupdate> window;
        QTreeWidget* list = nullptr;
        const auto listed = [&] {
            QStringList out;
            if (testdb::login(QStringLiteral("ADMIN"), testdb::env().adminPassword).isEmpty())
                return out;
            if (!window) {
                window = std::make_unique<frmupdate>();
                window->show();
                list = window->findChild<QTreeWidget*>(QStringLiteral("lstReport"));
            } else if (!user::click(window.get(), QStringLiteral("cmdRefresh"))) {
                return out;
            }
            testdb::logout();
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                QStringList cells;
                for (int c = 0; c < 5; ++c)
                    cells << list->topLevelItem(i)->text(c);
                out << cells.join(u'|');
            }
            out.sort();
            return out;
        };
        const auto as = [&](const Till& t, const QString& runs, const QString& current, const QString& last) {
            return QStringList{t.login, host, runs, current, last}.join(u'|');
        };

        QCOMPARE(testdb::connectShared(db_, tillA, QStringLiteral("pw-a")), 1);
        upload(makeArchive({{"Tavaro_main", fakeMainProgram(QStringLiteral("1.0.0.1")), 0755}}), QStringLiteral("1"));
        QVERIFY(!start(tills[0], 1));
        QVERIFY(!start(tills[1], 1));
        QCOMPARE(listed(), (QStringList{as(tills[0], "1", "是", "无"), as(tills[1], "1", "是", "无")}));

        // uploaded: both behind until they start
        upload(makeArchive({{"Tavaro_main", fakeMainProgram(QStringLiteral("1.0.0.2")), 0755}}), QStringLiteral("2"));
        QCOMPARE(listed(), (QStringList{as(tills[0], "1", "否（服务器上是2）", "无"), as(tills[1], "1", "否（服务器上是2）", "无")}));

        // installed on the first till, which starts on it
        updateTill(tills[0], 1, 1);
        QVERIFY(!start(tills[0], 2));
        QCOMPARE(listed(), (QStringList{as(tills[0], "2", "是", "版本2：已装入"), as(tills[1], "1", "否（服务器上是2）", "无")}));

        // a program that does not start on the till, forced on the first: it stays on 2, and says why
        upload(makeArchive({{"Tavaro_main", fixture::brokenMainProgram(QStringLiteral("1.0.0.3")), 0755}}), QStringLiteral("3"));
        updateTill(tills[0], 2, 2);
        QCOMPARE(listed(), (QStringList{as(tills[0], "2", "否（服务器上是3）", "版本3：失败"), as(tills[1], "1", "否（服务器上是3）", "无")}));
        QCOMPARE(list->topLevelItem(0)->text(0), tillA); // the failure first
        QVERIFY2(list->topLevelItem(0)->text(5).contains(QStringLiteral("“GLIBC_2.99”")), qPrintable(list->topLevelItem(0)->text(5)));

        // withdrawn: the first till runs the server's program again; the second is still behind
        asAdministrator(QStringLiteral("sp_upfile_withdraw"));
        QCOMPARE(listed(), (QStringList{as(tills[0], "2", "是", "版本3：失败"), as(tills[1], "1", "否（服务器上是2）", "无")}));
        QCOMPARE(list->topLevelItem(0)->text(0), tillB); // the till behind first
        QCOMPARE(list->topLevelItem(1)->text(5), QString()); // the failure is history now
        // the second till starts, takes 2 and is current
        updateTill(tills[1], 1, 1);
        QCOMPARE(listed(), (QStringList{as(tills[0], "2", "是", "版本3：失败"), as(tills[1], "2", "是", "版本2：已装入")}));
        QCOMPARE(window->windowTitle(), QStringLiteral("上传更新"));
        window.reset();
        testdb::logout();
    }

    // The login window opened before an upload: the login pressed afterwards takes the update's
    // path (the updater starts, the program ends) instead of letting the clerk in.
    void loginPressedAfterAnUploadStartsTheUpdate()
    {
        auto f = makeFolder(QStringLiteral("1.0.0.1"));
        writeStandInUpdater(f->path);
        becomeMainProgram(f->path, 1);
        upload(makeArchive({{"Tavaro_main", fakeMainProgram(QStringLiteral("1.0.0.1")), 0755}}), QStringLiteral("1"));
        tav::ScopedRecordingDialogs rec;
        frmUserLogin login;
        QVERIFY(login.Load());
        login.show();
        upload(makeArchive({{"Tavaro_main", fakeMainProgram(QStringLiteral("1.0.0.2")), 0755}}), QStringLiteral("2"));
        logIn(login, QStringLiteral("E0001"), QStringLiteral("pw1"));
        QCOMPARE(login.Outcome(), frmUserLogin::Result::UpdateForced);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("程序版本已经进行了升级，请先升级程序再使用！")});
        QVERIFY(!login.isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(updaterStarts(f->path), 1, kProcessWaitMs);
        QCOMPARE(testdb::superValue(db_, QStringLiteral("select count(*) from tbLoginLog where upper(user_id) = 'E0001'")).toLongLong(), 0LL);
    }

    // An unpacking that fails part way (a name the file system refuses) puts back what it replaced
    // (a link on the way to an entry included) and removes what it added, and says why in words.
    void unpackFailingPartWayPutsTheFolderBack()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("prog"));
        QVERIFY(writeFile(folder + QStringLiteral("/a.grf"), "old"));
        QVERIFY(QDir(folder).mkdir(QStringLiteral("real")));
        QVERIFY(QFile::link(QStringLiteral("real"), folder + QStringLiteral("/sub")));
        const QString archive = dir.filePath(QStringLiteral("u.zip"));
        QVERIFY(writeFile(archive, makeArchive({{"a.grf", "new"},
                                                {"sub/b.grf", "through the link"},
                                                {"added/c.grf", "added"},
                                                {QByteArray(300, 'n') + ".grf", "name too long"}},
                                               true)));
        QString error;
        QVERIFY(!updater::unpackArchive(archive, folder, &error));
        QVERIFY2(error.contains(QStringLiteral("文件名太长")), qPrintable(error));
        QCOMPARE(readFile(folder + QStringLiteral("/a.grf")), QByteArray("old"));
        QCOMPARE(QFileInfo(folder + QStringLiteral("/sub")).symLinkTarget(), folder + QStringLiteral("/real"));
        QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        left.sort();
        QCOMPARE(left, (QStringList{"a.grf", "real", "sub"}));
        QVERIFY(QDir(folder + QStringLiteral("/real")).isEmpty());
    }

    // The built programs start in their check mode without a display or a database: the main program
    // writes the very version its file's marker carries.
    void builtProgramsStartInTheirCheckMode()
    {
        const QString folder = QStringLiteral(PROGRAM_FOLDER);
        const auto main = tav::programfiles::checkProgram(folder + QStringLiteral("/Tavaro_main"));
        QVERIFY2(main.ok, qPrintable(main.why));
        QCOMPARE(main.version, tav::programfiles::fileVersion(folder + QStringLiteral("/Tavaro_main")));
        const auto own = tav::programfiles::checkProgram(folder + QStringLiteral("/Tavaro"));
        QVERIFY2(own.ok, qPrintable(own.why));
    }

    // The updater of a fresh build, started from a copy of the build's program folder (file for file,
    // whatever the build put there) on a till where nothing was ever registered: it loads the folder's
    // own database component, finds the newer program and shows its window.
    void startsFromTheBuildsProgramFolder()
    {
        storeArchive(QStringLiteral("exe"), QStringLiteral("99"), makeArchive({{"Tavaro_main", "new", 0755}}));
        auto f = makeFolder(QStringLiteral("1.0.0.5"));
        const QDir build(QStringLiteral(PROGRAM_FOLDER));
        for (const QFileInfo& file : build.entryInfoList(QDir::Files)) {
            // the program folder's programs and libraries; the fake main program and the test's
            // connection file stay
            const bool program = file.isExecutable() || file.suffix() == u"so";
            if (!program || file.fileName() == tav::programfiles::mainProgram()
                || QFileInfo::exists(f->path + u'/' + file.fileName()))
                continue;
            QVERIFY(QFile::copy(file.absoluteFilePath(), f->path + u'/' + file.fileName()));
        }
        const QString shot = f->root.filePath(QStringLiteral("shot.png"));
        QProcess updater;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVARO_COMPONENTS"), f->root.filePath(QStringLiteral("fresh-till.conf")));
        env.insert(QStringLiteral("TAVARO_SCREENSHOT"), shot);
        env.insert(QStringLiteral("TAVARO_SCREENSHOT_QUIT"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // started from a small window in the screen's corner: centred over it, it would open off the
        // screen's left and top edges
        env.insert(QString::fromLatin1(tav::programfiles::windowPlaceVariable()), QStringLiteral("0,0,224,354"));
        updater.setProcessEnvironment(env);
        updater.start(f->path + u'/' + tav::programfiles::updater(), {});
        QVERIFY(updater.waitForFinished(kProcessWaitMs));
        QCOMPARE(updater.exitCode(), 0);
        QImage picture(shot);
        QVERIFY2(!picture.isNull(), updater.readAllStandardError().constData());
        QCOMPARE(picture.text(QStringLiteral("Title")), QStringLiteral("程序升级"));
        const auto rect = [&](const QString& key) {
            const QStringList n = picture.text(key).split(u',');
            return n.size() == 4 ? QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt()) : QRect();
        };
        const QRect opened = rect(QStringLiteral("Geometry")), area = rect(QStringLiteral("WorkArea"));
        QVERIFY2(area.isValid() && area.contains(opened),
                 qPrintable(picture.text(QStringLiteral("Geometry")) + u' ' + picture.text(QStringLiteral("WorkArea"))));
        QCOMPARE(opened.left(), area.left());
        QCOMPARE(startCount(f->path), 0);
    }

    // On a till where the database component was never registered, the updater registers the copy in
    // its own folder and goes on with it.
    void registersItsOwnDatabaseComponent()
    {
        QTemporaryDir folder;
        QVERIFY(QFile::copy(QStringLiteral(PELVAN_LIBRARY), folder.filePath(tav::programfiles::databaseComponent())));
        const QByteArray kept = qgetenv("TAVARO_COMPONENTS");
        qputenv("TAVARO_COMPONENTS", folder.filePath(QStringLiteral("components.conf")).toUtf8());
        const bool created = updater::createDbCore(folder.path()) != nullptr;
        qputenv("TAVARO_COMPONENTS", kept);
        QVERIFY(created);
    }
};

QTEST_MAIN(TestUpdater)
#include "tst_updater.moc"
