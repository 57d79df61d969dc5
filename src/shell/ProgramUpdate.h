#pragma once
// The forced program update, as the login and the main window's timer see it: the program archive
// stored in the database against this program's revision, and the record of an update asked for
// earlier (UpdateAttempt.h). A program whose revision is not the stored one is outdated, whether
// the stored one is newer or older (an upload withdrawn): the till takes what the server holds. The updater is started at most once per stored upload: an update of the
// very upload that already failed on this till (or that left this program still behind) is not
// asked for again: the program says why, and only an administrator (the upload right) may log in,
// to upload again, withdraw the upload or tell the tills to try again.

#include "RecordSet.h"

#include <QRect>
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
    bool withdrawn = false; // what a withdrawal put back (no upload since)
};
// The statement that reads it, and its answer read: nothing without a row or with a version that is
// no number within 16 bits (a fraction rounds).
QString StoredProgramQuery();
std::optional<StoredProgram> StoredProgramFrom(const tav::RecordSetPtr& rs);

struct UpdateState
{
    bool outdated = false;  // the database holds another program than this one
    bool older = false;     // an older one than this program
    bool withdrawn = false; // and a withdrawal put it back (a later upload was taken back)
    bool failed = false;    // and the update of that upload already failed here
    QString reason;         // why, when it failed
    QString user;           // the user number typed when an update was asked for (kept over the restart)
};
// Where this program stands against the stored one. A program that runs the stored version drops
// the record of an earlier update, so that the next upload is tried afresh.
UpdateState ProgramUpdateState(const std::optional<StoredProgram>& stored);

// Records the update and starts the updater beside this program, centred over the window it is
// started from (over: that window's place on the screen). The user number typed (or logged in) is
// kept for the login after the restart. False when it cannot (the updater missing or not runnable,
// the record not written): the update then counts as failed, *reason says why.
bool StartProgramUpdate(const StoredProgram& stored, QString* reason, const QRect& over = {},
                        const QString& user = {});

// What the user is told before the updater starts: the program must be updated first, to the version
// the server holds (an older one is said as that, and as withdrawn only when a withdrawal put it back).
QString UpdateNeededNotice(const UpdateState& state, const StoredProgram& stored);

// What the user is told when the update failed.
QString UpdateFailedNotice(const QString& reason);
// What a user without the upload right is told when he logs in meanwhile.
QString UpdateFailedAdminOnly();
// What the administrator is told once he has logged in meanwhile: what to do about it.
QString UpdateFailedAdminTodo(const QString& reason);
// Tells the server the revision this program runs on this workstation, for the upload window's list
// of tills (its last update's outcome stays as the updater told it). Says nothing when it cannot.
void ReportRunningProgram();
// Whether the logged-in user may withdraw or replace an upload (the upload right of "sysAdmin").
bool MayReplaceUpload();

} // namespace modMain
