#pragma once
// What a set-up may find standing where the connection file belongs instead of a file of its own: a
// symbolic link to another file, a device node, a pipe, a second name of another file. Each is made
// for a test, and what stands there (and the other file) is read back without following anything, so
// that a test sees any change a write made to either.

#include <QFile>
#include <QMetaType>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace notownfile {

enum class Kind
{
    Link,
    Device,
    Pipe,
    SecondName
};

// What the refusal calls it (the words that follow the file's name).
inline QString wordsFor(Kind kind, bool deviceMade)
{
    switch (kind) {
    case Kind::Link:
        return QStringLiteral("的符号链接，不是普通文件");
    case Kind::Device:
        return deviceMade ? QStringLiteral("是设备文件，不是普通文件")
                          : QStringLiteral("是管道文件，不是普通文件");
    case Kind::Pipe:
        return QStringLiteral("是管道文件，不是普通文件");
    case Kind::SecondName:
        return QStringLiteral("还有别的文件名（硬链接）");
    }
    return {};
}

// Makes `kind` at `path`; `other` is the file a link or a second name stands for (made mode 644 with
// some content). A device node is a copy of /dev/null, made where the system lets the test make one,
// and a pipe otherwise; *deviceMade says which.
inline bool make(Kind kind, const QString& path, const QString& other, bool* deviceMade = nullptr)
{
    const QByteArray p = QFile::encodeName(path);
    const QByteArray o = QFile::encodeName(other);
    ::unlink(p.constData());
    ::unlink(o.constData());
    QFile f(other);
    if (!f.open(QIODevice::WriteOnly) || f.write("another program's file\n") < 0)
        return false;
    f.close();
    ::chmod(o.constData(), 0644);
    if (deviceMade)
        *deviceMade = false;
    switch (kind) {
    case Kind::Link:
        return ::symlink(o.constData(), p.constData()) == 0;
    case Kind::Device:
        if (::mknod(p.constData(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) {
            if (deviceMade)
                *deviceMade = true;
            return true;
        }
        return ::mkfifo(p.constData(), 0644) == 0;
    case Kind::Pipe:
        return ::mkfifo(p.constData(), 0644) == 0;
    case Kind::SecondName:
        return ::link(o.constData(), p.constData()) == 0;
    }
    return false;
}

// How a path stands, read without following it: its kind, mode, node, device number, size and owner,
// a link's target; and a regular file's content.
inline QString standing(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat st = {};
    if (::lstat(p.constData(), &st) != 0)
        return QStringLiteral("(nothing)");
    QString out = QStringLiteral("%1 %2 ino=%3 rdev=%4 size=%5 uid=%6 links=%7")
                      .arg(st.st_mode & S_IFMT, 0, 8)
                      .arg(st.st_mode & 07777, 0, 8)
                      .arg(qulonglong(st.st_ino))
                      .arg(qulonglong(st.st_rdev))
                      .arg(qlonglong(st.st_size))
                      .arg(st.st_uid)
                      .arg(qulonglong(st.st_nlink));
    if (S_ISLNK(st.st_mode)) {
        char target[4096] = {};
        const ssize_t n = ::readlink(p.constData(), target, sizeof target - 1);
        out += QStringLiteral(" -> ") + QFile::decodeName(QByteArray(target, n > 0 ? int(n) : 0));
    } else if (S_ISREG(st.st_mode)) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            out += u' ' + QString::fromLatin1(f.readAll().toHex());
    }
    return out;
}

} // namespace notownfile

Q_DECLARE_METATYPE(notownfile::Kind)
