#pragma once
// The main program's start-up and shut-down and the run state the rest of the program reads.
//
// Main() brings the program from a cold start to the main window and says what happened; the
// program's main() turns that into the ending: at once (no window is asked to close) or in order.
// Nothing here ends the process itself, so every path can be driven from a test.

#include <QColor>
#include <QPointer>
#include <QString>

class QApplication;
class QWidget;

namespace modMain {

// Who is logged in and how the program was started. Texts are "" and flags false until set.
struct RunState
{
    QString OperatorName;
    QString OperatorRoleName;
    QString OperatorDeptName;
    QString LoginTime; // "YYYY-MM-DD HH:MM:SS"
    bool LoginCancelled = false;

    QString ProgramFolder; // the folder of the program file
    QString CfgFilePath;
    QString CfgServer, CfgUserId, CfgPassword, CfgDbName;
    QString CfgFtpHost, CfgFtpUser, CfgFtpPassword;
    QString CfgImageFolder, CfgImageSource, CfgLabelProgram;

    QString PictureExtension;
    QString ReportFolder;
    QString FormIconPath;
    QString DefaultFontName;
};
RunState& State();

// The window that last made itself the current one (login window, password dialog …).
QPointer<QWidget>& CurrentForm();

// Title of the start-up's own boxes (10001, 10002, its error box), whatever MessageTitle holds, and
// of the boxes after a login while the database names no company.
QString DefaultTitle();

// The revision number of this program (the last part of its version), which the login compares
// with the "exe" row of the update table. Tests may set another.
int ProgramRevision();
void SetProgramRevision(int revision);

enum class StartOutcome {
    MainWindowOpen,    // the main window is up: the program runs until it closes
    NoMainWindow,      // logged in, but the program has no main window yet (told); ends in order
    LoginCancelled,    // ends in order
    NoConfigFile,      // 10001 and the settings editor not saved: ends at once
    ConnectionRefused, // 10002 answered No (or the editor not saved): ends at once
    SecondInstance,    // another instance runs: ends at once, silently
    LoginFailed,       // three failed attempts: ends at once
    UpdateForced,      // the database holds a newer program: ends at once
    Error,             // a failure no step handles: shown; ends in order
};
// Whether the outcome ends the process at once rather than in order.
bool EndsAtOnce(StartOutcome outcome);

struct StartOptions
{
    QString programFile; // the program file; the running program's by default
    QString lockFile;    // the single-instance lock; one per user by default
};

// The start-up. Repeats itself after the settings editor, opened for a missing file or a refused
// connection, has saved new settings.
StartOutcome Main(const StartOptions& options = {});

// Steps of the start-up, open to the login window and the settings editor.
void LoadConnectionSettings();
// 1 when the shared data-access object connected, 0 otherwise.
int ConnectDatabase();
void LoadCompanyName();
// Reads the settings again and connects anew with a new data-access object (after the settings
// editor saved from the login window). Ends silently at a failing step.
void ReloadConfiguration();

// The settings editor, when the program has one: it is the window "frmConfig" of the form registry,
// a dialog that takes the property "IsLogin" and is accepted when it saved. Gives whether it saved;
// *available says whether there was an editor to open.
bool ShowConfigEditor(bool isLogin, bool* available = nullptr);

// Starts the updater program beside this program; when it is missing, says so. Whether it started.
bool StartUpdater();

// The orderly end: ends the session on the server and releases the shared data-access object,
// which deletes the per-run working database.
void Shutdown();

// main() of Tavaro_main: the start-up, the main window's loop and the ending.
int Run(QApplication& app);

} // namespace modMain
