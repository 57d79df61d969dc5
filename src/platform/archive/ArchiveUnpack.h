#pragma once
// Unpacking an update archive into a folder. The whole archive is read and checked first
// (ArchiveSurvey.h: places, entry kinds, counts and sizes); nothing is written unless every entry
// passes. What an entry replaces is not deleted but set aside, so that the folder can be put back as
// it was: by the unpacking itself when it fails part way (a full disk), by the caller when what was
// unpacked does not serve (a program that does not start). A program or library that is running
// keeps its old image, since its file is moved, never written over.

#include "ArchiveSurvey.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tav::archive {

// The files an unpacking replaced, kept aside in a folder of its own inside the target folder (the
// same file system, so that moving them back cannot fail for want of space), and the entries it
// added. Either rollback() or commit() ends it; left undecided, the kept files stay where they are.
class ReplacedFiles
{
public:
    ReplacedFiles() = default;
    ReplacedFiles(const ReplacedFiles&) = delete;
    ReplacedFiles& operator=(const ReplacedFiles&) = delete;

    // Puts the folder back as it was before the unpacking; false, and what could not be put back, in
    // *error (the kept files then stay in their folder, which the error names).
    bool rollback(QString* error);
    // The new files stay; the kept ones go.
    void commit();
    // Whether the unpacking wrote this place below the folder ("Tavaro", "sub/a.so").
    bool wrote(const QString& inside) const { return written_.contains(inside); }

    // Used by the unpacking: sets aside what lies at path (or notes that nothing did) before an entry
    // is written there; false and why in *error when it cannot be moved.
    bool keep(const QString& folder, const QString& inside, bool entryIsFolder, QString* error);

private:
    bool setAside(const QString& folder, const QString& path, const QString& inside, QString* error);
    struct Step
    {
        QString path; // where the entry went
        QString kept; // where what lay there before is kept; "" when nothing lay there
    };
    QString keptFolder_; // made at the first file set aside
    std::vector<Step> steps_;
    QStringList written_;
};

// True when every entry was unpacked; otherwise the reason in *error, in the user's words, and the
// folder as it was. With replaced, what was replaced stays kept for the caller to decide.
bool unpack(const QString& archivePath, const QString& folder, QString* error, const Limits& limits = {},
            ReplacedFiles* replaced = nullptr);

} // namespace tav::archive
