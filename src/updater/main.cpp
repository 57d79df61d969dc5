// The updater Tavaro: brings this workstation up to the program, report and picture versions held
// in the shop database, then starts the main program.

#include "ProgramFiles.h"
#include "QtTranslation.h"
#include "ScreenPlace.h"
#include "ScreenshotHook.h"
#include "fMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // an update's check that this updater starts: it got here, so its libraries were loaded
    if (argc == 2 && QString::fromLocal8Bit(argv[1]) == tav::programfiles::selfCheckArgument())
        return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavaro更新程序"));
    // its questions and boxes in Chinese, Qt's own buttons included
    tav::installQtTranslations();
    tav::screenshot::install(1500);
    fMain window(QCoreApplication::applicationDirPath());
    if (!window.Load())
        return 0;
    // over the window the main program was started from, else in the middle of the screen; wholly on it
    const QStringList place = qEnvironmentVariable(tav::programfiles::windowPlaceVariable()).split(u',');
    QRect over;
    if (place.size() == 4)
        over = QRect(place[0].toInt(), place[1].toInt(), place[2].toInt(), place[3].toInt());
    tav::placeOnScreen(&window, over);
    window.show();
    // once shown it has its frame: placed again, so that the title bar lies on the screen too
    tav::placeOnScreen(&window, over);
    return app.exec();
}
