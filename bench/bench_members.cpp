// The member picker's query (sp_vip_query) by a part of a mobile number over 200,000 members in
// eight shops: target under 100 ms at the server; and the message window's member list of one grade
// of 5,000 members (sp_Vip_get), and that list filled into the message window (target under 300 ms). "server" runs the call and moves through its result
// on the server; "client" is the whole call through the client's data layer. Each case runs with the
// trigram indexes of the member table and again after they are dropped, for comparison.

#include "BenchSupport.h"
#include "DataAccessor.h"
#include "DataSet.h"
#include "ErrorState.h"
#include "PgConnection.h"
#include "TestDb.h"
#include "BoundCombo.h"
#include "frmSendMsg.h"

#include <QApplication>
#include <QListWidget>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

namespace {

const char* const kMembers = R"SQL(
set role tavaro_owner;
insert into tbDeptLevel (level_no, level_name, parent_level_no, seq_no) values ('D02', '华南', 'Root1', 2),
  ('D0201', '广州', 'D02', 1);
insert into tbDept (dept_no, dept_name, dept_level, dept_level1, seq_no)
select 'D0201' || lpad(i::text, 2, '0'), '门店' || i, 'D0201', 'D02', i from generate_series(1, 8) i;
insert into tbVIP (vip_no, vip_name, dept_no, mobile_phone, telephone, address, begin_date, end_date, check_status)
select 'V' || lpad(i::text, 8, '0'), '会员' || i, 'D0201' || lpad((1 + i % 8)::text, 2, '0'),
       '13' || lpad(((i::bigint * 7919) % 1000000000)::text, 9, '0'), '020-' || lpad((i % 10000000)::text, 7, '0'),
       '广州市天河区' || i || '号', current_date - 100, current_date + 700, 1
  from generate_series(1, {ROWS}) i;
insert into tbVIP_points (vip_no, points_type_no, sum_point, current_point)
select 'V' || lpad(i::text, 8, '0'), '99', i % 5000, i % 3000 from generate_series(1, {ROWS}, 2) i;
update tbVIP set vip_level_no = '09' where vip_no <= 'V00005000';
analyze tbVIP;
analyze tbVIP_points;
)SQL";

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QString db;
    const QString token = bench::openBenchDatabase(QString::fromUtf8(kMembers).replace(QStringLiteral("{ROWS}"), QString::number(bench::size(200000, 10000))), &db);
    auto server = token.isEmpty() ? nullptr : testdb::clientConnection(db, token);
    if (!server) {
        std::fprintf(stderr, "cannot connect\n");
        return 1;
    }
    struct Case
    {
        const char* name;
        QString proc;
        QVariantList params;
    };
    const QString picker = QStringLiteral("sp_vip_query");
    const std::vector<Case> cases = {
        {"7 digits", picker, {QStringLiteral("mobile_phone"), QStringLiteral("5551234")}},
        {"4 digits", picker, {QStringLiteral("mobile_phone"), QStringLiteral("1234")}},
        {"free text", picker, {QStringLiteral("vip_inf"), QStringLiteral("5551234")}},
        // the message window's list of one grade of 5,000 members (target: filled under 300 ms)
        {"sms grade", QStringLiteral("sp_Vip_get"), {QStringLiteral("vip_level_no"), QStringLiteral("09")}},
    };
    auto serverCall = [&server](const QString& proc, const QVariantList& params) -> bool {
        if (!server->exec(QStringLiteral("begin")).ok)
            return false;
        const auto cursors = server->exec(
            QStringLiteral("select * from %1(%2 => $1)").arg(proc, params[0].toString()), {params[1]});
        bool ok = cursors.ok && cursors.rows && cursors.rows->count() == 2;
        if (ok)
            ok = server->exec(QStringLiteral("move all in \"%1\"").arg(cursors.rows->value(1, 0).toString())).ok;
        server->exec(QStringLiteral("commit"));
        return ok;
    };
    const int runs = bench::size(15, 3);
    std::printf("member picker query, 200,000 members in 8 shops, median of %d calls, ms (target < 100 at the server)\n",
                runs);
    for (const char* variant : {"trigram indexes", "no index"}) {
        if (qstrcmp(variant, "no index") == 0)
            testdb::superExec(db, QStringLiteral("drop index tbvip_mobile_phone_trgm_idx, tbvip_telephone_trgm_idx, "
                                                 "tbvip_vip_name_trgm_idx, tbvip_address_trgm_idx"));
        std::printf(" %s\n", variant);
        for (const Case& c : cases) {
            const double atServer = bench::medianMs(runs, [&](int) {
                if (!serverCall(c.proc, c.params))
                    std::fprintf(stderr, "server call failed\n");
            });
            int rows = 0;
            const double client = bench::medianMs(runs, [&](int) {
                const DataSetPtr ds = SharedDataAccessor()->ExecuteProcedure(c.proc, c.params);
                if (!ds) {
                    std::fprintf(stderr, "query: %s\n", qPrintable(tav::Err::current().description));
                    return;
                }
                rows = ds->GetResult(QStringLiteral("result"))->count();
            });
            std::printf("  %-9s %6d rows   server %7.1f   client %7.1f\n", c.name, rows, atServer, client);
        }
    }
    // the message window's Query: one grade's members of every shop into its list
    frmSendMsg window;
    window.show();
    window.Combo(0)->setTag(QStringLiteral("09"));
    window.Combo(1)->setTag(QString());
    int listed = 0;
    const double fill = bench::medianMs(runs, [&](int) {
        window.Query();
        listed = window.List1()->count();
    });
    std::printf("message window list of one grade: %d members filled in %.1f ms median (target < 300)\n", listed, fill);
    return 0;
}
