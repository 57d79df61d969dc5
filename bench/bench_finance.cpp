// Saving and checking a 200-line income bill: target under 300 ms at the server for each. Server time:
// the call of sp_IncomeManagement_oprt (its answer fetched in the same transaction) and of
// SP_IncomeManagement_CHECK on an open connection. The customer settlement's calculation over 10,000
// open flows of one customer (among 60,000 flows of five customers, 10,000 of them already settled):
// target under 200 ms at the server, its two results fetched. Saving a 200-line mall contract, and
// each finance report (account flows, partner balances, mall commission) over a month of one shop:
// target under 200 ms at the server each.
//   bench_finance [lines]   (another line count for the income bill; above 200, 5 runs)

#include "BenchSupport.h"
#include "PgConnection.h"
#include "TestDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

namespace {

// The mass rows are built from running numbers, so customer, shop and date follow from i. Customer
// flow 5 belongs to B0001 and has account type 01 with item 02. Flow 15 is also B0001's, but as 15
// % 3 = 0 it has no account type and carries material AU with weight 1.25. At 300 a day, account
// flow 601 falls 601 / 300 = 2 days after 1 January, at minute 1, in the second shop, D020101.
QString financeFixture()
{
    // {OPEN} is the total number of customer flows and {SETTLED} the number of the last unsettled
    // one: of 60,000 flows, 50,001 to 60,000 get JS-OLD. Both should stay multiples of 5, so that
    // the five customers have equal shares. {FLOWS} and {SALES} are rows per day and divide by 3
    // for the three shops. The named marks are swapped by replace, which leaves the % operators of
    // the SQL alone.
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
       case when i > {SETTLED} then 'JS-OLD' else '' end, 1, localtimestamp(0)
  from generate_series(1, {OPEN}) i;
analyze tbCustAccountFlow;
-- a year of account flows of three shops (100 a day each) and of retail sales (50 bills of 3 lines a day)
insert into tbDept (dept_no, dept_name, seq_no) values ('D020101', '二店', 2), ('D020201', '三店', 3);
insert into tbFAccountFlow (faccount_no, dept_no, model, bill_no, seq_no, bill_date, amount, sign, create_date)
select '09' || lpad((i % 10 + 1)::text, 2, '0'), (array['D010101', 'D020101', 'D020201'])[i % 3 + 1], 'IncomeManagement',
       'SRGL' || i, 1, timestamp '2024-01-01' + (i / {FLOWS}) * interval '1 day' + (i % {FLOWS}) * interval '1 minute',
       (i % 50) + 1, 1, localtimestamp(0)
  from generate_series(0, 365 * {FLOWS} - 1) i;
insert into tbKind_dtl (type_no, kind_no, kind_name) values ('goods_type', '01', '首饰'), ('goods_type', '07', '足金计重'),
  ('kind', 'R', '戒指') on conflict do nothing;
insert into tbGoodsSale (bill_no, bill_date, dept_no, check_status)
select 'XS' || i, timestamp '2024-01-01' + (i / {SALES}) * interval '1 day' + (i % {SALES}) * interval '1 minute',
       (array['D010101', 'D020101', 'D020201'])[i % 3 + 1], 1
  from generate_series(0, 365 * {SALES} - 1) i;
insert into tbGoodsSale_dtl (bill_no, seq_no, ser_no, goods_type_no, metal_no, kind_no, qty, wgt, amt)
select 'XS' || i, n, 'P' || i || '-' || n, case when n = 1 then '07' else '01' end, 'AU', 'R', 1, 3.5, 1800 + n
  from generate_series(0, 365 * {SALES} - 1) i, generate_series(1, 3) n;
insert into tbMarketContract (bill_no, bill_date, dept_no, check_status) values ('SCHT-B1', '2023-12-01', 'D010101', 1);
insert into tbMarketContract_dtl (bill_no, seq_no, goods_type_no, metal_no, kind_no, wgt_dis, amt_dis)
select 'SCHT-B1', n, case when n % 2 = 0 then '07' else '' end, case when n % 3 = 0 then 'AU' else '' end,
       case when n % 5 = 0 then 'R' else '' end, n * 0.1, 0.01 * n
  from generate_series(1, 20) n;
insert into tbTempMarketContract (bill_no, bill_date, dept_no, begin_date, end_date, check_status)
values ('LSHT-B1', '2024-05-01', 'D010101', '2024-06-10', '2024-06-20', 1);
insert into tbTempMarketContract_dtl (bill_no, seq_no, goods_type_no, amt_dis) values ('LSHT-B1', 1, '07', 0.3);
-- as the superuser: the owner role may not analyze the system catalogues, and says so for each one
reset role;
analyze;
)SQL")
        // the quick run: a tenth of the flows and sales
        .replace(QStringLiteral("{OPEN}"), QString::number(bench::size(60000, 6000)))
        .replace(QStringLiteral("{SETTLED}"), QString::number(bench::size(50000, 5000)))
        .replace(QStringLiteral("{FLOWS}"), QString::number(bench::size(300, 30)))
        .replace(QStringLiteral("{SALES}"), QString::number(bench::size(150, 15)));
}

