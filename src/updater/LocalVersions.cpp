/*
 * Reads the three versions of a folder from disk: the program's from the marker in its file, cut
 * to the last part, the other two from the version files named in the archive kind table.
 */
#include "LocalVersions.h"

#include "ArchiveKinds.h"
#include "ProgramFiles.h"
#include "ProgramVersion.h"

#include <QFile>

namespace updater {

QString programFileVersion(const QString& programFile) { return tav::programfiles::fileVersion(programFile); }

QString lastVersionPart(const QString& version) { return tav::programfiles::revisionOf(version); }

QString lastLineOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString last;
    // Each pass overwrites last, so "5\r\n" gives "5", but a blank line at the end, as in
    // "5\r\n\r\n", gives "".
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
