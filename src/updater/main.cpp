// The updater Tavaro: brings this workstation up to the program, report and picture versions held
// in the shop database, then starts the main program.

#include "QtTranslation.h"
#include "ScreenshotHook.h"
#include "fMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavaro更新程序"));
    // its questions and boxes in Chinese, Qt's own buttons included
    tav::installQtTranslations();
    tav::screenshot::install(1500);
    fMain window(QCoreApplication::applicationDirPath());
    if (!window.Load())
        return 0;
    window.show();
    return app.exec();
}
