/*
 * Borrows physical connections from the pool for statements and stored-procedure calls, and puts
 * connection-level failures into words meant for the user. InitConnection must succeed once,
 * because it stores the settings that OpenConnection uses later; CloseConnection gives the
 * connection back. Outside a caller's transaction, live() replaces a connection the server has
 * ended before a statement or call is sent. Execute shows its failures in a box, while the
 * procedure calls clear tav::Err, go through run() and leave a failure pending there. The session
 * token and the message source are process-wide, shared by every object of the class.
 */
#include "ServerDataConnection.h"

#include "ConnectionFailure.h"
#include "MessageSeam.h"
#include "ProcedureCall.h"
#include "SetData.h"

#include <QCoreApplication>
#include <QEvent>

const char* const kCannotConnectText = "数据库无法连接上，请检查连接设置或网络！";
const char* const kLoginRefusedText =
    "服务器拒绝了本机的数据库登录：本机连接配置文件中的登录帐户或密码已不能使用（可能已被系统管理员更改），"
    "程序现在不能继续工作。请联系连锁店的电脑负责人（系统管理员）为本机写好新的连接配置文件，"
    "然后重新启动程序（或选“系统 → 刷新连接”）再继续工作。";

namespace {

QString& sessionToken()
{
    static QString token;
    return token;
}

tav::ErrorInfo localError(long number, const QString& text)
{
    return tav::ErrorInfo{number, QStringLiteral("ServerDataConnection"), text, {}, {}, {}};
}

ServerDataConnection::MessageSource& messageSource()
{
    static ServerDataConnection::MessageSource source = nullptr;
    return source;
}

// The message table's text of the key, from the messages the shared Helper holds (read at login,
// so still there when the connection is gone); the fallback when there are none.
QString messageText(const char* key, const char* fallback)
{
    // No source installed, no entry for the key and a blank entry all end at the fallback, so a
    // cleared table entry cannot produce an empty message.
    if (const auto source = messageSource())
        if (const auto text = source(QString::fromLatin1(key)); text && !text->toString().trimmed().isEmpty())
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
    // The connect failure is sorted by the wording of its description, so this must happen before
    // the description is replaced below.
    if (e.number == tav::ErrNo::ConnectFailed) {
        const auto why = tav::connectionFailureOf(e.description);
        if (why == tav::ConnectionFailure::Login || why == tav::ConnectionFailure::NoPassword) {
            // the server reached, this till's own login refused: its password was changed (or the
            // login dropped) while it ran. No statement of this run gets through any more, so the
            // user hears it once, in words that say what mends it.
            key = "main.db.loginRefused";
            fallback = kLoginRefusedText;
        } else {
            key = "main.db.cannotConnect";
            fallback = kCannotConnectText;
        }
    } else if (s.startsWith(u"08") || s == u"57P01" || s == u"57P02" || s == u"57P03") {
        // SQLSTATE class 08 covers connection exceptions; the three 57P codes are a server
        // shutting down, crashing or not yet accepting connections. All four cases get the same
        // advice.
        key = "main.db.connectionLost";
        fallback = "与数据库服务器的连接已断开，请检查网络后重试！";
    } else if (s == u"57014") {
        key = "main.db.timeout";
        fallback = "数据库服务器处理超时，操作已取消，请稍后重试！";
    } else if (s == u"22003") {
        key = "main.db.numericOverflow";
        fallback = "数值超出允许的范围，请检查金额、重量或数量！";
    } else {
        // Any other error keeps its own text and hint, so a message raised inside a procedure
        // reaches the user unchanged.
        return e;
    }
    e.description = messageText(key, fallback);
    // The hint now carries the message key, replacing what was there. Execute compares it with
    // "main.db.loginRefused" to choose the once-per-action notice, so a renamed key must change in
    // both places.
    e.hint = QString::fromLatin1(key);
    return e;
}

// Whether the refusal of this till's login has been told since the user last pressed a key or a
// mouse button. One action of the user (opening a window, a save, a cancel) may make several calls,
// and each would fail alike: he hears it once per action, not once per call.
class RefusalLatch : public QObject
{
public:
    bool told = false;
    bool showing = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!showing && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress))
            told = false;
        // The base class returns false, so the filter only watches: every key and mouse press
        // still reaches its target.
        return QObject::eventFilter(watched, event);
    }
};

