// Stock look-ups on a chain of 100 shops holding 1,000,000 single pieces (10,000 per shop on 20 trays,
// each shop's pieces received together, so they lie together as a receipt would write them):
//  (a) a serial look-up (the client's statement on tbGoods_View and sp_GoodsStock_Get), typed in lower
//      case, by a head-office user whose scope is every shop; target under 2 ms at the server;
//  (b) the stock of one shop (sp_SerFilter_Get, 10,000 rows) by the head-office user and by a clerk of
//      that shop; target under 50 ms at the server;
//  (c) a scan in the goods stock picker (the code's check on Enter, the check and the stock look-up of
//      OK, the row handed into the caller's grid) for counted goods kept in three trays of the shop;
//      target under 20 ms;
//  (d) the serial filter taking 5,000 of the shop's pieces into a grid that holds 100 of them already;
//      target under 1 s.
// Server time: EXPLAIN ANALYZE of the statement the look-up runs (its plan is printed, to show the
// indexes it uses), and the call itself on an open connection with its rows executed but not sent
// (MOVE ALL). Client time: the same call through the data layer, rows included.
// The generator writes the rows in bulk as the superuser: stock rows without ledger history.

#include "BoundNumber.h"
#include "BoundText.h"
#include "DataAccessor.h"
#include "Grid.h"
#include "GridModel.h"
#include "OperatorNo.h"
#include "frmGoodsStockShow.h"
#include "frmSerFilter.h"
#include "PickTarget.h"
#include "PgConnection.h"
#include "ServerDataConnection.h"
#include "TestDb.h"
#include "BenchSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::median;
using bench::medianMs;

// Builds a chain of shops in bulk and times the stock look-ups at widening distances from the
// tables: the bare statements under EXPLAIN, the server calls on their own connections, the same
// calls through the data layer, and finally the windows a clerk works in. The statements and the
// data layer run with the head-office session; the shared token is then switched to the clerk for
// the windows, so the order of the blocks decides whose scope is measured. main fills the
// placeholders in braces before running the script, which lets a quick run keep the layout with
// fewer pieces.
const char* const kGenerator = R"SQL(
set session_replication_role = replica;  -- the generated rows are consistent; skip the key triggers
set role tavaro_owner;
insert into tbDeptLevel (level_no, level_name, parent_level_no, seq_no) values
  ('B01', '测试区', 'Root1', 9), ('B0101', '测试级', 'B01', 1);
insert into tbDept (dept_no, dept_name, dept_level, dept_level1, seq_no)
select 'S' || lpad(d::text, 4, '0'), '门店' || d, 'B0101', 'B01', 10 + d from generate_series(1, 100) d;
insert into tbStoreBox (no, name, parent_no, seq_no, kind)
select 'S' || lpad(d::text, 4, '0') || lpad(c::text, 2, '0'), '柜台' || c, 'S' || lpad(d::text, 4, '0'), c, 0
  from generate_series(1, 100) d, generate_series(1, 4) c;
insert into tbStoreBox (no, name, parent_no, seq_no, kind)
select b.no || lpad(t::text, 2, '0'), '托盘' || t, b.no, t, 1
  from tbStoreBox b, generate_series(1, 5) t where b.kind = 0 and b.no like 'S%';
insert into tbKind_dtl (type_no, kind_no, kind_name)
select 'goods_type', lpad(i::text, 2, '0'), '类型' || i from generate_series(1, 5) i
union all select 'metal', m, m from unnest(array['AU', 'AU750', 'PT950', 'AG925']) m
union all select 'kind', k, k from unnest(array['R', 'N', 'E', 'B', 'P']) k
on conflict do nothing;
insert into tbGoodsKind (goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_kind_no, sale_type_no,
                         stock_manage_no, type)
select 'G' || lpad(i::text, 3, '0'), '商品' || i, lpad((i % 5 + 1)::text, 2, '0'),
       (array['AU', 'AU750', 'PT950', 'AG925'])[i % 4 + 1], (array['R', 'N', 'E', 'B', 'P'])[i % 5 + 1],
       'SK1', 15, 5, 'goods'
  from generate_series(1, 50) i;
