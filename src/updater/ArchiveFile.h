#pragma once
// Writing an archive's bytes from the server's answer into a file: the rest of the size divided by
// 2048 first, then whole chunks of 2048 bytes, each written before the next is taken. A chunk the
// file takes only in part fails the write (a broken archive must never pass for a whole one).

#include <QByteArrayView>
#include <QString>
#include <functional>

class QIODevice;

namespace updater {

constexpr qint64 kArchiveChunk = 2048;
// Shorter archives count as empty: the kind is left out.
constexpr qint64 kShortestArchive = 8;

// Writes one chunk; gives the bytes written (a test's hook can write less or fail).
using ChunkWrite = std::function<qint64(QIODevice& file, QByteArrayView chunk)>;
qint64 writeWholeChunk(QIODevice& file, QByteArrayView chunk);

// True when every byte went into the file; otherwise the reason in *error.
bool writeArchiveChunks(QIODevice& file, QByteArrayView data, const ChunkWrite& write, QString* error);

// The SHA-256 of a file as lower-case hex, read a chunk at a time; "" when it cannot be read.
QString fileSha256(const QString& path);

} // namespace updater
