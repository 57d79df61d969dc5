// The repair-order handling window's query (sp_customerRepairManagement_query) over a year of 20,000
// orders in eight shops: target under 100 ms at the server. "server" runs the call and moves through
// its result on the server (nothing is sent); "client" is the whole call through the client's data
// layer as the window makes it, rows read into a record set. "year" lists every order of the year
// (all departments in scope); "one shop" narrows to one shop; "customer" searches a name in the year.

#include "DataAccessor.h"
#include "DataSet.h"
#include "ErrorState.h"
#include "PgConnection.h"
#include "TestDb.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

namespace {

const char* const kYearOfOrders = R"SQL(
set role tavaro_owner;
insert into tbDeptLevel (level_no, level_name, parent_level_no, seq_no) values ('D02', '华南', 'Root1', 2),
  ('D0201', '广州', 'D02', 1);
insert into tbDept (dept_no, dept_name, dept_level, dept_level1, seq_no)
select 'D0201' || lpad(i::text, 2, '0'), '门店' || i, 'D0201', 'D02', i from generate_series(1, 8) i;
insert into tbcustomer (cust_no, cust_name, cust_kind_no) values ('F1', '金辉工厂', '04'), ('F2', '银辉工厂', '04');
insert into tbCustomerRepair (bill_no, bill_date, dept_no, factory_no, cust_name, telephone_no, remark,
                              is_sended_factory, is_repaired, is_completed, check_status, create_man, check_man)
select 'WX' || lpad(i::text, 8, '0'), timestamp '2025-01-01 09:00' + (i % 365) * interval '1 day' + (i % 600) * interval '1 minute',
       'D0201' || lpad((1 + i % 8)::text, 2, '0'), case when i % 3 = 0 then 'F2' else 'F1' end,
       '顾客' || i, '138' || lpad(i::text, 8, '0'), '', (i % 2)::smallint, (i % 4 / 3)::smallint, 0::smallint,
       1::smallint, 'ADMIN', 'ADMIN'
  from generate_series(1, {ROWS}) i;
insert into tbCustomerRepair_dtl (bill_no, seq_no, goods_name, wgt)
select 'WX' || lpad(i::text, 8, '0'), 1, '足金戒指', 3.5 from generate_series(1, {ROWS}) i;
analyze tbCustomerRepair;
analyze tbCustomerRepair_dtl;
)SQL";

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QString db;
    const QString token = bench::openBenchDatabase(QString::fromUtf8(kYearOfOrders).replace(QStringLiteral("{ROWS}"), QString::number(bench::size(20000, 2000))), &db);
    auto server = token.isEmpty() ? nullptr : testdb::clientConnection(db, token);
    if (!server) {
        std::fprintf(stderr, "cannot connect\n");
        return 1;
    }
    const QVariantList year{QStringLiteral("begin_date"), QDate(2025, 1, 1), QStringLiteral("end_date"), QDate(2025, 12, 31)};
    struct Case
    {
        const char* name;
        QVariantList params;
    };
    const std::vector<Case> cases = {
        {"year", year},
        {"one shop", year + QVariantList{QStringLiteral("dept_no"), QStringLiteral("D020103")}},
        {"customer", year + QVariantList{QStringLiteral("cust_name"), QStringLiteral("顾客1999")}},
    };
    // The call on the server alone: the function opens its cursors, MOVE runs the result's query
    // to its end without sending a row.
    auto serverCall = [&server](const QVariantList& params) -> bool {
        QStringList args;
        QVariantList values;
        for (int i = 0; i + 1 < params.size(); i += 2) {
            args << params[i].toString() + QStringLiteral(" => $") + QString::number(values.size() + 1);
            values << params[i + 1];
        }
        if (!server->exec(QStringLiteral("begin")).ok)
            return false;
        const auto cursors = server->exec(
            QStringLiteral("select * from sp_customerrepairmanagement_query(%1)").arg(args.join(QStringLiteral(", "))), values);
        bool ok = cursors.ok && cursors.rows && cursors.rows->count() == 2;
        if (ok) {
            const QString result = cursors.rows->value(1, 0).toString();
            ok = server->exec(QStringLiteral("move all in \"%1\"").arg(result)).ok;
        }
        server->exec(QStringLiteral("commit"));
        return ok;
    };
    const int runs = bench::size(15, 3);
    std::printf("repair orders query, 20,000 orders of a year in 8 shops, median of %d calls, ms (target < 100)\n", runs);
    for (const Case& c : cases) {
        std::vector<double> atServer;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer t;
            t.start();
            if (!serverCall(c.params)) {
                std::fprintf(stderr, "server call failed\n");
                return 1;
            }
            atServer.push_back(bench::ms(t));
        }
        std::vector<double> times;
        int rows = 0;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer t;
            t.start();
            const DataSetPtr ds =
                SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_customerRepairManagement_query"), c.params);
            times.push_back(bench::ms(t));
            if (!ds) {
                std::fprintf(stderr, "query: %s\n", qPrintable(tav::Err::current().description));
                return 1;
            }
            rows = ds->GetResult(QStringLiteral("result"))->count();
        }
        std::printf("  %-9s %6d rows   server %7.1f   client %7.1f\n", c.name, rows, bench::median(atServer),
                    bench::median(times));
    }
    return 0;
}