RefusalLatch& refusalLatch()
{
    static RefusalLatch* latch = [] {
        auto* l = new RefusalLatch;
        // The filter is installed once, on the first call, so the application object must exist by
        // then; otherwise no key or mouse press would reset the latch.
        if (QCoreApplication::instance())
            QCoreApplication::instance()->installEventFilter(l);
        return l;
    }();
    return *latch;
}

} // namespace

// The result sets in the order the call delivered them. ExecuteProcedure finds its sets by
// position and ExecuteProcedureRS takes the last, so this order must be kept.
struct ServerDataConnection::Results
{
    std::vector<tav::RecordSetPtr> list;
};

ServerDataConnection::ServerDataConnection() = default;

ServerDataConnection::~ServerDataConnection() { CloseConnection(); }

void ServerDataConnection::SetSessionToken(const QString& token)
{
    sessionToken() = token;
    tav::PgPool::instance().clearSessions();
}

QString ServerDataConnection::SessionToken() { return sessionToken(); }

void ServerDataConnection::TellLoginRefused(const QString& text)
{
    RefusalLatch& latch = refusalLatch();
    if (latch.told)
        return;
    latch.showing = true;
    tav::dialogs().message({tav::MsgIcon::Critical, tav::MsgButtons::Ok, SetData::MessageTitle(), text});
    latch.showing = false;
    // Set after the message call has returned, so the press that answers the box cannot clear it
    // again.
    latch.told = true;
}

void ServerDataConnection::ForgetProcedures() { tav::forgetProcedureSignatures(); }

void ServerDataConnection::SetMessageSource(MessageSource source)
{
    messageSource() = source;
}

tav::PgSettings ServerDataConnection::currentSettings() const
{
    tav::PgSettings s = settings_;
    // The token is read afresh on each use: an object initialised before login still asks the pool
    // for a connection of the session that is current now.
    s.sessionToken = sessionToken();
    return s;
}

