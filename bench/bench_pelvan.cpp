// The database component's request against the main program's procedure call on the same function
// (1 header row + 100 detail rows, two named results), each on a connection it keeps open:
//   scripts/bench bench_pelvan

#include "BenchSupport.h"
#include "ComponentRegistry.h"
#include "DbCore.h"
#include "ServerDataConnection.h"
#include "TestDb.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString db = testdb::createDatabase();
    QString err;
    if (!testdb::superFile(db, QStringLiteral("tests/common/fixtures_protocol.sql"), &err)) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(err));
        return 1;
    }
    QTemporaryDir tmp;
    qputenv("TAVARO_COMPONENTS", (tmp.path() + QStringLiteral("/components.conf")).toUtf8());
    if (!tav::components::runRegistrationEntry(QStringLiteral(PELVAN_LIBRARY), QStringLiteral("tavaro_pelvan_register"),
                                               &err)) {
        std::fprintf(stderr, "register: %s\n", qPrintable(err));
        return 1;
    }
    auto core = tav::components::create<pelvan::DbCore>(QStringLiteral("Pelvan.DbCore"), &err);
    if (!core || core->Init(db, testdb::env().clientUser, testdb::env().clientPassword, testdb::serverAddress()) != 1) {
        std::fprintf(stderr, "DbCore: %s\n", qPrintable(err));
        return 1;
    }
    ServerDataConnection landed;
    if (landed.InitConnection(testdb::serverAddress(), testdb::env().clientUser, testdb::env().clientPassword, db) != 1)
        return 1;

    int rows = 0;
    auto request = [&](int) {
        core->Clear();
        core->setQueryName(QStringLiteral("sp_t_named"));
        core->AddItem(QStringLiteral("operator"), QStringLiteral("bench"));
        core->Request();
        rows = core->GetResult(QStringLiteral("main"))->count() + core->GetResult(QStringLiteral("Grid"))->count();
    };
    auto procedure = [&](int) {
        auto ds = landed.ExecuteProcedure(QStringLiteral("sp_t_named"), {QStringLiteral("operator"), QStringLiteral("bench")});
        rows = ds ? ds->GetResult(QStringLiteral("main"))->count() + ds->GetResult(QStringLiteral("Grid"))->count() : -1;
    };
    // alternate rounds, so that a busy machine weighs on both alike
    std::vector<double> ours, theirs;
    for (int round = 0; round < 5; ++round) {
        bench::medianMs(20, request);
        ours.push_back(bench::medianMs(200, request));
        bench::medianMs(20, procedure);
        theirs.push_back(bench::medianMs(200, procedure));
    }
    const double a = bench::median(ours), b = bench::median(theirs);
    std::printf("request of 1 + 100 rows (%d rows): DbCore.Request %.3f ms, ExecuteProcedure %.3f ms, ratio %.2f "
                "(target <= 1.10)\n",
                rows, a, b, a / b);
    return 0;
}
