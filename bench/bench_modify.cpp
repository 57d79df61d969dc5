// The change documents of stock pieces. Refreshing 2,000 imported attribute lines from the server
// (one look-up per line: every serial differs; target under 3 s), and checking and unchecking a
// 500-line price adjustment (target under 300 ms for the check), timed as the client's call.
//   bench_modify [lines]   (another line count of the price adjustment)

#include "BenchSupport.h"
#include "DataAccessor.h"
#include "GoodsModifyRows.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

namespace {

using bench::median;
using bench::ms;

// 2,000 single pieces (or four for each line of a longer price adjustment) in stock at the head
// office; checks by hand.
const char* const kFixture = R"SQL(
set role tavaro_owner;
insert into tbGoods (ser_no, type, goods_id, goods_name, stock_manage_no, is_single, label_prc, unit_label_prc,
                     sale_wage, cost, color, size, certificate)
select 'BM' || lpad(n::text, 6, '0'), 'goods', 'GR01', '足金戒指', 4, -1, 1000 + n, 1000 + n, 10, 600, 'H', '12',
       'C' || n
  from generate_series(1, %1) n;
insert into tbGoodsStock (ser_no, dept_no, is_single, qty, wgt, metal_wgt, cost)
select ser_no, 'D010101', -1, 1, 3, 3, 600 from tbGoods where ser_no like 'BM%';
update tbRoleRight set allow_autocheck = 0 where role_no = 'ADMIN';
)SQL";

// Gives the same serials as the fixture's lpad: six digits with leading zeros, so 1 becomes
// BM000001. The stock starts at 1, so serial(0) names no piece.
QString serial(int i)
{
    return QStringLiteral("BM%1").arg(i, 6, 10, QLatin1Char('0'));
}

