#include "IniFile.h"

#include "Cp936.h"
#include "SystemError.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tav {

namespace {

constexpr mode_t kUserOnly = S_IRUSR | S_IWUSR;

// What stands at the path instead of a file of its own, said after the file's name; "" for a regular
// file with no other name.
QString notOwnFile(const QByteArray& name, const struct stat& st)
{
    if (S_ISLNK(st.st_mode)) {
        QByteArray target(4096, '\0');
        const ssize_t n = ::readlink(name.constData(), target.data(), size_t(target.size()));
        if (n > 0)
            return QStringLiteral("是指向“%1”的符号链接，不是普通文件")
                .arg(QFile::decodeName(target.left(n)));
        return QStringLiteral("是符号链接，不是普通文件");
    }
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return QStringLiteral("是设备文件，不是普通文件");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("是管道文件，不是普通文件");
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("是套接字文件，不是普通文件");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("是目录，不是普通文件");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("不是普通文件");
    // written in place, a second name's file would change under its other name too
    if (st.st_nlink > 1)
        return QStringLiteral("还有别的文件名（硬链接），不是单独的普通文件");
    return {};
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Writes bytes as the whole content of the regular file at path, which is never followed elsewhere:
// what stands there is looked at without following it, opened without following it, and the file
// opened must be the one looked at, so nothing put there in between is written through.
bool writeOwnFile(const QString& path, const QByteArray& bytes, IniFile::SaveFailure* failure)
{
    const auto refuse = [failure](const QString& why) {
        if (failure)
            *failure = {true, 0, why};
        return false;
    };
    const auto fail = [failure](int error) {
        if (failure)
            *failure = {false, error, systemErrorText(error)};
        return false;
    };
    const QString swapped = QStringLiteral("在写入时被换成了别的文件");
    const QByteArray name = QFile::encodeName(path);
    struct stat before = {};
    const bool exists = ::lstat(name.constData(), &before) == 0;
    if (!exists && errno != ENOENT)
        return fail(errno);
    if (exists)
        if (const QString why = notOwnFile(name, before); !why.isEmpty())
            return refuse(why);
    // a pipe without a reader is not waited on, nor a terminal made the program's
    int flags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (!exists)
        flags |= O_CREAT | O_EXCL;
    const int fd = ::open(name.constData(), flags, kUserOnly);
    if (fd < 0) {
        const int error = errno;
        struct stat now = {};
        if ((error == ELOOP || error == EEXIST || error == ENXIO || error == EISDIR) &&
            ::lstat(name.constData(), &now) == 0) {
            const QString why = notOwnFile(name, now);
            return refuse(why.isEmpty() ? swapped : why);
        }
        return fail(error);
    }
    struct stat opened = {};
    const auto giveUp = [&](bool refused, const QString& why, int error) {
        // a file this save created goes again, unless something else stands there by now
        struct stat now = {};
        if (!exists && ::lstat(name.constData(), &now) == 0 && sameFile(now, opened))
            ::unlink(name.constData());
        ::close(fd);
        return refused ? refuse(why) : fail(error);
    };
    if (::fstat(fd, &opened) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(error);
    }
    if (exists && !sameFile(opened, before)) {
        ::close(fd);
        return refuse(swapped);
    }
    if (const QString why = notOwnFile(name, opened); !why.isEmpty())
        return giveUp(true, why, 0);
    // user-only before anything is written into it
    if ((opened.st_mode & 07777) != kUserOnly && ::fchmod(fd, kUserOnly) != 0)
        return giveUp(false, {}, errno);
    // in place, so that the file keeps its owner: written over from the start, then cut to its length
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return giveUp(false, {}, n < 0 ? errno : EIO);
        done += n;
    }
    if (::ftruncate(fd, off_t(bytes.size())) != 0 || ::fsync(fd) != 0)
        return giveUp(false, {}, errno);
    if (::close(fd) != 0)
        return fail(errno);
    return true;
}

} // namespace

bool IniFile::load(const QString& path)
{
    sections_.clear();
    // a pipe or a device standing at the path is not waited on nor read
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st = {};
    QFile f;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    const QString text = cp936::decode(f.readAll());
    Section* current = nullptr;
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(u';'))
            continue;
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            const QString name = t.mid(1, t.size() - 2).trimmed();
            current = find(name);
            if (!current) {
                sections_.append(Section{name, {}});
                current = &sections_.last();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!current || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        bool replaced = false;
        for (auto& e : current->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                replaced = true; // the first occurrence wins, as the platform's reader does
                break;
            }
        if (!replaced)
            current->entries.append(Entry{key, value});
    }
    return true;
}

bool IniFile::save(const QString& path, SaveFailure* failure) const
{
    QByteArray out;
    for (const auto& s : sections_) {
        out += cp936::encode(u'[' + s.name + u']') + "\r\n";
        for (const auto& e : s.entries)
            out += cp936::encode(e.key + u'=' + e.value) + "\r\n";
    }
    return writeOwnFile(path, out, failure);
}

IniFile::Section* IniFile::find(const QString& section)
{
    for (auto& s : sections_)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const IniFile::Section* IniFile::find(const QString& section) const
{
    for (const auto& s : sections_)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

QString IniFile::value(const QString& section, const QString& key, const QString& defaultValue) const
{
    if (const Section* s = find(section))
        for (const auto& e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
    return defaultValue;
}

bool IniFile::contains(const QString& section, const QString& key) const
{
    if (const Section* s = find(section))
        for (const auto& e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList out;
    if (const Section* s = find(section))
        for (const auto& e : s->entries)
            out << e.key;
    return out;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    Section* s = find(section);
    if (!s) {
        sections_.append(Section{section, {}});
        s = &sections_.last();
    }
    if (key.isEmpty())
        return; // an empty key only creates the section
    for (auto& e : s->entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = value;
            return;
        }
    s->entries.append(Entry{key, value});
}

} // namespace tav
