#pragma once
// The updater's unpacking: the platform's (ArchiveUnpack.h), which the upload window shares to try an
// archive's program before it is stored.

#include "ArchiveUnpack.h"

namespace updater {

using UnpackLimits = tav::archive::Limits;
using tav::archive::entryPathInside;
using tav::archive::ReplacedFiles;

// True when every entry was unpacked; otherwise the reason in *error, in the user's words.
inline bool unpackArchive(const QString& archivePath, const QString& folder, QString* error,
                          const UnpackLimits& limits = {}, ReplacedFiles* replaced = nullptr)
{
    return tav::archive::unpack(archivePath, folder, error, limits, replaced);
}

} // namespace updater
