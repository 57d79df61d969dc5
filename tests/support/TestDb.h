#pragma once
// Test access to the throw-away PostgreSQL of the test run (started by the CTest fixture):
// fresh database copies, superuser statements for setting up fixtures, and the client's own
// data layer connected as the client role, the way the program connects.

#include "StatementResult.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantList>
#include <memory>
#include <vector>

namespace tav {
class PgConnection;
}

namespace testdb {

struct Env
{
    QString socketDir;
    int port = 0;
    QString clientUser, clientPassword;
    QString adminPassword, demoPassword;
    QString templates;
};

const Env& env();
// Server address as the connection file writes it ("127.0.0.1,<port>").
QString serverAddress();

// A new database copied from a template ("seed" or "demo"); its name.
QString createDatabase(const QString& templateName = QStringLiteral("seed"));
// A new database copied from another database of this program: cases that each need a fresh database
// with the same fixture build the fixture once, in a database of their own made by createDatabase, and
// take a copy of it per case. Nothing may be connected to the source while it is copied (the superuser
// session superExec keeps on it is closed here; set it up with superExec, superScript or superFile, not
// through the client's session). Its name.
QString copyDatabase(const QString& source);
// A statement as the cluster superuser (for fixtures only); fails the test on error unless allowed.
tav::StatementResult superExec(const QString& database, const QString& sql, const QVariantList& values = {});
// The first value of a superuser statement's first row; invalid when it gives no row or fails (the
// error is printed).
QVariant superValue(const QString& database, const QString& sql, const QVariantList& values = {});
// A connection of the cluster superuser that stays open (a fixture holding a lock across calls).
std::unique_ptr<tav::PgConnection> superConnection(const QString& database);
// Runs a whole SQL script as superuser; a failure gives false and the error text in *error.
bool superScript(const QString& database, const QString& sql, QString* error = nullptr);
// Runs a SQL file of the source tree (path relative to the repository root) as superuser.
bool superFile(const QString& database, const QString& relativePath, QString* error = nullptr);

// The client's session (TestSession.cpp; the database tests link it).
// Starts the shared data-access object afresh (new working database), without a session,
// connected as the client role to `database`. Returns InitConnection's state.
int connectShared(const QString& database);
// The same, connected as a workstation login of its own (scripts/workstation), as that till connects.
int connectShared(const QString& database, const QString& user, const QString& password);
// Logs in through sp_user_login on the shared data-access object and makes the token the session
// of every later connection. Returns the token, empty when refused.
QString login(const QString& user = QStringLiteral("ADMIN"), const QString& password = {});
// Forgets the session: later connections carry no token.
void logout();

// A connection of the client role to `database` carrying session `token`, as one workstation holds it;
// nullptr when it cannot connect.
std::unique_ptr<tav::PgConnection> clientConnection(const QString& database, const QString& token);
// Runs each call at the same moment on a client connection of its own (workstations saving or
// checking at once); the results in the order of the calls.
struct Call
{
    QString token;
    QString sql;
    QVariantList values;
};
std::vector<tav::StatementResult> concurrently(const QString& database, const std::vector<Call>& calls);

// Path of a file in the source tree.
QString sourcePath(const QString& relativePath);

// Runs scripts/workstation as the server's administrator runs it, with the cluster superuser's
// connection, `input` on its standard input (a password, or nothing: the script generates one) and
// `environment` added to the test's own (PGDATABASE a template's unless it names another). Its exit code (-1 when it did not end), what it printed on
// *out and on *err.
int workstation(const QStringList& args, const QString& input = {}, QString* out = nullptr, QString* err = nullptr,
                const QMap<QString, QString>& environment = {});

// A request document as the client's grids send it: one DETAIL element a row, one attribute a cell,
// the values escaped for an attribute.
using DocRow = QMap<QString, QString>;
QString xmlEscape(QString value);
QString requestDoc(const QList<DocRow>& rows);

} // namespace testdb
