#pragma once
// The one implementation of DbCore: the items and documents of a request, the connections to the
// main server, its standby and the local database, and the request itself. Private to libPelvan.

#include "Columns.h"
#include "DbCore.h"
#include "MessageSeam.h"
#include "PgConnection.h"
#include "ProcedureCall.h"
#include "SqliteDatabase.h"

#include <QHash>
#include <functional>
#include <memory>
#include <optional>

namespace pelvan {

class DbCoreObject final : public DbCore
{
public:
    DbCoreObject();
    ~DbCoreObject() override;

    void AddDetail(const QString& DetailName) override;
    void BeginRow() override;
    void AddDetailItem(const QString& ItemName, const QVariant& ItemValue) override;
    void EndRow() override;
    void EndDetai() override;
    void AddItem(const QString& ItemName, const QVariant& ItemValue) override;
    void setQueryName(const QVariant& name) override { queryName_ = name; }
    void setQueryNameRef(const QVariant& name) override { queryName_ = name; }
    QVariant QueryName() const override { return queryName_; }
    int Count() const override { return results_.Count(); }
    void Request() override;
    qint16 Init(const QString& SqlDb, const QVariant& SqlUser, const QVariant& SqlPsw, const QVariant& SqlServer,
                const QString& LocalDataSource, const QString& LocalDb, const QString& LocalUser,
                const QString& LocalPsw, const QVariant& SqlSrv2, const QVariant& SqlDb2, const QVariant& SqlUser2,
                const QVariant& SqlPsw2) override;
    void WriteDataToFile(const QString& FileName) override;
    tav::RecordSetPtr GetResult(const QVariant& RstName) override;
    void Clear() override;

    QVariant ExecSP(const QString& SpName, Choose mChose, const QVariantList& Para) override;
    bool ExecSQL(const QString& v_SQL_p, bool IsLocal) override;
    QVariant GetField(const QString& v_SQL_p) override;
    Result GetRecord(const QString& v_SQL_p, bool IsLocal) override;
    bool CreatLocalTable(const QString& TableName, const tav::RecordSetPtr& Rst) override;
    bool ExeLocalCommand(const QString& v_Sql) override;
    QVariant LoadBO(const QString& FileName) override;

    EnumServerMode ServerMode() const override { return mode_; }
    void setServerMode(EnumServerMode mode) override { mode_ = mode; }
    qint16 ServerTimeOut() const override { return timeout_; }
    void setServerTimeOut(qint16 seconds) override { timeout_ = seconds; }
    EnumServerStatus ServerStatus() const override;
    void setServerStatus(EnumServerStatus) override {}

private:
    struct ServerSettings
    {
        QString user, password, server, database;
    };
    // A step of a call: true when done, else the failure in `error`.
    using Step = std::function<bool(tav::ErrorInfo& error)>;

    void completedRequestCheck();
    void appendDetailItem(const QString& ItemName, const QVariant& ItemValue);
    bool buildMain(tav::ErrorInfo* error);
    std::unique_ptr<tav::PgConnection> connectServer(const ServerSettings& s) const;
    tav::ProcedureAnswer runQuery(tav::PgConnection* c);
    void readAnswer(const std::vector<tav::RecordSetPtr>& list);
    // Carries `step` out until it succeeds; a lost connection or a time-out asks `prompt` and, on
    // Retry, connects the main server and the local database again before the step runs again.
    // Other failures, and Cancel, reach the caller as errors of the component (number + offset).
    void retrying(const QString& prompt, const Step& step, const std::function<long()>& numberOffset = {});
    void reconnect();
    // The server's time limit for the connection's next statements; set only when it changes.
    bool ensureTimeout(tav::PgConnection* c, int seconds, tav::ErrorInfo& error);
    tav::PgConnection* mainConnection() const { return main_.get(); }
    tav::PgConnection* backupConnection() const { return backup_.get(); }
    tav::MsgReply ask(const QString& text, tav::MsgButtons buttons, tav::MsgIcon icon) const;

    Columns<QVariant> items_;
    Columns<tav::RecordSetPtr> results_;
    QVariant queryName_;
    QString docText_, docName_;
    bool completed_ = false;
    bool ownMain_ = false; // the "MAIN" item is the one the last build added

    std::unique_ptr<tav::PgConnection> main_, backup_;
    std::unique_ptr<tav::SqliteDatabase> local_;
    ServerSettings mainSettings_, backupSettings_;
    QString localDataSource_, localDb_, localUser_, localPsw_;
    bool mainDown_ = false, backupDown_ = false, connected_ = false;
    EnumServerMode mode_ = SingleServer;
    qint16 timeout_ = 15;
    QVariant loaded_; // LoadBO's cached value
    QHash<const tav::PgConnection*, int> appliedTimeouts_;
};

// The component's form of a failure: the server's connection failures and time-out take the
// numbers of the retry rule.
tav::ErrorInfo componentError(tav::ErrorInfo e, const tav::PgConnection* c);
bool isConnectionFailure(long number);
tav::ErrorInfo errorOf(long number, const QString& description);
QString textOf(const QVariant& v, tav::ErrorInfo* error);

} // namespace pelvan
