/*
 * Decides at start whether the update window shows, and hands the caller the database component
 * along with that decision. runStartUp takes the connection file, the component, the connection,
 * the title, the main program and the versions in that order, and returns early with whatever it
 * has filled in so far. Only after all of them does it ask the server. The other functions serve
 * this path or the time after it, when the main program is started or an update's outcome is
 * reported.
 */
#include "StartUp.h"

#include "ComponentRegistry.h"
#include "ConnectionFile.h"
#include "DbCore.h"
#include "ErrorState.h"
#include "ProgramFiles.h"
#include "RecordSet.h"
#include "UpdateAttempt.h"

#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>

namespace updater {

// These four are defined here because DbCore.h makes pelvan::DbCore complete: the unique_ptr
// member needs the whole type to delete it, and the header only declares the class.
StartUpResult::StartUpResult() = default;
StartUpResult::StartUpResult(StartUpResult&&) noexcept = default;
StartUpResult& StartUpResult::operator=(StartUpResult&&) noexcept = default;
StartUpResult::~StartUpResult() = default;

std::unique_ptr<pelvan::DbCore> createDbCore(const QString& folder)
{
    const QString className = QStringLiteral("Pelvan.DbCore");
    const QString library = folder + u'/' + tav::programfiles::databaseComponent();
    // The registration must come before create, which goes by the class name alone. Its result is
    // not looked at: whether a component could be made shows only in the pointer returned.
    if (QFileInfo::exists(library))
        tav::components::runRegistrationEntry(library, QStringLiteral("tavaro_pelvan_register"));
    return tav::components::create<pelvan::DbCore>(className);
}

bool startMainProgram(const QString& folder)
{
    const QString program = folder + u'/' + tav::programfiles::mainProgram();
    const QFileInfo info(program);
    // A folder of that name or a file without execute right gives false before any start is tried.
    // The last argument makes the program folder the new process's working directory.
    return info.isFile() && info.isExecutable() && QProcess::startDetached(program, {}, folder);
}

QString defaultTitle() { return QStringLiteral("Tavaro Information"); }

void reportProgramUpdate(pelvan::DbCore& db, const QString& folder, const QString& version, bool installed,
                         const QString& reason)
{
    try {
        db.Clear();
        db.setQueryName(QStringLiteral("sp_fileupdate_report"));
        db.AddItem(QStringLiteral("workstation"), QSysInfo::machineHostName());
        db.AddItem(QStringLiteral("version"), version.trimmed());
        // Read from the file at the time of the call, while version is what the caller passes:
        // after an update that did not go in, the two can differ.
        db.AddItem(QStringLiteral("program"), lastVersionPart(programFileVersion(folder + u'/' + tav::programfiles::mainProgram())));
        db.AddItem(QStringLiteral("installed"), installed ? 1 : 0);
        db.AddItem(QStringLiteral("reason"), reason);
        db.Request();
    } catch (const tav::DbError&) {
        // the till's record keeps it; the administrator hears of it when the till logs in
    }
    // Reached after success and failure alike, so that no error of this report stays behind in
    // tav::Err.
    tav::Err::clear();
}

namespace {
namespace startup_detail {

// The company's name from the parameters every workstation reads before any login; "" when the
// database names none or cannot say.
QString companyName(pelvan::DbCore& db)
{
    QString name;
    // A throw leaves name empty, and the caller then keeps the default title.
    try {
        name = db.GetField(QStringLiteral("select key_value from sp_params_query() where key_id = 'companyName'"))
                   .toString()
                   .trimmed();
    } catch (const tav::DbError&) {
    }
    tav::Err::clear();
    return name;
}

} // namespace startup_detail
} // namespace

StartUpResult runStartUp(const QString& folder)
{
    StartUpResult r;
    // Set before the first return, so that every result carries a title.
    r.title = defaultTitle();
    // the updater reads this one file whatever the main program's file is called
    const QString config = (folder.endsWith(u'/') ? folder : folder + u'/') + tav::programfiles::connectionFile();
    if (!QFileInfo::exists(config))
        return r;
    const ConnectionFile file = ConnectionFile::read(config);
    QString database = file.value(QStringLiteral("DBName"));
    if (database.isEmpty())
        database = QStringLiteral("Tavaro");

    r.db = createDbCore(folder);
    if (!r.db) {
        r.failure = QStringLiteral("无法载入程序目录中的数据库组件%1，不能检查更新。")
                        .arg(tav::programfiles::databaseComponent());
        return r;
    }
    try {
        const qint16 code = r.db->Init(database, file.value(QStringLiteral("UserID")), file.value(QStringLiteral("Psw")),
                                       file.value(QStringLiteral("Server")), QString(), QString(), QString(), QString());
        if (code != 1 && code != 4) {
            r.failure = QStringLiteral("更新程序无法连接数据库服务器，不能检查更新。");
            r.quietFailure = true; // the main program says so itself when it cannot connect either
            return r;
        }
        if (const QString company = startup_detail::companyName(*r.db); !company.isEmpty())
            r.title = company;
        r.mainProgramFound = QFileInfo::exists(folder + u'/' + tav::programfiles::mainProgram());
        // Without a main program the window shows and the server is not asked: localVersions has
        // not run, so all three versions stay empty and answered stays false.
        if (!r.mainProgramFound) {
            r.showWindow = true;
            return r;
        }
        r.versions = localVersions(folder);
        // The main program that asked for this update recorded its own revision: a file whose marker
        // says another than the program that asked must not hide the update from it.
        if (const auto attempt = tav::updateattempt::read(folder); attempt && !attempt->installed) {
            bool askedOk = false;
            bool markedOk = false;
            const int asked = attempt->program.trimmed().toInt(&askedOk);
            const int marked = r.versions.exe.trimmed().toInt(&markedOk);
            // Compared as numbers: asked 7 against marked 8 sends 7, while "07" against "7" counts
            // as equal and keeps the marker's text. A marker that is no number gives way to the
            // recorded revision; a record that is no number changes nothing.
            if (askedOk && (!markedOk || asked != marked))
                r.versions.exe = attempt->program.trimmed();
        }
        r.db->Clear();
        r.db->setQueryName(QStringLiteral("sp_fileupdate"));
        r.db->AddItem(QStringLiteral("exe_version"), r.versions.exe.trimmed());
        r.db->AddItem(QStringLiteral("rpt_version"), r.versions.rpt.trimmed());
        r.db->AddItem(QStringLiteral("img_version"), r.versions.img.trimmed());
        r.db->AddItem(QStringLiteral("mode"), QStringLiteral("exists"));
        r.db->Request();
        const tav::RecordSetPtr exists = r.db->GetResult(QStringLiteral("exists"));
        // A null result means the server gave no answer and sets failure below; an empty one is an
        // answer too, that nothing is newer, and leaves the window hidden.
        r.answered = exists != nullptr;
        r.showWindow = exists && !exists->isEmpty();
        if (!exists)
            r.failure = QStringLiteral("服务器没有回答是否有更新，不能检查更新。");
    } catch (const tav::DbError&) {
        // An Init that throws ends here as well, so its failure is not marked quiet as a refused
        // code is.
        r.showWindow = false;
        r.failure = QStringLiteral("更新程序未能向数据库服务器查询更新，不能检查更新。");
    }
    return r;
}

} // namespace updater
