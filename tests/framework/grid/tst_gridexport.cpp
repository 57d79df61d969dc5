// Grid export: what reaches the workbook and the HTML page, and how failures and refusals end. The
// database gives the dialog titles and the replace question.

#include "Decimal.h"
#include "Grid.h"
#include "GridDropDown.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "TestDb.h"
#include "Workbook.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Columns: 条码 (text), 内部 (hidden), 金重 (numeric), 备注 (text). Rows: Chinese text, a value
// starting with "=", an empty cell between filled ones, a number, markup characters.
std::unique_ptr<tav::Grid> SampleGrid()
{
    // The caller owns the grid. The hidden column stands second on purpose: leaving it out moves
    // the later ones, so grid column 2 becomes sheet column 1. The weight of the second row is
    // never set and stays empty.
    auto grid = std::make_unique<tav::Grid>();
    grid->addColumn(QStringLiteral("ser_no"), QStringLiteral("条码"));
    grid->addColumn(QStringLiteral("secret"), QStringLiteral("内部"));
    grid->addColumn(QStringLiteral("weight"), QStringLiteral("金重"))->setNumeric(true);
    grid->addColumn(QStringLiteral("remark"), QStringLiteral("备注"));
    grid->setColumnVisible(1, false);
    tav::GridModel& m = *grid->model();
    m.setRowCount(2);
    m.setText(0, 0, QStringLiteral("=SUM(A1:A9)"));
    m.setText(0, 1, QStringLiteral("hidden value"));
    m.setNumber(0, 2, *tav::Decimal::parse("12.50"));
    m.setText(0, 3, QStringLiteral("足金<戒指> & \"礼盒\""));
    m.setText(1, 0, QStringLiteral("00123"));
    m.setText(1, 3, QStringLiteral("黄金项链"));
    return grid;
}

// Reads a number as its text too, so a weight of 12.50 gives "12.5". Whether a cell really holds a
// number has to be checked on the cell itself.
QStringList RowTexts(const tav::WorkbookSheet& sheet, int row, int columns)
{
    QStringList out;
    for (int c = 0; c < columns; ++c)
        out << sheet.cell(row, c).text();
    return out;
}

} // namespace

// All tests share one database, made once for the class. Messages and file dialogs go to a
// ScopedRecordingDialogs, which records them and gives the prepared replies, so no test waits for
// a user. Files are written to a temporary directory that goes away with the test.
class TestGridExport : public QObject
{
    Q_OBJECT
    QString db;

private slots:
    // The order matters: the connection needs the database, and the login needs the connection. If
    // a check fails here, Qt Test runs none of the tests.
    void initTestCase()
    {
        db = testdb::createDatabase();
        QCOMPARE(testdb::connectShared(db), 1);
        QVERIFY(!testdb::login().isEmpty());
        SetOperatorNo(QStringLiteral("ADMIN"));
        ReleaseSharedHelper();
    }
    void cleanupTestCase() { ReleaseSharedHelper(); }

