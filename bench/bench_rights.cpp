// The rights of one module for 50 roles as the rights window reads them (sp_right_show), at the
// server on an open connection with every answer's rows fetched (target under 20 ms); 40 of the
// roles hold a row for the module, 10 show no rights.

#include "BenchSupport.h"
#include "PgConnection.h"
#include "TestDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QString db;
    const QString token = bench::openBenchDatabase(QStringLiteral(R"SQL(
set role tavaro_owner;
insert into tbRole (role_no, role_name) select 'R' || lpad(i::text, 2, '0'), '角色' || i from generate_series(1, 49) i;
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_add)
select r.role_no, m.model_no, 4, -1, -1 from tbRole r, tbModel m where r.role_no <= 'R40' and r.role_no <> 'ADMIN';
analyze tbRole; analyze tbRoleRight;
)SQL"),
                                                   &db);
    if (token.isEmpty())
        return 1;
    auto c = testdb::clientConnection(db, token);
    if (!c) {
        std::fprintf(stderr, "cannot connect\n");
        return 1;
    }
    const int runs = 30;
    std::vector<double> show;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        c->exec(QStringLiteral("begin"));
        const auto r = c->exec(QStringLiteral("select * from sp_right_show(operatemode => $1, keyvalue => $2, operator => $3)"),
                               {QStringLiteral("BYNO"), QStringLiteral("frmGoodsIn"), QString()});
        int roles = 0;
        for (int i = 1; r.ok && i < r.rows->count(); ++i)
            roles = c->exec(QStringLiteral("fetch all from \"%1\"").arg(r.rows->value(i, 0).toString())).rows->count();
        c->exec(QStringLiteral("commit"));
        if (roles != 50) {
            std::fprintf(stderr, "show: %d roles %s\n", roles, qPrintable(r.error.description));
            return 1;
        }
        show.push_back(bench::ms(t));
    }
    std::printf("rights of one module for 50 roles, %d runs, median %.2f ms at the server (target < 20)\n", runs,
                bench::median(show));
    return 0;
}