insert into tbGoods (ser_no, type, goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_kind_no, sale_type_no,
                     stock_manage_no, is_single, wgt, metal_wgt, metal_prc, metal_cost, process_wage, wage, cost,
                     unit_qty_cost, label_prc, unit_label_prc, sale_wage)
select '2401AU' || lpad(n::text, 8, '0'), 'goods', k.goods_id, k.goods_name, k.goods_type_no, k.metal_no, k.kind_no,
       k.sale_kind_no, k.sale_type_no, 5, -1, 2 + (n % 1500) / 100.0, 2 + (n % 1500) / 100.0, 520,
       (2 + (n % 1500) / 100.0) * 520, 30, 30, (2 + (n % 1500) / 100.0) * 520 + 30,
       (2 + (n % 1500) / 100.0) * 520 + 30, round((2 + (n % 1500) / 100.0) * 613), 0, 15
  from generate_series(1, {PIECES}) n
  join tbGoodsKind k on k.goods_id = 'G' || lpad((n % 50 + 1)::text, 3, '0');
insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, in_transit_no, is_single, qty, wgt, metal_wgt, cost,
                          update_date, last_model, last_bill_no)
select g.ser_no, s.dept, s.dept || s.c, s.dept || s.c || s.t, '', -1, 1, g.wgt, g.metal_wgt, g.cost,
       localtimestamp(0), 'Bench', 'BENCH'
  from tbGoods g
  cross join lateral (select 'S' || lpad(((substr(g.ser_no, 7)::int - 1) / {SHOP} + 1)::text, 4, '0') as dept,
                             lpad(((substr(g.ser_no, 7)::int - 1) / {COUNTER} % 4 + 1)::text, 2, '0') as c,
                             lpad(((substr(g.ser_no, 7)::int - 1) / {TRAY} % 5 + 1)::text, 2, '0') as t) s
 where g.ser_no like '2401AU%';
insert into tbGoods (ser_no, type, goods_id, goods_name, stock_manage_no, is_single, unit_label_prc)
select 'CNT' || lpad(n::text, 4, '0'), 'goods', 'G001', '计件' || n, 0, 0, 50 from generate_series(1, 100) n;
insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, in_transit_no, is_single, qty, wgt, metal_wgt, cost,
                          update_date, last_model, last_bill_no)
select 'CNT' || lpad(n::text, 4, '0'), 'S0042', 'S004201', 'S00420' || t, '', 0, 10 * t, 0, 0, 0, localtimestamp(0),
       'Bench', 'BENCH'
  from generate_series(1, 100) n, generate_series(101, 103) t;
insert into tbRole (role_no, role_name) values ('BHQ', '总部'), ('BCLERK', '营业员');
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_cost) values
  ('BHQ', 'sysShared', 1, -1, -1), ('BCLERK', 'sysShared', 4, -1, 0);
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, dept_level, dept_level1, role_no) values
  ('BHQ', '总部', crypt('bench', gen_salt('bf', 4)), 'D010101', 'D0101', 'D01', 'BHQ'),
  ('BCLERK', '营业员', crypt('bench', gen_salt('bf', 4)), 'S0042', 'B0101', 'B01', 'BCLERK');
reset role;
set session_replication_role = origin;
analyze;
)SQL";

// Connection settings for the superuser on the test server. The host field takes the directory of
// the server's Unix socket instead of a machine name.
tav::PgSettings superSettings(const QString& db)
{
    tav::PgSettings s;
    s.host = testdb::env().socketDir;
    s.port = testdb::env().port;
    s.user = QStringLiteral("postgres");
    s.database = db;
    return s;
}

// The serial of the n-th generated piece, typed in lower case.
// The pieces of a shop, 100 shops (the quick run: 1,000 a shop).
int perShop() { return bench::size(10000, 1000); }

// Piece n's serial as generated.
QString piece(int n) { return QStringLiteral("2401AU%1").arg(n, 8, 10, QLatin1Char('0')); }

// The serial of the n-th generated piece, typed in lower case.
QString serial(int n) { return piece((n * 7919) % (100 * perShop()) + 1).toLower(); }

} // namespace

