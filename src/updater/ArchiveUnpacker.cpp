#include "ArchiveUnpacker.h"

#include "ProgramFiles.h"

#include <QDir>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>
#include <algorithm>
#include <memory>

namespace updater {
namespace {
namespace unpack_detail {

struct ReaderClose
{
    void operator()(archive* a) const { archive_read_free(a); }
};
struct WriterClose
{
    void operator()(archive* a) const { archive_write_free(a); }
};
using Reader = std::unique_ptr<archive, ReaderClose>;
using Writer = std::unique_ptr<archive, WriterClose>;

QString archiveText(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

QString entryName(archive_entry* entry)
{
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    return QString::fromLocal8Bit(archive_entry_pathname(entry));
}

QString hardlinkName(archive_entry* entry)
{
    if (const char* utf8 = archive_entry_hardlink_utf8(entry))
        return QString::fromUtf8(utf8);
    const char* local = archive_entry_hardlink(entry);
    return local ? QString::fromLocal8Bit(local) : QString();
}

QString symlinkTarget(archive_entry* entry)
{
    if (const char* utf8 = archive_entry_symlink_utf8(entry))
        return QString::fromUtf8(utf8);
    const char* local = archive_entry_symlink(entry);
    return local ? QString::fromLocal8Bit(local) : QString();
}

Reader openReader(const QString& archivePath, QString* error)
{
    Reader reader(archive_read_new());
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_all(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(archivePath).constData(), 64 * 1024) != ARCHIVE_OK) {
        *error = QStringLiteral("无法读取更新文件：") + archiveText(archive_error_string(reader.get()));
        return nullptr;
    }
    return reader;
}

// Why an entry may not be unpacked; "" when it lands inside the folder.
QString refusal(archive_entry* entry)
{
    const QString name = entryName(entry);
    if (entryPathInside(name).isEmpty())
        return QStringLiteral("更新文件中的“%1”不在安装目录之内").arg(name);
    const QString hardlink = hardlinkName(entry);
    if (!hardlink.isEmpty() && entryPathInside(hardlink).isEmpty())
        return QStringLiteral("更新文件中的链接“%1”指向安装目录之外").arg(name);
    if (archive_entry_filetype(entry) == AE_IFLNK) {
        const QString target = symlinkTarget(entry);
        const QString dir = QFileInfo(entryPathInside(name)).path();
        const QString joined = dir == u"." ? target : dir + u'/' + target;
        if (target.isEmpty() || QDir::isAbsolutePath(target) || target.startsWith(u'\\')
            || entryPathInside(joined).isEmpty())
            return QStringLiteral("更新文件中的链接“%1”指向安装目录之外").arg(name);
    }
    return {};
}

// The bound on the total unpacked bytes of the archive at archivePath.
qint64 byteLimit(const QString& archivePath, const UnpackLimits& limits)
{
    if (limits.maxBytes > 0)
        return limits.maxBytes;
    const qint64 size = QFileInfo(archivePath).size();
    return std::max(limits.minBytes, size * std::max<qint64>(1, limits.bytesPerArchiveByte));
}

QString tooLarge(qint64 limit)
{
    return QStringLiteral("更新文件解开后超过%1字节，未安装").arg(limit);
}

// Reads the whole archive without writing: every entry's place, the entry count and the bytes its
// data really unpacks to (headers can state any size).
bool checkEntries(const QString& archivePath, const UnpackLimits& limits, QString* error)
{
    Reader reader = openReader(archivePath, error);
    if (!reader)
        return false;
    const qint64 maxBytes = byteLimit(archivePath, limits);
    qint64 entries = 0;
    qint64 bytes = 0;
    archive_entry* entry = nullptr;
    for (;;) {
        const int r = archive_read_next_header(reader.get(), &entry);
        if (r == ARCHIVE_EOF)
            return true;
        if (r < ARCHIVE_WARN) {
            *error = QStringLiteral("更新文件已损坏：") + archiveText(archive_error_string(reader.get()));
            return false;
        }
        if (++entries > limits.maxEntries) {
            *error = QStringLiteral("更新文件的条目超过%1个，未安装").arg(limits.maxEntries);
            return false;
        }
        if (const QString why = refusal(entry); !why.isEmpty()) {
            *error = why;
            return false;
        }
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > maxBytes - bytes) {
            *error = tooLarge(maxBytes);
            return false;
        }
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        for (;;) {
            const int d = archive_read_data_block(reader.get(), &block, &size, &offset);
            if (d == ARCHIVE_EOF)
                break;
            if (d < ARCHIVE_WARN) {
                *error = QStringLiteral("更新文件已损坏：") + archiveText(archive_error_string(reader.get()));
                return false;
            }
            // a sparse entry's holes are written too: where its block ends counts as well as its size
            bytes += qint64(size);
            if (bytes > maxBytes || qint64(offset) + qint64(size) > maxBytes) {
                *error = tooLarge(maxBytes);
                return false;
            }
        }
    }
}

// An archive made on Windows carries no execute bits: a file that replaces a program, or is one of
// the two programs, stays executable.
void keepProgramsRunnable(archive_entry* entry, const QString& destination)
{
    if (archive_entry_filetype(entry) != AE_IFREG)
        return;
    const QFileInfo existing(destination);
    const QString name = existing.fileName();
    if ((existing.isFile() && existing.isExecutable()) || name == tav::programfiles::mainProgram()
        || name == tav::programfiles::updater())
        archive_entry_set_perm(entry, archive_entry_perm(entry) | 0111);
}

// Copies one entry's data, counting into *written; refuses before a block would pass maxBytes (the
// archive was measured already, so only one changed since then meets this).
bool copyData(archive* reader, archive* writer, qint64 maxBytes, qint64* written, QString* error)
{
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int r = archive_read_data_block(reader, &block, &size, &offset);
        if (r == ARCHIVE_EOF)
            return true;
        if (r < ARCHIVE_WARN) {
            *error = QStringLiteral("更新文件已损坏：") + archiveText(archive_error_string(reader));
            return false;
        }
        *written += qint64(size);
        if (*written > maxBytes) {
            *error = tooLarge(maxBytes);
            return false;
        }
        if (archive_write_data_block(writer, block, size, offset) < ARCHIVE_WARN) {
            *error = QStringLiteral("无法写入安装目录：") + archiveText(archive_error_string(writer));
            return false;
        }
    }
}

bool extractEntries(const QString& archivePath, const QString& folder, const UnpackLimits& limits, QString* error)
{
    const qint64 maxBytes = byteLimit(archivePath, limits);
    qint64 written = 0;
    Reader reader = openReader(archivePath, error);
    if (!reader)
        return false;
    Writer writer(archive_write_disk_new());
    // our own check above refuses absolute names; the library's checks stay on as a second guard
    // without ARCHIVE_EXTRACT_PERM the user's umask applies and no set-id bit is restored
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_UNLINK
                                                     | ARCHIVE_EXTRACT_SECURE_NODOTDOT
                                                     | ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    archive_entry* entry = nullptr;
    for (;;) {
        const int r = archive_read_next_header(reader.get(), &entry);
        if (r == ARCHIVE_EOF)
            break;
        if (r < ARCHIVE_WARN) {
            *error = QStringLiteral("更新文件已损坏：") + archiveText(archive_error_string(reader.get()));
            return false;
        }
        const QString inside = entryPathInside(entryName(entry));
        if (inside.isEmpty() || !refusal(entry).isEmpty()) { // the archive changed since it was checked
            *error = refusal(entry);
            return false;
        }
        if (inside == u".") // the folder itself, which is there
            continue;
        archive_entry_set_pathname_utf8(entry, (folder + u'/' + inside).toUtf8().constData());
        if (const QString hardlink = hardlinkName(entry); !hardlink.isEmpty())
            archive_entry_set_hardlink_utf8(entry, (folder + u'/' + entryPathInside(hardlink)).toUtf8().constData());
        keepProgramsRunnable(entry, folder + u'/' + inside);
        if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN) {
            *error = QStringLiteral("无法写入安装目录：") + archiveText(archive_error_string(writer.get()));
            return false;
        }
        if (archive_entry_size(entry) > 0 && !copyData(reader.get(), writer.get(), maxBytes, &written, error))
            return false;
        if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN) {
            *error = QStringLiteral("无法写入安装目录：") + archiveText(archive_error_string(writer.get()));
            return false;
        }
    }
    if (archive_write_close(writer.get()) < ARCHIVE_WARN) {
        *error = QStringLiteral("无法写入安装目录：") + archiveText(archive_error_string(writer.get()));
        return false;
    }
    return true;
}

} // namespace unpack_detail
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

bool unpackArchive(const QString& archivePath, const QString& folder, QString* error, const UnpackLimits& limits)
{
    QString reason;
    QString* why = error ? error : &reason;
    // the folder's real path: the library refuses to write through a link, and a link above the
    // folder is the installer's choice, not the archive's
    const QString target = QFileInfo(folder).canonicalFilePath();
    if (target.isEmpty()) {
        *why = QStringLiteral("安装目录不存在：") + folder;
        return false;
    }
    return unpack_detail::checkEntries(archivePath, limits, why)
           && unpack_detail::extractEntries(archivePath, target, limits, why);
}

} // namespace updater
