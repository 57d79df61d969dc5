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

// Title of the start-up's own boxes (10001, 10002, its error box), whatever MessageTitle holds, and
// of the boxes after a login while the database names no company.
QString DefaultTitle();

// The revision number of this program (the last part of its version), which the login compares
// with the "exe" row of the update table. Tests may set another.
int ProgramRevision();
void SetProgramRevision(int revision);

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

} // namespace modMain
