// The point rate of one piece for one member (sp_pointRate_get) when the shop's grade bill holds 200 point
// rules, among 50 grade bills of 20 shops (target under 2 ms). "server" is the call on a connection of its
// own, "client" the call through the client's data layer as the points calculator makes it; "member's
// department" passes no department, so the server takes the card's.

#include "BenchSupport.h"
#include "Helper.h"
#include "PgConnection.h"
#include "PointHelper.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

// Seeds a chain of shops, then times one question, the point rate of a piece for a member, first
// straight at the server and then through the calculator. The seed lists all 20 shops on all 50
// bills, so whichever shop a call ends up with, 50 bills name it. A rule fills its criteria by the
// divisors of its number: rule 60 gets level L0, type 00, metal M4, kind K6 and goods GK0121 at
// rate 70, and its stone stays blank. The two server series share one connection and one failure
// flag, which is read after the client series and before the medians are printed.
const char* const kGrades = R"SQL(
set role tavaro_owner;
insert into tbDept (dept_no, dept_name, dept_level, dept_level1, seq_no)
select 'DB' || lpad(d::text, 3, '0'), '店' || d, 'D0101', 'D01', 10 + d from generate_series(1, 20) d;
insert into tbGoodsKind (goods_id, goods_name, goods_type_no, metal_no, kind_no, type, stock_manage_no)
select 'GK' || lpad(g::text, 4, '0'), '款' || g, '0' || (g % 5), 'M' || (g % 7), 'K' || (g % 9), 'goods', 5
  from generate_series(1, 400) g;
insert into tbGoods (ser_no, type, goods_id, goods_name, goods_type_no, metal_no, kind_no, stone_no, stock_manage_no, is_single)
select 'SN' || lpad(g::text, 6, '0'), 'goods', k.goods_id, k.goods_name, k.goods_type_no, k.metal_no, k.kind_no,
       'S' || (g % 4), 5, -1
  from generate_series(1, 20000) g join tbGoodsKind k on k.goods_id = 'GK' || lpad((1 + g % 400)::text, 4, '0');
insert into tbVIP (vip_no, vip_name, vip_level_no, dept_no)
select 'VB' || lpad(v::text, 6, '0'), '会员' || v, 'L' || (v % 4), 'DB' || lpad((1 + v % 20)::text, 3, '0')
  from generate_series(1, 20000) v;
-- 50 checked grade bills, the later ones for the shops of the bench; each of 200 rules over the criteria
insert into tbVipGrade (bill_no, bill_date, dept_no, check_status)
select 'GZB' || lpad(b::text, 4, '0'), timestamp '2026-01-01' + b * interval '1 day', 'D010101', 1
  from generate_series(1, 50) b;
insert into tbVipGrade_dept (bill_no, seq_no, selected, dept_no)
select 'GZB' || lpad(b::text, 4, '0'), d, -1, 'DB' || lpad(d::text, 3, '0')
  from generate_series(1, 50) b, generate_series(1, 20) d;
insert into tbVipRule (bill_no, seq_no, vip_level_no, start_point, end_point)
select 'GZB' || lpad(b::text, 4, '0'), l + 1, 'L' || l, l * 1000, l * 1000 + 999
  from generate_series(1, 50) b, generate_series(0, 3) l;
insert into tbPointRule (bill_no, seq_no, vip_level_no, goods_type_no, metal_no, stone_no, kind_no, goods_id, point_rate)
select 'GZB' || lpad(b::text, 4, '0'), r,
       case when r % 3 = 0 then 'L' || (r % 4) else '' end,
       case when r % 2 = 0 then '0' || (r % 5) else '' end,
       case when r % 5 = 0 then 'M' || (r % 7) else '' end,
       case when r % 7 = 0 then 'S' || (r % 4) else '' end,
       case when r % 4 = 0 then 'K' || (r % 9) else '' end,
       case when r % 10 = 0 then 'GK' || lpad((1 + r * 2)::text, 4, '0') else '' end,
       10 + r
  from generate_series(1, 50) b, generate_series(1, 200) r;
analyze tbDept; analyze tbGoodsKind; analyze tbGoods; analyze tbVIP; analyze tbVipGrade; analyze tbVipGrade_dept;
analyze tbVipRule; analyze tbPointRule;
)SQL";

} // namespace

// The exit code is 1 when the connection or a server call fails. A median above the target still
// ends with 0, so the figures themselves have to be read.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QString db;
    // An empty token stands for a failed set-up. It skips the connection attempt, so both failures
    // end in the one message below.
    const QString token = bench::openBenchDatabase(QString::fromUtf8(kGrades), &db);
    auto server = token.isEmpty() ? nullptr : testdb::clientConnection(db, token);
    if (!server) {
        std::fprintf(stderr, "cannot connect\n");
        return 1;
    }
    // Both counts are odd, so the sorted times have a single middle value.
    const int runs = bench::size(501, 51);
    // Steps of 37 spread the calls over the seeded serials: i = 1 gives SN000038, i = 500 gives
    // SN018501. The modulo and the 1 keep the number within 1 to 20000 if the runs are raised.
    const auto piece = [](int i) {
        return QStringLiteral("SN%1").arg(1 + (i * 37) % 20000, 6, 10, QLatin1Char('0'));
    };
    // 53 shares no factor with 20000, so the members stay distinct even after wrapping: i = 378
    // gives 20034, hence VB000035.
    const auto member = [](int i) {
        return QStringLiteral("VB%1").arg(1 + (i * 53) % 20000, 6, 10, QLatin1Char('0'));
    };
    bool failed = false;
    const auto atServer = [&](bool withDept) {
        return bench::medianMs(runs, [&](int i) {
            const QString vip = member(i);
            // The shop passed is a neighbour of the one on the card. For i = 1 the member is
            // VB000054, seeded with DB015, while this passes DB014.
            const QString dept =
                withDept ? QStringLiteral("DB%1").arg(1 + (i * 53) % 20000 % 20, 3, 10, QLatin1Char('0'))
                         : QString();
            const auto r = server->exec(
                QStringLiteral("select point_rate from sp_pointrate_get(ser_no => $1, vip_no => $2, "
                               "dept_no => $3)"),
                {piece(i), vip, dept});
            if (!r.ok) {
                std::fprintf(stderr, "rate: %s\n", qPrintable(r.error.description));
                // A failed call doesn't stop the series; the flag outlives it and turns the exit
                // code to 1 below.
                failed = true;
            }
        });
    };
    const double shop = atServer(true);
    const double own = atServer(false);
    PointHelper calculator;
    // One calculator serves the whole series, and the member is set before the points are asked
    // for. Pieces and members come from the same two functions as at the server, so the figures
    // compare like with like.
    const double client = bench::medianMs(runs, [&](int i) {
        calculator.SetVipNo(member(i));
        calculator.GetPoints(piece(i), tav::Decimal(1000));
    });
    if (failed)
        return 1;
    std::printf("point rate of a piece with a grade bill of 200 rules, median of %d calls, ms (target < 2)\n",
                runs);
    std::printf(
        "  server, shop given %6.3f   server, member's department %6.3f   client (points calculator) %6.3f\n",
        shop, own, client);
    std::printf("  points of %d lines: %lld\n", calculator.Lines().count(), calculator.GetAllPoints());
    return 0;
}
