#pragma once
// The forced program update, as the login and the main window's timer see it: the program archive
// stored in the database against this program's revision, and the record of an update asked for
// earlier (UpdateAttempt.h). The updater is started at most once per stored upload: an update of the
// very upload that already failed on this till (or that left this program still behind) is not
// asked for again: the program says why, and only an administrator (the upload right) may log in,
// to upload again, withdraw the upload or tell the tills to try again.

#include "RecordSet.h"

#include <QString>
#include <optional>

namespace modMain {

// The program archive the database holds: the revision it brings, its SHA-256 and the number of its
// last change (stored_no: every upload, withdrawal and "try again" gives a new one).
struct StoredProgram
{
    int version = 0;
    QString sha256;
    QString upload;
};
// The statement that reads it, and its answer read: nothing without a row or with a version that is
// no number within 16 bits (a fraction rounds).
QString StoredProgramQuery();
std::optional<StoredProgram> StoredProgramFrom(const tav::RecordSetPtr& rs);

struct UpdateState
{
    bool behind = false; // the database holds a newer program
    bool failed = false; // and the update of that upload already failed here
    QString reason;      // why, when it failed
};
// Where this program stands against the stored one. A program that is not behind drops the record
// of an earlier update, so that the next upload is tried afresh.
UpdateState ProgramUpdateState(const std::optional<StoredProgram>& stored);

// Records the update and starts the updater beside this program. False when it cannot (the updater
// missing or not runnable, the record not written): the update then counts as failed, *reason says why.
bool StartProgramUpdate(const StoredProgram& stored, QString* reason);

// What the user is told when the update failed.
QString UpdateFailedNotice(const QString& reason);
// What a user without the upload right is told when he logs in meanwhile.
QString UpdateFailedAdminOnly();
// Whether the logged-in user may withdraw or replace an upload (the upload right of "sysAdmin").
bool MayReplaceUpload();

} // namespace modMain
