/*
 * Stores the record of an update attempt as a small JSON file and tells whether a record belongs
 * to a given upload. There are two places for it, the program folder and the user's data folder;
 * read and write try them in that order, and clear empties both. Unreadable or missing files count
 * as no record.
 */
#include "UpdateAttempt.h"

#include "ProgramFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace tav::updateattempt {
namespace {
namespace attempt_files {

QString besidePrograms(const QString& folder) { return folder + u'/' + programfiles::updateAttemptFile(); }

QString inDataFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // An empty path means there is no data folder; readFile and writeFile take it as a failure.
    return data.isEmpty() ? QString() : data + QStringLiteral("/Tavaro/") + programfiles::updateAttemptFile();
}

std::optional<Attempt> readFile(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Broken JSON gives an empty object and so no record. A single missing key only leaves its
    // text empty, or installed false.
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    if (o.isEmpty())
        return std::nullopt;
    Attempt a{o.value(QStringLiteral("version")).toString(), o.value(QStringLiteral("sha256")).toString(),
              o.value(QStringLiteral("program")).toString(), o.value(QStringLiteral("reason")).toString(),
              o.value(QStringLiteral("upload")).toString(), o.value(QStringLiteral("installed")).toBool()};
    a.user = o.value(QStringLiteral("user")).toString();
    return a;
}

bool writeFile(const QString& path, const Attempt& a)
{
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).path()))
        return false;
    const QJsonObject o{{QStringLiteral("version"), a.version},
                        {QStringLiteral("sha256"), a.sha256},
                        {QStringLiteral("program"), a.program},
                        {QStringLiteral("reason"), a.reason},
                        {QStringLiteral("upload"), a.upload},
                        {QStringLiteral("installed"), a.installed},
                        {QStringLiteral("user"), a.user}};
    // QSaveFile writes to a temporary file and puts it in place on commit, so the other program
    // never reads a half-written record.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(o).toJson()) >= 0 && file.commit();
}

std::optional<qlonglong> number(const QString& text)
{
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qlonglong>(n) : std::nullopt;
}

} // namespace attempt_files
} // namespace

std::optional<Attempt> read(const QString& folder)
{
    using namespace attempt_files;
    if (auto a = readFile(besidePrograms(folder)))
        return a;
    return readFile(inDataFolder());
}

bool write(const QString& folder, const Attempt& attempt)
{
    using namespace attempt_files;
    if (writeFile(besidePrograms(folder), attempt)) {
        // An older record left in the data folder would otherwise come up again once the one
        // beside the programs is gone.
        QFile::remove(inDataFolder());
        return true;
    }
    return writeFile(inDataFolder(), attempt);
}

void clear(const QString& folder)
{
    using namespace attempt_files;
    QFile::remove(besidePrograms(folder));
    if (const QString data = inDataFolder(); !data.isEmpty())
        QFile::remove(data);
}

bool sameUpload(const Attempt& attempt, const QString& version, const QString& sha256, const QString& upload)
{
    // Two known upload numbers decide alone: 7 and 8 are different uploads even with the same
    // version and archive.
    if (!attempt.upload.trimmed().isEmpty() && !upload.trimmed().isEmpty())
        return attempt.upload.trimmed() == upload.trimmed();
    // Hex digests may be written in upper or lower case, so case is ignored.
    return sameVersion(attempt.version, version)
           && attempt.sha256.trimmed().compare(sha256.trimmed(), Qt::CaseInsensitive) == 0;
}

bool sameVersion(const QString& a, const QString& b)
{
    using namespace attempt_files;
    const auto x = number(a);
    const auto y = number(b);
    // As numbers "0123" and "123" are the same version. If either is not a whole number, as "1.2",
    // the trimmed texts must match.
    if (x && y)
        return *x == *y;
    return a.trimmed() == b.trimmed() && !b.trimmed().isEmpty();
}

} // namespace tav::updateattempt
