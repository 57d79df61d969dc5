#pragma once
// Settings that take effect only through the start-up: the main window's "log in again" (every
// window asked to close in order, a window that is not in VIEW cancels it, the session ended, the
// start-up anew). Without a main window there is nothing to start over.

// Whether a restart was begun.
bool RestartThroughStartUp();
