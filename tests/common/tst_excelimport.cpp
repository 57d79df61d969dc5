// Lines imported from a workbook sheet into a document grid by column caption: rows appended after
// the grid's lines, numbers checked, names turned into codes, and a sheet that cannot be used
// reported instead of announced as imported.
#include "ExcelImport.h"
#include "Grid.h"
#include "GridColumn.h"
#include "GridDropDown.h"
#include "GridModel.h"
#include "MessageSeam.h"
#include "SetData.h"
#include "Workbook.h"

#include <QDialog>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The literals hold Chinese captions in UTF-8, so they have to be decoded as UTF-8 and not as
// Latin-1.
tav::WorkbookCell T(const char* text)
{
    return tav::WorkbookCell::fromText(QString::fromUtf8(text));
}

// A receipt-like grid holding two lines and its empty entry row.
struct LineGrid
{
    // Must be declared before the grid, which takes it as parent. Members are destroyed in reverse
    // order, so the grid goes first and the window does not delete it a second time.
    QWidget window;
    tav::Grid grid{&window};

    LineGrid()
    {
        // The order of these calls fixes the column numbers used in the tests: 0 number, 1 weight,
        // 2 metal name, 3 metal code, 4 remark.
        grid.addColumn(QStringLiteral("ser_no"), QStringLiteral("条码"));
        // Only this column is numeric, so it is the one whose texts are checked and rewritten as
        // plain numbers.
        grid.addColumn(QStringLiteral("wgt"), QStringLiteral("重量"))->setNumeric(true);
        // Refers by name to the drop-down made below. Its rows turn an imported metal name into
        // the code for column 3.
        grid.addColumn(QStringLiteral("metal_name"), QStringLiteral("成色"))->setDropDown(QStringLiteral("tdd_metal"));
        grid.addColumn(QStringLiteral("metal_no"), QStringLiteral("成色代码"));
        grid.addColumn(QStringLiteral("remark"), QStringLiteral("备注"));
        auto* dd = new tav::GridDropDown(QStringLiteral("tdd_metal"), &window);
        auto rows = tav::RecordSet::create({{"code"}, {"name"}});
        rows->addRow({"AU", "足金"});
        rows->addRow({"AG", "银"});
        // The apostrophe checks that a name holding a quote character is still found when its code
        // is looked up.
        rows->addRow({"OB", "O'Brien金"});
        dd->setRows(rows);
        tav::GridModel& m = *grid.model();
        // Rows 0 and 1 are lines and row 2 is the blank entry row, so the first imported line is
        // expected in row 2.
        m.setRowCount(3);
        m.setText(0, 0, QStringLiteral("OLD1"));
        m.setText(1, 0, QStringLiteral("OLD2"));
        // A remark on an old line, in a column the sheets do not fill. It must still be there
        // after the import.
        m.setText(1, 4, QStringLiteral("保留"));
    }
    tav::GridModel& m() { return *grid.model(); }
};

} // namespace

// Lets a cell travel through QVariant, which QTest needs for a data column of this type. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(tav::WorkbookCell)

class TestExcelImport : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // A failed write is only warned about and the path is returned all the same, so the import
    // that follows then fails with the warning above it in the log. Writing under the same name
    // again, as the data rows do, reuses the path.
    QString write(const tav::Workbook& book, const char* name)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        const auto written = tav::writeWorkbook(book, path);
        if (!written.ok)
            qWarning() << written.error;
        return path;
    }

