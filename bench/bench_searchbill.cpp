// The bill search (sp_search_bill_query) on goods receipts: 100,000 receipts of two lines each in
// eight shops from twenty suppliers; target under 100 ms at the server for a search with two
// conditions. "server" runs the call and moves through its result on the server (nothing is sent);
// "client" is the whole call through the client's data layer, rows read into a record set.

#include "BenchSupport.h"
#include "DataAccessor.h"
#include "DataSet.h"
#include "ErrorState.h"
#include "PgConnection.h"
#include "TestDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

namespace {

// {ROWS} stands in both the receipts and their lines, so the two inserts cover the same bill
// numbers. Receipt 50 is RK00000050 of 2025-02-20, shop D020103, supplier S11, marked 加急 and with
// check_status 0. Its lines are B0000000101 and B0000000102; i * 2 + s keeps the serials of
// different receipts apart. The closing analyze gives the planner statistics for the new rows.
const char* const kReceipts = R"SQL(
set role tavaro_owner;
insert into tbDeptLevel (level_no, level_name, parent_level_no, seq_no) values ('D02', '华南', 'Root1', 2),
  ('D0201', '广州', 'D02', 1);
insert into tbDept (dept_no, dept_name, dept_level, dept_level1, seq_no)
select 'D0201' || lpad(i::text, 2, '0'), '门店' || i, 'D0201', 'D02', i from generate_series(1, 8) i;
insert into tbcustomer (cust_no, cust_name, cust_kind_no)
select 'S' || lpad(i::text, 2, '0'), '供应商' || i, '01' from generate_series(1, 20) i;
insert into tbGoodsIn (bill_no, bill_date, dept_no, supplier_no, remark, check_status, create_man, create_date)
select 'RK' || lpad(i::text, 8, '0'), timestamp '2025-01-01 09:00' + (i % 365) * interval '1 day',
       'D0201' || lpad((1 + i % 8)::text, 2, '0'), 'S' || lpad((1 + i % 20)::text, 2, '0'),
       case when i % 50 = 0 then '加急' else '' end, (i % 2)::smallint, 'ADMIN', localtimestamp(0)
  from generate_series(1, {ROWS}) i;
insert into tbGoodsIn_dtl (bill_no, seq_no, ser_no, goods_id, goods_name, qty, wgt, label_prc)
select 'RK' || lpad(i::text, 8, '0'), s, 'B' || lpad((i * 2 + s)::text, 10, '0'), 'AUR001', '足金戒指', 1, 3.5, 1999
  from generate_series(1, {ROWS}) i cross join generate_series(1, 2) s;
analyze tbGoodsIn;
analyze tbGoodsIn_dtl;
)SQL";

// One condition as an element of the search document. Only the operator is escaped, as >= would
// put a markup character into the attribute; field, value and relation go in as they are and must
// hold no quotes or markup. The relation is left empty for the first condition and says how a
// later one is joined.
QString condition(const QString& field, const QString& op, const QString& value, const QString& relation = {})
{
    return QStringLiteral("<DETAIL field=\"%1\" operator=\"%2\" value=\"%3\" relation=\"%4\" ></DETAIL>\r\n")
        .arg(field, op.toHtmlEscaped(), value, relation);
}

