// The bill framework's cost per save, on the goods receipt: a save (sp_GoodsIn_oprt, answer included)
// and a check of receipts of 1, 50, 200 and 2,000 lines (or the line counts given as arguments), the
// fixed part and the part per line of a save (least squares over the counts), and the time to read a
// request document of 500 to 20,000 rows (linear) and to refuse one of 40,000 rows.
//   bench_billsave [lines …] [nodocs]      (nodocs: saves and checks only)
// Targets: a 50-line save under 30 ms at the server, the fixed part under 10 ms, a 200-line save plus
// check under 150 ms, a 40,000-row document refused or read in under a second.
// Server time: the call on an open connection of the client role (the answer's cursors are opened,
// not fetched), median of several runs, each a new receipt with serials of its own on a database that
// holds the stock of the earlier runs.

#include "PgConnection.h"
#include "TestDb.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

namespace {

using bench::median;
using bench::ms;

const char* const kFixture = R"SQL(
-- reading a document alone, as every save reads its grid
create function sp_bench_doc_rows(doc text default null)
returns table (n bigint) language sql stable security definer set search_path = public, pg_temp
as $$ select count(*) from fn_doc_rows($1, 'tbgoodsin_dtl', 'frmGoodsIn', 'unique_id') $$;
grant execute on function sp_bench_doc_rows(text) to tavaro_app;
)SQL";

// n receipt lines with serials of run `tag`.
QString grid(const QString& tag, int n)
{
    return bench::receiptLines(
        n, [&](int i) { return QStringLiteral("%1-%2").arg(tag).arg(i, 5, 10, QLatin1Char('0')); },
        [&](int i) { return QStringLiteral("%1%2").arg(tag).arg(i, 12, 10, QLatin1Char('0')); });
}

// A document of n short rows, as the serial check sends it.
QString serialDoc(int n)
{
    QString out = QStringLiteral("<ROOT>");
    out.reserve(n * 40 + 16);
    for (int i = 1; i <= n; ++i)
        out += QStringLiteral("<DETAIL ser_no=\"P%1\"></DETAIL>").arg(i, 6, 10, QLatin1Char('0'));
    return out + QStringLiteral("</ROOT>");
}

// A document of n lines of six attributes, each keyed by its line key as the receipt's lines are.
QString shortDoc(int n)
{
    QString out = QStringLiteral("<ROOT>");
    out.reserve(n * 140 + 16);
    for (int i = 1; i <= n; ++i)
        out += QStringLiteral("<DETAIL ser_no=\"Q%1\" goods_id=\"GR01\" qty=\"1\" wgt=\"3.060\" cost=\"1,681.20\" "
                              "unique_id=\"Q%1\"></DETAIL>")
                   .arg(i, 6, 10, QLatin1Char('0'));
    return out + QStringLiteral("</ROOT>");
}


struct Timing
{
    int lines = 0;
    double save = 0, check = 0;
    double saveCpu = 0, checkCpu = 0; // the server's processor time
};

int g_run = 0;
bool g_failed = false; // a call that failed or was not refused as it should be

// Median save and check times of `runs` receipts of n lines; false on a failed call.
bool measure(tav::PgConnection& c, const bench::ServerCpu& cpu, int n, int runs, Timing* out)
{
    std::vector<double> save, check, saveCpu, checkCpu;
    for (int r = 0; r < runs; ++r) {
        const QString lines = grid(QStringLiteral("S%1").arg(++g_run), n);
        QElapsedTimer t;
        double cpu0 = cpu.ms();
        t.start();
        // in a transaction, so that the answer's cursors exist and the bill number can be read
        c.exec(QStringLiteral("begin"));
        auto s = c.exec(QStringLiteral("select * from sp_goodsin_oprt(operatemode => $1, keyvalue => $2, "
                                       "operator => $3, main => $4, grid => $5)"),
                        {QStringLiteral("NEW"), QStringLiteral("RK"), QString(), bench::receiptHeader(), lines});
        if (!s.ok) {
            std::fprintf(stderr, "save of %d lines: %s\n", n, qPrintable(s.error.description));
            c.exec(QStringLiteral("rollback"));
            return false;
        }
        auto m = c.exec(QStringLiteral("fetch all from \"%1\"").arg(s.rows->value(1, 0).toString()));
        const QString bill = m.rows->value(0, QStringLiteral("bill_no")).toString();
        c.exec(QStringLiteral("commit"));
        save.push_back(ms(t));
        saveCpu.push_back(cpu.ms() - cpu0);
        cpu0 = cpu.ms();
        t.restart();
        auto k = c.exec(QStringLiteral("select * from sp_goodsin_check(operator => $1, keyvalue => $2, check_value => $3)"),
                        {QString(), bill, 1});
        if (!k.ok) {
            std::fprintf(stderr, "check of %d lines: %s\n", n, qPrintable(k.error.description));
            return false;
        }
        check.push_back(ms(t));
        checkCpu.push_back(cpu.ms() - cpu0);
    }
    *out = {n, median(save), median(check), median(saveCpu), median(checkCpu)};
    return true;
}

