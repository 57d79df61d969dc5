#pragma once
// What this workstation holds: the main program's version, read from the marker its file carries
// (never by running it), and the report and picture versions, the last line of their version files.

#include <QString>

namespace updater {

struct Versions
{
    QString exe; // the main program's revision (the last part of its version)
    QString rpt;
    QString img;
};

// The version text marked in a program file ("1.0.0.7"); "" when the file is missing or unmarked.
QString programFileVersion(const QString& programFile);
// The last "."-separated part of a version text, trimmed; a text without "." whole.
QString lastVersionPart(const QString& version);
// The last line of a text file (CR LF or LF); "" for a missing or empty file.
QString lastLineOf(const QString& path);
// The three versions of a program folder; empty where the file is missing.
Versions localVersions(const QString& folder);

} // namespace updater
