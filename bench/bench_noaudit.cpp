// The login itself (sp_user_login: a right password, and a wrong one, which is recorded apart from the
// caller's transaction) and the home page's unchecked bills at login (sp_noAudit_Get) on the demo chain
// with nothing to audit: target under 20 ms. "first" is the call on a new connection, as the first call
// after a login is (a login empties the pool); "again" is the call on a connection that already answered
// it once. The test templates hash passwords at the lowest bcrypt cost, so the login figures are what the
// server adds to the hash.

#include "PgConnection.h"
#include "TestDb.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::median;

// The median milliseconds of sp_user_login on one connection without a session: `runs` right passwords
// of E0001, and as many wrong ones spread over E0002 to E0009 (four each, below the hold).
bool timeLogins(const QString& db, int runs, double* right, double* wrong)
{
    auto c = testdb::clientConnection(db, QString());
    if (!c)
        return false;
    const QString sql = QStringLiteral("select password_ok from sp_user_login($1, $2, 'bench')");
    std::vector<double> ok, bad;
    // the right ones first: a wrong one starts a server process of its own, which should not weigh on them
    for (const bool good : {true, false}) {
        for (int i = 0; i < runs; ++i) {
            const QString user = good ? QStringLiteral("E0001") : QStringLiteral("E%1").arg(2 + i / 4 % 8, 4, 10, QLatin1Char('0'));
            QElapsedTimer t;
            t.start();
            auto r = c->exec(sql, {user, good ? testdb::env().demoPassword : QStringLiteral("wrong%1").arg(i)});
            (good ? ok : bad).push_back(t.nsecsElapsed() / 1e6);
            if (!r.ok || r.rows->value(0, 0).toInt() != (good ? -1 : 0)) {
                std::fprintf(stderr, "login: %s\n", qPrintable(r.ok ? QStringLiteral("unexpected answer") : r.error.description));
                return false;
            }
        }
    }
    *right = median(ok);
    *wrong = median(bad);
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString db = testdb::createDatabase(QStringLiteral("demo"));
    testdb::connectShared(db);
    const QString token = testdb::login(QStringLiteral("E0001"), testdb::env().demoPassword);
    if (token.isEmpty()) {
        std::fprintf(stderr, "cannot log in\n");
        return 1;
    }
    QString sql = QStringLiteral("select * from sp_noaudit_get(datebegindate => $1, dateenddate => $2, operator => $3)");
    QVariantList args{QStringLiteral("-1900"), QDate::currentDate().toString(Qt::ISODate), QStringLiteral("E0001")};
    // another statement to time the same way (no arguments), to see what a first call pays for
    if (argc > 1) {
        sql = QString::fromUtf8(argv[1]);
        args.clear();
    }
    // new connections are noisy (each a new server process): enough of them for a steady median
    const int runs = bench::size(31, 5);
    double right = 0, wrong = 0;
    if (argc <= 1 && !timeLogins(db, runs, &right, &wrong))
        return 1;
    std::vector<double> first, again;
    for (int run = 0; run < runs; ++run) {
        auto c = testdb::clientConnection(db, token);
        if (!c) {
            std::fprintf(stderr, "cannot connect\n");
            return 1;
        }
        for (int i = 0; i < 4; ++i) {
            QElapsedTimer t;
            t.start();
            auto r = c->exec(sql, args);
            const double ms = t.nsecsElapsed() / 1e6;
            if (!r.ok) {
                std::fprintf(stderr, "call: %s\n", qPrintable(r.error.description));
                return 1;
            }
            (i == 0 ? first : again).push_back(ms);
        }
    }
    if (argc <= 1)
        std::printf("login, %d attempts each, median ms: right password %.1f   wrong password %.1f\n", runs, right, wrong);
    std::printf("unchecked bills of the home page, demo chain, nothing to audit, %d connections, median ms\n", runs);
    std::sort(first.begin(), first.end());
    std::printf("  first call on a connection %.1f (quartiles %.1f to %.1f)   again %.1f   target < 20\n",
                median(first), first[first.size() / 4], first[first.size() * 3 / 4], median(again));
    return 0;
}
