#pragma once
// Our stand-in for the database access layer: one physical PostgreSQL connection (libpq), statements
// with bound values in text form, results read into detached record sets, and a small pool that keeps
// physical connections open between the open/close pairs of the data layer.

#include "ErrorState.h"
#include "RecordSet.h"
#include "StatementResult.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct pg_conn;
struct pg_result;

namespace tav {

struct PgSettings
{
    QString host;
    int port = 5432;
    QString user;
    QString password;
    QString database;
    QString sessionToken; // sent as the connection option tavaro.session
    int connectTimeoutSeconds = 0; // 0: libpq's default (wait indefinitely)

    // Accepts "host", "host:port" and "host,port" (the form shop servers were written in).
    static PgSettings fromAddress(const QString& address, const QString& user, const QString& password,
                                  const QString& database);
    // Identity of a physical connection in the pool (never shown or logged: it holds the password).
    QString poolKey() const;
};

using PgResult = StatementResult;

class PgConnection
{
public:
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // nullptr and the error in `error` when the server cannot be reached or refuses the login.
    static std::unique_ptr<PgConnection> connect(const PgSettings& s, ErrorInfo* error = nullptr);

    bool isOk() const;
    // Whether an idle connection is still there: the server ends one it finds unused too long (its
    // idle time-out), and says so only by closing it, which is read here without waiting. Nothing is
    // sent, so a caller that finds it gone may connect anew and lose no statement.
    bool alive();
    bool inTransaction() const;
    // Runs one statement; values are bound untyped in text form, so the server coerces them to the
    // declared types: numbers with "." and no separators, dates as yyyy-MM-dd[ HH:mm:ss], booleans
    // as -1/0, byte arrays in hex form. A query the connection has run before is prepared on the
    // server at its second run and executed by name from then on: the look-ups over the wide views
    // cost several times their execution to parse and plan anew each time.
    PgResult exec(const QString& sql, const QVariantList& values = {});
    // Runs statements without parameters as one message to the server (one round trip): a result per
    // statement up to and including the first that fails, after which the server runs none.
    std::vector<PgResult> execScript(const QStringList& statements);
    QString quoteIdentifier(const QString& name) const;
    int preparedCount() const; // statements this connection keeps prepared on the server

    std::chrono::steady_clock::time_point lastUsed;

    static constexpr int kStatementCacheSize = 200;

private:
    explicit PgConnection(pg_conn* c);
    // libpq's notice receiver: a server that ends the connection says so first (a FATAL message that
    // arrives while the connection is idle); other notices go on to the receiver libpq had.
    static void noticed(void* self, const pg_result* notice);
    struct Statement
    {
        QByteArray name; // empty until prepared
        int runs = 0;
        quint64 lastUse = 0;
    };
    Statement* remember(const QByteArray& key);
    void forget(const QByteArray& key);
    void forgetAll();
    void deallocatePending();
    PgResult resultOf(pg_result* r) const; // takes the result

    pg_conn* conn_;
    bool ending_ = false; // the server said it ends this connection
    void (*previousReceiver_)(void*, const pg_result*) = nullptr;
    void* previousArgument_ = nullptr;
    QHash<QByteArray, Statement> statements_;
    QList<QByteArray> toDeallocate_;
    quint64 uses_ = 0;
    int nextName_ = 0;
};

// Text form of a value for binding; nullopt for Null.
std::optional<QByteArray> pgTextValue(const QVariant& v);

// Keeps idle physical connections by their settings; an idle connection closes after `idleLimit`.
class PgPool
{
public:
    static PgPool& instance();
    // Takes an idle connection of these settings or connects a new one. Throws nothing.
    std::unique_ptr<PgConnection> acquire(const PgSettings& s, ErrorInfo* error = nullptr);
    // Gives a connection back; an unusable one, or one left inside a transaction, is rolled back or dropped.
    void release(const PgSettings& s, std::unique_ptr<PgConnection> c);
    void clear(); // every idle connection
    // A new login or logout: the connections that carry a session go (none of the old session is used
    // again); those without one carry nobody's identity and stay for the next login.
    void clearSessions();
    int idleCount() const;
    std::chrono::seconds idleLimit{60};

private:
    void prune();
    struct Idle
    {
        QString key;
        std::unique_ptr<PgConnection> conn;
        bool session = false; // carries a session token
    };
    std::vector<Idle> idle_;
    mutable std::mutex mutex_; // tests draw from several threads; the program from one
};

} // namespace tav
