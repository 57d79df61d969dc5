#include "modMain.h"

#include "ConfigFile.h"
#include "ConnectionFailure.h"
#include "DataAccessor.h"
#include "EntryBehaviour.h"
#include "ErrorState.h"
#include "FormRegistry.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "SessionHeartbeat.h"
#include "SetData.h"
#include "frmSplash.h"
#include "frmUserLogin.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QPalette>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace modMain {
namespace {

constexpr long kNoConfigFile = 10001;
constexpr long kConnectionRefused = 10011;
constexpr long kNoMainWindow = 10008;
constexpr long kAlreadyRunning = 10010;
constexpr long kConfigUnreadable = 32010;

// The start-up's own boxes carry the program's title, not the company name.
tav::MsgReply startupBox(tav::MsgButtons buttons, const QString& text)
{
    return tav::dialogs().message({tav::MsgIcon::Critical, buttons, DefaultTitle(), text});
}

// One running instance per user (the lock lies in the user's runtime folder): the lock is held for the rest of the run, so a repeated start-up
// in the same process passes.
bool holdInstanceLock(const QString& requested)
{
    static std::unique_ptr<QLockFile> held;
    static QString heldPath;
    const QString path = !requested.isEmpty()
                             ? requested
                             : QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                                   + QStringLiteral("/Tavaro_main.lock");
    if (held && heldPath == path)
        return true;
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0); // only a lock whose process has gone is stale
    if (!lock->tryLock(0))
        return false;
    held = std::move(lock);
    heldPath = path;
    return true;
}

StartOutcome runOnce(const StartOptions& options, bool* restart)
{
    RunState& s = State();
    tav::setEntryBackColors(QColor(Qt::white), QApplication::palette().color(QPalette::Base));
    SetData::SetMessageTitle(QString());
    // a new start-up logs in anew: nothing runs under the previous session
    ServerDataConnection::SetSessionToken(QString());

    const QString program =
        options.programFile.isEmpty() ? QCoreApplication::applicationFilePath() : options.programFile;
    s.ProgramFolder = QFileInfo(program).absolutePath();
    s.CfgFilePath = ConfigFilePath(program);
    if (!QFileInfo::exists(s.CfgFilePath)) {
        startupBox(tav::MsgButtons::Ok, SetData::GetResourceText(kNoConfigFile));
        *restart = ShowConfigEditor(true);
        return StartOutcome::NoConfigFile;
    }
    // A file this user cannot read would read as empty and end in "no connection" and an empty
    // editor: the user is told which file and why, and nothing offers to write over it.
    if (!ConfigFileReadable(s.CfgFilePath)) {
        startupBox(tav::MsgButtons::Ok,
                   SetData::FillPlaceholders(SetData::GetResourceText(kConfigUnreadable),
                                             {QDir::toNativeSeparators(s.CfgFilePath), CurrentUserName()}));
        return StartOutcome::ConfigUnreadable;
    }

    s.PictureExtension = QStringLiteral("JPG");
    s.ReportFolder = s.ProgramFolder + QStringLiteral("/rp/");
    s.DefaultFontName = QStringLiteral("宋体");
    s.FormIconPath = QFileInfo::exists(s.ProgramFolder + QStringLiteral("/Skin/LOGO.ICO"))
                         ? s.ProgramFolder + QStringLiteral("/Skin/LOGO.ICO")
                         : s.ProgramFolder + QStringLiteral("/LOGO.ICO");

    LoadConnectionSettings();
    QString failure;
    if (ConnectDatabase(&failure) == 0) {
        // Whoever starts the till is told why (the reason the settings editor's test gives) and whom
        // to call. The editor is not offered: a clerk who cannot mend the server's address or the
        // till's login would only be handed the till's connection settings. The chain's IT person
        // writes the file with tavaro-config.
        QString why = tav::connectionFailureText(failure);
        // A file that names no database means "Tavaro": said as that, or whoever mends the file looks
        // on the server for a database he never named.
        if (tav::connectionFailureOf(failure) == tav::ConnectionFailure::NoDatabase
            && ReadConfigValue(s.CfgFilePath, QStringLiteral("DBName")).trimmed().isEmpty())
            why = QStringLiteral("连接配置文件没有写数据库名（DBName），程序按数据库“%1”连接，而服务器上没有这个数据库")
                      .arg(s.CfgDbName);
        startupBox(tav::MsgButtons::Ok,
                   SetData::FillPlaceholders(SetData::GetResourceText(kConnectionRefused), {why}));
        return StartOutcome::ConnectionRefused;
    }
    LoadCompanyName();

    if (!holdInstanceLock(options.lockFile)) {
        // An ending without a word looks to the user like a program that failed to start: he is told
        // it already runs.
        tav::dialogs().message(
            {tav::MsgIcon::Information, tav::MsgButtons::Ok, DefaultTitle(), SetData::GetResourceText(kAlreadyRunning)});
        return StartOutcome::SecondInstance;
    }

    s.LoginCancelled = false;
    {
        frmUserLogin login;
        if (!login.Load())
            return StartOutcome::UpdateForced;
        tav::dialogs().exec(login);
        switch (login.Outcome()) {
        case frmUserLogin::Result::LoggedIn: {
            // from now on the server hears that this program lives, and keeps what it holds
            tav::PgSettings beat = SharedDataAccessor()->Server().Settings();
            beat.sessionToken = ServerDataConnection::SessionToken();
            SessionHeartbeat::Start(beat);
            break;
        }
        case frmUserLogin::Result::Failed:
            return StartOutcome::LoginFailed;
        case frmUserLogin::Result::UpdateForced: // at the login button: the updater runs
            return StartOutcome::UpdateForced;
        default:
            s.LoginCancelled = true;
            return StartOutcome::LoginCancelled;
        }
    }

    frmSplash::AutoLoop(QStringLiteral("系统正在登录中...请稍候！"));
    QWidget* mainWindow = FormRegistry::instance().Window(QStringLiteral("frmMDImain"));
    if (mainWindow) {
        if (mainWindow->metaObject()->indexOfMethod("ShowMain()") >= 0)
            QMetaObject::invokeMethod(mainWindow, "ShowMain", Qt::DirectConnection);
        else
            mainWindow->show();
    }
    frmSplash::CloseSplash();
    if (!mainWindow) {
        SetData::ShowInfo(SetData::GetResourceText(kNoMainWindow));
        return StartOutcome::NoMainWindow;
    }
    return StartOutcome::MainWindowOpen;
}

} // namespace