int ServerDataConnection::InitConnection(const QString& databaseAddress, const QString& userId,
                                         const QString& PassWord, const QString& databaseName, QString* failure)
{
    if (conn_)
        return 0; // an open connection is left as it was
    tav::PgSettings s = tav::PgSettings::fromAddress(databaseAddress, userId, PassWord, databaseName);
    s.sessionToken = sessionToken();
    tav::ErrorInfo error;
    auto c = tav::PgPool::instance().acquire(s, &error);
    if (!c) {
        if (failure)
            *failure = error.description;
        return 0;
    }
    // Settings are kept only after a successful connect; a failed attempt leaves earlier ones in
    // place for OpenConnection.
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

bool ServerDataConnection::live(tav::ErrorInfo* error)
{
    if (!conn_)
        return false;
    // Inside the caller's transaction the connection is kept even if it is dead: a new one would
    // lack the earlier statements, and later ones would run outside the transaction. The next
    // statement then reports the loss itself.
    if (userTransaction_ || conn_->alive())
        return true;
    // The dead connection is destroyed, not released to the pool. If no replacement can be had,
    // conn_ stays null and the object counts as closed until it is opened again.
    conn_.reset();
    conn_ = tav::PgPool::instance().acquire(currentSettings(), error);
    return conn_ != nullptr;
}

void ServerDataConnection::CloseConnection()
{
    if (!conn_)
        return;
    userTransaction_ = false;
    // Moving conn_ out leaves it null, so IsOpen gives false and a second close, such as the
    // destructor's, does nothing.
    tav::PgPool::instance().release(currentSettings(), std::move(conn_));
}

void ServerDataConnection::BeginTrans()
{
    if (!conn_)
        throw tav::DbError(localError(tav::ErrNo::NotOpen, QStringLiteral("连接未打开")));
    if (tav::ErrorInfo lost; !live(&lost))
        throw tav::DbError(explained(lost));
    const auto r = conn_->exec(QStringLiteral("begin"));
    if (!r.ok)
        throw tav::DbError(explained(r.error));
    // Set only once "begin" has succeeded. From here live() stops replacing the connection and
    // run() stops asking for a transaction per call.
    userTransaction_ = true;
}

void ServerDataConnection::CommitTrans()
{
    if (!conn_)
        throw tav::DbError(localError(tav::ErrNo::NotOpen, QStringLiteral("连接未打开")));
    // Cleared before the statement, so a failed commit does not leave the object bound to a dead
    // connection. live() is not asked here, since a fresh connection would have nothing to commit.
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
    if (tav::ErrorInfo lost; !live(&lost)) {
        const tav::ErrorInfo e = explained(lost);
        if (e.hint == u"main.db.loginRefused")
            TellLoginRefused(e.description);
        else
            SetData::ShowErrorDescription(e.description);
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
    if (!tav::validProcedureName(procedureName)) {
        tav::Err::set(localError(tav::ErrNo::BadName, QStringLiteral("存储过程名称无效：%1").arg(procedureName)));
        return out;
    }
    if (!conn_) {
        tav::Err::set(localError(tav::ErrNo::NotOpen, QStringLiteral("连接未打开，无法调用 %1").arg(procedureName)));
        return out;
    }
    if (tav::ErrorInfo lost; !live(&lost)) {
        tav::Err::set(explained(lost));
        return out;
    }
    // The signature lookup is told which database it is for, as host|port|database, because a
    // procedure of the same name may take other arguments elsewhere.
    const QString scope = settings_.host + u'|' + QString::number(settings_.port) + u'|' + settings_.database;
    tav::ErrorInfo lookupError;
    const auto sig = tav::procedureSignature(*conn_, scope, procedureName, &lookupError);
    if (!sig) {
        if (lookupError.source.isEmpty())
            lookupError.source = QStringLiteral("ServerDataConnection");
        tav::Err::set(explained(lookupError));
        return out;
    }

    // The list is pairs; a last name without its value is reported after the call, which runs with
    // the pairs before it.
    tav::NamedValues pairs;
    // With name, value, name the loop takes the pair at 0 and stops at 2, since 3 is not below 3;
    // the third entry is reported below. A single entry gives neither a pair nor an error.
    for (int i = 0; i + 1 < params.size(); i += 2)
        pairs.append({params[i].toString(), params[i + 1]});
    if (params.size() >= 2 && params.size() % 2 == 1)
        tav::Err::set(localError(tav::ErrNo::SubscriptOutOfRange,
                                 QStringLiteral("参数列表的最后一个名称没有值：%1").arg(params.last().toString())));
    // The public callers clear tav::Err first, so an error found here arose in this run. It is
    // kept aside and set again after a successful call; a failure of the call itself takes
    // precedence. A pending error therefore does not prove that the procedure did not run.
    const tav::ErrorInfo bindError = tav::Err::current();

    tav::ProcedureCallOptions options;
    options.fetch = fetch;
    // When BeginTrans has already opened a transaction on this connection, the call must not start
    // its own.
    options.ownTransaction = !userTransaction_;
    auto answer = tav::callProcedure(*conn_, procedureName, *sig, tav::bindByName(*sig, pairs), options);
    if (!answer.ok) {
        tav::Err::set(explained(answer.error));
        return out;
    }
    out.list = std::move(answer.results);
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
    // Results without columns are skipped; the first with columns is the directory, whose column
    // names, not its rows, name the results after it.
    std::size_t i = 0;
    while (i < res.list.size() && res.list[i]->fieldCount() == 0)
        ++i;
    if (i >= res.list.size())
        return nullptr; // only results without columns: no answer, nothing pending
    const auto& directory = res.list[i];
    auto ds = std::make_shared<DataSet>();
    for (int n = 0; n < directory->fieldCount(); ++n) {
        const QString name = directory->field(n).name;
        // With the directory at index 1 and columns A and B, A is result 2 (1 + 1 + 0) and B is
        // result 3.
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
    // One missing or column-less set discards the whole answer, so the caller does not get a
    // partly filled DataSet.
    if (tav::Err::pending())
        return nullptr;
    return ds;
}

tav::RecordSetPtr ServerDataConnection::ExecuteProcedureRS(const QString& procedureName, const QVariantList& params)
{
    tav::Err::clear();
    Results res = run(procedureName, params, true);
    // A null answer has two meanings: a failure, when tav::Err is pending, or a call that
    // delivered no results.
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
