// The selling strategy of one piece (sp_sellingStrategy_query, what SellingStrategy::Initialize asks)
// on a chain with 1,000,000 pieces and 1,000 checked policy lines (334 price-list, 333 temporary-price
// and 333 discount lines over four bills each, every bill selecting every shop, the lines' criteria
// mixed: metal, goods type, kind, member grade, some by goods id). Target: under 2 ms at the server.
// Server time: the call timed inside the server with every answer executed but not sent (MOVE ALL in
// each cursor), and the same on an open connection of the client role with its round trips. Client
// time: Initialize through the data layer, answers included.
// The generator writes the rows in bulk as the superuser.

#include "BenchSupport.h"
#include "DataAccessor.h"
#include "OperatorNo.h"
#include "PgConnection.h"
#include "SellingStrategy.h"
#include "ServerDataConnection.h"
#include "TestDb.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <vector>

namespace {

using bench::median;
using bench::medianMs;

const char* const kGenerator = R"SQL(
set session_replication_role = replica;  -- the generated rows are consistent; skip the key triggers
set role tavaro_owner;
insert into tbGoodsKind (goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_kind_no, sale_type_no,
                         stock_manage_no, type)
select 'G' || lpad(i::text, 3, '0'), '商品' || i, lpad((i % 5 + 1)::text, 2, '0'),
       (array['AU', 'AU750', 'PT950', 'AG925'])[i % 4 + 1], (array['R', 'N', 'E', 'B', 'P'])[i % 5 + 1], 'SK1', 15, 5, 'goods'
  from generate_series(1, 50) i
on conflict do nothing;
insert into tbGoods (ser_no, type, goods_id, goods_name, goods_type_no, metal_no, kind_no, stone_no, sale_kind_no,
                     sale_type_no, stock_manage_no, is_single, wgt, metal_wgt, label_prc, sale_wage)
select 'B' || lpad(n::text, 8, '0'), 'goods', k.goods_id, k.goods_name, k.goods_type_no, k.metal_no, k.kind_no, '',
       k.sale_kind_no, (array[1, 4, 12, 13, 16])[n % 5 + 1], 5, -1, 2 + (n % 1500) / 100.0, 2 + (n % 1500) / 100.0,
       round((2 + (n % 1500) / 100.0) * 613), 15
  from generate_series(1, {PIECES}) n
  join tbGoodsKind k on k.goods_id = 'G' || lpad((n % 50 + 1)::text, 3, '0');
insert into tbGoodsPrice (bill_no, bill_date, dept_no, check_status)
select 'BJJ' || b, localtimestamp(0) - b * interval '1 day', 'D010101', 1 from generate_series(1, 4) b;
insert into tbTempGoodsPrice (bill_no, bill_date, dept_no, begin_date, end_date, check_status)
select 'BTG' || b, localtimestamp(0) - b * interval '1 day', 'D010101', current_date - 30, current_date + 30, 1
  from generate_series(1, 4) b;
insert into tbDiscount (bill_no, bill_date, dept_no, begin_date, end_date, check_status)
select 'BZK' || b, localtimestamp(0) - b * interval '1 day', 'D010101', current_date - 30, current_date + 30, 1
  from generate_series(1, 4) b;
insert into tbGoodsPrice_dept (bill_no, seq_no, selected, dept_no)
select 'BJJ' || b, row_number() over (partition by b order by d.dept_no), -1, d.dept_no from generate_series(1, 4) b, tbDept d;
insert into tbTempGoodsPrice_dept (bill_no, seq_no, selected, dept_no)
select 'BTG' || b, row_number() over (partition by b order by d.dept_no), -1, d.dept_no from generate_series(1, 4) b, tbDept d;
insert into tbDiscount_dept (bill_no, seq_no, selected, dept_no)
select 'BZK' || b, row_number() over (partition by b order by d.dept_no), -1, d.dept_no from generate_series(1, 4) b, tbDept d;
create temp table bench_line as
select i, case when i % 7 = 0 then '02' else '' end as vip_level_no,
       case when i % 3 = 0 then lpad((i % 5 + 1)::text, 2, '0') else '' end as goods_type_no,
       (array['AU', 'AU750', 'PT950', 'AG925', ''])[i % 5 + 1] as metal_no,
       case when i % 2 = 0 then (array['R', 'N', 'E', 'B', 'P'])[i % 5 + 1] else '' end as kind_no,
       case when i % 11 = 0 then 'G' || lpad((i % 50 + 1)::text, 3, '0') else '' end as goods_id
  from generate_series(1, 334) i;
insert into tbGoodsPrice_dtl (bill_no, seq_no, vip_level_no, goods_type_no, metal_no, kind_no, goods_id, sale_prc, sale_wage)
select 'BJJ' || (i % 4 + 1), i, vip_level_no, goods_type_no, metal_no, kind_no, goods_id, 500 + i, 10 + i % 20
  from bench_line;
insert into tbTempGoodsPrice_dtl (bill_no, seq_no, vip_level_no, goods_type_no, metal_no, kind_no, goods_id, sale_prc, sale_wage)
select 'BTG' || (i % 4 + 1), i, vip_level_no, goods_type_no, metal_no, kind_no, goods_id, 450 + i, 8 + i % 20
  from bench_line where i <= 333;
insert into tbDiscount_dtl (bill_no, seq_no, vip_level_no, goods_type_no, metal_no, kind_no, goods_id, default_dis, max_dis)
select 'BZK' || (i % 4 + 1), i, vip_level_no, goods_type_no, metal_no, kind_no, goods_id, 0.95, 0.8
  from bench_line where i <= 333;
reset role;
set session_replication_role = origin;
analyze;
-- The median of n calls timed inside the server: each call with every answer executed (MOVE ALL),
-- none sent, so no round trip counts. Runs as the caller, with the caller's session.
create function bench_strategy_ms(p_n integer, p_vip text) returns numeric language plpgsql as $$
declare
  v_t timestamptz;
  v_c refcursor;
  v_times numeric[] := '{}';
begin
  for i in 1..p_n loop
    v_t := clock_timestamp();
    for v_c in select * from sp_sellingStrategy_query('B' || lpad(((i * 7919) % {PIECES} + 1)::text, 8, '0'),
                                                       current_date, p_vip, 'D020101') loop
      move forward all from v_c;
      close v_c;
    end loop;
    v_times := v_times || (extract(epoch from clock_timestamp() - v_t) * 1000)::numeric;
  end loop;
  return (select percentile_disc(0.5) within group (order by x) from unnest(v_times) x);
end $$;
)SQL";

