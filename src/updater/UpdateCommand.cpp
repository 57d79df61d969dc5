#include "UpdateCommand.h"

#include "ArchiveKinds.h"
#include "ArchiveUnpacker.h"
#include "DbCore.h"
#include "ErrorState.h"
#include "MessageSeam.h"
#include "RecordSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <chrono>

namespace updater {
namespace {
namespace update_detail {

qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void failure(const QString& text, const QString& title = {})
{
    tav::dialogs().message({tav::MsgIcon::Critical, tav::MsgButtons::Ok, title, text});
}

// One line, the version and CR LF, put in place only once written whole.
bool writeVersionFile(const QString& path, const QString& version, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(version.trimmed().toUtf8() + "\r\n") < 0 || !file.commit()) {
        *error = QStringLiteral("无法写入版本文件%1：%2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

} // namespace update_detail
} // namespace

QString elapsedMessage(qint64 seconds)
{
    return QStringLiteral(" 本次更新耗时：") + QString::number(seconds) + QStringLiteral("秒");
}

UpdateCommand::UpdateCommand(pelvan::DbCore& db, QString folder, Versions versions, UpdateHooks hooks)
    : db_(db), folder_(std::move(folder)), versions_(std::move(versions)), hooks_(std::move(hooks))
{
    if (!hooks_.monotonicMs)
        hooks_.monotonicMs = update_detail::steadyMs;
}

UpdateOutcome UpdateCommand::run()
{
    UpdateOutcome outcome;
    const qint64 start = hooks_.monotonicMs();
    try {
        db_.Clear();
        db_.setQueryName(QStringLiteral("sp_fileupdate"));
        db_.AddItem(QStringLiteral("exe_version"), versions_.exe.trimmed());
        db_.AddItem(QStringLiteral("rpt_version"), versions_.rpt.trimmed());
        db_.AddItem(QStringLiteral("img_version"), versions_.img.trimmed());
        db_.AddItem(QStringLiteral("mode"), QStringLiteral("update"));
        db_.Request();
        for (const ArchiveKind& kind : archiveKinds()) {
            const tav::RecordSetPtr answer = db_.GetResult(kind.name);
            if (!answer) {
                update_detail::failure(QStringLiteral("服务器的回答中没有“%1”的结果").arg(kind.name));
                return outcome;
            }
            if (!installKind(kind, *answer))
                return outcome;
        }
    } catch (const tav::DbError& e) {
        update_detail::failure(e.info().description);
        return outcome;
    }
    outcome.done = true;
    outcome.seconds = (hooks_.monotonicMs() - start) / 1000;
    return outcome;
}

bool UpdateCommand::installKind(const ArchiveKind& kind, const tav::RecordSet& answer)
{
    if (answer.isEmpty())
        return true;
    const QString archivePath = folder_ + u'/' + kind.archiveFile;
    const QString target = kind.folder.isEmpty() ? folder_ : folder_ + u'/' + kind.folder;
    // a kind without a version would be offered again at every start after being installed
    const QVariant version = answer.value(0, QStringLiteral("version"));
    if (version.isNull() || version.toString().trimmed().isEmpty()) {
        update_detail::failure(QStringLiteral("服务器上的“%1”更新文件没有版本号，未安装").arg(kind.name));
        return false;
    }
    if (QFileInfo::exists(archivePath) && !QFile::remove(archivePath)) {
        update_detail::failure(QStringLiteral("无法删除上次留下的更新文件%1").arg(QDir::toNativeSeparators(archivePath)));
        return false;
    }
    const QVariant field = answer.value(0, QStringLiteral("data"));
    const QByteArray data = field.toByteArray();
    if (field.isNull() || data.size() < kShortestArchive)
        return true; // nothing to install for this kind
    if (!QDir().mkpath(target)) {
        update_detail::failure(QStringLiteral("无法建立目录%1").arg(QDir::toNativeSeparators(target)));
        return false;
    }

    QTemporaryFile file(archivePath + QStringLiteral(".XXXXXX"));
    QString error;
    if (!file.open()) {
        update_detail::failure(file.errorString(), QStringLiteral("读图像数据出错!"));
        return false;
    }
    if (!writeArchiveChunks(file, data, hooks_.chunkWrite, &error) || !file.flush()) {
        update_detail::failure(error.isEmpty() ? file.errorString() : error, QStringLiteral("读图像数据出错!"));
        return false;
    }
    file.close();
    const QString stored = answer.value(0, QStringLiteral("sha256")).toString().trimmed().toLower();
    if (stored.isEmpty() || fileSha256(file.fileName()) != stored) {
        update_detail::failure(QStringLiteral("“%1”更新文件的校验值与服务器上登记的不符，未安装").arg(kind.name));
        return false;
    }
    if (!unpackArchive(file.fileName(), target, &error)) {
        update_detail::failure(error);
        return false;
    }
    file.remove();
    if (!kind.versionFile.isEmpty() && !update_detail::writeVersionFile(folder_ + u'/' + kind.versionFile, version.toString(), &error)) {
        update_detail::failure(error);
        return false;
    }
    return true;
}

} // namespace updater
