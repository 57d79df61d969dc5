/*
 * Opens an update archive with libarchive and judges its entries before they are unpacked, wording
 * each failure for the user. openReader gives the reader, refusal examines one entry's header, and
 * byteLimit sets how much the archive may unpack to. Nothing is written to disk here; the
 * functions return texts and limits for the caller to act on.
 */
#include "ArchiveEntries.h"

#include "SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>

namespace tav::archive {
namespace {
namespace entries_detail {

QString symlinkTarget(archive_entry* entry)
{
    // Names come as UTF-8 where libarchive can give it, else as raw bytes read in the local
    // encoding.
    if (const char* utf8 = archive_entry_symlink_utf8(entry))
        return QString::fromUtf8(utf8);
    const char* local = archive_entry_symlink(entry);
    return local ? QString::fromLocal8Bit(local) : QString();
}

// The words for an entry that is none of a file, a folder and a link.
QString kindName(mode_t type)
{
    switch (type) {
    case AE_IFIFO: return QStringLiteral("命名管道");
    case AE_IFCHR: return QStringLiteral("字符设备");
    case AE_IFBLK: return QStringLiteral("块设备");
    case AE_IFSOCK: return QStringLiteral("套接字");
    case 0: return QStringLiteral("没有标明类型的条目（既不是文件，也不是目录或链接）");
    default: return QStringLiteral("类型码为%1的特殊条目").arg(unsigned(type), 0, 8);
    }
}

} // namespace entries_detail
} // namespace

Reader openReader(const QString& archivePath, QString* error)
{
    Reader reader(archive_read_new());
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_all(reader.get());
    // Opening fails alike for a missing file and an unknown format, so the file's existence is
    // checked afterwards to choose the words. error is written without a test and must not be
    // null.
    if (archive_read_open_filename(reader.get(), QFile::encodeName(archivePath).constData(), 64 * 1024) != ARCHIVE_OK) {
        *error = QFileInfo::exists(archivePath)
                     ? QStringLiteral("更新文件%1不是能识别的压缩文件，或已损坏").arg(QDir::toNativeSeparators(archivePath))
                     : QStringLiteral("找不到更新文件%1").arg(QDir::toNativeSeparators(archivePath));
        return nullptr;
    }
    return reader;
}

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

QString entryLabel(const QString& name, qint64 index)
{
    // Entries are counted from 1; an index of 0 or less means the position is not known.
    if (name.isEmpty())
        return index > 0 ? QStringLiteral("第%1个条目（没有名字）").arg(index) : QStringLiteral("一个没有名字的条目");
    return QStringLiteral("“%1”").arg(name);
}

// An empty result means the entry is accepted. Hard links are looked for separately because the
// file type doesn't show them.
QString refusal(archive_entry* entry, qint64 index)
{
    using namespace entries_detail;
    const QString name = entryName(entry);
    const QString label = entryLabel(name, index);
    if (entryPathInside(name).isEmpty())
        return QStringLiteral("更新文件中的%1不在安装目录之内").arg(label);
    // A hard link names a file that may already be in the folder, and a link that carries data of
    // its own writes into that file: the updater takes none, whatever it points to. Debian's zip
    // stores every file whole and never makes one.
    if (const QString hardlink = hardlinkName(entry); !hardlink.isEmpty())
        return QStringLiteral("更新文件中的%1是指向“%2”的硬链接：更新文件不能含有硬链接，请把文件本身打包")
            .arg(label, hardlink);
    const mode_t type = archive_entry_filetype(entry);
    if (type == AE_IFLNK) {
        const QString target = symlinkTarget(entry);
        // A link's target counts from the folder the link lies in: for lib/a pointing to ../b the
        // path checked is lib/../b. A link at the top has the folder ".", and its target is
        // checked as it stands.
        const QString dir = QFileInfo(entryPathInside(name)).path();
        const QString joined = dir == u"." ? target : dir + u'/' + target;
        if (target.isEmpty() || QDir::isAbsolutePath(target) || target.startsWith(u'\\')
            || entryPathInside(joined).isEmpty())
            return QStringLiteral("更新文件中的符号链接%1指向安装目录之外").arg(label);
        return {};
    }
    if (type != AE_IFREG && type != AE_IFDIR)
        return QStringLiteral("更新文件中的%1是%2，不是普通文件、目录或符号链接").arg(label, kindName(type));
    if (archive_entry_is_encrypted(entry))
        return QStringLiteral("更新文件中的%1已加密，无法解开").arg(label);
    return {};
}

qint64 byteLimit(const QString& archivePath, const Limits& limits)
{
    // A fixed maxBytes wins. Otherwise the limit grows with the archive but never falls below
    // minBytes: with minBytes 1000 and a factor of 10, 300 bytes allow 3000 and 50 bytes allow
    // 1000.
    if (limits.maxBytes > 0)
        return limits.maxBytes;
    const qint64 size = QFileInfo(archivePath).size();
    return std::max(limits.minBytes, size * std::max<qint64>(1, limits.bytesPerArchiveByte));
}

QString tooLarge(qint64 limit)
{
    return QStringLiteral("更新文件解开后超过%1字节，未安装").arg(limit);
}

QString damaged(const QString& entry)
{
    return entry.isEmpty() ? QStringLiteral("更新文件已损坏，无法读出其中的内容")
                           : QStringLiteral("更新文件已损坏，无法读出其中的“%1”").arg(entry);
}

QString notWritten(::archive* writer, const QString& entry)
{
    // Only positive numbers are the system's; libarchive uses -1 for errors of its own, which get
    // the general text.
    const int number = archive_errno(writer);
    const QString why = number > 0 ? tav::systemErrorText(number) : QStringLiteral("写入失败");
    return QStringLiteral("无法写入安装目录中的“%1”：%2").arg(entry, why);
}

} // namespace tav::archive
