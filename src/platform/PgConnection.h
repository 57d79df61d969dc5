#pragma once
// Our stand-in for the database access layer: one physical PostgreSQL connection (libpq), statements
// with bound values in text form, results read into detached record sets, and a small pool that keeps
// physical connections open between the open/close pairs of the data layer.

#include "ErrorState.h"
#include "RecordSet.h"
#include "StatementResult.h"

#include <QString>
#include <QVariantList>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct pg_conn;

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
    bool inTransaction() const;
    // Runs one statement; values are bound untyped in text form, so the server coerces them to the
    // declared types: numbers with "." and no separators, dates as yyyy-MM-dd[ HH:mm:ss], booleans
    // as -1/0, byte arrays in hex form.
    PgResult exec(const QString& sql, const QVariantList& values = {});
    QString quoteIdentifier(const QString& name) const;

    std::chrono::steady_clock::time_point lastUsed;

private:
    explicit PgConnection(pg_conn* c) : conn_(c) {}
    pg_conn* conn_;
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
    void clear(); // a new login empties the pool
    int idleCount() const;
    std::chrono::seconds idleLimit{60};

private:
    void prune();
    struct Idle
    {
        QString key;
        std::unique_ptr<PgConnection> conn;
    };
    std::vector<Idle> idle_;
    mutable std::mutex mutex_; // tests draw from several threads; the program from one
};

} // namespace tav