// Builds the grid XML for n pieces in a row, starting at serial number `first`. seq_no restarts at
// 1 in each document, while serial and price follow i: priceLines(501, 500) opens with seq_no 1,
// BM000501 and 2501.00. The fixture priced that piece at 1501, so every line is a real change.
QString priceLines(int first, int n)
{
    QString out = QStringLiteral("<ROOT>\r\n");
    for (int i = first; i < first + n; ++i)
        out += QStringLiteral("<DETAIL\r\nseq_no=\"%1\"\r\nser_no=\"%2\"\r\nqty=\"1\"\r\nnew_label_prc=\"%3.00\"\r\n"
                              "new_sale_wage=\"12.00\"\r\n></DETAIL>\r\n")
                   .arg(i - first + 1)
                   .arg(serial(i))
                   .arg(2000 + i);
    return out + QStringLiteral("</ROOT>");
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QString db;
    // Text that is not a number reads as 0 and is raised to 1, so a bill has at least one line.
    const int lines = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 500;
    // Each of the four price runs takes `lines` pieces of its own, hence 4 * lines; the refresh
    // part needs up to 2,000 whatever the line count. With 500 lines both come to 2,000, with 600
    // the stock grows to 2,400. arg() fills only the numbered marker, so the % of the LIKE pattern
    // stays as it is.
    if (bench::openBenchDatabase(QString::fromUtf8(kFixture).arg(std::max(2000, 4 * lines)), &db).isEmpty())
        return 1;
    tav::ScopedRecordingDialogs quiet;

    // ---- refresh of imported lines ----
    tav::Grid grid;
    const QStringList attrs = {"style_no", "original_ser_no", "certificate", "image_id", "description",
                               "size", "color", "clarity", "cut", "dimension"};
    grid.addColumn(QStringLiteral("seq_no"))->setNumeric(true);
    for (const char* f : {"ser_no", "goods_id", "goods_name"})
        grid.addColumn(QString::fromLatin1(f));
    // Each attribute gets two columns side by side, the present value and its new_ partner.
    for (const QString& f : attrs) {
        grid.addColumn(f);
        grid.addColumn(QStringLiteral("new_") + f);
    }
    // Handed to Refresh as its way to the server: one procedure call for one serial, so the time
    // measured includes a round trip per look-up.
    auto lookup = [](const QString& s) {
        return SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_GoodsModify_get"), {QStringLiteral("SerNo"), s});
    };
    std::vector<double> refresh;
    const int imported = bench::size(2000, 200);
    for (int run = 0; run < 3; ++run) {
        tav::GridModel& m = *grid.model();
        // Clearing removes what the last refresh filled in, so each run starts from bare serials
        // again.
        m.clear(imported);
        for (int r = 0; r < imported; ++r) {
            m.setText(r, grid.columnIndex(u"ser_no"), serial(r + 1));
            // Every second row arrives with a new size already entered, so the refresh meets lines
            // with and without a new value.
            if (r % 2)
                m.setText(r, grid.columnIndex(u"new_size"), QStringLiteral("18"));
        }
        QElapsedTimer t;
        t.start();
        const int lookups = GoodsModifyRows::Refresh(grid, 0, lookup);
        refresh.push_back(ms(t));
        // All serials differ, so the look-ups must equal the rows. The last row shows that the
        // answers reached the grid: with 2,000 rows it is BM002000, whose certificate is C2000.
        if (lookups != imported
            || m.text(imported - 1, grid.columnIndex(u"certificate")) != QStringLiteral("C%1").arg(imported)) {
            std::fprintf(stderr, "refresh went wrong: %d look-ups\n", lookups);
            return 1;
        }
    }
    std::printf("refresh of 2,000 imported lines: median %.0f ms of 3 (target < 3000 ms)\n", median(refresh));

    // ---- a 500-line (or `lines`) price adjustment ----
    std::vector<double> checks, unchecks, saves;
    // Each run adjusts pieces no earlier run has touched: with 500 lines the runs start at 1, 501,
    // 1001 and 1501.
    for (int run = 0; run < 4; ++run) {
        QElapsedTimer t;
        t.start();
        // The arguments alternate name and value. priceLines runs after the clock has started, so
        // the save time includes building the XML.
        auto saved = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_GoodsModifyPrice_oprt"),
            {"operatemode", "NEW", "keyvalue", "", "operator", "ADMIN", "main",
             QStringLiteral("<ROOT><DETAIL\r\nbill_date=\"2025-01-10 10:00:00\"\r\ndept_no=\"D010101\"\r\ncondition=\"+\"\r\n"
                            "value=\"0\"\r\nremark=\"\"\r\n></DETAIL></ROOT>"),
             "grid", priceLines(run * lines + 1, lines)});
        saves.push_back(ms(t));
        auto main = saved ? saved->GetResult(QStringLiteral("main")) : nullptr;
        if (!main || main->count() != 1) {
            std::fprintf(stderr, "save refused: %s\n", qPrintable(tav::Err::current().description));
            return 1;
        }
        // The save was sent with an empty keyvalue; the number in its answer is what the check
        // calls need to find the bill.
        const QString bill = main->value(0, QStringLiteral("bill_no")).toString();
        // Check, uncheck, check again: the order matters, as each call reverses the state the one
        // before left. Four runs give 8 check times and 4 uncheck times, and each bill ends
        // checked.
        for (int value : {1, 0, 1}) {
            t.restart();
            auto ok = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("SP_GoodsModifyPrice_CHECK"),
                                                             {"operator", "ADMIN", "keyvalue", bill, "check_value", value});
            (value ? checks : unchecks).push_back(ms(t));
            if (!ok) {
                std::fprintf(stderr, "check refused: %s\n", qPrintable(tav::Err::current().description));
                return 1;
            }
        }
    }
    // The target holds for 500 lines, so it is printed for that count alone.
    std::printf("%d-line price adjustment: save median %.0f ms, check median %.0f ms of %zu%s, "
                "uncheck median %.0f ms\n",
                lines, median(saves), median(checks), checks.size(), lines == 500 ? " (target < 300 ms)" : "",
                median(unchecks));
    return 0;
}
