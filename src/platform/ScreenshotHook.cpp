/*
 * Takes one picture of the program's window when a delay has run out, and can end the program
 * after it. install only arms a single-shot timer; shownWindow is asked when the timer fires, so
 * the picture shows whichever window stands in front then. It needs a running event loop and an
 * existing QApplication.
 */
#include "ScreenshotHook.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace tav::screenshot {

QWidget* shownWindow()
{
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    if (QWidget* w = QApplication::activeWindow())
        return w;
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget* t : tops)
        if (t->isVisible())
            return t;
    return nullptr;
}

void install(int delayMs)
{
    const QString path = qEnvironmentVariable("TAVARO_SCREENSHOT");
    if (path.isEmpty())
        return;
    QTimer::singleShot(delayMs, qApp, [path] {
        if (QWidget* w = shownWindow()) {
            QImage shot = w->grab().toImage();
            shot.setText(QStringLiteral("Title"), w->windowTitle());
            // where it opened, and the screen's work area it opened in
            const auto text = [](const QRect& r) { return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); };
            shot.setText(QStringLiteral("Geometry"), text(w->frameGeometry()));
            if (const QScreen* screen = w->screen())
                shot.setText(QStringLiteral("WorkArea"), text(screen->availableGeometry()));
            shot.save(path, "PNG");
        }
        // Asked outside the window test, so the program ends even when there was nothing to save.
        // exit follows closeAllWindows because a window may refuse to close.
        if (qEnvironmentVariableIsSet("TAVARO_SCREENSHOT_QUIT")) {
            QApplication::closeAllWindows();
            QApplication::exit(0);
        }
    });
}

} // namespace tav::screenshot