    // The sheet is named after the window the grid stands in; a number column's values are numbers,
    // every other value text.
    void workbookHoldsVisibleColumns()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.xlsx"));
        QWidget window;
        window.setWindowTitle(QStringLiteral("价格政策单"));
        auto grid = SampleGrid();
        // The grid now has two owners, the window and the unique_ptr. It is declared after the
        // window and so is destroyed first, also when a check returns early, and it then takes
        // itself off the window's list of children.
        grid->setParent(&window);
        tav::ScopedRecordingDialogs rec;
        QVERIFY(SharedGridHelper().ExportGridToExcel(*grid, path));
        grid->setParent(nullptr);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("数据导出完毕！")});

        // Reads the file back from disk, so the checks cover what was really written and not what
        // the helper had in memory.
        const tav::WorkbookReadResult read = tav::readWorkbook(path);
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.workbook.sheetNames(), QStringList{QStringLiteral("价格政策单")});
        const tav::WorkbookSheet& s = read.workbook.sheets.constFirst();
        // Four grid columns less the hidden one.
        QCOMPARE(s.columnCount(), 3);
        QCOMPARE(RowTexts(s, 0, 3), (QStringList{QStringLiteral("条码"), QStringLiteral("金重"), QStringLiteral("备注")}));
        QCOMPARE(RowTexts(s, 1, 3), (QStringList{QStringLiteral("=SUM(A1:A9)"), QStringLiteral("12.5"),
                                                 QStringLiteral("足金<戒指> & \"礼盒\"")}));
        // Texts stay texts: no formula, and the leading zeros are not reinterpreted; the weight is a number.
        QVERIFY(s.cell(1, 0).isText());
        // The text "12.5" above would also fit a text cell, so the type and the number are checked
        // on their own.
        QVERIFY(s.cell(1, 1).isNumber());
        QCOMPARE(s.cell(1, 1).number(), 12.5);
        // The weight that was never set must be an empty cell, not 0, and must still take its
        // place. If it were skipped, 黄金项链 would land one column too far left.
        QVERIFY(s.cell(2, 1).isEmpty());
        QCOMPARE(s.cell(2, 0).text(), QStringLiteral("00123"));
        QCOMPARE(s.cell(2, 2).text(), QStringLiteral("黄金项链"));
        // Searches every cell, so the hidden value cannot slip through in a column the checks
        // above do not read.
        for (const auto& row : s.rows)
            for (const auto& cell : row)
                QVERIFY(cell.text() != QStringLiteral("hidden value"));
    }

    // This grid stands in no window, and its template is looked up under the sheet name Sheet1.
    void templateHoldsCaptionsOnly()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tpl.xlsx"));
        auto grid = SampleGrid();
        tav::ScopedRecordingDialogs rec;
        QVERIFY(SharedGridHelper().GetGridCaptionToExcel(*grid, path));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("数据表头导出完毕！")});
        const tav::WorkbookReadResult read = tav::readWorkbook(path);
        QVERIFY2(read.ok, qPrintable(read.error));
        const tav::WorkbookSheet* s = read.workbook.sheet(QStringLiteral("Sheet1"));
        QVERIFY(s);
        // The grid holds two rows of data, yet only the row of captions may be written.
        QCOMPARE(s->rowCount(), 1);
        QCOMPARE(RowTexts(*s, 0, s->columnCount()),
                 (QStringList{QStringLiteral("条码"), QStringLiteral("金重"), QStringLiteral("备注")}));
    }

    // A write that cannot happen is reported as a failure and never as done.
    void failuresAreReported()
    {
        QTemporaryDir dir;
        // The directory is never created, so the file cannot be opened for writing.
        const QString badPath = dir.filePath(QStringLiteral("missing/dir/out.xlsx"));
        auto grid = SampleGrid();
        tav::ScopedRecordingDialogs rec;
        QVERIFY(!SharedGridHelper().ExportGridToExcel(*grid, badPath));
        QVERIFY(!SharedGridHelper().GetGridCaptionToExcel(*grid, badPath));
        // The result is 0 here and also after the successful export in the next test, so the
        // message is what tells the two apart.
        QCOMPARE(SharedGridHelper().GridExportHtmFile(*grid, dir.filePath(QStringLiteral("missing/x.htm"))), 0);
        // One message for each of the three calls.
        QCOMPARE(int(rec->shown.size()), 3);
        for (const auto& s : rec->shown) {
            QCOMPARE(s.request.icon, tav::MsgIcon::Critical);
            // Both done messages of the tests above contain 完毕, so its absence shows that no
            // success was announced.
            QVERIFY(!s.request.text.contains(QStringLiteral("完毕")));
        }

        // No visible column: nothing to make a template of.
        rec->clear();
        tav::Grid empty;
        empty.addColumn(QStringLiteral("a"), QStringLiteral("甲"));
        empty.setColumnVisible(0, false);
        const QString path = dir.filePath(QStringLiteral("none.xlsx"));
        QVERIFY(!SharedGridHelper().GetGridCaptionToExcel(empty, path));
        // Refusing is not enough: no empty file may be left behind either.
        QVERIFY(!QFile::exists(path));
        QCOMPARE(rec->shown.at(0).request.icon, tav::MsgIcon::Critical);
    }

    // One path is used for three exports: onto no file, onto a file with the reply No, and onto
    // the same file with the reply Yes.
    void htmlEscapesAndAsksBeforeReplacing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("grid.htm"));
        auto grid = SampleGrid();
        tav::ScopedRecordingDialogs rec;
        QCOMPARE(SharedGridHelper().GridExportHtmFile(*grid, path), 0);
        // A successful HTML export shows no message, unlike the workbook export, which announces
        // that it is done.
        QVERIFY(rec->shown.empty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        f.close();
        // The three captions must follow each other directly, so nothing of the hidden column can
        // stand between them.
        QVERIFY(html.contains(QStringLiteral("<th>条码</th><th>金重</th><th>备注</th>")));
        QVERIFY(html.contains(QStringLiteral("足金&lt;戒指&gt; &amp; &quot;礼盒&quot;")));
        QVERIFY(!html.contains(QStringLiteral("<戒指>")));
        QVERIFY(!html.contains(QStringLiteral("内部")));
        QVERIFY(!html.contains(QStringLiteral("hidden value")));

        // An existing file: No leaves it untouched, Yes replaces it.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("old");
        // Closing writes the bytes to disk before the export looks at the file.
        f.close();
        // The reply has to be in place before the call, because the question comes up while the
        // export runs.
        rec->replies = {tav::MsgReply::No};
        SharedGridHelper().GridExportHtmFile(*grid, path);
        QCOMPARE(int(rec->shown.size()), 1);
        QCOMPARE(rec->shown.back().request.buttons, tav::MsgButtons::YesNo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old"));
        f.close();
        rec->replies = {tav::MsgReply::Yes};
        SharedGridHelper().GridExportHtmFile(*grid, path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The old content holds no table, so finding one shows that the file was really replaced.
        QVERIFY(f.readAll().contains("<table"));
    }

    // Headers name data fields; rows go after the rows already in the grid; numbers are checked and
    // names turned into codes, each bad value listed once per run of equal names.
    void importAppendsAndChecks()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.xlsx"));
        // Text cells come from UTF-8 literals, because the sheet mixes Chinese and plain text.
        auto T = [](const char* t) { return tav::WorkbookCell::fromText(QString::fromUtf8(t)); };
        tav::Workbook book;
        // The first sheet has a header that names no column. It is used further down, where the
        // sheet number cannot be read.
        book.sheets << tav::WorkbookSheet{QStringLiteral("first"), {{T("nothing")}}};
        // The first header matches despite its blanks; the empty and the unknown one are passed
        // over with their values x and y. The empty cells in the later rows keep each value under
        // its own header.
        book.sheets << tav::WorkbookSheet{
            QStringLiteral("second"),
            {{T(" ser_no "), T(""), T("unknown"), T("weight"), T("metal_name")},
             {T("S1"), T("x"), T("y"), tav::WorkbookCell::fromNumber(2.5), T("足金")},
             {T("S2"), {}, {}, T("1.5E+3"), T("银")},
             {T("S3"), {}, {}, T("12a"), T("银")},
             {T("S4"), {}, {}, {}, T("O'Brien金")}}};
        QVERIFY(tav::writeWorkbook(book, path).ok);

        QWidget win;
        tav::Grid grid(&win);
        grid.addColumn(QStringLiteral("ser_no"), QStringLiteral("条码"));
        grid.addColumn(QStringLiteral("weight"), QStringLiteral("金重"))->setNumeric(true);
        grid.addColumn(QStringLiteral("metal_name"), QStringLiteral("成色"))->setDropDown(QStringLiteral("tdd_metal"));
        grid.addColumn(QStringLiteral("metal_no"), QStringLiteral("成色代码"));
        // The column refers to the drop-down by this name, and both stand in the same window. Each
        // row pairs a code with a name; 银 is left out so that its lookup fails, and the name with
        // an apostrophe must match like any other.
        auto* dd = new tav::GridDropDown(QStringLiteral("tdd_metal"), &win);
        auto rows = tav::RecordSet::create({{"code"}, {"name"}});
        rows->addRow({"AU", "足金"});
        rows->addRow({"OB", "O'Brien金"});
        dd->setRows(rows);
        tav::GridModel& m = *grid.model();
        m.setRowCount(2); // one row of data, then the empty entry row
        m.setText(0, 0, QStringLiteral("OLD"));

        tav::ScopedRecordingDialogs rec;
        // Sheets are counted from one, so "2" means the sheet named second.
        const QString errors = SharedGridHelper().ImportXLSToGrid(grid, path, QStringLiteral("2"));
        // S3 is the third line under the header, hence 行:3. The name 银 fails in two rows that
        // follow each other and is listed once.
        QCOMPARE(errors, QStringLiteral(" weight：行:3 值:12a\r\nmetal_name：银\r\n"));
        QCOMPARE(rec->shown.at(0).request.icon, tav::MsgIcon::Critical);
        // One old row, four imported ones and the empty entry row.
        QCOMPARE(m.rowCount(), 6);
        QCOMPARE(m.text(0, 0), QStringLiteral("OLD"));
        // A bad value is reported but stays in its cell: 12a is kept as typed, and 银 keeps its
        // name with an empty code. The text 1.5E+3 counts as a number and is stored as 1500.
        const QStringList expected[] = {{"S1", "2.5", "足金", "AU"}, {"S2", "1500", "银", ""},
                                        {"S3", "12a", "银", ""}, {"S4", "", "O'Brien金", "OB"}};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                QCOMPARE(m.text(r + 1, c), expected[r].at(c));
        QVERIFY(m.isRowBlank(5));

        // Not a number: the first sheet, whose only header names no column.
        rec->clear();
        QCOMPARE(SharedGridHelper().ImportXLSToGrid(grid, path, QStringLiteral("abc")), QString());
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("数据导入完成！")});
        QCOMPARE(m.rowCount(), 6);

        // An unreadable file is reported, not announced as imported.
        rec->clear();
        // The returned string is empty for a missing file and for a clean import alike, so the
        // failure shows only in the message.
        QCOMPARE(SharedGridHelper().ImportXLSToGrid(grid, dir.filePath(QStringLiteral("none.xlsx")), QString()), QString());
        QCOMPARE(rec->shown.at(0).request.icon, tav::MsgIcon::Critical);
        QVERIFY(!rec->texts().at(0).contains(QStringLiteral("完成")));
    }

    // The save dialog closed without a name: nothing written, nothing shown.
    void cancelledDialogWritesNothing()
    {
        auto grid = SampleGrid();
        tav::ScopedRecordingDialogs rec;
        // No path is given to any of these four calls, so each asks for one through a file dialog.
        // The recorder has no file name prepared, which counts as closing the dialog.
        SharedGridHelper().ExportGridToExcel(*grid);
        SharedGridHelper().GetGridCaptionToExcel(*grid);
        QCOMPARE(SharedGridHelper().GridExportHtmFile(*grid), 0);
        QCOMPARE(SharedGridHelper().ImportXLSToGrid(*grid), QString());
        // File dialogs are counted apart from message boxes: one for each call, and no message
        // after any of them.
        QCOMPARE(rec->dialogsShown.size(), 4);
        QVERIFY(rec->shown.empty());
    }
};

// Makes the program's main(), which runs the private slots in the order they are declared.
QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
