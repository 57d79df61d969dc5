// Tavaro_main: the start-up (connection file beside the program, connection, login) and the main
// window's loop; the shell decides everything, this only hands it the application.

#include "MainWindowRegistration.h"
#include "modMain.h"

#include <QApplication>
#include <QWidget>
#include <QTimer>

// For runs without a display (the demo under Xvfb): TAVARO_SCREENSHOT names a PNG file that gets a
// picture of the first window shown; with TAVARO_SCREENSHOT_QUIT the program then ends.
static void installScreenshotHook()
{
    const QString path = qEnvironmentVariable("TAVARO_SCREENSHOT");
    if (path.isEmpty())
        return;
    QTimer::singleShot(2500, qApp, [path] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w)
            w = QApplication::activeWindow();
        if (!w) {
            const auto tops = QApplication::topLevelWidgets();
            for (QWidget* t : tops)
                if (t->isVisible()) {
                    w = t;
                    break;
                }
        }
        if (w)
            w->grab().save(path, "PNG");
        if (qEnvironmentVariableIsSet("TAVARO_SCREENSHOT_QUIT")) {
            QApplication::closeAllWindows();
            QApplication::exit(0);
        }
    });
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavaro_main"));
    QApplication::setOrganizationName(QStringLiteral("Tavaro"));
    installScreenshotHook();
    // each library that has windows opened by name registers them before the start-up needs them
    RegisterMainWindow();
    return modMain::Run(app);
}
