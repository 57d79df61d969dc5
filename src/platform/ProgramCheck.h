#pragma once
// Whether a program brought by an update serves on this machine, found out by starting it in its
// check mode (ProgramFiles.h, selfCheckArgument()): the program is loaded with every library it
// links, reports the version it takes as its own on its last line of output and ends with 0, without
// a display, a connection file or a database. The updater checks what it has just installed before
// it calls an update done; the upload window checks an archive's program before it is stored.

#include <QString>

namespace tav::programfiles {

struct ProgramCheck
{
    bool ok = false;
    QString version; // the last line the program wrote, trimmed; "" when it wrote none
    QString why;     // why it does not serve, in the user's words; "" when it does
};

// "" when the file is a program this machine can start: one of this machine's kind (the class, byte
// order and processor of this program's own file) or a script; otherwise why not.
QString notRunnableHere(const QString& file);

// Starts the program in its check mode and waits for its end, at most timeoutMs.
ProgramCheck checkProgram(const QString& file, int timeoutMs = 30000);

} // namespace tav::programfiles
