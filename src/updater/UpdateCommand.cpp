#include "UpdateCommand.h"

#include "ArchiveKinds.h"
#include "ArchiveUnpacker.h"
#include "DbCore.h"
#include "ErrorState.h"
#include "MessageSeam.h"
#include "ProgramCheck.h"
#include "ProgramFiles.h"
#include "ProgramVersion.h"
#include "RecordSet.h"
#include "SystemError.h"
#include "UpdateAttempt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cerrno>
#include <chrono>

namespace updater {
namespace {
namespace update_detail {

qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Why a folder cannot take a file, in the user's words: the system's error of the step that failed,
// or no right to write there when the system gave none.
QString whyNotWritten(const QString& folder)
{
    const int number = errno;
    if (!QFileInfo(folder).isWritable())
        return tav::systemErrorText(EACCES);
    return tav::systemErrorText(number);
}

// One line, the version and CR LF, put in place only once written whole.
bool writeVersionFile(const QString& path, const QString& version, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(version.trimmed().toUtf8() + "\r\n") < 0 || !file.commit()) {
        *error = QStringLiteral("无法写入版本文件%1：%2")
                     .arg(QDir::toNativeSeparators(path), whyNotWritten(QFileInfo(path).path()));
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

UpdateCommand::UpdateCommand(pelvan::DbCore& db, QString folder, Versions versions, UpdateHooks hooks, QString title)
    : db_(db), folder_(std::move(folder)), versions_(std::move(versions)), hooks_(std::move(hooks)), title_(std::move(title))
{
    if (!hooks_.monotonicMs)
        hooks_.monotonicMs = update_detail::steadyMs;
}

void UpdateCommand::fail(const QString& text)
{
    outcome_.failure = text;
    tav::dialogs().message({tav::MsgIcon::Critical, tav::MsgButtons::Ok, title_, text});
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
            tav::RecordSetPtr answer;
            try {
                answer = db_.GetResult(kind.name);
            } catch (const tav::DbError& e) {
                // an answer without this kind's result: said below in the user's words, not the component's
                if (e.info().number != pelvan::Error::InvalidArgument)
                    throw;
            }
            if (!answer) {
                outcome_.retryable = true;
                fail(QStringLiteral("服务器没有回答是否有新的%1").arg(kind.caption));
                return outcome_;
            }
            if (!installKind(kind, *answer))
                return outcome_;
        }
    } catch (const tav::DbError& e) {
        // the server's refusals are the shop's own texts; a connection lost on the way is not
        const bool lost = e.info().sqlState.startsWith(u"08") || e.info().description.isEmpty();
        outcome_.retryable = lost;
        fail(lost ? QStringLiteral("与数据库服务器的连接中断，未能取得更新文件") : e.info().description);
        return outcome_;
    }
    outcome_.done = true;
    outcome_.seconds = (hooks_.monotonicMs() - start) / 1000;
    return outcome_;
}

// What the program archive put in the folder must serve: its main program carries the version the
// server holds for it (an archive without it, or with another, would leave every till behind the
// database and the update offered again at each start), and it starts on this machine and says so,
// as does an updater the archive brought. "" when it serves; otherwise why not, for the user.
QString UpdateCommand::programRefusal(const QString& version, const tav::archive::ReplacedFiles& replaced) const
{
    using namespace tav::programfiles;
    const QString program = mainProgram();
    const QString stored = version.trimmed();
    const QString marked = revisionOf(fileVersion(folder_ + u'/' + program));
    const QString withdraw = QStringLiteral("请系统管理员撤回或重新上传更新。");
    if (marked.isEmpty() || !tav::updateattempt::sameVersion(marked, stored)) {
        const QString after = marked.isEmpty() ? QStringLiteral("程序目录中没有带版本标记的主程序%1").arg(program)
                                               : QStringLiteral("主程序%1的版本是%2").arg(program, marked);
        return QStringLiteral("程序更新后，%1，而服务器上登记的程序版本是%2：上传的程序文件与登记的版本不符。")
                   .arg(after, stored)
               + withdraw;
    }
    const ProgramCheck check = checkProgram(folder_ + u'/' + program);
    if (!check.ok)
        return QStringLiteral("新的主程序%1在本机不能运行：%2。").arg(program, check.why) + withdraw;
    if (const QString said = revisionOf(check.version); !tav::updateattempt::sameVersion(said, stored))
        return QStringLiteral("新的主程序%1启动后报告的版本是%2，而服务器上登记的程序版本是%3：程序本身与它的版本标记不符。")
                   .arg(program, check.version.isEmpty() ? QStringLiteral("（空）") : check.version, stored)
               + withdraw;
    const QString updaterFile = tav::programfiles::updater();
    if (replaced.wrote(updaterFile)) {
        const ProgramCheck own = checkProgram(folder_ + u'/' + updaterFile);
        if (!own.ok)
            return QStringLiteral("新的更新程序%1在本机不能运行：%2。").arg(updaterFile, own.why) + withdraw;
    }
    return {};
}

bool UpdateCommand::installKind(const ArchiveKind& kind, const tav::RecordSet& answer)
{
    if (answer.isEmpty())
        return true;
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
    const QString leftOver = folder_ + u'/' + kind.leftOver;
    if (QFileInfo::exists(leftOver) && !QFile::remove(leftOver)) {
        fail(QStringLiteral("无法删除上次留下的更新文件%1").arg(QDir::toNativeSeparators(leftOver)));
        return false;
    }
    const QVariant field = answer.value(0, QStringLiteral("data"));
    const QByteArray data = field.toByteArray();
    if (field.isNull() || data.size() < kShortestArchive)
        return true; // nothing to install for this kind
    if (!QDir().mkpath(target)) {
        fail(QStringLiteral("无法建立目录%1：%2").arg(QDir::toNativeSeparators(target), update_detail::whyNotWritten(folder_)));
        return false;
    }

    // named for what the upload was (exe.zip, rp/rpt.rar …)
    const QString archivePath = folder_ + u'/' + kind.archiveFile + u'.' + tav::archive::archiveSuffix(data.first(qMin<qsizetype>(data.size(), 512)));
    QTemporaryFile file(archivePath + QStringLiteral(".XXXXXX"));
    QString error;
    if (!file.open()) {
        fail(QStringLiteral("无法在%1中建立更新文件%2：%3")
                 .arg(QDir::toNativeSeparators(target), QFileInfo(archivePath).fileName(), update_detail::whyNotWritten(target)));
        return false;
    }
    if (!writeArchiveChunks(file, data, hooks_.chunkWrite, &error) || !file.flush()) {
        fail(error.isEmpty() ? QStringLiteral("无法写入更新文件%1：%2")
                                   .arg(QDir::toNativeSeparators(archivePath), update_detail::whyNotWritten(target))
                             : error);
        return false;
    }
    file.close();
    if (stored.isEmpty() || fileSha256(file.fileName()) != stored) {
        fail(QStringLiteral("%1更新的校验值与服务器上登记的不符，未安装").arg(kind.caption));
        return false;
    }
    // what the archive replaces is kept until the new files are known to serve
    tav::archive::ReplacedFiles replaced;
    if (!unpackArchive(file.fileName(), target, &error, {}, &replaced)) {
        fail(error);
        return false;
    }
    file.remove();
    QString refusal = kind.kind == Kind::Program ? programRefusal(version.toString(), replaced) : QString();
    // the version file is written last: a till whose files went back keeps the version that names them
    if (refusal.isEmpty() && !kind.versionFile.isEmpty())
        update_detail::writeVersionFile(folder_ + u'/' + kind.versionFile, version.toString(), &refusal);
    if (!refusal.isEmpty()) {
        QString notRestored;
        if (replaced.rollback(&notRestored))
            // who may log in meanwhile is the main program's to say, once, at its login
            refusal += kind.kind == Kind::Program ? QStringLiteral("\n本机原来的程序已经恢复。")
                                                  : QStringLiteral("\n本机原来的%1已经恢复。").arg(kind.caption);
        else
            refusal += u'\n' + notRestored;
        fail(refusal);
        return false;
    }
    replaced.commit();
    if (kind.kind == Kind::Program)
        outcome_.programInstalled = true;
    return true;
}

} // namespace updater
