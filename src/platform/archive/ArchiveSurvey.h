#pragma once
// Reading an update archive without writing anything. Every entry must land inside the folder it is
// unpacked into (no absolute path, no "..", no link out of it) and be a regular file, a folder or a
// symbolic link: a hard link (plain or carrying data of its own), a named pipe, a device node or a
// socket refuses the whole archive. The entry count and the bytes it really unpacks to are bounded. The upload
// window checks an archive this way before it is stored, the updater before it unpacks one; every
// refusal is a sentence for the user (libarchive's own texts never reach him).

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <functional>

namespace tav::archive {

// How much one archive may unpack to: a small archive that unpacks to gigabytes, or to hundreds of
// thousands of entries, would fill the disk or the folder of every till.
struct Limits
{
    qint64 maxBytes = 0; // total unpacked bytes; 0: bytesPerArchiveByte times the archive's size
    qint64 bytesPerArchiveByte = 20;
    qint64 minBytes = 64 * 1024 * 1024; // the size-based bound never goes below this
    qint64 maxEntries = 20000;
};

// An entry name as it lands below the folder ("a/b", "." for the folder itself), or "" when it
// would land outside it.
QString entryPathInside(const QString& name);

// Sees each regular file's place below the folder and its data, block by block, in order.
using DataSink = std::function<void(const QString& inside, QByteArrayView block)>;

// The file name suffix of an archive's kind, told by its first bytes ("zip", "rar", "7z", "tar",
// "gz" …), so that a file written from it is named for what it is; "bin" for none known.
QString archiveSuffix(QByteArrayView head);

// Reads the whole archive: true when every entry passes; otherwise the reason in *error.
bool survey(const QString& archivePath, const Limits& limits, QString* error, const DataSink& sink = {});

} // namespace tav::archive
