#pragma once
// Unpacking an update archive into a folder. The whole archive is read and checked first
// (ArchiveSurvey.h: places, entry kinds, counts and sizes); nothing is written unless every entry
// passes. Files are replaced by removing the old one and creating the new, so a program or library
// that is running keeps its old image and the new file takes its place.

#include "ArchiveSurvey.h"

#include <QString>

namespace updater {

using UnpackLimits = tav::archive::Limits;
using tav::archive::entryPathInside;

// True when every entry was unpacked; otherwise the reason in *error, in the user's words.
bool unpackArchive(const QString& archivePath, const QString& folder, QString* error,
                   const UnpackLimits& limits = {});

} // namespace updater
