/*
 * Routes each database call to one of two connections: the working database, opened at
 * construction and closed in the destructor, or the server. Server statements and procedure calls
 * open and close the connection around themselves, except ExecuteProcedureRS, which uses it as it
 * finds it. SharedDataAccessor builds the object on first use, so that first call also clears
 * stale files and picks the working database's name.
 */
#include "DataAccessor.h"

#include <QTime>
#include <cfenv>
#include <cmath>
#include <random>

namespace {
std::shared_ptr<DataAccessor>& shared()
{
    static std::shared_ptr<DataAccessor> p;
    return p;
}

// The working database is named by a whole number from the time of day and a generator that the
// program never seeds; a name whose file exists already is drawn again.
QString nextWorkingName()
{
    // Static, so that a second call in the same millisecond moves on to the next number; a
    // generator rebuilt on each call would repeat the refused name.
    static std::minstd_rand generator;
    const float r = std::generate_canonical<float, 24>(generator);
    const QTime now = QTime::currentTime();
    const float t = static_cast<float>(now.msecsSinceStartOfDay()) / 1000.0f;
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    // At 10:00:00 with r = 0.25 this gives 36000 * 0.25 * 10000 = 90000000. llrint follows the
    // current rounding mode, so round-to-nearest is set for this line and the former mode restored
    // after it.
    const long long n = std::llrint(t * r * 10000.0f);
    std::fesetround(saved);
    return QString::number(n);
}
} // namespace

DataAccessor::DataAccessor() { InitLocalDatabase(); }

DataAccessor::~DataAccessor()
{
    local_.CloseConnection();
    server_.CloseConnection();
}

void DataAccessor::InitLocalDatabase()
{
    // the files that runs ended by a signal or a crash could not remove are removed by the next start
    LocalDataConnection::RemoveStaleWorkingFiles();
    // A refused name is drawn again, at most 1000 times, so a folder that accepts no name cannot
    // hold the start-up in an endless loop.
    for (int attempt = 0; attempt < 1000; ++attempt)
        if (local_.InitLocalConnection(nextWorkingName(), true))
            break;
    local_.OpenConnection();
}

bool DataAccessor::CreateLocalTable(const QString& tableName, const tav::RecordSetPtr& rs)
{
    return local_.CreateLocalTable(tableName, rs);
}

QString DataAccessor::LocalDatabaseConnectionString() const { return local_.ConnectionString(); }

int DataAccessor::InitConnection(const QString& databaseAddress, const QString& userId, const QString& PassWord,
                                 const QString& databaseName, QString* failure)
{
    return server_.InitConnection(databaseAddress, userId, PassWord, databaseName, failure);
}

void DataAccessor::BeginTrans() { server_.BeginTrans(); }
void DataAccessor::CommitTrans() { server_.CommitTrans(); }
void DataAccessor::RollbackTrans() { server_.RollbackTrans(); }
bool DataAccessor::OpenConnection() { return server_.OpenConnection(); }
void DataAccessor::CloseConnection() { server_.CloseConnection(); }

tav::RecordSetPtr DataAccessor::Execute(const QString& sqlString, bool isLocal, const QVariantList& values)
{
    if (isLocal)
        return local_.Execute(sqlString, values);
    server_.OpenConnection(); // a closed connection shows its notice; the statement then reports its own failure
    auto rs = server_.Execute(sqlString, values);
    server_.CloseConnection();
    return rs;
}

DataSetPtr DataAccessor::ExecuteProcedure(const QString& procedureName, const QVariantList& params)
{
    // Without a connection the procedure is not called and the caller gets nullptr, whereas
    // Execute goes on and lets the statement report the failure.
    if (!server_.OpenConnection())
        return nullptr;
    auto ds = server_.ExecuteProcedure(procedureName, params);
    server_.CloseConnection();
    return ds;
}

tav::RecordSetPtr DataAccessor::ExecuteProcedureOnly(const QString& procedureName, const QVariantList& params)
{
    if (!server_.OpenConnection())
        return nullptr;
    auto rs = server_.ExecuteProcedureRS(procedureName, params);
    server_.CloseConnection();
    return rs;
}

void DataAccessor::ExecuteProcedureNoResult(const QString& procedureName, const QVariantList& params)
{
    if (!server_.OpenConnection())
        return;
    server_.ExecuteProcedureNoResult(procedureName, params);
    server_.CloseConnection();
}

tav::RecordSetPtr DataAccessor::ExecuteProcedureRS(const QString& procedureName, const QVariantList& param)
{
    QVariantList copy = param.size() - 1 <= 0 ? QVariantList{QVariant()} : param;
    return server_.ExecuteProcedureRS(procedureName, copy);
}

std::shared_ptr<DataAccessor> SharedDataAccessor()
{
    if (!shared())
        shared() = std::make_shared<DataAccessor>();
    return shared();
}

// Drops only this reference: code still holding the pointer keeps the old object alive, while the
// next SharedDataAccessor call builds another.
void ReleaseSharedDataAccessor() { shared().reset(); }