// The pieces generated (the quick run: 20,000).
int pieces() { return bench::size(1000000, 20000); }

// The serial of the n-th generated piece.
QString serial(int n) { return QStringLiteral("B%1").arg((n * 7919) % pieces() + 1, 8, 10, QLatin1Char('0')); }

} // namespace

// Generates the data, logs in one clerk and uses that session for three measurements: inside the
// server, over an open connection, and through Initialize. A failed generator or login ends with
// 1; slow times do not change the exit code.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString db = testdb::createDatabase(QStringLiteral("demo"));
    std::printf("generating %d pieces and 1,000 policy lines ...\n", pieces());
    std::fflush(stdout);
    QElapsedTimer gen;
    gen.start();
    QString err;
    // Every {PIECES} gets the same number: the count of rows written and the modulus in
    // bench_strategy_ms, so the serials it draws lie between 1 and the last piece written.
    if (!testdb::superScript(db, QString::fromUtf8(kGenerator).replace(QStringLiteral("{PIECES}"), QString::number(pieces())), &err)) {
        std::fprintf(stderr, "generator: %s\n", qPrintable(err));
        return 1;
    }
    std::printf("generated in %.0f s\n", gen.elapsed() / 1000.0);

    testdb::connectShared(db);
    const QString token = testdb::login(QStringLiteral("E0010"), testdb::env().demoPassword);
    if (token.isEmpty()) {
        std::fprintf(stderr, "the head-office clerk cannot log in\n");
        return 1;
    }
    SetOperatorNo(QStringLiteral("E0010"));

    // Server: the calls timed inside the server, on a connection of the client role with the session.
    auto c = testdb::clientConnection(db, token);
    // The placeholders follow the function's parameters, not the order of the list: $1 is the
    // card, $2 the number of calls. One statement runs the whole loop, so its own round trip stays
    // outside the times. On failure the result is -1, which stands out from a measured time, and
    // the bench goes on.
    const auto serverCall = [&](const QString& vip) {
        auto r = c->exec(QStringLiteral("select bench_strategy_ms($2, $1)::float8"), {vip, bench::size(300, 30)});
        if (!r.ok || !r.rows || r.rows->isEmpty()) {
            std::fprintf(stderr, "call failed: %s\n", qPrintable(r.error.description));
            return -1.0;
        }
        return r.rows->value(0, 0).toDouble();
    };
    const double noMember = serverCall(QString());
    // The function's loop starts again at 1, so this asks for the same pieces as the call without
    // a card, and the card is the only argument that changes.
    const double member = serverCall(QStringLiteral("V00000004"));
    // The same with its round trips: begin, the call, one MOVE per answer, commit.
    const double roundTrips = medianMs(bench::size(300, 30), [&](int i) {
        // The cursors live only until the transaction ends; without begin the moves would find
        // none of them.
        c->exec(QStringLiteral("begin"));
        // serial() spreads the calls over the table: with 1,000,000 pieces, 3 gives 23,757 and so
        // B00023758; with 20,000 it wraps to 3,757 and gives B00003758. 7919 has no common factor
        // with either size, so no serial repeats within a series.
        auto r = c->exec(QStringLiteral("select * from sp_sellingstrategy_query(ser_no => $1, sale_date => $2, "
                                        "vip_no => $3, dept_no => $4)"),
                         {serial(i), QDate::currentDate(), QString(), QStringLiteral("D020101")});
        // After a failed call there is no cursor to move; the commit then only ends the aborted
        // transaction, which PostgreSQL rolls back.
        if (r.ok && r.rows)
            for (int p = 0; p < r.rows->count(); ++p)
                c->exec(QStringLiteral("move all in ") + c->quoteIdentifier(r.rows->value(p, 0).toString()));
        c->exec(QStringLiteral("commit"));
    });

    // Client: Initialize through the data layer.
    ServerDataConnection::SetSessionToken(token);
    // Failures are counted and do not stop the series. The time of a failed call still enters the
    // median, so the count is printed beside it.
    int failed = 0;
    const double client = medianMs(bench::size(200, 20), [&](int i) {
        SellingStrategy s;
        // The serials begin at number 1000, past the 1 to 300 of the server calls, so these pieces
        // have not been asked for before: 1000 gives B00919001 with 1,000,000 pieces.
        if (!s.Initialize(serial(1000 + i), QDate::currentDate(), QString(), QStringLiteral("D020101")))
            ++failed;
    });

    // Read after the last measurement; its first figure is the average of the past minute. Where
    // the file cannot be opened the line is left out. The content brings its own line break.
    if (QFile f(QStringLiteral("/proc/loadavg")); f.open(QIODevice::ReadOnly))
        std::printf("\nload average while measuring: %s", f.readAll().constData());
    std::printf("sp_sellingStrategy_query at the server: %.3f ms without a member, %.3f ms with a member card "
                "(median of 300; target < 2 ms)\n",
                noMember, member);
    // The eight are begin, the call, commit and one move for each of five answers.
    std::printf("the same call with its 8 round trips on an open connection: %.3f ms\n", roundTrips);
    std::printf("SellingStrategy::Initialize through the data layer: %.3f ms (median of 200, %d failed)\n", client,
                failed);
    return 0;
}
