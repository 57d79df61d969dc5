/*
 * Writes a block of bytes to a device in chunks, through a write step the caller may replace, and
 * hashes files with SHA-256. Writing ends at the first chunk not taken whole; what was written
 * before it stays in the device.
 */
#include "ArchiveFile.h"

#include <QCryptographicHash>
#include <QFile>

namespace updater {

qint64 writeWholeChunk(QIODevice& file, QByteArrayView chunk) { return file.write(chunk.data(), chunk.size()); }

bool writeArchiveChunks(QIODevice& file, QByteArrayView data, const ChunkWrite& write, QString* error)
{
    const ChunkWrite& put = write ? write : ChunkWrite(writeWholeChunk);
    const qint64 rest = data.size() % kArchiveChunk;
    qint64 at = 0;
    auto chunk = [&](qint64 size) {
        const qint64 n = put(file, data.sliced(at, size));
        if (n != size) {
            if (error)
                *error = QStringLiteral("写入更新文件时只写入了 %1 / %2 字节（磁盘已满或不能写入）")
                             .arg(qMax<qint64>(n, 0))
                             .arg(size);
            return false;
        }
        at += size;
        return true;
    };
    // The remainder goes first, so the loop handles full chunks only: two chunks plus 10 bytes are
    // written as 10, chunk, chunk. Empty data writes nothing and succeeds.
    if (rest > 0 && !chunk(rest))
        return false;
    while (at < data.size())
        if (!chunk(kArchiveChunk))
            return false;
    return true;
}

QString fileSha256(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // An empty string means the file could not be opened or read.
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace updater
