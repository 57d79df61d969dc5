#include "ArchiveUnpacker.h"

#include "ArchiveEntries.h"
#include "ProgramFiles.h"

#include <QDir>
#include <QFileInfo>

namespace updater {
namespace {
namespace unpack_detail {

using namespace tav::archive;

struct WriterClose
{
    void operator()(archive* a) const { archive_write_free(a); }
};
using Writer = std::unique_ptr<archive, WriterClose>;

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
bool copyData(archive* reader, archive* writer, const QString& name, qint64 maxBytes, qint64* written, QString* error)
{
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int r = archive_read_data_block(reader, &block, &size, &offset);
        if (r == ARCHIVE_EOF)
            return true;
        if (r < ARCHIVE_WARN) {
            *error = damaged(name);
            return false;
        }
        *written += qint64(size);
        if (*written > maxBytes) {
            *error = tooLarge(maxBytes);
            return false;
        }
        if (archive_write_data_block(writer, block, size, offset) < ARCHIVE_WARN) {
            *error = notWritten(writer, name);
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
    QString name;
    qint64 index = 0;
    for (;;) {
        const int r = archive_read_next_header(reader.get(), &entry);
        if (r == ARCHIVE_EOF)
            break;
        if (r < ARCHIVE_WARN) {
            *error = damaged(name);
            return false;
        }
        name = entryName(entry);
        ++index;
        const QString inside = entryPathInside(name);
        // the archive changed since it was checked
        if (const QString refused = refusal(entry, index); inside.isEmpty() || !refused.isEmpty()) {
            *error = refused;
            return false;
        }
        if (inside == u".") // the folder itself, which is there
            continue;
        archive_entry_set_pathname_utf8(entry, (folder + u'/' + inside).toUtf8().constData());
        keepProgramsRunnable(entry, folder + u'/' + inside);
        if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN) {
            *error = notWritten(writer.get(), name);
            return false;
        }
        if (archive_entry_size(entry) > 0
            && !copyData(reader.get(), writer.get(), name, maxBytes, &written, error))
            return false;
        if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN) {
            *error = notWritten(writer.get(), name);
            return false;
        }
    }
    if (archive_write_close(writer.get()) < ARCHIVE_WARN) {
        *error = notWritten(writer.get(), name);
        return false;
    }
    return true;
}

} // namespace unpack_detail
} // namespace

bool unpackArchive(const QString& archivePath, const QString& folder, QString* error, const UnpackLimits& limits)
{
    QString reason;
    QString* why = error ? error : &reason;
    // the folder's real path: the library refuses to write through a link, and a link above the
    // folder is the installer's choice, not the archive's
    const QString target = QFileInfo(folder).canonicalFilePath();
    if (target.isEmpty()) {
        *why = QStringLiteral("安装目录不存在：") + QDir::toNativeSeparators(folder);
        return false;
    }
    return tav::archive::survey(archivePath, limits, why) && unpack_detail::extractEntries(archivePath, target, limits, why);
}

} // namespace updater
