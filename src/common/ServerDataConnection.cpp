#include "ServerDataConnection.h"

#include "Helper.h"
#include "SetData.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <mutex>

const char* const kCannotConnectText = "数据库无法连接上，请检查连接设置或网络！";

namespace {

QString& sessionToken()
{
    static QString token;
    return token;
}

struct ProcInfo
{
    QStringList inputNames; // as the catalogue stores them (mixed case only when quoted)
    enum class Returns { Cursors, Rows, Nothing } returns = Returns::Rows;
};

struct ProcCache
{
    std::mutex mutex;
    QHash<QString, ProcInfo> byKey;
};

ProcCache& procCache()
{
    static ProcCache c;
    return c;
}

bool validProcedureName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

tav::ErrorInfo localError(long number, const QString& text)
{
    return tav::ErrorInfo{number, QStringLiteral("ServerDataConnection"), text, {}, {}};
}

// The message table's text of the key, from the messages the shared Helper holds (read at login,
// so still there when the connection is gone); the fallback when there are none.
QString messageText(const char* key, const char* fallback)
{
    if (const Helper* h = ExistingSharedHelper())
        if (const auto text = h->CachedMessage(QString::fromLatin1(key)); text && !text->toString().trimmed().isEmpty())
            return text->toString().trimmed();
    return QString::fromUtf8(fallback);
}

// Failures of the connection itself, the server's time limit and its number range reach the
// windows in the message table's words, never as libpq's English text.
tav::ErrorInfo explained(tav::ErrorInfo e)
{
    const char* key = nullptr;
    const char* fallback = nullptr;
    const QString& s = e.sqlState;
    if (e.number == tav::ErrNo::ConnectFailed) {
        key = "main.db.cannotConnect";
        fallback = kCannotConnectText;
    } else if (s.startsWith(u"08") || s == u"57P01" || s == u"57P02" || s == u"57P03") {
        key = "main.db.connectionLost";
        fallback = "与数据库服务器的连接已断开，请检查网络后重试！";
    } else if (s == u"57014") {
        key = "main.db.timeout";
        fallback = "数据库服务器处理超时，操作已取消，请稍后重试！";
    } else if (s == u"22003") {
        key = "main.db.numericOverflow";
        fallback = "数值超出允许的范围，请检查金额、重量或数量！";
    } else {
        return e;
    }
    e.description = messageText(key, fallback);
    e.hint = QString::fromLatin1(key);
    return e;
}

} // namespace

struct ServerDataConnection::Results
{
    std::vector<tav::RecordSetPtr> list;
};

ServerDataConnection::ServerDataConnection() = default;

ServerDataConnection::~ServerDataConnection() { CloseConnection(); }

void ServerDataConnection::SetSessionToken(const QString& token)
{
    sessionToken() = token;
    tav::PgPool::instance().clear();
}

QString ServerDataConnection::SessionToken() { return sessionToken(); }

void ServerDataConnection::ForgetProcedures()
{
    std::lock_guard g(procCache().mutex);
    procCache().byKey.clear();
}

tav::PgSettings ServerDataConnection::currentSettings() const
{
    tav::PgSettings s = settings_;
    s.sessionToken = sessionToken();
    return s;
}

int ServerDataConnection::InitConnection(const QString& databaseAddress, const QString& userId,
                                         const QString& PassWord, const QString& databaseName)
{
    if (conn_)
        return 0; // an open connection is left as it was
    tav::PgSettings s = tav::PgSettings::fromAddress(databaseAddress, userId, PassWord, databaseName);
    s.sessionToken = sessionToken();
    auto c = tav::PgPool::instance().acquire(s);
    if (!c)
        return 0;
    settings_ = s;
    initialised_ = true;
    conn_ = std::move(c);
    return 1;
}

bool ServerDataConnection::OpenConnection()
{
    if (conn_)
        return true;
    if (!initialised_) {
        SetData::ShowInfo(QString::fromUtf8(kCannotConnectText));
        return false;
    }
    tav::ErrorInfo err;
    conn_ = tav::PgPool::instance().acquire(currentSettings(), &err);
    if (!conn_)
        throw tav::DbError(explained(err));
    return true;
}

void ServerDataConnection::CloseConnection()
{
    if (!conn_)
        return;
    userTransaction_ = false;
    tav::PgPool::instance().release(currentSettings(), std::move(conn_));
}

void ServerDataConnection::BeginTrans()
{
    if (!conn_)
        throw tav::DbError(localError(tav::ErrNo::NotOpen, QStringLiteral("连接未打开")));
    const auto r = conn_->exec(QStringLiteral("begin"));
    if (!r.ok)
        throw tav::DbError(explained(r.error));
    userTransaction_ = true;
}

