#pragma once
// The three kinds of update archive, in the order they are installed, with where each is written
// and unpacked below the program folder.

#include <QString>
#include <array>

namespace updater {

enum class Kind { Program, Reports, Pictures };

struct ArchiveKind
{
    Kind kind;
    QString name;        // result name of the server's answer and the kind's name in tbdown
    QString archiveFile; // the archive's file, relative to the program folder, less its kind's suffix
    QString leftOver;    // the name an earlier updater wrote it under, removed when found
    QString folder;      // unpacked into; "" the program folder itself
    QString versionFile; // written after a complete unpack; "" none
    QString caption;     // what the user reads for it (程序文件)
};

const std::array<ArchiveKind, 3>& archiveKinds();
const ArchiveKind& archiveKind(Kind kind);

} // namespace updater
