// Saving and checking a 200-line metal receipt (100 new single pieces, 100 weight-kept lots, each a
// bar code of its own): target under 300 ms at the server for save and check together. Then checking
// a 200-line metal issue of those pieces to a supplier: target under 300 ms for the check. Server
// time: the calls of sp_MetalMtrIn_oprt, SP_MetalMtrIn_CHECK, sp_MetalMtrOut_oprt and
// SP_MetalMtrOut_CHECK on an open connection. Each run receives 200 bar codes of its own and issues
// them again, on a database that holds the stock of the earlier runs.
//   bench_materials [lines]   (another line count for both bills; above 200, 5 runs)

#include "BenchSupport.h"
#include "PgConnection.h"
#include "TestDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::median;
using bench::ms;

const char* const kMaterialBenchFixture = R"SQL(
set role tavaro_owner;
insert into tbGoodsKind (goods_id, goods_name, goods_type_no, type, stock_manage_no, sale_type_no) values
  ('JM01', '足金料', 'M1', 'metalmtr', 1, 3), ('JM04', '金条', 'M1', 'metalmtr', 5, 3);
insert into tbStoreBox (no, name, parent_no, seq_no, kind) values ('M1', '原料柜', 'D010101', 1, 0),
  ('M1T1', '原料盘', 'M1', 1, 1);
insert into tbcustomer (cust_no, cust_name, cust_kind_no) values ('S001', '金源加工厂', '04');
update tbRoleRight set allow_autocheck = 0 where role_no = 'ADMIN' and model_no in ('frmMetalMtrIn', 'frmMetalMtrOut');
)SQL";

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QString db;
    const QString token = bench::openBenchDatabase(QString::fromUtf8(kMaterialBenchFixture), &db);
    if (token.isEmpty())
        return 1;
    auto c = testdb::clientConnection(db, token);
    if (!c) {
        std::fprintf(stderr, "cannot connect\n");
        return 1;
    }
    const QString header = QStringLiteral("<ROOT><DETAIL\r\nbill_date=\"2024-03-05 10:00:00\"\r\ndept_no=\"D010101\"\r\n"
                                          "store_no=\"M1\"\r\nbox_no=\"M1T1\"\r\nmaterial_in_type_no=\"01\"\r\n></DETAIL></ROOT>");
    const int lines = argc > 1 ? std::max(2, QByteArray(argv[1]).toInt()) : 200;
    const int runs = lines > 200 ? 5 : 11;
    const QString issueHeader = QStringLiteral("<ROOT><DETAIL\r\nbill_date=\"2024-03-06 10:00:00\"\r\ndept_no=\"D010101\"\r\n"
                                               "material_out_type_no=\"01\"\r\nsupplier_no=\"S001\"\r\n></DETAIL></ROOT>");
    std::vector<double> save, check, both, issueSave, issueCheck;
    for (int run = 0; run < runs; ++run) {
        QString grid = QStringLiteral("<ROOT>\r\n");
        for (int i = 0; i < lines; ++i)
            grid += QStringLiteral("<DETAIL\r\nmetalmtr_no=\"B%1-%2\"\r\nmetal_id=\"%3\"\r\nqty=\"1\"\r\nwgt=\"%4\"\r\n"
                                   "wgt_prc=\"400\"\r\nqty_prc=\"0\"\r\n></DETAIL>\r\n")
                        .arg(run)
                        .arg(i)
                        .arg(i % 2 ? QStringLiteral("JM04") : QStringLiteral("JM01"))
                        .arg(5 + i % 7);
        grid += QStringLiteral("</ROOT>");
        const auto in = bench::saveAndCheck(*c, QStringLiteral("sp_metalmtrin_oprt"), QStringLiteral("sp_metalmtrin_check"),
                                            QStringLiteral("JLRK"), header, grid);
        if (in.check < 0)
            return 1;
        save.push_back(in.save);
        check.push_back(in.check);
        both.push_back(save.back() + check.back());

        QString issue = QStringLiteral("<ROOT>\r\n");
        for (int i = 0; i < lines; ++i)
            issue += QStringLiteral("<DETAIL\r\nmetalmtr_no=\"B%1-%2\"\r\nqty=\"%3\"\r\nwgt=\"%4\"\r\n></DETAIL>\r\n")
                         .arg(run)
                         .arg(i)
                         .arg(i % 2 ? 1 : 0)
                         .arg(i % 2 ? 5 + i % 7 : 2);
        issue += QStringLiteral("</ROOT>");
        const auto out = bench::saveAndCheck(*c, QStringLiteral("sp_metalmtrout_oprt"),
                                             QStringLiteral("sp_metalmtrout_check"), QStringLiteral("JLCK"), issueHeader,
                                             issue);
        if (out.check < 0)
            return 1;
        issueSave.push_back(out.save);
        issueCheck.push_back(out.check);
    }
    std::printf("metal receipt of %d lines, %d runs, median ms\n", lines, runs);
    std::printf("  server: save %.1f  check %.1f  together %.1f (max %.1f)   target < 300\n", median(save), median(check),
                median(both), *std::max_element(both.begin(), both.end()));
    if (lines == 200) // the targets are for 200 lines
        std::printf("  %s\n", median(both) < 300 ? "within target" : "OVER TARGET");
    std::printf("metal issue of %d lines to a supplier, %d runs, median ms\n", lines, runs);
    std::printf("  server: save %.1f  check %.1f (max %.1f)   target < 300 for the check\n", median(issueSave),
                median(issueCheck), *std::max_element(issueCheck.begin(), issueCheck.end()));
    if (lines == 200)
        std::printf("  %s\n", median(issueCheck) < 300 ? "within target" : "OVER TARGET");
    return 0; // the numbers are read by a person
}
