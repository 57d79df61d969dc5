// The database component: (a) its request against the main program's procedure call on the same
// function (1 header row + 100 detail rows, two named results), each on a connection it keeps open;
// (b) a record set of 10,000 rows x 20 columns copied into a local table.   scripts/bench bench_pelvan

#include "BenchSupport.h"
#include "ComponentRegistry.h"
#include "DbCore.h"
#include "Decimal.h"
#include "ServerDataConnection.h"
#include "TestDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

// Times two separate things in one run and prints one line for each. First it loads the fixture,
// registers the component and opens two connections; two closures then make the same call over
// each route and are timed in alternating rounds, which end as a ratio of medians. After that a
// record set is built once in memory and handed five times to a second component instance that
// works on a local file. A setup failure ends the run with exit code 1.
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
    // The variable names a file inside tmp, which goes away with the directory at exit. It has to
    // be in place before the registry calls below can look at it.
    qputenv("TAVARO_COMPONENTS", (tmp.path() + QStringLiteral("/components.conf")).toUtf8());
    if (!tav::components::runRegistrationEntry(QStringLiteral(PELVAN_LIBRARY), QStringLiteral("tavaro_pelvan_register"),
                                               &err)) {
        std::fprintf(stderr, "register: %s\n", qPrintable(err));
        return 1;
    }
    auto core = tav::components::create<pelvan::DbCore>(QStringLiteral("Pelvan.DbCore"), &err);
    // Init answers 1 for success, hence the comparison. The null test stands first, so Init is
    // reached only on an object that was created.
    if (!core || core->Init(db, testdb::env().clientUser, testdb::env().clientPassword, testdb::serverAddress()) != 1) {
        std::fprintf(stderr, "DbCore: %s\n", qPrintable(err));
        return 1;
    }
    ServerDataConnection landed;
    if (landed.InitConnection(testdb::serverAddress(), testdb::env().clientUser, testdb::env().clientPassword, db) != 1)
        return 1;

    int rows = 0;
    // The same core serves each call, so Clear comes before the name and parameter of the next
    // request are set. The closure's int argument is not used.
    auto request = [&](int) {
        core->Clear();
        core->setQueryName(QStringLiteral("sp_t_named"));
        core->AddItem(QStringLiteral("operator"), QStringLiteral("bench"));
        core->Request();
        rows = core->GetResult(QStringLiteral("main"))->count() + core->GetResult(QStringLiteral("Grid"))->count();
    };
    auto procedure = [&](int) {
        auto ds = landed.ExecuteProcedure(QStringLiteral("sp_t_named"), {QStringLiteral("operator"), QStringLiteral("bench")});
        // Both closures write the one rows variable and this one runs last, so the printed count
        // comes from here: 1 + 100 = 101, or -1 when the call gave no data set.
        rows = ds ? ds->GetResult(QStringLiteral("main"))->count() + ds->GetResult(QStringLiteral("Grid"))->count() : -1;
    };
    // alternate rounds, so that a busy machine weighs on both alike
    std::vector<double> ours, theirs;
    for (int round = 0; round < 5; ++round) {
        // The 20 calls warm up the route and their median is dropped; only the 200 that follow are
        // kept.
        bench::medianMs(20, request);
        ours.push_back(bench::medianMs(200, request));
        bench::medianMs(20, procedure);
        theirs.push_back(bench::medianMs(200, procedure));
    }
    // Medians of the five round medians. A ratio above 1 means the component is slower: 1.05 is
    // five percent slower and still within the target.
    const double a = bench::median(ours), b = bench::median(theirs);
    std::printf("(a) request of 1 + 100 rows (%d rows): DbCore.Request %.3f ms, ExecuteProcedure %.3f ms, ratio %.2f "
                "(target <= 1.10)\n",
                rows, a, b, a / b);

    // (b) text, exact amounts, integers and dates, five of each
    QVector<tav::FieldInfo> fields;
    for (int c = 0; c < 20; ++c) {
        const tav::FieldType types[] = {tav::FieldType::Text, tav::FieldType::Numeric, tav::FieldType::Integer,
                                        tav::FieldType::DateTime};
        fields.append({QStringLiteral("f%1").arg(c), types[c % 4], -1, 18, 4});
    }
    auto rs = tav::RecordSet::create(fields);
    const QDateTime day(QDate(2026, 12, 14), QTime(10, 0));
    for (int r = 0; r < 10000; ++r) {
        QVector<QVariant> row;
        for (int c = 0; c < 20; ++c) {
            switch (c % 4) {
            case 0: row << QStringLiteral("SER%1-%2").arg(r).arg(c); break;
            // The column number becomes a four-digit fraction: r = 12, c = 5 gives 12.0005.
            // Without the zero padding it would read 12.5.
            case 1: row << tav::Decimal::parse(QStringLiteral("%1.%2").arg(r).arg(c % 10000, 4, 10, QChar(u'0')))->toVariant(); break;
            case 2: row << r * c; break;
            default: row << day.addSecs(r); break;
            }
        }
        rs->addRow(row);
    }
    const QString localPath = tmp.path() + QStringLiteral("/local.db");
    // The temporary QFile closes at the end of this statement, leaving an empty file at the path
    // before Init is given it.
    QFile(localPath).open(QIODevice::WriteOnly);
    auto local = tav::components::create<pelvan::DbCore>(QStringLiteral("Pelvan.DbCore"), &err);
    if (local->Init(QString(), QString(), QString(), QString(), localPath) != 1)
        return 1;
    std::vector<double> copies;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        // Each pass uses the same table name, so from the second pass on the call meets the table
        // left by the one before.
        if (!local->CreatLocalTable(QStringLiteral("copy"), rs))
            return 1;
        copies.push_back(bench::ms(t));
    }
    std::printf("(b) CreatLocalTable of 10,000 rows x 20 columns: %.0f ms (median of 5; target < 1000)\n",
                bench::median(copies));
    return 0;
}
