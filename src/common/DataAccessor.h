#pragma once
// The data-access object the whole program shares: one server connection, opened before every
// statement or procedure call and closed right after, and one per-run working database that lives
// as long as the object.

#include "DataSet.h"
#include "LocalDataConnection.h"
#include "ServerDataConnection.h"

#include <QString>
#include <QVariantList>
#include <memory>

class DataAccessor
{
public:
    DataAccessor(); // creates and opens the working database
    ~DataAccessor();
    DataAccessor(const DataAccessor&) = delete;
    DataAccessor& operator=(const DataAccessor&) = delete;

    bool CreateLocalTable(const QString& tableName, const tav::RecordSetPtr& rs);
    QString LocalDatabaseConnectionString() const;
    // *failure: the client library's words when it could not connect (ServerDataConnection).
    int InitConnection(const QString& databaseAddress, const QString& userId, const QString& PassWord,
                       const QString& databaseName, QString* failure = nullptr);
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool OpenConnection();
    void CloseConnection();
    // A statement on the working database (isLocal) or, with open and close around it, on the server.
    tav::RecordSetPtr Execute(const QString& sqlString, bool isLocal, const QVariantList& values = {});
    DataSetPtr ExecuteProcedure(const QString& procedureName, const QVariantList& params);
    tav::RecordSetPtr ExecuteProcedureOnly(const QString& procedureName, const QVariantList& params);
    void ExecuteProcedureNoResult(const QString& procedureName, const QVariantList& params);
    // Last result on the connection in its present state: the caller opens and closes around it.
    tav::RecordSetPtr ExecuteProcedureRS(const QString& procedureName, const QVariantList& param);

    ServerDataConnection& Server() { return server_; }
    LocalDataConnection& Local() { return local_; }

private:
    void InitLocalDatabase();
    ServerDataConnection server_;
    LocalDataConnection local_;
};

// The program's one data-access object, created on first use.
std::shared_ptr<DataAccessor> SharedDataAccessor();
// Released when the connection settings change or the program restarts itself; the next use
// creates a new one with a new working database.
void ReleaseSharedDataAccessor();
