#pragma once
// For runs without a display (the demo under Xvfb, the tests that start a program as the user does):
// when the environment variable TAVARO_SCREENSHOT names a PNG file, the first window shown is saved
// there delayMs after the start, with its title in the picture's text "Title"; with
// TAVARO_SCREENSHOT_QUIT set the program then ends.

class QWidget;

namespace tav::screenshot {

// The window the user sees first: the active modal one, else the active one, else a visible one.
QWidget* shownWindow();
void install(int delayMs);

} // namespace tav::screenshot
