#include "UpdateCommand.h"

#include "ArchiveKinds.h"
#include "ArchiveUnpacker.h"
#include "DbCore.h"
#include "ErrorState.h"
#include "MessageSeam.h"
#include "ProgramFiles.h"
#include "ProgramVersion.h"
#include "RecordSet.h"
#include "UpdateAttempt.h"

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

// One line, the version and CR LF, put in place only once written whole.
bool writeVersionFile(const QString& path, const QString& version, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(version.trimmed().toUtf8() + "\r\n") < 0 || !file.commit()) {
        *error = QStringLiteral("无法写入版本文件%1").arg(QDir::toNativeSeparators(path));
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

void UpdateCommand::fail(const QString& text, const QString& title)
{
    outcome_.failure = text;
    tav::dialogs().message({tav::MsgIcon::Critical, tav::MsgButtons::Ok, title, text});
}

UpdateOutcome UpdateCommand::run()
{
    outcome_ = {};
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
                fail(QStringLiteral("服务器没有回答是否有新的%1").arg(kind.caption));
                return outcome_;
            }
            if (!installKind(kind, *answer))
                return outcome_;
        }
    } catch (const tav::DbError& e) {
        // the server's refusals are the shop's own texts; a connection lost on the way is not
        fail(e.info().sqlState.startsWith(u"08") || e.info().description.isEmpty()
                 ? QStringLiteral("与数据库服务器的连接中断，未能取得更新文件")
                 : e.info().description);
        return outcome_;
    }
    outcome_.done = true;
    outcome_.seconds = (hooks_.monotonicMs() - start) / 1000;
    return outcome_;
}

// The main program the archive put in the folder must be the version the server holds for it: an
// archive without it, or with another, would leave every till behind the database and the update
// offered again at each start.
bool UpdateCommand::programReached(const QString& version)
{
    const QString program = tav::programfiles::mainProgram();
    const QString now = tav::programfiles::revisionOf(tav::programfiles::fileVersion(folder_ + u'/' + program));
    if (!now.isEmpty() && tav::updateattempt::reached(now, version) && tav::updateattempt::reached(version, now))
        return true;
    const QString after = now.isEmpty() ? QStringLiteral("程序目录中没有带版本标记的主程序%1").arg(program)
                                        : QStringLiteral("主程序%1的版本是%2").arg(program, now);
    fail(QStringLiteral("程序更新后，%1，而服务器上登记的程序版本是%2：上传的程序文件与登记的版本不符。"
                        "请系统管理员撤回或重新上传更新。")
             .arg(after, version.trimmed()));
    return false;
}

bool UpdateCommand::installKind(const ArchiveKind& kind, const tav::RecordSet& answer)
{
    if (answer.isEmpty())
        return true;
    const QString archivePath = folder_ + u'/' + kind.archiveFile;
    const QString target = kind.folder.isEmpty() ? folder_ : folder_ + u'/' + kind.folder;
    // a kind without a version would be offered again at every start after being installed
    const QVariant version = answer.value(0, QStringLiteral("version"));
    const QString stored = answer.value(0, QStringLiteral("sha256")).toString().trimmed().toLower();
    if (kind.kind == Kind::Program) {
        outcome_.programVersion = version.toString().trimmed();
        outcome_.programSha256 = stored;
        outcome_.programUpload = answer.value(0, QStringLiteral("stored_no")).toString().trimmed();
    }
    if (version.isNull() || version.toString().trimmed().isEmpty()) {
        fail(QStringLiteral("服务器上的%1更新没有版本号，未安装").arg(kind.caption));
        return false;
    }
    if (QFileInfo::exists(archivePath) && !QFile::remove(archivePath)) {
        fail(QStringLiteral("无法删除上次留下的更新文件%1").arg(QDir::toNativeSeparators(archivePath)));
        return false;
    }
    const QVariant field = answer.value(0, QStringLiteral("data"));
    const QByteArray data = field.toByteArray();
    if (field.isNull() || data.size() < kShortestArchive)
        return true; // nothing to install for this kind
    if (!QDir().mkpath(target)) {
        fail(QStringLiteral("无法建立目录%1").arg(QDir::toNativeSeparators(target)));
        return false;
    }

    QTemporaryFile file(archivePath + QStringLiteral(".XXXXXX"));
    QString error;
    if (!file.open()) {
        fail(QStringLiteral("无法建立更新文件%1").arg(QDir::toNativeSeparators(archivePath)),
             QStringLiteral("读图像数据出错!"));
        return false;
    }
    if (!writeArchiveChunks(file, data, hooks_.chunkWrite, &error) || !file.flush()) {
        fail(error.isEmpty() ? QStringLiteral("无法写入更新文件%1").arg(QDir::toNativeSeparators(archivePath)) : error,
             QStringLiteral("读图像数据出错!"));
        return false;
    }
    file.close();
    if (stored.isEmpty() || fileSha256(file.fileName()) != stored) {
        fail(QStringLiteral("%1更新的校验值与服务器上登记的不符，未安装").arg(kind.caption));
        return false;
    }
    if (!unpackArchive(file.fileName(), target, &error)) {
        fail(error);
        return false;
    }
    file.remove();
    if (kind.kind == Kind::Program && !programReached(version.toString()))
        return false;
    if (!kind.versionFile.isEmpty() && !update_detail::writeVersionFile(folder_ + u'/' + kind.versionFile, version.toString(), &error)) {
        fail(error);
        return false;
    }
    return true;
}

} // namespace updater