QString document(const QString& rows)
{
    return QStringLiteral("<ROOT>\r\n") + rows + QStringLiteral("</ROOT>");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QString db;
    const QString token = bench::openBenchDatabase(QString::fromUtf8(kReceipts).replace(QStringLiteral("{ROWS}"), QString::number(bench::size(100000, 5000))), &db);
    // Without a token no connection is tried, and both failures end in the same branch below.
    auto server = token.isEmpty() ? nullptr : testdb::clientConnection(db, token);
    if (!server) {
        std::fprintf(stderr, "cannot connect\n");
        return 1;
    }
    struct Case
    {
        const char* name;
        QString consql;
    };
    // The searches differ in how much they keep. Of 100,000 receipts, S07 has 5,000, which the
    // date then narrows. The or in the second widens one shop's eighth of the receipts by every
    // fiftieth one, those with the remark. The third joins a like on the bill number with a status
    // that half the receipts have.
    const std::vector<Case> cases = {
        {"supplier and date", document(condition(QStringLiteral("supplier_no"), QStringLiteral("="), QStringLiteral("S07"))
                                       + condition(QStringLiteral("bill_date"), QStringLiteral(">="),
                                                   QStringLiteral("2025-10-01"), QStringLiteral("and")))},
        {"shop or remark", document(condition(QStringLiteral("dept_no"), QStringLiteral("="), QStringLiteral("D020103"))
                                    + condition(QStringLiteral("remark"), QStringLiteral("like"), QStringLiteral("加急"),
                                                QStringLiteral("or")))},
        {"bill no like", document(condition(QStringLiteral("bill_no"), QStringLiteral("like"), QStringLiteral("0999"))
                                  + condition(QStringLiteral("check_status"), QStringLiteral("="), QStringLiteral("1"),
                                              QStringLiteral("and")))},
    };
    // Names and values alternate; consql is appended as one more pair for each case.
    const QVariantList fixed{QStringLiteral("modelNo"), QStringLiteral("frmGoodsIn"), QStringLiteral("emplno"), QString(),
                             QStringLiteral("viewName"), QStringLiteral("tbGoodsIn_search")};
    // The call on the server alone: the function opens its cursors, MOVE runs the result's query
    // to its end without sending a row.
    auto serverCall = [&server](const QString& consql) -> bool {
        // The cursors live only as long as their transaction, so the call and the MOVE must share
        // one.
        if (!server->exec(QStringLiteral("begin")).ok)
            return false;
        const auto cursors = server->exec(
            QStringLiteral("select * from sp_search_bill_query(modelno => 'frmGoodsIn', emplno => '', "
                           "viewname => 'tbGoodsIn_search', consql => $1)"),
            {consql});
        // The name of the result cursor is in the second row, so the count is tested before that
        // row is read.
        bool ok = cursors.ok && cursors.rows && cursors.rows->count() == 2;
        if (ok) {
            const QString result = cursors.rows->value(1, 0).toString();
            // The name is quoted because generated cursor names can contain spaces and angle
            // brackets.
            ok = server->exec(QStringLiteral("move all in \"%1\"").arg(result)).ok;
        }
        // Runs after a failed call or MOVE as well: PostgreSQL then rolls back, and the connection
        // is free for the next begin.
        server->exec(QStringLiteral("commit"));
        return ok;
    };
    const int runs = bench::size(15, 3);
    std::printf("bill search on goods receipts, 100,000 receipts of 2 lines, median of %d calls, ms (target < 100)\n",
                runs);
    for (const Case& c : cases) {
        std::vector<double> atServer;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer t;
            t.start();
            if (!serverCall(c.consql)) {
                std::fprintf(stderr, "server call failed\n");
                return 1;
            }
            // The server figure includes the round trips for begin, the call, MOVE and commit.
            atServer.push_back(bench::ms(t));
        }
        std::vector<double> times;
        int rows = 0;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer t;
            t.start();
            const DataSetPtr ds = SharedDataAccessor()->ExecuteProcedure(
                QStringLiteral("sp_search_bill_query"), fixed + QVariantList{QStringLiteral("consql"), c.consql});
            // Read before the result is looked at, so the error check and the row count stay out
            // of the client time.
            times.push_back(bench::ms(t));
            if (!ds) {
                std::fprintf(stderr, "search: %s\n", qPrintable(tav::Err::current().description));
                return 1;
            }
            rows = ds->GetResult(QStringLiteral("result"))->count();
        }
        std::printf("  %-18s %5d rows   server %7.1f   client %7.1f\n", c.name, rows, bench::median(atServer),
                    bench::median(times));
    }
    return 0;
}