bool EndsAtOnce(StartOutcome outcome)
{
    switch (outcome) {
    case StartOutcome::NoConfigFile:
    case StartOutcome::ConnectionRefused:
    case StartOutcome::SecondInstance:
    case StartOutcome::LoginFailed:
    case StartOutcome::UpdateForced:
    case StartOutcome::ConfigUnreadable:
        return true;
    default:
        return false;
    }
}

namespace {
std::function<void(StartOutcome)>& endingHook()
{
    static std::function<void(StartOutcome)> hook;
    return hook;
}
} // namespace

void SetEndAtOnce(std::function<void(StartOutcome)> ending)
{
    endingHook() = std::move(ending);
}

void EndAtOnce(StartOutcome outcome)
{
    if (endingHook()) {
        endingHook()(outcome);
        return;
    }
    // No window is asked to close and nothing is released in order; only the per-run working
    // database, which may hold copies of business data, is not left behind.
    ReleaseSharedDataAccessor();
    std::fflush(nullptr);
    std::_Exit(outcome == StartOutcome::SecondInstance ? 0 : 1);
}

StartOutcome Main(const StartOptions& options)
{
    for (;;) {
        bool restart = false;
        StartOutcome outcome;
        try {
            outcome = runOnce(options, &restart);
        } catch (const tav::DbError& e) {
            startupBox(tav::MsgButtons::Ok, e.info().description);
            return StartOutcome::Error;
        } catch (const std::exception& e) {
            startupBox(tav::MsgButtons::Ok, QString::fromUtf8(e.what()));
            return StartOutcome::Error;
        }
        if (!restart)
            return outcome;
        // the editor saved new settings: start again on a new data-access object
        ReleaseSharedDataAccessor();
    }
}

void Shutdown()
{
    SessionHeartbeat::Stop();
    if (!ServerDataConnection::SessionToken().isEmpty()) {
        try {
            SharedDataAccessor()->ExecuteProcedureNoResult(QStringLiteral("sp_user_logout"), {});
        } catch (const std::exception&) {
            // the session expires on the server by itself
        }
        tav::Err::clear();
        ServerDataConnection::SetSessionToken(QString());
    }
    frmSplash::CloseSplash();
    ReleaseSharedDataAccessor();
}

int Run(QApplication& app)
{
    const StartOutcome outcome = Main();
    if (EndsAtOnce(outcome))
        EndAtOnce(outcome);
    int rc = 0;
    if (outcome == StartOutcome::MainWindowOpen)
        rc = app.exec();
    Shutdown();
    return rc;
}

} // namespace modMain
