// Tavaro_main: the start-up (connection file beside the program, connection, login) and the main
// window's loop; the shell decides everything, this only hands it the application.

#include "EntryBehaviour.h"
#include "RegisterWindows.h"
#include "frmSplash.h"
#include "modMain.h"
#include "ProgramFiles.h"
#include "ProgramIcon.h"
#include "RunState.h"
#include "ScreenshotHook.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <QTimer>

// For runs without a display (the demo under Xvfb): TAVARO_SCREENSHOT names a PNG file that gets a
// picture of the first window shown (ScreenshotHook.h). With TAVARO_SCREENSHOT_USER (and
// TAVARO_SCREENSHOT_PASSWORD) the login is filled in and sent first, and the picture is the main window's.
static QLineEdit* visibleBox(QWidget* window, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (auto* box = window->findChild<QLineEdit*>(QString::fromLatin1(name)); box && box->isVisible())
            return box;
    return nullptr;
}

// Fills in the login window and sends it; until the window shows (a slow start), it looks again.
static void loginWhenShown(const QString& user, int triesLeft)
{
    QWidget* login = tav::screenshot::shownWindow();
    QLineEdit* userBox = login ? visibleBox(login, {"txtuser", "txtUser_ID"}) : nullptr;
    QLineEdit* passwordBox = login ? visibleBox(login, {"txtPsw", "txtPassword"}) : nullptr;
    if (!userBox || !passwordBox) {
        if (triesLeft > 0)
            QTimer::singleShot(500, qApp, [user, triesLeft] { loginWhenShown(user, triesLeft - 1); });
        return;
    }
    userBox->setText(user);
    passwordBox->setText(qEnvironmentVariable("TAVARO_SCREENSHOT_PASSWORD"));
    passwordBox->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(passwordBox, &press);
    QCoreApplication::sendEvent(passwordBox, &release);
}

static void installScreenshotHook()
{
    if (qEnvironmentVariable("TAVARO_SCREENSHOT").isEmpty())
        return;
    const QString user = qEnvironmentVariable("TAVARO_SCREENSHOT_USER");
    int delay = 2500;
    if (!user.isEmpty()) {
        QTimer::singleShot(delay, qApp, [user] { loginWhenShown(user, 120); });
        delay += 6000;
    }
    tav::screenshot::install(delay);
}

int main(int argc, char* argv[])
{
    // the updater's and the upload's check of a new program: before anything needs a display
    if (argc == 2 && QString::fromLocal8Bit(argv[1]) == tav::programfiles::selfCheckArgument()) {
        QCoreApplication check(argc, argv);
        return modMain::SelfCheck();
    }
    QApplication app(argc, argv);
    // a run ended by a signal ends as 退出 does: nothing held on the server, no working database left
    modMain::EndAtSignals();
    QApplication::setApplicationName(QStringLiteral("Tavaro_main"));
    QApplication::setOrganizationName(QStringLiteral("Tavaro"));
    QApplication::setWindowIcon(ProgramIcon());
    // Enter moves on, the focused field is highlighted and a drop-down keeps its chosen code in every
    // window, not only in those that wire it themselves.
    tav::prepareApplication();
    installScreenshotHook();
    frmSplash::InstallAsProgress();
    // each library that has windows opened by name registers them before the start-up needs them
    RegisterAllWindows();
    return modMain::Run(app);
}