void ServerDataConnection::CommitTrans()
{
    if (!conn_)
        throw tav::DbError(localError(tav::ErrNo::NotOpen, QStringLiteral("连接未打开")));
    userTransaction_ = false;
    const auto r = conn_->exec(QStringLiteral("commit"));
    if (!r.ok)
        throw tav::DbError(explained(r.error));
}

void ServerDataConnection::RollbackTrans()
{
    if (!conn_)
        throw tav::DbError(localError(tav::ErrNo::NotOpen, QStringLiteral("连接未打开")));
    userTransaction_ = false;
    const auto r = conn_->exec(QStringLiteral("rollback"));
    if (!r.ok)
        throw tav::DbError(explained(r.error));
}

tav::RecordSetPtr ServerDataConnection::Execute(const QString& sqlString, const QVariantList& values)
{
    if (!conn_) {
        SetData::ShowErrorDescription(QStringLiteral("连接未打开，无法执行语句。"));
        return nullptr;
    }
    const auto r = conn_->exec(sqlString, values);
    if (!r.ok) {
        SetData::ShowErrorDescription(explained(r.error).description);
        return nullptr;
    }
    return r.rows;
}

ServerDataConnection::Results ServerDataConnection::run(const QString& procedureName, const QVariantList& params,
                                                        bool fetch)
{
    Results out;
    if (!validProcedureName(procedureName)) {
        tav::Err::set(localError(tav::ErrNo::BadName, QStringLiteral("存储过程名称无效：%1").arg(procedureName)));
        return out;
    }
    if (!conn_) {
        tav::Err::set(localError(tav::ErrNo::NotOpen, QStringLiteral("连接未打开，无法调用 %1").arg(procedureName)));
        return out;
    }
    const QString lname = procedureName.toLower();
    const QString cacheKey = settings_.host + u'|' + QString::number(settings_.port) + u'|' + settings_.database +
                             u'|' + lname;

    ProcInfo info;
    bool known = false;
    {
        std::lock_guard g(procCache().mutex);
        auto it = procCache().byKey.constFind(cacheKey);
        if (it != procCache().byKey.cend()) {
            info = *it;
            known = true;
        }
    }
    if (!known) {
        const auto r = conn_->exec(
            QStringLiteral("select coalesce(to_json(p.proargnames)::text, '[]'), coalesce(to_json(p.proargmodes)::text, "
                           "'null'), p.pronargs, p.prorettype::regtype::text "
                           "from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
                           "where n.nspname = 'public' and p.proname = $1"),
            {lname});
        if (!r.ok) {
            tav::Err::set(explained(r.error));
            return out;
        }
        if (r.rows->count() != 1) {
            tav::Err::set(localError(tav::ErrNo::BadName,
                                     r.rows->count() == 0 ? QStringLiteral("存储过程不存在：%1").arg(procedureName)
                                                          : QStringLiteral("存储过程名称不唯一：%1").arg(procedureName)));
            return out;
        }
        const QJsonArray names = QJsonDocument::fromJson(r.rows->value(0, 0).toString().toUtf8()).array();
        const QJsonArray modes = QJsonDocument::fromJson(r.rows->value(0, 1).toString().toUtf8()).array();
        const int nargs = r.rows->value(0, 2).toInt();
        for (int i = 0; i < names.size(); ++i) {
            const QString mode = modes.isEmpty() ? QStringLiteral("i") : modes.at(i).toString();
            if (mode == u"i" || mode == u"b" || mode == u"v")
                info.inputNames << names.at(i).toString();
        }
        if (info.inputNames.size() > nargs)
            info.inputNames = info.inputNames.mid(0, nargs);
        const QString ret = r.rows->value(0, 3).toString();
        info.returns = ret == u"refcursor" ? ProcInfo::Returns::Cursors
                                           : (ret == u"void" ? ProcInfo::Returns::Nothing : ProcInfo::Returns::Rows);
        std::lock_guard g(procCache().mutex);
        procCache().byKey.insert(cacheKey, info);
    }

    // Bind the pairs: names matched without regard to case, unknown names skipped, a later value
    // for the same name replaces an earlier one.
    QVector<QPair<QString, QVariant>> bound;
    if (params.size() >= 2) {
        for (int i = 0; i < params.size(); i += 2) {
            if (i + 1 >= params.size()) {
                tav::Err::set(localError(tav::ErrNo::SubscriptOutOfRange,
                                         QStringLiteral("参数列表的最后一个名称没有值：%1").arg(params[i].toString())));
                break;
            }
            const QString name = params[i].toString().trimmed();
            int found = -1;
            for (int k = 0; k < info.inputNames.size(); ++k)
                if (info.inputNames[k].compare(name, Qt::CaseInsensitive) == 0) {
                    found = k;
                    break;
                }
            if (found < 0)
                continue;
            const QString& argName = info.inputNames[found];
            auto same = std::find_if(bound.begin(), bound.end(), [&](const auto& p) { return p.first == argName; });
            if (same != bound.end())
                same->second = params[i + 1];
            else
                bound.append({argName, params[i + 1]});
        }
    }
    QStringList args;
    QVariantList values;
    for (int i = 0; i < bound.size(); ++i) {
        args << conn_->quoteIdentifier(bound[i].first) + QStringLiteral(" => $") + QString::number(i + 1);
        values << bound[i].second;
    }
    const QString call = QStringLiteral("select * from public.%1(%2)").arg(lname, args.join(QStringLiteral(", ")));

    const bool ownTransaction = !userTransaction_;
    if (ownTransaction) {
        const auto b = conn_->exec(QStringLiteral("begin"));
        if (!b.ok) {
            tav::Err::set(explained(b.error));
            return out;
        }
    }
    const tav::ErrorInfo bindError = tav::Err::current();
    auto fail = [&](const tav::ErrorInfo& e) {
        tav::Err::set(explained(e));
        if (ownTransaction)
            conn_->exec(QStringLiteral("rollback"));
        out.list.clear();
    };
    const auto r = conn_->exec(call, values);
    if (!r.ok) {
        fail(r.error);
        return out;
    }
    if (info.returns == ProcInfo::Returns::Cursors) {
        for (int i = 0; i < r.rows->count(); ++i) {
            const QVariant portal = r.rows->value(i, 0);
            if (portal.isNull()) {
                out.list.push_back(tav::RecordSet::create());
                continue;
            }
            if (!fetch)
                continue;
            const auto f = conn_->exec(QStringLiteral("fetch all from ") + conn_->quoteIdentifier(portal.toString()));
            if (!f.ok) {
                fail(f.error);
                return out;
            }
            out.list.push_back(f.rows);
        }
    } else if (info.returns == ProcInfo::Returns::Rows) {
        out.list.push_back(r.rows);
    }
    if (ownTransaction) {
        const auto c = conn_->exec(QStringLiteral("commit"));
        if (!c.ok) {
            fail(c.error);
            return out;
        }
    }
    if (bindError.isSet())
        tav::Err::set(bindError);
    return out;
}

