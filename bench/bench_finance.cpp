// Saving and checking a 200-line income bill: target under 300 ms at the server for each. Server time:
// the call of sp_IncomeManagement_oprt (its answer fetched in the same transaction) and of
// SP_IncomeManagement_CHECK on an open connection. The customer settlement's calculation over 10,000
// open flows of one customer (among 60,000 flows of five customers, 10,000 of them already settled):
// target under 200 ms at the server, its two results fetched.

#include "BenchSupport.h"
#include "PgConnection.h"
#include "TestDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

namespace {

QString financeFixture()
{
    return QStringLiteral(R"SQL(
set role tavaro_owner;
insert into tbKind_dtl (type_no, kind_no, kind_name) values ('Income_type', '01', '营业外收入') on conflict do nothing;
insert into tbIncome (income_no, income_name, income_type_no, seq_no)
select '01' || lpad(i::text, 2, '0'), '收入' || i, '01', i from generate_series(1, 20) i;
insert into tbFAccount (faccount_no, faccount_name, faccount_type_no, dept_no, seq_no)
select '09' || lpad(i::text, 2, '0'), '账户' || i, '01', case when i % 2 = 0 then 'D010101' else '' end, i
  from generate_series(1, 10) i;
update tbRoleRight set allow_autocheck = 0 where role_no = 'ADMIN';
insert into tbKind_dtl (type_no, kind_no, kind_name) values ('metal', 'AU', '足金'), ('account_type', '01', '货款'),
  ('01', '01', '货款'), ('01', '02', '料款') on conflict do nothing;
insert into tbcustomer (cust_no, cust_name) select 'B' || lpad(i::text, 4, '0'), '客户' || i from generate_series(1, 5) i;
insert into tbCustAccountFlow (cust_no, dept_no, account_type_no, account_item_no, material_no, stock_manage_no, wgt, amt,
                               model, bill_no, seq_no, bill_date, settled_by, sign, create_date)
select 'B' || lpad((i % 5 + 1)::text, 4, '0'), 'D010101', case when i % 3 = 0 then '' else '01' end,
       case when i % 3 = 0 then '' else '0' || (i % 2 + 1) end, case when i % 3 = 0 then 'AU' else '' end,
       case when i % 3 = 0 then 1 else 0 end, case when i % 3 = 0 then 1.25 else 0 end, 10 + i % 7,
       'AccountMgr', 'ZD' || i, 1, timestamp '2024-01-01' + (i % 300) * interval '1 day',
       case when i > 50000 then 'JS-OLD' else '' end, 1, localtimestamp(0)
  from generate_series(1, 60000) i;
analyze tbCustAccountFlow;
)SQL");
}

QString incomeLines()
{
    QString out = QStringLiteral("<ROOT>\r\n");
    for (int i = 1; i <= 200; ++i)
        out += QStringLiteral("<DETAIL\r\nseq_no=\"%1\"\r\nincome_type_no=\"01\"\r\nincome_type_name=\"营业外收入\"\r\n"
                              "income_no=\"01%2\"\r\nincome_name=\"收入\"\r\nfAccount_type_no=\"01\"\r\n"
                              "fAccount_type_name=\"现金\"\r\nfAccount_no=\"09%3\"\r\nfAccount_name=\"账户\"\r\n"
                              "amount=\"1,%4.50\"\r\nremark=\"\"\r\n></DETAIL>\r\n")
                   .arg(i)
                   .arg(i % 20 + 1, 2, 10, QLatin1Char('0'))
                   .arg(i % 10 + 1, 2, 10, QLatin1Char('0'))
                   .arg(100 + i);
    return out + QStringLiteral("</ROOT>");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QString db;
    const QString token = bench::openBenchDatabase(financeFixture(), &db);
    if (token.isEmpty())
        return 1;
    auto c = testdb::clientConnection(db, token);
    if (!c) {
        std::fprintf(stderr, "cannot connect\n");
        return 1;
    }
    const QString header = QStringLiteral("<ROOT><DETAIL\r\nbill_date=\"2024-03-05 10:00:00\"\r\ndept_no=\"D010101\"\r\n"
                                          "cust_no=\"\"\r\nremark=\"\"\r\n></DETAIL></ROOT>");
    const QString lines = incomeLines();
    const int runs = 9;
    std::vector<double> saves, checks;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        c->exec(QStringLiteral("begin"));
        auto r = c->exec(QStringLiteral("select * from sp_incomemanagement_oprt(operatemode => $1, keyvalue => $2, "
                                        "operator => $3, main => $4, grid => $5)"),
                         {QStringLiteral("NEW"), QStringLiteral("SRGL"), QString(), header, lines});
        if (!r.ok) {
            std::fprintf(stderr, "save: %s\n", qPrintable(r.error.description));
            return 1;
        }
        QString bill;
        for (int i = 1; i < r.rows->count(); ++i) {
            auto f = c->exec(QStringLiteral("fetch all from \"%1\"").arg(r.rows->value(i, 0).toString()));
            if (i == 1)
                bill = f.rows->value(0, QStringLiteral("bill_no")).toString();
        }
        c->exec(QStringLiteral("commit"));
        saves.push_back(bench::ms(t));
        t.restart();
        auto k = c->exec(QStringLiteral("select * from sp_incomemanagement_check(operator => $1, keyvalue => $2, "
                                        "check_value => $3)"),
                         {QString(), bill, 1});
        if (!k.ok) {
            std::fprintf(stderr, "check %s: %s\n", qPrintable(bill), qPrintable(k.error.description));
            return 1;
        }
        checks.push_back(bench::ms(t));
    }
    std::printf("income bill of 200 lines, %d runs, median ms at the server\n", runs);
    std::printf("  save %.1f (max %.1f)   check %.1f (max %.1f)   target < 300\n", bench::median(saves),
                *std::max_element(saves.begin(), saves.end()), bench::median(checks),
                *std::max_element(checks.begin(), checks.end()));
    std::printf("  %s\n", bench::median(saves) < 300 && bench::median(checks) < 300 ? "within target" : "OVER TARGET");

    // B0001 holds flows 5, 10, … of the 50,000 open ones: 10,000, dated within the settle date.
    const double cal = bench::medianMs(runs, [&](int) {
        c->exec(QStringLiteral("begin"));
        auto r = c->exec(QStringLiteral("select * from sp_settlement_cal(dept_no => $1, cust_no => $2, settle_date => $3)"),
                         {QStringLiteral("D010101"), QStringLiteral("B0001"), QStringLiteral("2024-12-31")});
        if (!r.ok)
            std::fprintf(stderr, "calculation: %s\n", qPrintable(r.error.description));
        for (int i = 1; r.ok && i < r.rows->count(); ++i)
            c->exec(QStringLiteral("fetch all from \"%1\"").arg(r.rows->value(i, 0).toString()));
        c->exec(QStringLiteral("commit"));
    });
    std::printf("customer settlement calculation over 10,000 open flows, median ms at the server\n");
    std::printf("  %.1f   target < 200   %s\n", cal, cal < 200 ? "within target" : "OVER TARGET");
    return 0; // the numbers are read by a person; a slow run must not stop the benches after it
}