// Median time of one statement over `runs` calls; negative when it fails (and `refusal` is empty) or
// when it is not refused with `refusal`.
double timeCall(tav::PgConnection& c, const QString& sql, const QVariantList& values, int runs,
                const QString& refusal = {})
{
    std::vector<double> v;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        auto res = c.exec(sql, values);
        v.push_back(ms(t));
        if (refusal.isEmpty() ? !res.ok : (res.ok || res.error.hint != refusal)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(sql), res.ok ? "not refused" : qPrintable(res.error.description));
            g_failed = true;
            return -1;
        }
    }
    return median(v);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    std::vector<int> counts;
    bool docs = true;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == u"nodocs")
            docs = false;
        else if (const int n = a.toInt(); n > 0)
            counts.push_back(n);
    }
    if (counts.empty())
        counts = {1, 50, 200, 2000};
    // the fixed part needs a second, small count
    if (std::find(counts.begin(), counts.end(), 1) == counts.end())
        counts.insert(counts.begin(), 1);

    const QString db = testdb::createDatabase();
    QString err;
    if (!testdb::superScript(db, bench::receiptFixture() + QString::fromUtf8(kFixture), &err)) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(err));
        return 1;
    }
    testdb::connectShared(db);
    const QString token = testdb::login();
    auto c = token.isEmpty() ? nullptr : testdb::clientConnection(db, token);
    if (!c) {
        std::fprintf(stderr, "cannot log in\n");
        return 1;
    }

    const bench::ServerCpu cpu(*c);
    Timing warm;
    measure(*c, cpu, 10, 3, &warm); // the connection's first calls fill its caches
    std::vector<Timing> rows;
    std::printf("goods receipt save and check at the server, median ms (cpu: the server's processor time)\n");
    std::printf("  %6s %9s %9s %11s %9s %9s\n", "lines", "save", "check", "save+check", "cpu save", "cpu check");
    for (int n : counts) {
        Timing t;
        if (!measure(*c, cpu, n, n >= 1000 ? 3 : 9, &t))
            return 1;
        rows.push_back(t);
        std::printf("  %6d %9.1f %9.1f %11.1f %9.1f %9.1f\n", n, t.save, t.check, t.save + t.check, t.saveCpu,
                    t.checkCpu);
    }
    // save time = fixed + per line × lines, least squares over the counts of real bills (up to 500
    // lines; all counts when fewer than two are that small)
    std::vector<Timing> fit;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(fit), [](const Timing& t) { return t.lines <= 500; });
    if (fit.size() < 2)
        fit = rows;
    const auto line = [&](double Timing::*y, double* perLine) {
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (const auto& t : fit) {
            sx += t.lines;
            sy += t.*y;
            sxx += double(t.lines) * t.lines;
            sxy += t.lines * (t.*y);
        }
        const double k = double(fit.size());
        *perLine = (k * sxy - sx * sy) / (k * sxx - sx * sx);
        return (sy - *perLine * sx) / k;
    };
    double perLine = 0, cpuPerLine = 0;
    const double fixed = line(&Timing::save, &perLine);
    const double cpuFixed = line(&Timing::saveCpu, &cpuPerLine);
    std::printf("  save = %.1f ms fixed + %.3f ms per line   targets: fixed < 10, 50 lines < 30, 200 lines "
                "save+check < 150\n",
                fixed, perLine);
    std::printf("  server cpu of a save = %.1f ms fixed + %.3f ms per line\n", cpuFixed, cpuPerLine);

    if (!docs)
        return 0;
    // reading a document alone: linear in its rows (the size limit raised for the measurement)
    testdb::superExec(db, QStringLiteral("update tbParam set key_value = '100000' where key_id = 'docMaxRows'"));
    testdb::superExec(db, QStringLiteral("update tbParam set key_value = '200' where key_id = 'docMaxMB'"));
    std::printf("reading a document into typed lines, median ms\n");
    const std::vector<int> wide = bench::size(std::vector<int>{500, 2000, 3000}, std::vector<int>{100});
    const std::vector<int> narrow =
        bench::size(std::vector<int>{500, 2000, 5000, 10000, 20000}, std::vector<int>{100, 1000});
    const int serials = bench::size(40000, 6000); // above the default limit of 5,000 rows either way
    for (int n : wide) {
        const double t = timeCall(*c, QStringLiteral("select * from sp_bench_doc_rows($1)"),
                                  {grid(QStringLiteral("R%1").arg(n), n)}, 3);
        std::printf("  %6d rows of 60 attributes %9.1f   %.4f ms a row\n", n, t, t / n);
    }
    for (int n : narrow) {
        const double t =
            timeCall(*c, QStringLiteral("select * from sp_bench_doc_rows($1)"), {shortDoc(n)}, n >= 10000 ? 3 : 5);
        std::printf("  %6d rows of 6 attributes  %9.1f   %.4f ms a row\n", n, t, t / n);
    }
    const double big = timeCall(*c, QStringLiteral("select * from sp_goodsinserno_check(bill_no => '', grid => $1)"),
                                {serialDoc(serials)}, 3);
    std::printf("  serial check of %d rows, limit raised: %.1f ms\n", serials, big);
    testdb::superExec(db, QStringLiteral("update tbParam set key_value = '5000' where key_id = 'docMaxRows'"));
    testdb::superExec(db, QStringLiteral("update tbParam set key_value = '8' where key_id = 'docMaxMB'"));
    const double refused =
        timeCall(*c, QStringLiteral("select * from sp_goodsinserno_check(bill_no => '', grid => $1)"),
                 {serialDoc(serials)}, 5, QStringLiteral("main.document.tooLarge"));
    std::printf("  serial check of %d rows, default limits: refused in %.1f ms   target < 1000\n", serials, refused);
    // the numbers are read by a person; a slow run must not stop the benches after it, a failed call does
    return g_failed ? 1 : 0;
}
