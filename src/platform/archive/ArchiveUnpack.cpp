#include "ArchiveUnpack.h"

#include "ArchiveEntries.h"
#include "ProgramFiles.h"
#include "SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace tav::archive {
namespace {
namespace unpack_detail {

struct WriterClose
{
    void operator()(::archive* a) const { archive_write_free(a); }
};
using Writer = std::unique_ptr<::archive, WriterClose>;

// What lies at a path, links not followed: 0 nothing, else the st_mode.
mode_t lying(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

bool move(const QString& from, const QString& to) { return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0; }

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
bool copyData(::archive* reader, ::archive* writer, const QString& name, qint64 maxBytes, qint64* written, QString* error)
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

bool extractEntries(const QString& archivePath, const QString& folder, const Limits& limits, ReplacedFiles& replaced,
                    QString* error)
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
        const QString destination = folder + u'/' + inside;
        archive_entry_set_pathname_utf8(entry, destination.toUtf8().constData());
        keepProgramsRunnable(entry, destination);
        if (!replaced.keep(folder, inside, archive_entry_filetype(entry) == AE_IFDIR, error))
            return false;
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

bool ReplacedFiles::keep(const QString& folder, const QString& inside, bool entryIsFolder, QString* error)
{
    using namespace unpack_detail;
    // the folders on the way to the entry: one the library makes is the archive's addition; a file or
    // a link lying where one must be the library would delete, so it is set aside as well
    const QStringList parts = inside.split(u'/');
    QString path = folder;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        path += u'/' + parts[i];
        const mode_t there = lying(path);
        if (!there)
            steps_.push_back({path, {}});
        else if (!S_ISDIR(there) && !setAside(folder, path, parts.mid(0, i + 1).join(u'/'), error))
            return false;
    }
    path = folder + u'/' + inside;
    const mode_t there = lying(path);
    if (!entryIsFolder)
        written_ << inside;
    if (!there) {
        steps_.push_back({path, {}});
        return true;
    }
    if (entryIsFolder && S_ISDIR(there))
        return true; // the folder stays; the entries below it are noted one by one
    return setAside(folder, path, inside, error);
}

bool ReplacedFiles::setAside(const QString& folder, const QString& path, const QString& inside, QString* error)
{
    using namespace unpack_detail;
    if (keptFolder_.isEmpty()) {
        QTemporaryDir kept(folder + QStringLiteral("/.Tavaro_replaced.XXXXXX"));
        if (!kept.isValid()) {
            *error = QStringLiteral("无法在安装目录%1中保留被替换的文件：%2")
                         .arg(QDir::toNativeSeparators(folder), systemErrorText(errno));
            return false;
        }
        kept.setAutoRemove(false);
        keptFolder_ = kept.path();
    }
    const QString keptAs = keptFolder_ + u'/' + QString::number(steps_.size());
    if (!move(path, keptAs)) {
        *error = QStringLiteral("无法替换安装目录中的“%1”：%2").arg(inside, systemErrorText(errno));
        return false;
    }
    steps_.push_back({path, keptAs});
    return true;
}

bool ReplacedFiles::rollback(QString* error)
{
    using namespace unpack_detail;
    QStringList failed;
    auto refused = [&failed](const QString& path) {
        failed << QStringLiteral("“%1”：%2").arg(QDir::toNativeSeparators(path), systemErrorText(errno));
    };
    for (auto step = steps_.rbegin(); step != steps_.rend(); ++step) {
        const QByteArray path = QFile::encodeName(step->path);
        const mode_t there = lying(step->path);
        // what the archive put there goes (a folder it made is empty by now: its entries went first),
        // and what lay there comes back; a file moved back over a new one replaces it at once
        const bool clear = there && (S_ISDIR(there) || step->kept.isEmpty() || S_ISDIR(lying(step->kept)));
        if (clear && (S_ISDIR(there) ? ::rmdir(path.constData()) : ::unlink(path.constData())) != 0) {
            refused(step->path);
            continue;
        }
        if (!step->kept.isEmpty() && !move(step->kept, step->path))
            refused(step->path);
    }
    steps_.clear();
    written_.clear();
    if (!failed.isEmpty()) {
        if (error)
            *error = QStringLiteral("未能全部恢复原来的文件（%1），原来的文件留在%2中")
                         .arg(failed.join(QStringLiteral("；")), QDir::toNativeSeparators(keptFolder_));
        return false;
    }
    if (!keptFolder_.isEmpty())
        QDir(keptFolder_).removeRecursively();
    keptFolder_.clear();
    return true;
}

void ReplacedFiles::commit()
{
    if (!keptFolder_.isEmpty())
        QDir(keptFolder_).removeRecursively();
    keptFolder_.clear();
    steps_.clear();
}

bool unpack(const QString& archivePath, const QString& folder, QString* error, const Limits& limits,
            ReplacedFiles* replaced)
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
    if (!survey(archivePath, limits, why))
        return false;
    ReplacedFiles own;
    ReplacedFiles& journal = replaced ? *replaced : own;
    if (!unpack_detail::extractEntries(archivePath, target, limits, journal, why)) {
        // part of an archive is no update: the folder goes back as it was
        QString notRestored;
        if (!journal.rollback(&notRestored))
            *why += QStringLiteral("；") + notRestored;
        return false;
    }
    if (!replaced)
        own.commit();
    return true;
}

} // namespace tav::archive
