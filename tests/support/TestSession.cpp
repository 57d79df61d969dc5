// The client's own session for a database test: the shared data-access object connected as the client
// role and logged in, as the program does (declared in TestDb.h). Apart from TestDb.cpp so that the
// tests below src/common do not link it.
#include "TestDb.h"

#include "DataAccessor.h"

namespace testdb {

int connectShared(const QString& database) { return connectShared(database, env().clientUser, env().clientPassword); }

int connectShared(const QString& database, const QString& user, const QString& password)
{
    ReleaseSharedDataAccessor();
    ServerDataConnection::SetSessionToken(QString());
    ServerDataConnection::ForgetProcedures();
    auto da = SharedDataAccessor();
    const int state = da->InitConnection(serverAddress(), user, password, database);
    da->CloseConnection();
    return state;
}

QString login(const QString& user, const QString& password)
{
    auto da = SharedDataAccessor();
    const auto rs = da->ExecuteProcedureOnly(
        QStringLiteral("sp_user_login"),
        {QStringLiteral("user_id"), user, QStringLiteral("password"),
         password.isEmpty() ? env().adminPassword : password, QStringLiteral("workstation"), QStringLiteral("test")});
    if (!rs || rs->count() == 0)
        return {};
    const QString token = rs->value(0, QStringLiteral("session_token")).toString();
    if (!token.isEmpty())
        ServerDataConnection::SetSessionToken(token);
    return token;
}

void logout() { ServerDataConnection::SetSessionToken(QString()); }

} // namespace testdb
