#pragma once
// The version a main program file carries in its marker ("TAVARO_FILE_VERSION=1.0.0.7",
// ProgramFiles.h), read without running the program: from the file, or block by block while an
// archive that holds it is read (the upload's check of what an archive brings).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tav::programfiles {

// Finds the marker in data that arrives in blocks; the first marker with a value wins.
class VersionScanner
{
public:
    void feed(QByteArrayView block);
    bool found() const { return found_; }
    QString version() const { return version_; } // "" until found

private:
    QByteArray carry_; // the end of the blocks so far, where a marker may have begun
    QString version_;
    bool found_ = false;
};

// The version marked in bytes, or in a program file; "" when unmarked (or the file is missing).
QString versionIn(QByteArrayView bytes);
QString fileVersion(const QString& programFile);
// The last "."-separated part of a version text, trimmed; a text without "." whole. The revision the
// login compares with the update table.
QString revisionOf(const QString& version);

} // namespace tav::programfiles
