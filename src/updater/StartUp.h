#pragma once
// The updater's start-up: the connection file of its folder, the database component connected
// without backup settings, the workstation's versions, and the server's answer whether anything is
// newer. Whenever it cannot ask (no file, no component, no connection, no answer) or nothing is
// newer, the window does not show; the result says why it could not ask.

#include "LocalVersions.h"

#include <QString>
#include <memory>

namespace pelvan {
class DbCore;
}

namespace updater {

struct StartUpResult
{
    bool showWindow = false;
    bool mainProgramFound = false;
    bool answered = false; // the server said whether anything is newer
    QString failure;       // why it could not ask, in the user's words; "" without a connection file
    bool quietFailure = false; // a failure the user need not be told of unless an update was asked for
    Versions versions;
    QString title; // of every box the updater shows: the company's name as the database gives it
    std::unique_ptr<pelvan::DbCore> db; // kept for the update command
    StartUpResult();
    StartUpResult(StartUpResult&&) noexcept;
    StartUpResult& operator=(StartUpResult&&) noexcept;
    ~StartUpResult();
};

// Runs the start-up for the program folder; does not start the main program itself.
StartUpResult runStartUp(const QString& folder);

// The database component, created by name: the folder's own libPelvan.so, registered for this user
// when it is there (a registration left by another installation must not load another library);
// else whatever the registration names. nullptr when neither works.
std::unique_ptr<pelvan::DbCore> createDbCore(const QString& folder);

// Starts the folder's main program without arguments and without waiting for it.
bool startMainProgram(const QString& folder);

// The title of the boxes of both programs while the database names no company.
QString defaultTitle();

// Tells the server what this workstation made of the stored program (installed, or why not), so
// that the upload window shows the administrator which till failed and why. Says nothing when the
// server cannot be told: the till's own record (UpdateAttempt.h) keeps it all the same.
void reportProgramUpdate(pelvan::DbCore& db, const QString& folder, const QString& version, bool installed,
                         const QString& reason);

} // namespace updater
