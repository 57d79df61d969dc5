#pragma once
// The record of a forced program update, shared by the main program and the updater so that a
// failed update never turns into a loop of the two starting each other.
//
// The main program writes it when it finds the database holding a newer program than its own, just
// before it starts the updater. The updater adds why the update failed, or removes the record once
// the folder's main program has reached the version recorded (or when the user skipped the update
// without a failure). A main program that finds itself still behind the very upload it recorded,
// with its own revision, knows that the update it asked for failed: it does not start the updater
// again, says so, and lets only an administrator log in to withdraw or replace the upload. Another
// upload, or an older one after a withdrawal, no longer matches the record, and updating resumes.
//
// The record lies beside the programs; when the program folder cannot be written, in the user's
// data folder ("Tavaro/" of the desktop's data location). A JSON file of a few texts.

#include <QString>
#include <optional>

namespace tav::updateattempt {

struct Attempt
{
    QString version; // the program revision the database holds (its "exe" row)
    QString sha256;  // of that stored archive
    QString program; // the revision of the folder's main program that was behind
    QString reason;  // why it failed, as the user was told; "" while it runs or when nobody said
};

// The record for the program folder, or nothing.
std::optional<Attempt> read(const QString& folder);
// Records it beside the programs, else in the user's data folder; false when neither can be written.
bool write(const QString& folder, const Attempt& attempt);
// Removes the record wherever it lies.
void clear(const QString& folder);

// Whether the record is of this upload, made for a main program of this revision.
bool sameUpload(const Attempt& attempt, const QString& version, const QString& sha256, const QString& program);
// Whether a revision has reached a version (both whole numbers; equal texts otherwise).
bool reached(const QString& revision, const QString& version);

} // namespace tav::updateattempt