DataSetPtr ServerDataConnection::ExecuteProcedure(const QString& procedureName, const QVariantList& params)
{
    tav::Err::clear();
    Results res = run(procedureName, params, true);
    if (tav::Err::pending())
        return nullptr;
    std::size_t i = 0;
    while (i < res.list.size() && res.list[i]->fieldCount() == 0)
        ++i;
    if (i >= res.list.size())
        return nullptr; // only results without columns: no answer, nothing pending
    const auto& directory = res.list[i];
    auto ds = std::make_shared<DataSet>();
    for (int n = 0; n < directory->fieldCount(); ++n) {
        const QString name = directory->field(n).name;
        const std::size_t at = i + 1 + static_cast<std::size_t>(n);
        if (at >= res.list.size()) {
            tav::Err::set(localError(tav::ErrNo::ItemNotFound, QStringLiteral("存储过程 %1 缺少结果集：%2")
                                                                   .arg(procedureName, name)));
            continue;
        }
        if (res.list[at]->fieldCount() == 0) {
            tav::Err::set(localError(tav::ErrNo::ItemNotFound, QStringLiteral("存储过程 %1 的结果集 %2 没有列")
                                                                   .arg(procedureName, name)));
            continue;
        }
        ds->AddResult(name, res.list[at]);
    }
    if (tav::Err::pending())
        return nullptr;
    return ds;
}

tav::RecordSetPtr ServerDataConnection::ExecuteProcedureRS(const QString& procedureName, const QVariantList& params)
{
    tav::Err::clear();
    Results res = run(procedureName, params, true);
    if (tav::Err::pending() || res.list.empty())
        return nullptr;
    auto last = res.list.back();
    last->moveFirst();
    return last;
}

void ServerDataConnection::ExecuteProcedureNoResult(const QString& procedureName, const QVariantList& params)
{
    tav::Err::clear();
    run(procedureName, params, false);
}
