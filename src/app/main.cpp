// Tavaro_main: reads the connection file beside the program (or in the user's data folder), connects
// to the shop database and shows the start-up window.

#include "ConnectionFile.h"
#include "DataAccessor.h"
#include "SetData.h"
#include "StartWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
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

    // A second running instance ends at once without a message.
    installScreenshotHook();

    QLockFile lock(QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QStringLiteral("/Tavaro_main.lock"));
    if (!lock.tryLock(0))
        return 0;

    const QString configPath = ConnectionFile::defaultPath();
    if (!QFileInfo::exists(configPath)) {
        SetData::ShowResourceMessage(10001);
        return 1;
    }
    const ConnectionFile cfg = ConnectionFile::read(configPath);
    auto da = SharedDataAccessor();
    if (da->InitConnection(cfg.value(QStringLiteral("Server")), cfg.value(QStringLiteral("UserID")),
                           cfg.value(QStringLiteral("Psw")), cfg.value(QStringLiteral("DBName"))) != 1) {
        SetData::ShowResourceMessage(10002);
        return 1;
    }
    StartWindow w;
    w.show();
    const int rc = app.exec();
    ReleaseSharedDataAccessor();
    return rc;
}
