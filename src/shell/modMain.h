#pragma once
// The main program's start-up and shut-down.
//
// Main() brings the program from a cold start to the main window and says what happened; the
// program's main() turns that into the ending: at once (no window is asked to close) or in order.
// Nothing here ends the process itself, so every path can be driven from a test.

#include "RunState.h"

#include <QString>

#include <functional>

class QApplication;

namespace modMain {

enum class StartOutcome {
    MainWindowOpen,    // the main window is up: the program runs until it closes
    NoMainWindow,      // logged in, but the program has no main window yet (told); ends in order
    LoginCancelled,    // ends in order
    NoConfigFile,      // 10001 and the settings editor not saved: ends at once
    ConnectionRefused, // no connection: the reason told, and whom to call; ends at once
    SecondInstance,    // another instance runs: told, then ends at once
    LoginFailed,       // three failed attempts: ends at once
    UpdateForced,      // the database holds a newer program: ends at once
    Error,             // a failure no step handles: shown; ends in order
    ConfigUnreadable,  // the connection file exists but this user cannot read it: told, ends at once
};
// Whether the outcome ends the process at once rather than in order.
bool EndsAtOnce(StartOutcome outcome);
// Ends the process at once after such an outcome: no window is asked to close, only the per-run
// working database is removed. A test puts its own ending in place (an empty one restores this), so
// that a start-up run again from the main window (重新登录) can be followed to its end.
void EndAtOnce(StartOutcome outcome);
void SetEndAtOnce(std::function<void(StartOutcome)> ending);

struct StartOptions
{
    QString programFile; // the program file; the running program's by default
    QString lockFile;    // the single-instance lock; one per user by default
};

// The start-up. Repeats itself after the settings editor, opened for a missing connection file, has
// saved new settings.
StartOutcome Main(const StartOptions& options = {});

// The orderly end: ends the session on the server and releases the shared data-access object,
// which deletes the per-run working database.
void Shutdown();

// main() of Tavaro_main: the start-up, the main window's loop and the ending.
int Run(QApplication& app);

// Makes SIGTERM, SIGINT, SIGHUP and SIGQUIT end the program as 退出 ends it (Shutdown: the session and
// its bill locks ended on the server, the working database removed), then with the signal's status; a
// program whose event loop does not come round within seconds ends all the same, its working files
// removed. Called once, after the application object exists (SignalEnding.cpp).
void EndAtSignals();

} // namespace modMain
