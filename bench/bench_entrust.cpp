// The outsourced-processing import of a 2,000-row sheet (500 pieces of four rows: a metal row, a stone
// row and two labour rows): the workbook read into the grid, the look-up pass, the serial step, the
// store and the hand-back into an open goods receipt. Target: under 5 s for the whole road.

#include "BenchSupport.h"
#include "FormRegistry.h"
#include "GoodsInRegistration.h"
#include "Grid.h"
#include "GridModel.h"
#include "MaterialRegistration.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "TestDb.h"
#include "Workbook.h"
#include "frmEntrustInImport.h"
#include "frmGoodsIn.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// The sheet of `pieces` pieces with the import grid's captions as headings.
bool writeSheet(const tav::Grid& grid, int pieces, const QString& file)
{
    // The order here fixes the column numbers used below: row[3] is metalmtr_wgt, row[12] is
    // metal_cost and row[13] is wage. A field inserted in the middle means renumbering the
    // assignments.
    const QStringList fields = {"seq_no", "goods_id", "metalmtr_no", "metalmtr_wgt", "metalmtr_wgt_prc",
                                "metalmtr_cost", "stonemtr_no", "stonemtr_type_no", "stonemtr_qty",
                                "stonemtr_cost", "wagemtr_type_no", "wagemtr_cost", "metal_cost", "wage"};
    const QStringList goods = {"DIAR02", "K18R02", "DIAR03", "K18N02"};
    tav::WorkbookSheet sheet;
    sheet.name = QStringLiteral("sheet1");
    tav::WorkbookRow heading;
    // The captions come from the grid itself, so a changed caption reaches the sheet as well. Each
    // field must exist as a grid column, because the result is dereferenced at once.
    for (const QString& f : fields)
        heading << tav::WorkbookCell::fromText(grid.column(f)->caption());
    sheet.rows << heading;
    auto text = [](const QString& v) { return tav::WorkbookCell::fromText(v); };
    for (int p = 1; p <= pieces; ++p) {
        for (int r = 0; r < 4; ++r) {
            tav::WorkbookRow row(fields.size());
            // All four rows of a piece carry the same seq_no, and main expects them back as one
            // receipt line.
            row[0] = tav::WorkbookCell::fromNumber(p);
            row[1] = text(goods[p % goods.size()]);
            // The metal row also carries the figures of the whole piece: 2.5 at 400 gives the cost
            // of 1000, repeated as metal_cost, and the wage of 80 equals the two labour rows of
            // 40.
            if (r == 0) {
                row[2] = text(QStringLiteral("JL00000001"));
                row[3] = text(QStringLiteral("2.5"));
                row[4] = text(QStringLiteral("400"));
                row[5] = text(QStringLiteral("1000"));
                row[12] = text(QStringLiteral("1000"));
                row[13] = text(QStringLiteral("80"));
            } else if (r == 1) {
                // Cycles through eight stone numbers: piece 7 gets SL00000008 and piece 8 starts
                // again at SL00000001.
                row[6] = text(QStringLiteral("SL%1").arg(p % 8 + 1, 8, 10, QLatin1Char('0')));
                row[7] = text(QStringLiteral("main"));
                row[8] = text(QStringLiteral("1"));
                row[9] = text(QStringLiteral("300"));
            } else {
                row[10] = text(r == 2 ? QStringLiteral("W1") : QStringLiteral("W2"));
                row[11] = text(QStringLiteral("40"));
            }
            sheet.rows << row;
        }
    }
    tav::Workbook book;
    book.sheets << sheet;
    return tav::writeWorkbook(book, file).ok;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString db = testdb::createDatabase(QStringLiteral("demo"));
    // W1 and W2 are the labour types used by the last two rows of each piece; on conflict do
    // nothing keeps rows that the database already has.
    testdb::superExec(db, QStringLiteral("insert into tbKind_dtl (type_no, kind_no, kind_name, remark, is_type, visible, seq_no) "
                                         "values ('wagemtr_type', 'W1', '加工费', '', 0, -1, 1), "
                                         "('wagemtr_type', 'W2', '电镀费', '', 0, -1, 2) on conflict do nothing"));
    testdb::connectShared(db);
    if (testdb::login(QStringLiteral("E0010"), testdb::env().demoPassword).isEmpty()) {
        std::fprintf(stderr, "cannot log in\n");
        return 1;
    }
    SetOperatorNo(QStringLiteral("E0010"));
    RegisterGoodsInWindows();
    RegisterMaterialWindows();
    // Has to live through the whole loop, because the refusal branch reads the recorded message
    // texts from it.
    tav::ScopedRecordingDialogs boxes;

    const int runs = 3;
    // A first argument replaces the 500 pieces; the sheet then has four times as many rows.
    const int pieces = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 500;
    std::vector<double> read, store, total;
    QTemporaryDir dir;
    for (int run = 0; run < runs; ++run) {
        frmGoodsIn receipt;
        receipt.show();
        // Opens a new bill before the import starts, since the store hands its pieces back into an
        // open receipt.
        receipt.findChild<QAbstractButton*>(QStringLiteral("cmdadd"))->click();
        auto* imp = new frmEntrustInImport;
        const QString file = dir.filePath(QStringLiteral("sheet%1.xlsx").arg(run));
        // The sheet is written before the clock starts, so making the file is not measured.
        if (!writeSheet(*imp->listGrid(), pieces, file)) {
            std::fprintf(stderr, "cannot write the sheet\n");
            return 1;
        }
        imp->show();
        QElapsedTimer t;
        t.start();
        imp->ImportFile(file, QStringLiteral("sheet1"));
        const double tRead = bench::ms(t);
        const int rows = imp->listGrid()->model()->dataRowCount();
        // Read before SaveMaterial, so the figure covers the calls made up to the end of the
        // import.
        const int queries = imp->QueryCount();
        // Restarted right before the store, so reading out the counts falls into neither time.
        t.restart();
        if (!imp->SaveMaterial()) {
            std::fprintf(stderr, "store refused: %s\n", qPrintable(boxes->texts().join(u'|')));
            return 1;
        }
        const double tStore = bench::ms(t);
        // Four sheet rows make one piece, so 2,000 rows must arrive as 500 lines. Another count
        // ends the bench, as the times would then belong to an incomplete import.
        const int lines = receipt.listGrid()->model()->dataRowCount();
        if (lines != pieces) {
            std::fprintf(stderr, "the receipt got %d lines for %d pieces (%d rows)\n", lines, pieces, rows);
            return 1;
        }
        std::printf("  run %d: %d rows, %d look-up calls: read+look-up+serials %.0f ms, store+hand-back %.0f ms\n", run,
                    rows, queries, tRead, tStore);
        read.push_back(tRead);
        store.push_back(tStore);
        // Summed per run, because the median of sums can differ from the sum of medians: runs of
        // 100 + 100, 200 + 300 and 300 + 200 give 500, while the two medians add up to 400.
        total.push_back(tRead + tStore);
        receipt.Handler().CancelBill();
    }
    std::printf("outsourced import of %d pieces (%d rows), %d runs, median ms\n", pieces, pieces * 4, runs);
    std::printf("  read+look-up+serials %.0f  store+hand-back %.0f  total %.0f   target < 5000\n", bench::median(read),
                bench::median(store), bench::median(total));
    // Missing the target changes the text and not the exit code; the failures above return 1.
    std::printf("  %s\n", bench::median(total) < 5000 ? "within target" : "OVER TARGET");
    return 0;
}
