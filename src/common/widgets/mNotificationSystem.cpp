/*
 * Plays a notice's sound and keeps a window above the others. PlayNotificationSound hands the
 * absolute path of a readable file to the function held in currentPlayer, which starts a desktop
 * audio program unless SetSoundPlayer has put another in its place.
 */
#include "mNotificationSystem.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

namespace mNotificationSystem {
namespace {

void playWithDesktopPlayer(const QString& waveFile)
{
    // The first player found; a machine without audio has none, and the notice stays silent.
    static const QString player = [] {
        // The search runs once, at the first sound; its result holds for the life of the process.
        for (const char* name : {"pw-play", "paplay", "aplay"}) {
            const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
            if (!path.isEmpty())
                return path;
        }
        return QString();
    }();
    if (player.isEmpty())
        return;
    QStringList args;
    if (player.endsWith(QLatin1String("aplay")))
        args << QStringLiteral("-q");
    args << waveFile;
    // The player runs on its own, so the window does not wait for the sound to end.
    QProcess::startDetached(player, args);
}

SoundPlayer& currentPlayer()
{
    static SoundPlayer p = playWithDesktopPlayer;
    return p;
}

} // namespace

void PlayNotificationSound(const QString& soundFile)
{
    if (soundFile.isEmpty())
        return;
    const QFileInfo info(soundFile);
    if (!info.isFile() || !info.isReadable())
        return;
    if (const SoundPlayer& p = currentPlayer())
        p(info.absoluteFilePath());
}

SoundPlayer SetSoundPlayer(SoundPlayer player)
{
    SoundPlayer previous = std::move(currentPlayer());
    // An empty player brings the desktop player back, so the slot is never left empty.
    currentPlayer() = player ? std::move(player) : SoundPlayer(playWithDesktopPlayer);
    return previous;
}

void MakeWindowTopMost(QWidget* window)
{
    // A window that has the flag already, as frmNotification does from its constructor, is spared
    // the hiding.
    if (!window || (window->windowFlags() & Qt::WindowStaysOnTopHint))
        return;
    const bool visible = window->isVisible();
    const QRect geometry = window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Changing the flags hides a shown window; it comes back where it was.
    if (visible) {
        window->setGeometry(geometry);
        window->show();
    }
}

} // namespace mNotificationSystem
