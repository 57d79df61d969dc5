#pragma once
// Unpacking an update archive (any format libarchive reads: RAR as the upload window asks for, zip,
// tar …) into a folder. Every entry is checked before anything is written: an absolute path, a ".."
// step, or a link whose target lies outside the folder refuses the whole archive. Files are replaced
// by removing the old one and creating the new, so a program or library that is running keeps its
// old image and the new file takes its place.

#include <QString>
#include <QtGlobal>

namespace updater {

// How much one archive may unpack to: a small archive that unpacks to gigabytes, or to hundreds of
// thousands of entries, would fill the disk or the folder of every till.
struct UnpackLimits
{
    qint64 maxBytes = 0;       // total unpacked bytes; 0: bytesPerArchiveByte times the archive's size
    qint64 bytesPerArchiveByte = 20;
    qint64 minBytes = 64 * 1024 * 1024; // the size-based bound never goes below this
    qint64 maxEntries = 20000;
};

// True when every entry was unpacked; otherwise the reason in *error. Nothing is written when the
// archive fails the check, which reads the whole archive first (paths, links, entry count and the
// bytes it really unpacks to, whatever its headers state).
bool unpackArchive(const QString& archivePath, const QString& folder, QString* error,
                   const UnpackLimits& limits = {});

// An entry name as it lands below the folder ("a/b", "." for the folder itself), or "" when it would
// land outside it.
QString entryPathInside(const QString& name);

} // namespace updater
