#include "TestDb.h"

#include "EntryBehaviour.h"
#include "PgConnection.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <atomic>
#include <libpq-fe.h>
#include <thread>
#include <unistd.h>

namespace {
// Every test program's application gets the program's own start-up feel (Enter moves on, the focus
// colour, combos keeping their code), so windows are tested as the user meets them.
void prepareTestApplication()
{
    tav::prepareApplication();
}
} // namespace
Q_COREAPP_STARTUP_FUNCTION(prepareTestApplication)

namespace testdb {
namespace {

tav::PgSettings superSettings(const QString& database)
{
    tav::PgSettings s;
    s.host = env().socketDir;
    s.port = env().port;
    s.user = QStringLiteral("postgres");
    s.database = database;
    return s;
}

} // namespace

const Env& env()
{
    static const Env e = [] {
        Env out;
        // TAVARO_TESTDB_ENV lets the bench program use a cluster of its own
        const QString path = qEnvironmentVariableIsSet("TAVARO_TESTDB_ENV") ? qEnvironmentVariable("TAVARO_TESTDB_ENV")
                                                                             : QStringLiteral(TAVARO_TESTDB_DIR "/env");
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            qFatal("test database environment %s is missing: run the tests through ctest", qPrintable(path));
        for (const QByteArray& line : f.readAll().split('\n')) {
            const int eq = line.indexOf('=');
            if (eq <= 0)
                continue;
            const QByteArray k = line.left(eq);
            const QString v = QString::fromUtf8(line.mid(eq + 1)).trimmed();
            if (k == "PGHOST") out.socketDir = v;
            else if (k == "PGPORT") out.port = v.toInt();
            else if (k == "CLIENT_USER") out.clientUser = v;
            else if (k == "CLIENT_PASSWORD") out.clientPassword = v;
            else if (k == "ADMIN_PASSWORD") out.adminPassword = v;
            else if (k == "DEMO_PASSWORD") out.demoPassword = v;
            else if (k == "TEMPLATES") out.templates = v;
        }
        return out;
    }();
    return e;
}

QString serverAddress() { return QStringLiteral("127.0.0.1,%1").arg(env().port); }

namespace {

// The superuser session of superExec, kept for the database it last ran in (superSession below).
thread_local QString superSessionDatabase;
thread_local std::unique_ptr<tav::PgConnection> superSessionConnection;

QString copyOf(const QString& source)
{
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("t_%1_%2").arg(::getpid()).arg(++counter);
    auto c = tav::PgConnection::connect(superSettings(QStringLiteral("postgres")));
    if (!c)
        qFatal("cannot reach the test cluster");
    // names are ours, never input; a file copy of the template is three times quicker than the default
    // WAL-logged copy, and the throw-away cluster needs no crash safety
    const auto r = c->exec(QStringLiteral("create database %1 template %2 strategy file_copy").arg(name, source));
    if (!r.ok)
        qFatal("create database failed: %s", qPrintable(r.error.description));
    return name;
}

} // namespace

QString createDatabase(const QString& templateName)
{
    const QString tpl = QStringLiteral("tavaro_tpl_") + templateName;
    if (!env().templates.split(u' ').contains(tpl))
        qFatal("template %s was not built", qPrintable(tpl));
    return copyOf(tpl);
}

QString copyDatabase(const QString& source)
{
    // a database is copied only while nobody is connected to it
    if (superSessionConnection && superSessionDatabase == source)
        superSessionConnection.reset();
    return copyOf(source);
}

namespace {
// The superuser statements of a test program (its fixtures and checks, hundreds in some programs) share a
// session, kept for the database they last ran in: a session of its own for each cost the server a new
// process and catalogue cache every time, a good part of a database test's time. One database at a time,
// so a program that makes many databases holds no more connections than before.
tav::PgConnection* superSession(const QString& database, bool fresh, tav::ErrorInfo* err)
{
    auto& session = superSessionConnection;
    if (session && (fresh || superSessionDatabase != database || !session->isOk() || session->inTransaction()))
        session.reset();
    if (!session) {
        session = tav::PgConnection::connect(superSettings(database), err);
        superSessionDatabase = database;
    }
    return session.get();
}
} // namespace

tav::StatementResult superExec(const QString& database, const QString& sql, const QVariantList& values)
{
    tav::StatementResult r;
    for (bool fresh : {false, true}) {
        tav::ErrorInfo err;
        auto* c = superSession(database, fresh, &err);
        if (!c) {
            r = {};
            r.error = err;
            qWarning("superuser connection to %s failed: %s", qPrintable(database), qPrintable(err.description));
            return r;
        }
        r = c->exec(sql, values);
        // a session the test ended from the server side fails its next statement before running it
        if (r.ok || c->isOk())
            break;
    }
    // a set-up statement that fails must show in the log, whether or not the caller looks at ok
    if (!r.ok)
        qWarning("superuser statement failed: %s\n  in: %s", qPrintable(r.error.description),
                 qPrintable(sql.simplified().left(300)));
    return r;
}

QVariant superValue(const QString& database, const QString& sql, const QVariantList& values)
{
    const auto r = superExec(database, sql, values);
    return r.ok && r.rows && r.rows->count() ? r.rows->value(0, 0) : QVariant();
}

std::unique_ptr<tav::PgConnection> superConnection(const QString& database)
{
    return tav::PgConnection::connect(superSettings(database));
}

std::unique_ptr<tav::PgConnection> clientConnection(const QString& database, const QString& token)
{
    auto s = tav::PgSettings::fromAddress(serverAddress(), env().clientUser, env().clientPassword, database);
    s.sessionToken = token;
    return tav::PgConnection::connect(s);
}

std::vector<tav::StatementResult> concurrently(const QString& database, const std::vector<Call>& calls)
{
    std::vector<tav::StatementResult> out(calls.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < calls.size(); ++i)
        threads.emplace_back([&, i] {
            if (auto c = clientConnection(database, calls[i].token))
                out[i] = c->exec(calls[i].sql, calls[i].values);
            else
                out[i].error.description = QStringLiteral("cannot connect");
        });
    for (auto& t : threads)
        t.join();
    return out;
}

bool superScript(const QString& database, const QString& sql, QString* error)
{
    // A script may hold several statements: libpq's simple protocol runs them in one go.
    tav::PgSettings s = superSettings(database);
    const QByteArray conninfo = QStringLiteral("host=%1 port=%2 user=postgres dbname=%3")
                                    .arg(s.host).arg(s.port).arg(database).toUtf8();
    PGconn* c = PQconnectdb(conninfo.constData());
    bool ok = PQstatus(c) == CONNECTION_OK;
    if (ok) {
        PGresult* r = PQexec(c, sql.toUtf8().constData());
        const auto st = PQresultStatus(r);
        ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY;
        if (!ok && error)
            *error = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
    } else if (error) {
        *error = QString::fromUtf8(PQerrorMessage(c));
    }
    PQfinish(c);
    return ok;
}

int workstation(const QStringList& args, const QString& input, QString* out, QString* err,
                const QMap<QString, QString>& environment)
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("PGHOST"), env().socketDir);
    e.insert(QStringLiteral("PGPORT"), QString::number(env().port));
    e.insert(QStringLiteral("PGUSER"), QStringLiteral("postgres"));
    // The test cluster holds many databases, so the shop's is named, as the administrator of such a
    // server names it: a test's own when it runs the printed line, else a template's (the line's
    // database is then never used).
    e.insert(QStringLiteral("PGDATABASE"), env().templates.section(u' ', 0, 0, QString::SectionSkipEmpty));
    for (auto i = environment.cbegin(); i != environment.cend(); ++i)
        e.insert(i.key(), i.value());
    p.setProcessEnvironment(e);
    p.start(sourcePath(QStringLiteral("scripts/workstation")), args);
    if (!input.isEmpty())
        p.write((input + QLatin1Char('\n')).toUtf8());
    p.closeWriteChannel();
    // the script runs psql a few times: a loaded machine may take its while
    const bool ended = p.waitForFinished(120000);
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput());
    if (err)
        *err = QString::fromUtf8(p.readAllStandardError());
    return ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString sourcePath(const QString& relativePath)
{
    return QStringLiteral(TAVARO_SOURCE_DIR "/") + relativePath;
}

bool superFile(const QString& database, const QString& relativePath, QString* error)
{
    QFile f(sourcePath(relativePath));
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read ") + relativePath;
        return false;
    }
    return superScript(database, QString::fromUtf8(f.readAll()), error);
}

QString xmlEscape(QString value)
{
    return value.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;").replace('"', "&quot;");
}

QString requestDoc(const QList<DocRow>& rows)
{
    QString out = QStringLiteral("<ROOT>\r\n");
    for (const DocRow& row : rows) {
        out += QStringLiteral("<DETAIL\r\n");
        for (auto it = row.begin(); it != row.end(); ++it)
            out += it.key() + QStringLiteral("=\"") + xmlEscape(it.value()) + QStringLiteral("\"\r\n");
        out += QStringLiteral("></DETAIL>\r\n");
    }
    return out + QStringLiteral("</ROOT>");
}

} // namespace testdb
