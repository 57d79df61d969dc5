#include "ArchiveSurvey.h"

#include "ArchiveEntries.h"

#include <QFileInfo>
#include <QStringList>
#include <limits>

namespace tav::archive {
namespace {
namespace survey_detail {

// How far past its bound the archive's own data is read, to tell a cut-off archive from a large one,
// before a large one is refused for its size all the same.
constexpr qint64 WholeReadFactor = 16;

// Reads the archive to its end with every entry's data skipped: "" when it reads whole, otherwise why
// not (damaged, naming the entry it broke off in). An archive cut short still names its entries'
// full sizes, so it is read through before any size it claims is believed. Skipping an entry
// stored whole moves past it without reading, even past the end of a cut-off file, so what was
// passed is measured against what the file holds. An archive that really unpacks to far more than
// its bound before anything breaks is judged by its size.
QString breakOff(const QString& archivePath, qint64 maxBytes)
{
    QString why;
    Reader reader = openReader(archivePath, &why);
    if (!reader)
        return why;
    const qint64 held = QFileInfo(archivePath).size();
    const qint64 enough = maxBytes > std::numeric_limits<qint64>::max() / WholeReadFactor
                              ? std::numeric_limits<qint64>::max()
                              : maxBytes * WholeReadFactor;
    QString last;
    archive_entry* entry = nullptr;
    for (;;) {
        const int r = archive_read_next_header(reader.get(), &entry);
        if (r == ARCHIVE_EOF)
            return archive_filter_bytes(reader.get(), -1) > held ? damaged(last) : QString();
        if (r < ARCHIVE_WARN)
            return damaged(last);
        last = entryName(entry);
        if (archive_read_data_skip(reader.get()) < ARCHIVE_WARN ||
            archive_filter_bytes(reader.get(), -1) > held)
            return damaged(last);
        if (archive_filter_bytes(reader.get(), 0) > enough)
            return {};
    }
}

} // namespace survey_detail
} // namespace

QString entryPathInside(const QString& name)
{
    QString path = name;
    path.replace(u'\\', u'/');
    // "C:…" and "/…" name places of their own, never a place below the folder
    if (path.startsWith(u'/') || (path.size() >= 2 && path[1] == u':'))
        return {};
    QStringList kept;
    for (const QString& step : path.split(u'/', Qt::SkipEmptyParts)) {
        if (step == u"..")
            return {};
        if (step != u".")
            kept << step;
    }
    return kept.isEmpty() ? QStringLiteral(".") : kept.join(u'/');
}

bool survey(const QString& archivePath, const Limits& limits, QString* error, const DataSink& sink)
{
    QString reason;
    QString* why = error ? error : &reason;
    Reader reader = openReader(archivePath, why);
    if (!reader)
        return false;
    const qint64 maxBytes = byteLimit(archivePath, limits);
    // a size refusal holds only for an archive that reads whole; one that does not is damaged
    const auto tooLarge = [&] {
        const QString broken = survey_detail::breakOff(archivePath, maxBytes);
        return broken.isEmpty() ? tav::archive::tooLarge(maxBytes) : broken;
    };
    qint64 entries = 0;
    qint64 bytes = 0;
    QString last; // the entry read last, to say where a damaged archive broke off
    archive_entry* entry = nullptr;
    for (;;) {
        const int r = archive_read_next_header(reader.get(), &entry);
        if (r == ARCHIVE_EOF)
            return true;
        if (r < ARCHIVE_WARN) {
            *why = damaged(last);
            return false;
        }
        last = entryName(entry);
        if (++entries > limits.maxEntries) {
            const QString broken = survey_detail::breakOff(archivePath, maxBytes);
            *why = broken.isEmpty() ? QStringLiteral("更新文件的条目超过%1个，未安装").arg(limits.maxEntries)
                                    : broken;
            return false;
        }
        if (const QString refused = refusal(entry, entries); !refused.isEmpty()) {
            *why = refused;
            return false;
        }
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > maxBytes - bytes) {
            *why = tooLarge();
            return false;
        }
        const bool regular = archive_entry_filetype(entry) == AE_IFREG;
        const QString inside = entryPathInside(last);
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        for (;;) {
            const int d = archive_read_data_block(reader.get(), &block, &size, &offset);
            if (d == ARCHIVE_EOF)
                break;
            if (d < ARCHIVE_WARN) {
                *why = damaged(last);
                return false;
            }
            // a sparse entry's holes are written too: where its block ends counts as well as its size
            bytes += qint64(size);
            if (bytes > maxBytes || qint64(offset) + qint64(size) > maxBytes) {
                *why = tooLarge();
                return false;
            }
            if (sink && regular && size > 0)
                sink(inside, QByteArrayView(static_cast<const char*>(block), qsizetype(size)));
        }
    }
}

QString archiveSuffix(QByteArrayView head)
{
    struct Magic
    {
        qsizetype at;
        QByteArrayView bytes;
        const char* suffix;
    };
    static const Magic magics[] = {
        {0, QByteArrayView("PK\x03\x04", 4), "zip"}, {0, QByteArrayView("PK\x05\x06", 4), "zip"},
        {0, QByteArrayView("Rar!\x1a\x07", 6), "rar"}, {0, QByteArrayView("7z\xbc\xaf\x27\x1c", 6), "7z"},
        {0, QByteArrayView("\x1f\x8b", 2), "gz"}, {0, QByteArrayView("\xfd" "7zXZ", 5), "xz"},
        {0, QByteArrayView("BZh", 3), "bz2"}, {0, QByteArrayView("\x28\xb5\x2f\xfd", 4), "zst"},
        {257, QByteArrayView("ustar", 5), "tar"},
    };
    for (const Magic& m : magics)
        if (head.size() >= m.at + m.bytes.size() && head.sliced(m.at, m.bytes.size()) == m.bytes)
            return QString::fromLatin1(m.suffix);
    return QStringLiteral("bin");
}

} // namespace tav::archive
