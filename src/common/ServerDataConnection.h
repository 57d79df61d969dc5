#pragma once
// The one class through which the client talks to the shop database: opening with the connection
// settings, re-opening and closing, statements, and stored-procedure calls with a flat parameter list
// (name, value, name, value …) whose answers are read as named result sets or as the last result.
//
// Opening and closing take and give back a physical connection of the pool, so the open/close pair
// around every call costs a statement, not a connect. Every physical connection carries the session
// token of the logged-in user.

#include "DataSet.h"
#include "PgConnection.h"
#include "RecordSet.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>

class ServerDataConnection
{
public:
    ServerDataConnection();
    ~ServerDataConnection();
    ServerDataConnection(const ServerDataConnection&) = delete;
    ServerDataConnection& operator=(const ServerDataConnection&) = delete;

    // 1 when open, 0 otherwise (nothing shown, nothing pending); the client library's words of a
    // failure go to *failure when asked for (ConnectionFailure.h reads them). The connection stays open.
    int InitConnection(const QString& databaseAddress, const QString& userId, const QString& PassWord,
                       const QString& databaseName, QString* failure = nullptr);
    // Throws tav::DbError when the connection or the statement fails.
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    // Re-opens with the kept settings; true when open. A failed connect throws tav::DbError;
    // a connection that was never initialised shows the "cannot connect" notice and gives false.
    bool OpenConnection();
    void CloseConnection();
    bool IsOpen() const { return conn_ != nullptr; }

    // Runs a statement with bound values; a failure shows its description in an exclamation box
    // and gives nullptr (nothing pending). A command gives a result without columns.
    tav::RecordSetPtr Execute(const QString& sqlString, const QVariantList& values = {});

    // Procedure calls: nothing is shown; a failure stays pending (tav::Err) and gives no result.
    DataSetPtr ExecuteProcedure(const QString& procedureName, const QVariantList& params);
    tav::RecordSetPtr ExecuteProcedureRS(const QString& procedureName, const QVariantList& params);
    void ExecuteProcedureNoResult(const QString& procedureName, const QVariantList& params);

    // The session of the logged-in user, sent on every physical connection from now on; a new
    // token drops the pooled connections of every session, so that none of the old session is used
    // again (pooled connections without a session stay: the next login takes one, not a new one).
    static void SetSessionToken(const QString& token);
    static QString SessionToken();
    // Tells the user that the server refused this till's login (text: the explained failure, hint
    // "main.db.loginRefused"), once per action of his: later calls of the same action that fail alike
    // say nothing more.
    static void TellLoginRefused(const QString& text);
    // Drops the cached argument lists of the procedures (after the schema changed).
    static void ForgetProcedures();
    // Where the failures of the connection find their words in the message table: the entry of a key
    // (nullopt when there is none). The Helper installs its cached copy, so the words are there even
    // when the connection is gone; without it (or without an entry) the built-in texts are used.
    using MessageSource = std::optional<QVariant> (*)(const QString& key);
    static void SetMessageSource(MessageSource source);

    const tav::PgSettings& Settings() const { return settings_; }

private:
    struct Results;
    Results run(const QString& procedureName, const QVariantList& params, bool fetch);
    tav::PgSettings currentSettings() const;
    // The open connection, taken anew from the pool when the server has ended it since its last use
    // (its idle time-out) and no transaction of the caller's was open on it; false with the error.
    bool live(tav::ErrorInfo* error);

    tav::PgSettings settings_;
    bool initialised_ = false;
    bool userTransaction_ = false;
    std::unique_ptr<tav::PgConnection> conn_;
};

// The notice shown when the server cannot be reached.
extern const char* const kCannotConnectText;
// The notice shown when the server refuses this till's own login while the program runs.
extern const char* const kLoginRefusedText;
