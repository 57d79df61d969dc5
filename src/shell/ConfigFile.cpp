/*
 * Finds, reads and rewrites the connection file beside the program, leaving its format to
 * ConnectionFile. Nothing is kept between calls: each read of a key loads the file afresh, and a
 * save loads it, lays the editor's values over it and writes it back. Of the two key lists,
 * EditorConfigKeys also decides what a save may touch.
 */
#include "ConfigFile.h"

#include "ConnectionFile.h"
#include "ProgramFiles.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace modMain {

QString ConfigFilePath(const QString& programFile)
{
    // Only the last suffix is dropped: "/opt/shop.v2.bin" gives the folder "/opt" and the base
    // "shop.v2", and so "/opt/shop.v2.dat".
    const QFileInfo program(programFile);
    QString folder = program.absolutePath();
    const QString base = program.completeBaseName();
    const QString name = base.toUpper() == tav::programfiles::mainProgram().toUpper()
                             ? tav::programfiles::connectionFile()
                                                           : base + QStringLiteral(".dat");
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + name;
}

QString ReadConfigValue(const QString& path, const QString& key)
{
    if (!QFileInfo::exists(path))
        return {};
    // the platform's read gives at most 1023 characters of a value
    return ConnectionFile::read(path).value(key).left(1023).trimmed();
}

bool ConfigFileReadable(const QString& path)
{
    // opened, not asked: the answer is the effective user's, as the reading will be; a pipe standing
    // there is not waited on
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

QString CurrentUserName()
{
    // The effective user, the same one whose rights ConfigFileReadable tests. A user id without an
    // account entry is given as its number, such as "1000".
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(::geteuid());
}

const QStringList& StartupConfigKeys()
{
    static const QStringList keys = {
        QStringLiteral("LabelProgram"), QStringLiteral("ImgType"),    QStringLiteral("Server"),
        QStringLiteral("UserID"),       QStringLiteral("Psw"),        QStringLiteral("DBName"),
        QStringLiteral("ftpip"),        QStringLiteral("ftpuser"),    QStringLiteral("ftppsw"),
        QStringLiteral("DServer"),      QStringLiteral("DPsw"),       QStringLiteral("ServerMode"),
        QStringLiteral("Rserver"),      QStringLiteral("Ruserid"),    QStringLiteral("Rpsw"),
        QStringLiteral("ImagePath"),    QStringLiteral("PrePrg"),
    };
    return keys;
}

const QStringList& EditorConfigKeys()
{
    // A key missing here is not written even when values holds it. Rserver, Ruserid and Rpsw are
    // read at start but not listed, so a save leaves them as they stand.
    static const QStringList keys = {
        QStringLiteral("ImgType"),    QStringLiteral("bb"),        QStringLiteral("ftppsw"),
        QStringLiteral("ftpip"),      QStringLiteral("ftpuser"),   QStringLiteral("DBName"),
        QStringLiteral("UserID"),     QStringLiteral("Server"),    QStringLiteral("Psw"),
        QStringLiteral("ReportPath"), QStringLiteral("PrePrg"),    QStringLiteral("BoxNo"),
        QStringLiteral("ImagePath"),  QStringLiteral("LabelProgram"), QStringLiteral("DServer"),
        QStringLiteral("DUserID"),    QStringLiteral("DPsw"),       QStringLiteral("ServerMode"),
        QStringLiteral("vMode"),
    };
    return keys;
}

bool WriteConnectionFile(const QString& path, const QHash<QString, QString>& values, QString* refusal)
{
    ConnectionFile file = QFileInfo::exists(path) ? ConnectionFile::read(path) : ConnectionFile{};
    // Walks the list, not the hash, whose order is not fixed. A key present with an empty value is
    // still set; an absent key keeps its old one.
    for (const QString& key : EditorConfigKeys()) {
        const auto v = values.constFind(key);
        if (v != values.cend())
            file.setValue(key, *v);
    }
    tav::IniFile::SaveFailure failure;
    const bool written = file.write(path, &failure);
    // Assigned on every call that passes a pointer, so text of an earlier save does not linger.
    if (refusal)
        *refusal = failure.refused ? failure.why : QString();
    return written;
}

} // namespace modMain