// Ends with 1 when the generator or a login fails. Missed targets and failed look-ups are printed
// and leave the exit code at 0.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString db = testdb::createDatabase();
    std::printf("generating 100 shops with %d pieces in stock ...\n", 100 * perShop());
    // Generating takes a while, and a redirected stdout is buffered, so the notice is pushed out
    // before the wait.
    std::fflush(stdout);
    QElapsedTimer gen;
    gen.start();
    QString err;
    // The sizes turn a piece's number into its place. With 10,000 pieces a shop, 2,500 a counter
    // and 500 a tray, piece 410001 gives 410000 / 10000 + 1 = 42, 410000 / 2500 % 4 + 1 = 1 and
    // 410000 / 500 % 5 + 1 = 1: shop S0042, counter S004201, tray S00420101. The pieces per shop
    // must be divisible by 20, or trays would no longer line up with counters and shops.
    if (!testdb::superScript(db, QString::fromUtf8(kGenerator)
                                                .replace(QStringLiteral("{PIECES}"), QString::number(100 * perShop()))
                                                .replace(QStringLiteral("{SHOP}"), QString::number(perShop()))
                                                .replace(QStringLiteral("{COUNTER}"), QString::number(perShop() / 4))
                                                .replace(QStringLiteral("{TRAY}"), QString::number(perShop() / 20)), &err)) {
        std::fprintf(stderr, "generator: %s\n", qPrintable(err));
        return 1;
    }
    std::printf("generated in %.0f s\n", gen.elapsed() / 1000.0);

    testdb::connectShared(db);
    const QString hq = testdb::login(QStringLiteral("BHQ"), QStringLiteral("bench"));
    const QString clerk = testdb::login(QStringLiteral("BCLERK"), QStringLiteral("bench"));
    if (hq.isEmpty() || clerk.isEmpty()) {
        std::fprintf(stderr, "bench users cannot log in\n");
        return 1;
    }

    // EXPLAIN ANALYZE as the superuser, with the head-office user's session so the views see it.
    auto su = tav::PgConnection::connect(superSettings(db));
    // The last argument false makes the setting last for the whole connection. With true it would
    // end with this statement's own transaction, and the views would no longer see the session.
    su->exec(QStringLiteral("select set_config('tavaro.session', $1, false)"), {hq});
    QString allDepts;
    {
        // The array comes back as one text such as {D010101,S0001}, which a single parameter can
        // carry and the statement below casts back to an array.
        auto r = su->exec(QStringLiteral("select array_agg(dept_no)::text from tbDept"));
        allDepts = r.rows->value(0, 0).toString();
    }
    // Runs a statement 30 times under EXPLAIN and returns the median in milliseconds. It goes
    // through su, so it is subject to whatever settings that connection has at the time of the
    // call.
    auto explain = [&](const QString& title, const QString& sql, const QVariantList& values, bool print) {
        std::vector<double> times;
        QString plan;
        for (int i = 0; i < 30; ++i) {
            // Without timing the server skips the clock readings at each plan node, which would
            // inflate the result; the total at the end of the plan is still reported. ANALYZE
            // really executes the statement, so this suits queries without side effects.
            auto r = su->exec(QStringLiteral("explain (analyze, timing off, costs off) ") + sql, values);
            if (!r.ok) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(r.error.description));
                // Written as 0.0 because the lambda's return type is deduced: both returns must be
                // double. A failed statement then appears as 0 in the summary, next to its message
                // on stderr.
                return 0.0;
            }
            // EXPLAIN answers with one row per line of the plan, so the rows are joined again
            // before searching.
            QStringList lines;
            for (int row = 0; row < r.rows->count(); ++row)
                lines << r.rows->value(row, 0).toString();
            plan = lines.join(QLatin1Char('\n'));
            // This is execution time without planning, which the server reports on a line of its
            // own.
            const auto m = QRegularExpression(QStringLiteral("Execution Time: ([0-9.]+) ms")).match(plan);
            times.push_back(m.captured(1).toDouble());
        }
        const double ms = median(times);
        // Looks for the word Index anywhere in the plan of the last run. One indexed step is
        // enough, even if another table in the same plan is read in full, so the printed plan
        // remains the real evidence.
        std::printf("\n-- %s: %.3f ms at the server (median of 30)%s\n", qPrintable(title), ms,
                    plan.contains(QLatin1String("Index")) ? ", uses an index" : ", NO INDEX");
        if (print)
            std::printf("%s\n", qPrintable(plan));
        return ms;
    };
    // serial(1) is piece 1 * 7919 + 1 = 7920, typed as 2401au00007920.
    const double viewMs = explain(QStringLiteral("(a) select *, 1 as qty from tbGoods_View where ser_no = $1"),
                                  QStringLiteral("select *, 1 as qty from tbGoods_View where ser_no = $1"),
                                  {serial(1)}, true);
    // The scope is passed as the list of all departments, so the figure includes testing the shop
    // against the whole list.
    const double pickMs = explain(QStringLiteral("(a) stock rows of a serial in every shop of the scope"),
                                  QStringLiteral("select * from tbGoodsStockPick_View where in_transit_no::text = '' "
                                                 "and dept_no = any($1::citext[]) and ser_no = $2::citext "
                                                 "order by dept_no, store_no, box_no, ser_no"),
                                  {allDepts, serial(2)}, true);
    // planned as the shop-wide look-ups plan them (their random_page_cost, the view's joins as written)
    su->exec(QStringLiteral("set random_page_cost = 1.1"));
    // Both settings stay on this connection from here on. The statements of (a) have to run above
    // them, and the calls further down use other connections, which these lines don't affect.
    su->exec(QStringLiteral("set join_collapse_limit = 1"));
    // The braces make an array of one shop. S0042 is the shop that also holds the counted goods,
    // 100 codes in three trays, so 300 rows come on top of its pieces.
    const double shopMs = explain(QStringLiteral("(b) stock rows of one shop"),
                                  QStringLiteral("select * from tbGoodsStockPick_View where in_transit_no::text = '' "
                                                 "and dept_no = any($1::citext[]) "
                                                 "order by dept_no, store_no, box_no, ser_no"),
                                  {QStringLiteral("{S0042}")}, true);
    // Tray 3 of counter 2, which in a full run holds pieces 413501 to 414000.
    const double trayMs = explain(QStringLiteral("(b) stock rows of one tray of that shop"),
                                  QStringLiteral("select * from tbGoodsStockPick_View where in_transit_no::text = '' "
                                                 "and dept_no = any($1::citext[]) and box_no = $2::citext "
                                                 "order by dept_no, store_no, box_no, ser_no"),
                                  {QStringLiteral("{S0042}"), QStringLiteral("S00420203")}, false);

    // The calls themselves on an open connection of the client role: rows executed, not sent.
    auto callServer = [&](const QString& token, const QString& sql, const QVariantList& values) {
        // Opened before the clock starts, and reused for the whole series, so connecting isn't
        // part of the figure.
        auto c = testdb::clientConnection(db, token);
        return medianMs(30, [&](int i) {
            // A copy for each run, because the marker in it is replaced while the caller's list
            // must keep it.
            QVariantList v = values;
            // The marker #serial in first place asks for a different piece in each run; other
            // values go to the server as they are.
            if (!v.isEmpty() && v.first().toString() == QLatin1String("#serial"))
                v.first() = serial(100 + i);
            // The call answers with a cursor, which lives no longer than its transaction. Begin
            // and commit must therefore enclose both the call and the move, and their round trips
            // count in the time.
            c->exec(QStringLiteral("begin"));
            auto r = c->exec(sql, v);
            if (!r.ok || !r.rows || r.rows->count() < 2) {
                std::fprintf(stderr, "call failed: %s\n", qPrintable(r.error.description));
            } else {
                // The name of the cursor with the rows is in the last row of the answer, which is
                // why an answer of fewer than two rows counts as failed.
                const QString portal = r.rows->value(r.rows->count() - 1, 0).toString();
                // Moving through the cursor makes the server produce the rows without sending
                // them. The name needs quoting, as PostgreSQL's own cursor names look like
                // <unnamed portal 1>.
                c->exec(QStringLiteral("move all in ") + c->quoteIdentifier(portal));
            }
            // Also reached after a failed call: committing a failed transaction rolls it back, so
            // the next run can begin a new one.
            c->exec(QStringLiteral("commit"));
        });
    };
    const double stockCallMs = callServer(hq, QStringLiteral("select * from sp_goodsstock_get(ser_no => $1)"),
                                          {QStringLiteral("#serial")});
    const double shopCallHq = callServer(hq, QStringLiteral("select * from sp_serfilter_get(dept_no => $1)"),
                                         {QStringLiteral("s0042")});
    // Asks for the same shop as the head-office call above, so the two figures can be compared
    // user against user.
    const double shopCallClerk = callServer(clerk, QStringLiteral("select * from sp_serfilter_get(dept_no => $1)"),
                                            {QStringLiteral("S0042")});
    const double trayCall = callServer(clerk, QStringLiteral("select * from sp_serfilter_get(dept_no => $1, box_no => $2)"),
                                       {QStringLiteral("S0042"), QStringLiteral("S00420203")});

    // Through the data layer, rows included.
    ServerDataConnection::SetSessionToken(hq);
    auto da = SharedDataAccessor();
    // The series draw their serials from separate ranges, here from 200 and the next from 300, so
    // none looks up a piece that another has just brought into the server's cache.
    const double viewClient = medianMs(50, [&](int i) {
        da->Execute(QStringLiteral("select *, 1 as qty from tbGoods_View where ser_no = $1"), false, {serial(200 + i)});
    });
    const double stockClient = medianMs(50, [&](int i) {
        da->ExecuteProcedureOnly(QStringLiteral("sp_GoodsStock_Get"), {"ser_no", serial(300 + i), "dept_no", QString()});
    });
    int shopRows = 0;
    // Few runs, since each one fetches the whole shop. The row count kept is that of the last run,
    // or -1 if it brought no record set.
    const double shopClient = medianMs(5, [&](int) {
        auto rs = da->ExecuteProcedureOnly(QStringLiteral("sp_SerFilter_Get"), {"dept_no", "S0042"});
        shopRows = rs ? rs->count() : -1;
    });

    // (c) and (d) as the clerk of the shop uses the windows.
    ServerDataConnection::SetSessionToken(clerk);
    // Token and operator change together: the token decides what the server lets through, and the
    // operator number has to name the same clerk to the windows.
    SetOperatorNo(QStringLiteral("BCLERK"));
    // Makes the grid a window hands its rows to. The order of the columns matters: ser_no has
    // index 1, which the prefilling of (d) relies on.
    auto callerGrid = [] {
        auto grid = std::make_unique<tav::Grid>();
        for (const char* f : {"seq_no", "ser_no", "box_no", "qty", "wgt", "goods_name"})
            grid->addColumn(QString::fromLatin1(f))->setNumeric(qstrcmp(f, "qty") == 0 || qstrcmp(f, "wgt") == 0);
        // One row, the empty one for the next line.
        grid->model()->clear(1);
        grid->setAllowUpdate(true);
        return grid;
    };
    // The grid stays owned here and the picker gets a plain pointer, so the grid has to outlive
    // the picker's use of it.
    auto scanCaller = callerGrid();
    auto* picker = frmGoodsStockShow::Open(scanCaller.get(), QStringLiteral("S0042"));
    // Each run takes a code of its own, cnt0001 for the first. The generator made 100 such codes,
    // so the number of runs must not exceed that. Their trays hold 1,010, 1,020 and 1,030, ample
    // for the 5 taken.
    const double scanMs = medianMs(30, [&](int i) {
        picker->txtInput()->setText(QStringLiteral("cnt%1").arg(i + 1, 4, 10, QLatin1Char('0')));
        // The key event is delivered before this call returns, so the check of the code falls
        // inside the timed run and is over when the quantity is set.
        QTest::keyClick(picker->txtInput(), Qt::Key_Return);
        picker->txtQty()->setValue(tav::Decimal(5));
        picker->findChild<QAbstractButton*>(QStringLiteral("cmdOK"))->click();
    });
    const int scanned = scanCaller->model()->dataRowCount();
    picker->close();

    auto filterCaller = callerGrid();
    {
        tav::GridModel& m = *filterCaller->model();
        const tav::GridModel::Batch batch(m);
        // 100 rows for the pieces already held, and the empty one after them.
        m.clear(101);
        // Every third piece from the start of shop 42: 410001, 410004 and so on to 410298 in a
        // full run. All lie in the range filtered below, so of its 5,000 pieces 4,900 are new to
        // the grid.
        for (int r = 0; r < 100; ++r)
            m.setText(r, 1, piece(41 * perShop() + 1 + r * 3));
    }
    frmSerFilter& filter = frmSerFilter::Instance();
    filter.ShowForm(filterCaller.get(), QStringLiteral("S0042"), {}, {}, {});
    // The range is the first half of the shop, 410001 to 415000 in a full run. The counted goods
    // have serials of another form and fall outside it.
    filter.Text(1)->setText(piece(41 * perShop() + 1));
    filter.Text(2)->setText(piece(41 * perShop() + perShop() / 2));
    // Started after the window is open and filled in, so the figure covers the click on OK alone.
    QElapsedTimer fill;
    fill.start();
    filter.findChild<QAbstractButton*>(QStringLiteral("cmdOK"))->click();
    const double fillMs = bench::ms(fill);
    const int filled = filterCaller->model()->dataRowCount();
    filter.close();
    // the same steps one by one: the call with its rows, the skipping of held pieces, the grid writing
    tav::RecordSetPtr found;
    // Repeats the filter's range without its window. The record set of the last run stays in found
    // and feeds the two steps below.
    const double callMs = medianMs(3, [&](int) {
        found = da->ExecuteProcedureOnly(QStringLiteral("sp_SerFilter_Get"),
                                         {"dept_no", "S0042", "begin_ser_no", piece(41 * perShop() + 1), "end_ser_no",
                                          piece(41 * perShop() + perShop() / 2)});
    });
    // The clerk's token is still set. The 10,300 rows named in the summary are the shop's 10,000
    // pieces and the 300 rows of counted goods.
    const double clerkShopMs = medianMs(3, [&](int) {
        da->ExecuteProcedureOnly(QStringLiteral("sp_SerFilter_Get"), {"dept_no", "S0042"});
    });
    QElapsedTimer step;
    step.start();
    // Building this grid counts in the first step. It holds no codes yet, unlike the grid of the
    // timed click.
    auto skipCaller = callerGrid();
    PickTarget target(skipCaller.get());
    const tav::RecordSetPtr fresh = PickRows::Without(found, QStringLiteral("ser_no"), target.Codes(QStringLiteral("ser_no")));
    const double skipMs = bench::ms(step);
    // Restarted so that the skipping and the writing don't overlap in the figures.
    step.restart();
    target.Append(fresh, QStringLiteral("ser_no"));
    const double writeMs = bench::ms(step);

    // Exists on Linux; elsewhere the open fails and the line is left out. The text brings its own
    // line end, so the format has none.
    if (QFile f(QStringLiteral("/proc/loadavg")); f.open(QIODevice::ReadOnly))
        std::printf("\nload average while measuring: %s", f.readAll().constData());
    std::printf("\n(a) serial look-up at the server: tbGoods_View %.3f ms, stock rows %.3f ms, "
                "sp_GoodsStock_Get call %.3f ms (target < 2 ms)\n",
                viewMs, pickMs, stockCallMs);
    std::printf("    through the data layer: tbGoods_View %.2f ms, sp_GoodsStock_Get %.2f ms\n", viewClient,
                stockClient);
    // The piece counts in the wording are those of a full run, and a quick run prints the same
    // words; the row counts filled in from variables are measured.
    std::printf("(b) one shop's stock (10,000 pieces) at the server: statement %.1f ms, sp_SerFilter_Get call %.1f ms "
                "(head office), %.1f ms (clerk) (target < 50 ms)\n",
                shopMs, shopCallHq, shopCallClerk);
    std::printf("    one tray of it (500 pieces): statement %.1f ms, sp_SerFilter_Get call %.1f ms\n", trayMs, trayCall);
    std::printf("    through the data layer, %d rows included: %.0f ms\n", shopRows, shopClient);
    std::printf("(c) a scan in the goods stock picker, Enter to the row in the caller's grid: %.2f ms "
                "(%d rows taken; target < 20 ms)\n", scanMs, scanned);
    std::printf("(d) the serial filter taking 5,000 pieces into a grid of 100 of them: %.0f ms, %d lines after "
                "(target < 1 s)\n", fillMs, filled);
    // The parts were timed in runs of their own, so they explain the total above without having to
    // add up to it.
    std::printf("    of it: the call with its rows %.0f ms (the whole shop's 10,300 as the clerk: %.0f ms), skipping "
                "held pieces %.0f ms, writing the grid %.0f ms\n",
                callMs, clerkShopMs, skipMs, writeMs);
    return 0;
}
