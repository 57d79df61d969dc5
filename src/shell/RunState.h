#pragma once
// The run state the rest of the program reads and the steps of the start-up that the login window and
// the settings editor take again on their own; the start-up itself (modMain) strings them together.

#include <QColor>
#include <QPointer>
#include <QString>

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

// The one title of the program's boxes: the company's name (MessageTitle) once the database gave it,
// else "Tavaro Information" (the start-up's own boxes before it, a database that names no company).
QString DefaultTitle();

// The revision number of this program (the last part of its version), which the login compares
// with the "exe" row of the update table. Tests may set another.
int ProgramRevision();
void SetProgramRevision(int revision);
// The program's whole version as its file carries it ("1.0.0.<revision>").
QString ProgramVersionText();

// The check mode (ProgramFiles.h, selfCheckArgument()): the program got this far, so every library it
// links was loaded; its string table answers and it writes its version. No display, no connection
// file, no database. Gives the exit code: 0 when it serves.
int SelfCheck();

// Steps of the start-up, open to the login window and the settings editor.
void LoadConnectionSettings();
// 1 when the shared data-access object connected, 0 otherwise; then *failure holds the client
// library's words (tav::connectionFailureText gives the reason in the user's words).
int ConnectDatabase(QString* failure = nullptr);
void LoadCompanyName();
// Reads the settings again and connects anew with a new data-access object (after the settings
// editor saved from the login window). Ends silently at a failing step.
void ReloadConfiguration();

// The settings editor, when the program has one: it is the window "frmConfig" of the form registry,
// a dialog that takes the property "IsLogin" and is accepted when it saved. Gives whether it saved;
// *available says whether there was an editor to open.
bool ShowConfigEditor(bool isLogin, bool* available = nullptr);

} // namespace modMain
