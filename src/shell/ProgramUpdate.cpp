#include "ProgramUpdate.h"

#include "DataAccessor.h"
#include "ErrorState.h"
#include "Helper.h"
#include "ProgramFiles.h"
#include "RunState.h"
#include "SetData.h"
#include "UpdateAttempt.h"

#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <cmath>

namespace modMain {
namespace {
// "程序版本已经进行了升级，请先升级程序再使用！"
constexpr long kNewerVersionText = 10006;
} // namespace

QString StoredProgramQuery()
{
    return QStringLiteral("select version, sha256, stored_no, withdrawn from tbdown where type = 'exe'");
}

std::optional<StoredProgram> StoredProgramFrom(const tav::RecordSetPtr& rs)
{
    if (!rs || rs->count() == 0 || rs->fieldCount() == 0 || rs->value(0, 0).isNull())
        return std::nullopt;
    bool ok = false;
    const double v = rs->value(0, 0).toString().trimmed().toDouble(&ok);
    const double rounded = ok ? std::nearbyint(v) : 0.0; // halves to even, as the conversion rounds
    if (!ok || !std::isfinite(v) || rounded < -32768 || rounded > 32767)
        return std::nullopt;
    StoredProgram stored;
    stored.version = int(rounded);
    if (rs->fieldCount() > 1)
        stored.sha256 = rs->value(0, 1).toString().trimmed();
    if (rs->fieldCount() > 2 && !rs->value(0, 2).isNull())
        stored.upload = rs->value(0, 2).toString().trimmed();
    if (rs->fieldCount() > 3)
        stored.withdrawn = rs->value(0, 3).toBool();
    return stored;
}

UpdateState ProgramUpdateState(const std::optional<StoredProgram>& stored)
{
    const QString folder = State().ProgramFolder;
    UpdateState state;
    const auto attempt = tav::updateattempt::read(folder);
    if (attempt)
        state.user = attempt->user.trimmed();
    if (!stored || stored->version == ProgramRevision()) {
        tav::updateattempt::clear(folder);
        return state;
    }
    state.outdated = true;
    state.older = stored->version < ProgramRevision();
    state.withdrawn = state.older && stored->withdrawn;
    if (attempt && tav::updateattempt::sameUpload(*attempt, QString::number(stored->version), stored->sha256, stored->upload)) {
        state.failed = true;
        if (!attempt->reason.trimmed().isEmpty())
            state.reason = attempt->reason.trimmed();
        else if (attempt->installed)
            // the archive's main program carries the stored version in its marker, yet this program,
            // started from it, is another: starting the updater again would install the same and loop
            state.reason = QStringLiteral("更新程序已装入服务器上版本序号为%1的程序文件，但装入后的主程序自身的版本序号是%2："
                                          "程序文件中主程序的版本标记与程序本身不一致。")
                               .arg(stored->version)
                               .arg(ProgramRevision());
        else
            state.reason = QStringLiteral("更新程序没有完成这次更新。");
    }
    return state;
}

QString UpdateNeededNotice(const UpdateState& state, const StoredProgram& stored)
{
    if (!state.older)
        return SetData::GetResourceText(kNewerVersionText);
    // an older program is uploaded to go back without a withdrawal too: the withdrawal is said only
    // where the server put the program back for one
    if (state.withdrawn)
        return QStringLiteral("服务器上的程序已退回到版本序号%1（较新的上传已撤回），本机的程序是%2，请先更新程序再使用！")
            .arg(stored.version)
            .arg(ProgramRevision());
    return QStringLiteral("服务器上的程序是版本%1，本机的程序是版本%2，请先更新程序再使用！")
        .arg(stored.version)
        .arg(ProgramRevision());
}

bool StartProgramUpdate(const StoredProgram& stored, QString* reason, const QRect& over, const QString& user)
{
    const QString folder = State().ProgramFolder;
    tav::updateattempt::Attempt attempt{QString::number(stored.version), stored.sha256,
                                        QString::number(ProgramRevision()), QString(), stored.upload};
    attempt.user = user.trimmed();
    // without the record the program could not tell a failed update from a new one, and would start
    // the updater on every start
    if (!tav::updateattempt::write(folder, attempt)) {
        *reason = QStringLiteral("无法在程序目录或用户数据目录中记下这次更新，更新程序没有启动。");
        return false;
    }
    const QString updater = folder + u'/' + tav::programfiles::updater();
    const QFileInfo info(updater);
    QProcess start;
    start.setProgram(updater);
    start.setWorkingDirectory(folder);
    if (over.isValid()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(tav::programfiles::windowPlaceVariable()),
                           QStringLiteral("%1,%2,%3,%4").arg(over.x()).arg(over.y()).arg(over.width()).arg(over.height()));
        start.setProcessEnvironment(environment);
    }
    if (info.isFile() && info.isExecutable() && start.startDetached())
        return true;
    *reason = QStringLiteral("更新程序%1不在程序目录中或不能运行。").arg(tav::programfiles::updater());
    attempt.reason = *reason;
    tav::updateattempt::write(folder, attempt);
    return false;
}

namespace {
// The reason as the updater recorded it. An updater before this one added who may log in to it, which
// the boxes below say themselves: it is said once.
QString plainReason(const QString& reason)
{
    QString r = reason;
    r.replace(QStringLiteral("；在系统管理员排除原因之前，本机只有系统管理员可以登录。"), QStringLiteral("。"));
    return r.trimmed();
}
} // namespace

QString UpdateFailedNotice(const QString& reason)
{
    return QStringLiteral("程序更新没有成功：%1\n本机继续使用原来的程序，但在系统管理员排除原因之前只有系统管理员可以登录。"
                          "系统管理员重新上传更新、撤回上传，或在“上传更新”窗口中按“重新尝试”后，本机下次启动时会自动再试一次更新。")
        .arg(plainReason(reason));
}

// Shown to the administrator just after the notice above: what mends it, without saying again who may
// log in.
QString UpdateFailedAdminTodo(const QString& reason)
{
    return QStringLiteral("本机的程序更新没有成功：%1\n"
                          "请打开“系统 → 上传更新”，在“各工作站的程序更新”中查看哪些工作站没有更新成功及原因，然后：\n"
                          "・原因在工作站（如程序目录不能写入）：排除后按“重新尝试”；\n"
                          "・上传的程序有问题：按“撤回上传”，或上传改好的程序文件。\n"
                          "各工作站下次启动时会再试一次更新，成功后所有用户都可以登录。")
        .arg(plainReason(reason));
}

QString UpdateFailedAdminOnly()
{
    // the notice before it said who may log in: this says why this user may not, and whom to ask
    return QStringLiteral("本机的程序更新没有成功，您暂时不能登录。请联系系统管理员重新上传更新、"
                          "撤回上传或在“上传更新”窗口中按“重新尝试”。");
}

void ReportRunningProgram()
{
    try {
        SharedDataAccessor()->ExecuteProcedureNoResult(
            QStringLiteral("sp_fileupdate_report"),
            {QStringLiteral("workstation"), QSysInfo::machineHostName(), QStringLiteral("program"),
             QString::number(ProgramRevision())});
    } catch (const std::exception&) {
        // the list misses one start of this till; its next start tells it
    }
    tav::Err::clear();
}

bool MayReplaceUpload()
{
    const auto rights = SharedHelper().RightsRow(QStringLiteral("sysAdmin"));
    tav::Err::clear();
    if (!rights || rights->count() == 0)
        return false;
    bool ok = false;
    const int add = rights->value(0, QStringLiteral("allow_add")).toString().toInt(&ok);
    return ok && add != 0;
}

} // namespace modMain
