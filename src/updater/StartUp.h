#pragma once
// The updater's start-up: the connection file of its folder, the database component connected
// without backup settings, the workstation's versions, and the server's answer whether anything is
// newer. Whenever it cannot ask (no file, no component, no connection) or nothing is newer, the
// main program is started and the updater shows nothing.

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
    Versions versions;
    std::unique_ptr<pelvan::DbCore> db; // kept for the update command
    StartUpResult();
    StartUpResult(StartUpResult&&) noexcept;
    StartUpResult& operator=(StartUpResult&&) noexcept;
    ~StartUpResult();
};

// Runs the start-up for the program folder; does not start the main program itself.
StartUpResult runStartUp(const QString& folder);

// The database component, created by name; registered from the folder's own libPelvan.so when
// this user's registration does not name it yet. nullptr when neither works.
std::unique_ptr<pelvan::DbCore> createDbCore(const QString& folder);

// Starts the folder's main program without arguments and without waiting for it.
bool startMainProgram(const QString& folder);

} // namespace updater
