#pragma once
// The record of a forced program update, shared by the main program and the updater so that a
// failed update never turns into a loop of the two starting each other.
//
// The main program writes it when it finds the database holding another program than its own (a
// newer one, or an older one after a withdrawal), just before it starts the updater: the stored
// upload (its number, which changes with every upload, the same archive uploaded again, a withdrawal
// and the administrator's "try again") and its own revision. The updater adds why the update failed,
// or that it installed the upload. Only the main program removes the record, once it runs the stored
// version. A main program that finds itself still apart from the very upload it recorded knows that
// the update it asked for failed, or brought a program that is not the version it was stored as: it
// does not start the updater again (at most one attempt per stored upload), says why, and lets only
// an administrator log in. Any change of the stored upload is another upload, and the update is tried
// once more.
//
// The record lies beside the programs; when the program folder cannot be written, in the user's
// data folder ("Tavaro/" of the desktop's data location). A JSON file of a few texts.

#include <QString>
#include <utility>
#include <optional>

namespace tav::updateattempt {

struct Attempt
{
    Attempt(QString version = {}, QString sha256 = {}, QString program = {}, QString reason = {},
                     QString upload = {}, bool installed = false)
        : version(std::move(version)), sha256(std::move(sha256)), program(std::move(program)),
          reason(std::move(reason)), upload(std::move(upload)), installed(installed)
    {
    }
    QString version; // the program revision the database holds (its "exe" row)
    QString sha256;  // of that stored archive
    QString program; // the revision of the folder's main program that was behind
    QString reason;  // why it failed, as the user was told; "" while it runs or when nobody said
    QString upload;  // the stored upload's number (its stored_no); "" when not known
    bool installed; // the updater installed the upload, and its main program started and said the version
    QString user;   // the user number typed (or logged in) when the update was asked for: the login shows it again
};

// The record for the program folder, or nothing.
std::optional<Attempt> read(const QString& folder);
// Records it beside the programs, else in the user's data folder; false when neither can be written.
bool write(const QString& folder, const Attempt& attempt);
// Removes the record wherever it lies.
void clear(const QString& folder);

// Whether the record is of this stored upload: the same upload number where both know one, else the
// same version and archive.
bool sameUpload(const Attempt& attempt, const QString& version, const QString& sha256, const QString& upload);
// Whether two versions are the same: as whole numbers when both are, else as equal texts (never
// two empty ones). A till runs the version the server holds, not merely one as new.
bool sameVersion(const QString& a, const QString& b);

} // namespace tav::updateattempt
