#pragma once
// The entry-level steps of reading an update archive with libarchive, for the updater's unpacking,
// which writes what survey() (ArchiveSurvey.h) has read and passed.

#include "ArchiveSurvey.h"

#include <archive.h>
#include <archive_entry.h>
#include <memory>

namespace tav::archive {

struct ReaderFree
{
    void operator()(::archive* a) const { archive_read_free(a); }
};
using Reader = std::unique_ptr<::archive, ReaderFree>;

// A reader of every format and filter libarchive knows; nullptr and the reason when it cannot open.
Reader openReader(const QString& archivePath, QString* error);

QString entryName(archive_entry* entry);
QString hardlinkName(archive_entry* entry);

// Why an entry may not be unpacked (its place, its kind), naming it by its path (by its place in the
// archive, counted from 1, when it has no name); "" when it may.
QString refusal(archive_entry* entry, qint64 index = 0);
// An entry as the user reads it: “name”, or its place when it has none.
QString entryLabel(const QString& name, qint64 index);

// The bound on the total unpacked bytes of the archive at archivePath, and its refusal.
qint64 byteLimit(const QString& archivePath, const Limits& limits);
QString tooLarge(qint64 limit);

// The archive could not be read further at an entry ("" before the first).
QString damaged(const QString& entry);
// An entry could not be written below the folder: the reason from the system's error number.
QString notWritten(::archive* writer, const QString& entry);

} // namespace tav::archive
