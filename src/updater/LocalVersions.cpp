#include "LocalVersions.h"

#include "ArchiveKinds.h"
#include "ProgramFiles.h"

#include <QFile>
#include <cctype>

namespace updater {

QString programFileVersion(const QString& programFile)
{
    QFile file(programFile);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return {};
    const uchar* mapped = file.map(0, file.size());
    if (!mapped)
        return {};
    const QByteArrayView bytes(reinterpret_cast<const char*>(mapped), file.size());
    const QByteArray key = tav::programfiles::versionMarkerKey();
    // the key may also stand alone (a reader linked into the program); the marker is the one with a value
    for (qsizetype at = bytes.indexOf(key); at >= 0; at = bytes.indexOf(key, at + 1)) {
        qsizetype end = at + key.size();
        while (end < bytes.size() && end - at < 80
               && (std::isalnum(static_cast<unsigned char>(bytes[end])) || bytes[end] == '.'))
            ++end;
        if (end > at + key.size())
            return QString::fromLatin1(bytes.sliced(at + key.size(), end - at - key.size()).toByteArray());
    }
    return {};
}

QString lastVersionPart(const QString& version)
{
    const QString text = version.trimmed();
    return text.section(u'.', -1).trimmed();
}

QString lastLineOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString last;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        last = QString::fromUtf8(line);
    }
    return last;
}

Versions localVersions(const QString& folder)
{
    Versions v;
    v.exe = lastVersionPart(programFileVersion(folder + u'/' + tav::programfiles::mainProgram()));
    v.rpt = lastLineOf(folder + u'/' + archiveKind(Kind::Reports).versionFile);
    v.img = lastLineOf(folder + u'/' + archiveKind(Kind::Pictures).versionFile);
    return v;
}

} // namespace updater
