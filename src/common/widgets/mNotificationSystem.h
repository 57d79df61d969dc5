#pragma once
// Sound and stacking for notices. The sound goes through a small layer: the program plays wave
// files with the desktop's command-line player when one is installed and stays silent otherwise;
// tests install a recorder.

#include <QString>

#include <functional>

class QWidget;

namespace mNotificationSystem {

using SoundPlayer = std::function<void(const QString& waveFile)>;

// Plays the wave file without waiting for it; nothing for an empty name or a file that cannot be read,
// and never the desktop's default sound in its place.
void PlayNotificationSound(const QString& soundFile);

// Installs the player; the previous one is given back. An empty player restores the default.
SoundPlayer SetSoundPlayer(SoundPlayer player);

// Keeps the window above ordinary windows without moving or sizing it.
void MakeWindowTopMost(QWidget* window);

} // namespace mNotificationSystem
