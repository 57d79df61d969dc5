#pragma once
// The update command: asks the server for the archives that differ from this workstation's versions
// (newer, or older after a withdrawal) and installs them kind by kind (program, reports, pictures).
// Each archive is written to a fresh temporary file named for its kind (zip, rar …), must match the
// SHA-256 stored with it, and is unpacked into its folder, the files it replaces kept aside. A
// report or picture version file is written only after its archive was unpacked whole. A program
// archive must bring the main program of the version the server holds for it, and that program
// (and an updater it brings) must start in its check mode on this machine (ProgramCheck.h);
// otherwise the files it replaced are put back, so the till keeps a program that starts. The first
// failure ends the command with its message: later kinds stay as they were and nothing is started.

#include "ArchiveFile.h"
#include "LocalVersions.h"

#include <QString>
#include <functional>
#include <memory>

namespace pelvan {
class DbCore;
}
namespace tav {
class RecordSet;
namespace archive {
class ReplacedFiles;
}
}

namespace updater {

struct UpdateHooks
{
    // Milliseconds of a clock that only runs forward (the time of day jumps at midnight).
    std::function<qint64()> monotonicMs;
    ChunkWrite chunkWrite;
};

struct UpdateOutcome
{
    bool done = false;  // every kind the server offered is installed
    qint64 seconds = 0; // whole seconds the command took
    QString failure;    // what the user was told when it failed
    bool programInstalled = false; // the program archive is installed and its programs start
    // the failure may pass by itself (the connection was lost on the way): trying again may succeed,
    // where an archive the till refuses or a folder it cannot write fails the same way again
    bool retryable = false;
    // the program archive the server offered ("" when none): its version, SHA-256 and upload number
    QString programVersion, programSha256, programUpload;
};

class UpdateCommand
{
public:
    // title: of the boxes it shows (the program's one title)
    UpdateCommand(pelvan::DbCore& db, QString folder, Versions versions, UpdateHooks hooks = {}, QString title = {});
    // Shows its failure messages itself (through the dialog seam).
    UpdateOutcome run();

private:
    bool installKind(const struct ArchiveKind& kind, const tav::RecordSet& answer);
    QString programRefusal(const QString& version, const tav::archive::ReplacedFiles& replaced) const;
    void fail(const QString& text);
    pelvan::DbCore& db_;
    QString folder_;
    Versions versions_;
    UpdateHooks hooks_;
    QString title_;
    UpdateOutcome outcome_;
};

// The text of the time message (" 本次更新耗时：12秒").
QString elapsedMessage(qint64 seconds);

} // namespace updater