QString incomeLines(int n)
{
    QString out = QStringLiteral("<ROOT>\r\n");
    for (int i = 1; i <= n; ++i)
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
    // The timed calls share this one open connection, so connecting is in none of the times.
    auto c = testdb::clientConnection(db, token);
    if (!c) {
        std::fprintf(stderr, "cannot connect\n");
        return 1;
    }
    const QString header = QStringLiteral("<ROOT><DETAIL\r\nbill_date=\"2024-03-05 10:00:00\"\r\ndept_no=\"D010101\"\r\n"
                                          "cust_no=\"\"\r\nremark=\"\"\r\n></DETAIL></ROOT>");
    // At least one line is sent; text that is not a number reads as 0 and becomes 1. The contract
    // further down keeps its 200 lines whatever is given here.
    const int lineCount = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 200;
    // Built once and sent unchanged in each run, so the runs differ in the bill they create and
    // not in its content.
    const QString lines = incomeLines(lineCount);
    // Both counts are odd, so there is a middle value for the median. The same number of runs
    // serves the settlement, the contract and the reports below.
    const int runs = lineCount > 200 ? 5 : 9;
    std::vector<double> saves, checks;
    for (int run = 0; run < runs; ++run) {
        // every list of the answer fetched, as the window reads them
        const auto b = bench::saveAndCheck(*c, QStringLiteral("sp_incomemanagement_oprt"),
                                           QStringLiteral("sp_incomemanagement_check"), QStringLiteral("SRGL"), header,
                                           lines, {}, true);
        // A negative check time stands for a failed call and ends the bench before it can enter
        // the medians.
        if (b.check < 0)
            return 1;
        saves.push_back(b.save);
        checks.push_back(b.check);
    }
    std::printf("income bill of %d lines, %d runs, median ms at the server\n", lineCount, runs);
    std::printf("  save %.1f (max %.1f)   check %.1f (max %.1f)   target < 300\n", bench::median(saves),
                *std::max_element(saves.begin(), saves.end()), bench::median(checks),
                *std::max_element(checks.begin(), checks.end()));
    if (lineCount == 200) // the target is for 200 lines
        std::printf("  %s\n", bench::median(saves) < 300 && bench::median(checks) < 300 ? "within target" : "OVER TARGET");

    // One call with its results fetched in the call's transaction.
    bool failed = false;
    // Makes one whole round trip for the timers below: begin, call, fetch of the returned cursors,
    // commit. The cursors last until the commit, so the fetches must come before it. A failure is
    // printed and kept in failed, which is not cleared again, so the remaining measurements still
    // run and the exit code reports it.
    const auto fetched = [&](const QString& sql, const QVariantList& values) {
        c->exec(QStringLiteral("begin"));
        auto r = c->exec(sql, values);
        if (!r.ok) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(sql.left(40)), qPrintable(r.error.description));
            failed = true;
        }
        // Cursor names are taken from the second row on; the first row is passed over. Testing
        // r.ok in the condition keeps a failed call from touching r.rows.
        for (int i = 1; r.ok && i < r.rows->count(); ++i)
            c->exec(QStringLiteral("fetch all from \"%1\"").arg(r.rows->value(i, 0).toString()));
        // After an error PostgreSQL treats this commit as a rollback, so the connection is ready
        // for the next begin in either case.
        c->exec(QStringLiteral("commit"));
    };
    // B0001 holds flows 5, 10, … of the 50,000 open ones: 10,000, dated within the settle date.
    const double cal = bench::medianMs(runs, [&](int) {
        // The customer flows start on 1 January 2024 and reach at most 299 days further, to 26
        // October, so this settle date takes in all of them.
        fetched(QStringLiteral("select * from sp_settlement_cal(dept_no => $1, cust_no => $2, settle_date => $3)"),
                {QStringLiteral("D010101"), QStringLiteral("B0001"), QStringLiteral("2024-12-31")});
    });
    std::printf("customer settlement calculation over 10,000 open flows, median ms at the server\n");
    std::printf("  %.1f   target < 200   %s\n", cal, cal < 200 ? "within target" : "OVER TARGET");

    // A 200-line mall contract as the window sends it, saved anew each run.
    QString contract = QStringLiteral("<ROOT>\r\n");
    for (int i = 1; i <= 200; ++i)
        contract += QStringLiteral("<DETAIL\r\nseq_no=\"%1\"\r\ngoods_type_no=\"%2\"\r\ngoods_type_name=\"\"\r\n"
                                   "metal_no=\"AU\"\r\nmetal_name=\"足金\"\r\nkind_no=\"R\"\r\nkind_name=\"戒指\"\r\n"
                                   "stone_no=\"\"\r\nstone_name=\"\"\r\ngoods_id=\"\"\r\ngoods_id_name=\"\"\r\n"
                                   "qty_dis=\"%3.0000\"\r\nwgt_dis=\"1.2500\"\r\namt_dis=\"0.0815\"\r\nremark=\"\"\r\n></DETAIL>\r\n")
                        .arg(i)
                        .arg(i % 2 ? QStringLiteral("01") : QStringLiteral("07"))
                        .arg(i % 7);
    contract += QStringLiteral("</ROOT>");
    const QString contractHeader = QStringLiteral("<ROOT><DETAIL\r\ndept_no=\"D010101\"\r\nbill_date=\"2024-03-05 10:00:00\"\r\n"
                                                  "remark=\"\"\r\n></DETAIL></ROOT>");
    // The time covers the save and the fetch of its answer. Header and lines are bound as whole
    // documents, so the statement text stays the same for any number of lines.
    const double contractSave = bench::medianMs(runs, [&](int) {
        fetched(QStringLiteral("select * from sp_marketcontract_oprt(operatemode => $1, keyvalue => $2, operator => $3, "
                               "main => $4, grid => $5)"),
                {QStringLiteral("NEW"), QStringLiteral("SCHT"), QString(), contractHeader, contract});
    });
    // The order fits the begin, end and shop parameters that the account flows and the commission
    // share. In the full run this shop has 30 x 100 = 3,000 account flows and 30 x 50 = 1,500
    // sales bills of three lines in June.
    const QVariantList month{QStringLiteral("2024-06-01"), QStringLiteral("2024-06-30"), QStringLiteral("D010101")};
    // The two account parameters are quoted because PostgreSQL folds unquoted names to lower case
    // and would then not find them. Both are passed as empty text.
    const double flows = bench::medianMs(runs, [&](int) {
        fetched(QStringLiteral("select * from rpt_faccountflow(begin_date => $1, end_date => $2, dept_no => $3, "
                               "\"fAccount_type_no\" => '', \"fAccount_no\" => '')"),
                month);
    });
    // Binds its own values, since this report takes an end date and no begin date.
    const double balances = bench::medianMs(runs, [&](int) {
        fetched(QStringLiteral("select * from rpt_custaccount(dept_no => $1, cust_no => '', end_date => $2)"),
                {QStringLiteral("D010101"), QStringLiteral("2024-06-30")});
    });
    // June is the month in which two checked contracts of the shop meet: SCHT-B1 from December
    // 2023 with 20 lines, and LSHT-B1 for 10 to 20 June with one line for goods type 07. The first
    // line of every generated sale has that type, so sales fall under it on those days. Another
    // month would leave the dates of LSHT-B1 out of the range.
    const double commission = bench::medianMs(runs, [&](int) {
        fetched(QStringLiteral("select * from rpt_marketcontract(begin_date => $1, end_date => $2, dept_no => $3)"), month);
    });
    std::printf("mall contract and finance reports (a month of one shop), median ms at the server, target < 200 each\n");
    std::printf("  contract save (200 lines) %.1f   account flows %.1f   partner balances %.1f   mall commission %.1f\n",
                contractSave, flows, balances, commission);
    // The slowest of the four medians decides, so a single one at 200 ms or more is enough for
    // OVER TARGET.
    std::printf("  %s\n", std::max({contractSave, flows, balances, commission}) < 200 ? "within target" : "OVER TARGET");
    // the numbers are read by a person; a slow run must not stop the benches after it, a failed call does
    return failed ? 1 : 0;
}
