#pragma once
// Unpacking an update archive (any format libarchive reads: RAR as the upload window asks for, zip,
// tar …) into a folder. Every entry is checked before anything is written: an absolute path, a ".."
// step, or a link whose target lies outside the folder refuses the whole archive. Files are replaced
// by removing the old one and creating the new, so a program or library that is running keeps its
// old image and the new file takes its place.

#include <QString>

namespace updater {

// True when every entry was unpacked; otherwise the reason in *error (nothing is written when the
// archive fails the check).
bool unpackArchive(const QString& archivePath, const QString& folder, QString* error);

// An entry name as it lands below the folder ("a/b", "." for the folder itself), or "" when it would
// land outside it.
QString entryPathInside(const QString& name);

} // namespace updater
