// Saving a coupon batch of 200 ranges while 10,000 ranges of 100 other batches are issued: every range is
// checked against every other batch (target under 300 ms at the server). The new ranges lie in the gaps
// between the issued ones, so each look-up must find that nothing overlaps. "server" is the save on a
// connection of its own, rolled back after each run; "client" the save through the client's data layer as
// the window makes it (each of those batches stays, in gaps of its own).

#include "DataAccessor.h"
#include "DataSet.h"
#include "ErrorState.h"
#include "PgConnection.h"
#include "TestDb.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

const char* const kIssued = R"SQL(
set role tavaro_owner;
update tbRoleRight set allow_autocheck = 0 where role_no = 'ADMIN' and model_no = 'frmCashTicketManage';
insert into tbCashTicketManage (bill_no, dept_no, check_status, check_date)
select 'XJQB' || lpad(b::text, 6, '0'), 'D010101', 1, localtimestamp(0) from generate_series(1, 100) b;
insert into tbCashTicketManage_dept (bill_no, seq_no, selected, dept_no)
select 'XJQB' || lpad(b::text, 6, '0'), 1, -1, 'D010101' from generate_series(1, 100) b;
insert into tbCashTicketManage_dtl (bill_no, seq_no, cash_id_begin, cash_id_end, cash_value, begin_date, end_date, reused)
select 'XJQB' || lpad((1 + i / 100)::text, 6, '0'), 1 + i % 100,
       'Q' || lpad((i * 1000)::text, 8, '0'), 'Q' || lpad((i * 1000 + 99)::text, 8, '0'), 100,
       current_date, current_date + 90, 0
  from generate_series(0, 9999) i;
analyze tbCashTicketManage_dtl;
)SQL";

// 200 ranges of 100 codes in the gaps after issued ranges first + 0 … first + 199 (offset 100 … 900).
QString rangesDoc(int first, int offset)
{
    QString doc = QStringLiteral("<ROOT>\r\n");
    for (int i = 0; i < 200; ++i) {
        const long long low = (first + i) * 1000LL + offset;
        doc += QStringLiteral("<DETAIL\r\nseq_no=\"%1\"\r\ncash_id_begin=\"Q%2\"\r\ncash_id_end=\"Q%3\"\r\ncash_value=\"50\"\r\n"
                              "begin_date=\"2026-01-01\"\r\nend_date=\"2026-12-31\"\r\nreused=\"0\"\r\nremark=\"\"\r\n></DETAIL>\r\n")
                   .arg(i + 1)
                   .arg(low, 8, 10, QLatin1Char('0'))
                   .arg(low + 99, 8, 10, QLatin1Char('0'));
    }
    return doc + QStringLiteral("</ROOT>");
}

const QString kHeader = QStringLiteral("<ROOT><DETAIL\r\nbill_date=\"2026-06-01 10:00:00\"\r\ndept_no=\"D010101\"\r\nremark=\"\"\r\n"
                                       "></DETAIL></ROOT>");
const QString kDepts = QStringLiteral("<ROOT>\r\n<DETAIL\r\nseq_no=\"1\"\r\nselected=\"-1\"\r\ndept_no=\"D010101\"\r\n></DETAIL>\r\n</ROOT>");

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QString db;
    const QString token = bench::openBenchDatabase(QString::fromUtf8(kIssued), &db);
    auto server = token.isEmpty() ? nullptr : testdb::clientConnection(db, token);
    if (!server) {
        std::fprintf(stderr, "cannot connect\n");
        return 1;
    }
    const int runs = 15;
    bool failed = false;
    const double atServer = bench::medianMs(runs, [&](int run) {
        if (!server->exec(QStringLiteral("begin")).ok)
            failed = true;
        const auto r = server->exec(QStringLiteral("select * from sp_cashticketmanage_oprt(operatemode => 'NEW', keyvalue => 'XJQ', "
                                                   "operator => 'ADMIN', main => $1, grid => $2, dept => $3)"),
                                    {kHeader, rangesDoc(run * 200 % 9800, 100), kDepts});
        if (!r.ok) {
            std::fprintf(stderr, "save: %s\n", qPrintable(r.error.description));
            failed = true;
        }
        server->exec(QStringLiteral("rollback"));
    });
    const double throughClient = bench::medianMs(runs, [&](int run) {
        const DataSetPtr ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_CashTicketManage_oprt"),
            {QStringLiteral("operatemode"), QStringLiteral("NEW"), QStringLiteral("keyvalue"), QStringLiteral("XJQ"),
             QStringLiteral("operator"), QStringLiteral("ADMIN"), QStringLiteral("main"), kHeader, QStringLiteral("grid"),
             rangesDoc(run * 200 % 9800, 200), QStringLiteral("dept"), kDepts});
        if (!ds) {
            std::fprintf(stderr, "save: %s\n", qPrintable(tav::Err::current().description));
            failed = true;
        }
    });
    if (failed)
        return 1;
    std::printf("coupon batch of 200 ranges against 10,000 issued ranges, median of %d saves, ms (target < 300 at the server)\n",
                runs);
    std::printf("  server %7.1f   client %7.1f\n", atServer, throughClient);
    return 0;
}