private slots:
    void appendsMatchedByCaption()
    {
        tav::Workbook book;
        // The header mixes several cases: a caption with blanks around it that still matches, one
        // the grid does not know and that is ignored, and the key caption repeated. The first key
        // column counts; the repeats have no cells below them, so using one would leave every key
        // empty.
        book.sheets << tav::WorkbookSheet{QStringLiteral("Sheet1"),
                                          {{T(" 条码 "), T("重量"), T("成色"), T("不认识"), T("条码"), T("条码")},
                                           {T("S1"), tav::WorkbookCell::fromNumber(2.5), T("足金"), T("x")},
                                           {{}, T("9"), T("足金")}, // no key: left out
                                           {T("S2"), T("1.5E+3"), T("银")},
                                           {T("S3"), T("12a"), T("银")},
                                           {T("S4"), {}, T("O'Brien金")},
                                           {T("S5"), T("1"), T("铂金")},
                                           {T("S6"), T("1"), T("铂金")}}};
        const QString path = write(book, "lines.xlsx");
        LineGrid g;
        tav::ScopedRecordingDialogs rec;
        // sheet names compare without case, as the spreadsheet does
        const QString errors = SetData::ImportExcelToGrid(g.grid, QStringLiteral("ser_no"), path, QStringLiteral("sheet1"));
        // The row number is zero-based and counts only lines that were taken in: S1 is 0, S2 is 1,
        // S3 is 2, and the line without a key is not counted. The unknown metal stands on two
        // lines but is named once.
        QCOMPARE(errors, QStringLiteral(" 重量：行:2 值:12a\r\n成色：铂金\r\n"));
        QCOMPARE(rec->shown.size(), size_t(1));
        // Bad values do not stop the import. The lines are added, and the box says both that the
        // import is done and that some data is wrong.
        QCOMPARE(rec->shown.at(0).request.icon, tav::MsgIcon::Critical);
        QVERIFY(rec->texts().at(0).startsWith(QStringLiteral("数据导入完成！但以下数据有误！\r\n")));

        tav::GridModel& m = g.m();
        QCOMPARE(m.text(0, 0), QStringLiteral("OLD1"));
        QCOMPARE(m.text(1, 0), QStringLiteral("OLD2"));
        QCOMPARE(m.text(1, 4), QStringLiteral("保留"));
        // A bad number such as "12a" stays as typed, an unknown metal keeps its name with an empty
        // code, and an empty weight is no error. "1.5E+3" is written out as 1500.
        const QStringList expected[] = {{"S1", "2.5", "足金", "AU"}, {"S2", "1500", "银", "AG"},
                                        {"S3", "12a", "银", "AG"},  {"S4", "", "O'Brien金", "OB"},
                                        {"S5", "1", "铂金", ""},    {"S6", "1", "铂金", ""}};
        // The two old lines come first, so sheet line r is looked for in grid row r + 2.
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 4; ++c)
                QCOMPARE(m.text(r + 2, c), expected[r].at(c));
        // Two old lines, six imported ones and a new blank entry row make 9. The old entry row was
        // used for S1, so a blank one has to follow at the end.
        QCOMPARE(m.rowCount(), 9);
        QVERIFY(m.isRowBlank(8));
    }

    // Numbers keep every digit their cell holds, written plainly: cells stored as numbers and
    // number texts in exponent form alike.
    void numbersKeepEveryDigit_data()
    {
        QTest::addColumn<tav::WorkbookCell>("cell");
        QTest::addColumn<QString>("imported");
        QTest::newRow("fraction digits") << tav::WorkbookCell::fromNumber(1234.56789) << "1234.56789";
        QTest::newRow("weight") << tav::WorkbookCell::fromNumber(12345.678) << "12345.678";
        QTest::newRow("exponent text") << T("2.5E+7") << "25000000";
        QTest::newRow("lower-case exponent text") << T("-1.25e-3") << "-0.00125";
        QTest::newRow("large number") << tav::WorkbookCell::fromNumber(2.5e7) << "25000000";
        // Formatting with 15 significant digits would give 1234567.89012346 and lose the end of
        // the number.
        QTest::newRow("sixteen digits") << tav::WorkbookCell::fromNumber(1234567.890123456) << "1234567.890123456";
        // Sixteen digits with an exponent of 20 make 21 places: the digits are followed by five
        // zeros, with no exponent left in the text.
        QTest::newRow("large number with many digits") << tav::WorkbookCell::fromNumber(1.234567890123456e20)
                                                       << "123456789012345600000";
        QTest::newRow("tiny number") << tav::WorkbookCell::fromNumber(1.5e-5) << "0.000015";
        // 0.1 has no exact binary form. Writing 17 digits would give 0.10000000000000001, so the
        // shortest text that reads back as the same value is expected.
        QTest::newRow("shortest round trip") << tav::WorkbookCell::fromNumber(0.1) << "0.1";
    }
    void numbersKeepEveryDigit()
    {
        QFETCH(tav::WorkbookCell, cell);
        QFETCH(QString, imported);
        tav::Workbook book;
        book.sheets << tav::WorkbookSheet{QStringLiteral("Sheet1"), {{T("条码"), T("重量")}, {T("S1"), cell}}};
        const QString path = write(book, "numbers.xlsx");
        LineGrid g;
        tav::ScopedRecordingDialogs rec;
        // An empty result means that no value was faulted; the box announcing the import is caught
        // by the recorder.
        QCOMPARE(SetData::ImportExcelToGrid(g.grid, QStringLiteral("ser_no"), path, QStringLiteral("Sheet1")), QString());
        QCOMPARE(g.m().text(2, 1), imported);
    }

    void importsLegacyWorkbook()
    {
        LineGrid g;
        // The captions are changed to those of the fixture sheet. The key is still passed as the
        // field name ser_no, which shows that the import finds the sheet column through the grid
        // column's current caption.
        g.grid.column(0)->setCaption(QStringLiteral("款号"));
        g.grid.column(1)->setCaption(QStringLiteral("金重"));
        tav::ScopedRecordingDialogs rec;
        const QString errors = SetData::ImportExcelToGrid(g.grid, QStringLiteral("ser_no"),
                                                          QStringLiteral(TAVARO_SOURCE_DIR "/tests/platform/workbook/fixtures/legacy.xls"),
                                                          QStringLiteral("老款"));
        QCOMPARE(errors, QString());
        // An import without errors shows exactly one message, without the addition about wrong
        // data.
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("数据导入完成！")});
        QCOMPARE(g.m().text(2, 0), QStringLiteral("足金戒指"));
        QCOMPARE(g.m().text(2, 1), QStringLiteral("3.25"));
        QCOMPARE(g.m().text(0, 0), QStringLiteral("OLD1"));
    }

    // A sheet that cannot be used is reported with the sheet and the key caption; the grid stays.
    void unusableSheetReported_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<bool>("keyCaptionPresent");
        QTest::addColumn<bool>("keyFilled");
        QTest::addColumn<QString>("message");
        // One text serves both a missing sheet and a missing key column, with only the sheet name
        // filled in. The key caption in it is that of LineGrid's first column.
        const QString missing = QStringLiteral("导入错误！请检查Excel文件：   1.是否存在工作表\"%1\"；   2.是否存在必须列\"条码\"。");
        QTest::newRow("no such sheet") << "nosheet" << true << true << missing.arg(QStringLiteral("nosheet"));
        QTest::newRow("no key column") << "Sheet1" << false << true << missing.arg(QStringLiteral("Sheet1"));
        // Here the key column exists but no line has a key, so nothing could be taken in. This
        // case has its own message.
        QTest::newRow("key column empty") << "Sheet1" << true << false
                                          << QStringLiteral("导入失败！请检查Excel文件中的必须列\"条码\"是否为空列。");
    }
    void unusableSheetReported()
    {
        QFETCH(QString, sheet);
        QFETCH(bool, keyCaptionPresent);
        QFETCH(bool, keyFilled);
        QFETCH(QString, message);
        tav::Workbook book;
        // The two flags shape the sheet: one swaps the key caption for an unknown one, the other
        // leaves the only key cell empty. The weight is always filled, so only the key can be the
        // cause.
        book.sheets << tav::WorkbookSheet{
            QStringLiteral("Sheet1"),
            {{keyCaptionPresent ? T("条码") : T("编号"), T("重量")}, {keyFilled ? T("S1") : tav::WorkbookCell(), T("1")}}};
        const QString path = write(book, "bad.xlsx");
        LineGrid g;
        tav::ScopedRecordingDialogs rec;
        // The returned text is the same for every failure; only the box tells the cause. A caller
        // that needs the reason cannot get it from the return value.
        QCOMPARE(SetData::ImportExcelToGrid(g.grid, QStringLiteral("ser_no"), path, sheet),
                 QStringLiteral("导入遇到异常！请按导入操作要求检查Excel表。"));
        QCOMPARE(rec->texts(), QStringList{message});
        // Still two lines and the blank entry row: a refused sheet must not leave half-added rows
        // behind.
        QCOMPARE(g.m().rowCount(), 3);
        QVERIFY(g.m().isRowBlank(2));
    }

    // Covers a path that does not exist, a file the reader cannot handle and a cancelled dialog,
    // all on one grid that must keep its three rows.
    void unreadableFileAndCancel()
    {
        LineGrid g;
        tav::ScopedRecordingDialogs rec;
        QCOMPARE(SetData::ImportExcelToGrid(g.grid, QStringLiteral("ser_no"), dir.filePath(QStringLiteral("none.xlsx")),
                                            QStringLiteral("Sheet1")),
                 QStringLiteral("导入遇到异常！请按导入操作要求检查Excel表。"));
        // a file that corrupts the legacy reader: the import says the file cannot be read and this
        // process goes on
        rec->clear();
        QCOMPARE(SetData::ImportExcelToGrid(
                     g.grid, QStringLiteral("ser_no"),
                     QStringLiteral(TAVARO_SOURCE_DIR "/tests/platform/workbook/fixtures/xls-freexl-stack-underflow.xls"),
                     QStringLiteral("Sheet1")),
                 QStringLiteral("导入遇到异常！请按导入操作要求检查Excel表。"));
        // Counted from the clear() above, so this is the one message of the second import alone.
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY2(rec->texts().at(0).startsWith(QStringLiteral("导入错误！无法读取Excel文件“xls-freexl-stack-underflow.xls”")),
                 qPrintable(rec->texts().at(0)));
        QCOMPARE(g.m().rowCount(), 3);
        rec->clear();
        // Without a path and a sheet the import asks through a dialog. This sets the answer in
        // advance as if the user had cancelled.
        rec->dialogResults = {QDialog::Rejected};
        // Cancelling returns its own text, so a caller can tell it from a failure.
        QCOMPARE(SetData::ImportExcelToGrid(g.grid, QStringLiteral("ser_no")), QStringLiteral("Cancel"));
        // (the dialog's title is a database message: without a server only the connection notices show)
        QVERIFY(rec->texts().filter(QStringLiteral("导入")).isEmpty());
        QCOMPARE(g.m().rowCount(), 3);
    }
};

// Creates a QApplication, which is needed because LineGrid builds real widgets.
QTEST_MAIN(TestExcelImport)
#include "tst_excelimport.moc"
