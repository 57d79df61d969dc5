// The template component through its published interface, created by name from the registration
// file: templates are made here with libxlsxwriter, results read back with the workbook reader and
// compared part by part with the template.

#include "ComponentRegistry.h"
#include "MessageSeam.h"
#include "Workbook.h"
#include "ldexcel.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <xlsxwriter.h>
#include <zip.h>

using Grid = QList<QStringList>;
using Boxes = QStringList; // "title|text"

namespace {

// Every part of a package, decompressed.
QMap<QString, QByteArray> packageParts(const QString& path)
{
    // Keyed by part name, so two packages can be compared with map lookups whatever order their
    // entries have in the archive. An archive that can't be opened gives an empty map.
    QMap<QString, QByteArray> parts;
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        return parts;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        // The entry's size from the stat call is its uncompressed size, so the buffer takes the
        // whole part in one read and needs no clearing first.
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        parts.insert(QString::fromUtf8(st.name), data);
    }
    // The archive was opened for reading, so it is closed without writing anything back.
    zip_discard(z);
    return parts;
}

// Builds a package from a map of parts, the reverse of packageParts. A QVERIFY or QCOMPARE failing
// here marks the running test as failed but returns from this helper alone; the caller carries on.
void writeParts(const QString& path, const QMap<QString, QByteArray>& parts)
{
    int err = 0;
    // ZIP_TRUNCATE drops whatever the file held, so a template can be rewritten in place without
    // its old entries staying beside the new ones.
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    QVERIFY(z);
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        // The last argument 0 leaves the buffer with the caller and libzip reads it when the
        // archive is closed. The map must therefore stay alive and unchanged until zip_close; the
        // loop reads it through const iterators for that reason too.
        zip_source_t* src = zip_source_buffer(z, it.value().constData(), zip_uint64_t(it.value().size()), 0);
        QVERIFY(zip_file_add(z, it.key().toUtf8().constData(), src, 0) >= 0);
    }
    // The compressing and writing happen in this call, so its result is what tells whether the
    // file exists in full.
    QCOMPARE(zip_close(z), 0);
}

// The first sheet as texts, trailing empty cells and rows left out.
Grid firstSheet(const QString& path)
{
    // A workbook that can't be read comes back as a grid of one cell holding the error. A
    // comparison with an expected grid then fails with the reason in its output, and no caller
    // needs a check of its own.
    const tav::WorkbookReadResult read = tav::readWorkbook(path);
    Grid grid;
    if (!read.ok)
        return Grid{QStringList{QStringLiteral("unreadable: ") + read.error}};
    for (const tav::WorkbookRow& row : read.workbook.sheets.front().rows) {
        QStringList texts;
        for (const tav::WorkbookCell& cell : row)
            texts << cell.text();
        grid << texts;
    }
    return grid;
}

// A template of plain texts on its first sheet ("" leaves a cell empty), with a second sheet. Its
// texts are inline strings (the order template's are shared ones), so both kinds are read.
void writeGrid(const QString& path, const Grid& rows)
{
    // The options keep a bare pointer into this array, so it must outlive the workbook. It is a
    // local of the whole function and lasts past workbook_close.
    const QByteArray tmpdir = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options{};
    // In constant memory mode libxlsxwriter writes strings into the sheet itself instead of the
    // shared string table. The mode also flushes a row once a later one is begun, so cells must be
    // written row by row, as the loop below does.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(tmpdir.constData());
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "模板");
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            // An empty text writes no cell, yet the column counter still moves on, so the texts to
            // its right keep their places.
            if (!rows[r][c].isEmpty())
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), rows[r][c].toUtf8().constData(), nullptr);
        }
    }
    // The second sheet holds a valid main marker.
    lxw_worksheet* other = workbook_add_worksheet(book, "说明");
    worksheet_write_string(other, 0, 0, "%BILL_NO", nullptr);
    QCOMPARE_EQ(workbook_close(book), LXW_NO_ERROR);
}

// Writes the data workbook for an import test through the project's own writer. An empty text
// becomes an empty cell rather than being skipped, since a row is a plain list and the cells after
// it would move left. An empty list gives an empty row, which the import cases use to end the
// repeated rows.
void writeData(const QString& path, const Grid& rows)
{
    tav::Workbook book;
    tav::WorkbookSheet sheet;
    sheet.name = QStringLiteral("数据");
    for (const QStringList& texts : rows) {
        tav::WorkbookRow row;
        for (const QString& t : texts)
            row << (t.isEmpty() ? tav::WorkbookCell() : tav::WorkbookCell::fromText(t));
        sheet.rows << row;
    }
    book.sheets << sheet;
    QVERIFY(tav::writeWorkbook(book, path).ok);
}

// The order template: a merged, styled title; a detail row with a merged name cell; a total row
// with its own merge below; the end marker; a marker after the end that nothing fills.
void writeOrderTemplate(const QString& path)
{
    // Opened without options, so the texts go to the shared string table, unlike those of
    // writeGrid.
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "订单");
    lxw_format* title = workbook_add_format(book);
    format_set_bold(title);
    lxw_format* line = workbook_add_format(book);
    format_set_border(line, LXW_BORDER_THIN);
    lxw_format* amount = workbook_add_format(book);
    format_set_num_format(amount, "0.00");
    format_set_border(amount, LXW_BORDER_THIN);
    // Rows and columns count from 0 here, so this is A1:C1. The text lands in A1 and the other
    // cells of the merge are blank cells with the same format.
    worksheet_merge_range(sheet, 0, 0, 0, 2, "供货单", title);
    worksheet_write_string(sheet, 0, 3, "%bill_no", nullptr);
    worksheet_write_string(sheet, 1, 0, "款号", nullptr);
    worksheet_write_string(sheet, 1, 1, "名称", nullptr);
    worksheet_write_string(sheet, 1, 3, "数量", nullptr);
    // This is row 3 in cell references, the detail row that exports repeat or delete.
    worksheet_set_row(sheet, 2, 22, nullptr);
    worksheet_write_string(sheet, 2, 0, "1%STYLE_NO", line);
    // The spaces and the lower case are deliberate: the marker must still find the field "Name" of
    // detailSet.
    worksheet_merge_range(sheet, 2, 1, 2, 2, "1% name ", line);
    // The amount format differs from the one on the cells beside it, so a copy that gave a whole
    // row one style would show up in the comparison by cell.
    worksheet_write_string(sheet, 2, 3, "1%QTY", amount);
    // The repeat marker stands in column E, the only cell there. When the detail row is deleted
    // the used range therefore shrinks to column D.
    worksheet_write_string(sheet, 2, 4, "1%%C", nullptr);
    worksheet_merge_range(sheet, 3, 0, 3, 1, "合计", title);
    worksheet_write_string(sheet, 3, 3, "%TOTAL", amount);
    // The end marker is in A5 and is cleared by an export. The marker below it in A6 must come out
    // unchanged.
    worksheet_write_string(sheet, 4, 0, "%%R", nullptr);
    worksheet_write_string(sheet, 5, 0, "%BILL_NO", nullptr);
    lxw_data_validation quantity{};
    quantity.validate = LXW_VALIDATION_TYPE_INTEGER;
    quantity.criteria = LXW_VALIDATION_CRITERIA_BETWEEN;
    quantity.minimum_number = 1;
    quantity.maximum_number = 100;
    // The validation covers D3 alone, so it has to grow with the repeated rows and vanish when the
    // row is deleted.
    worksheet_data_validation_cell(sheet, 2, 3, &quantity);
    lxw_conditional_format large{};
    large.type = LXW_CONDITIONAL_TYPE_CELL;
    large.criteria = LXW_CONDITIONAL_CRITERIA_GREATER_THAN;
    large.value = 50;
    large.format = title;
    // One conditional format lies on the detail row (A3:D3) and the next on D1 above it. The first
    // must follow the rows while the second stays put.
    worksheet_conditional_format_range(sheet, 2, 0, 2, 3, &large);
    worksheet_conditional_format_cell(sheet, 0, 3, &large);
    lxw_worksheet* other = workbook_add_worksheet(book, "说明");
    // These markers and this merge are on the second sheet, where the export must leave them
    // alone. The comparison of the parts byte for byte would show any change.
    worksheet_write_string(other, 0, 0, "1%STYLE_NO", title);
    worksheet_merge_range(other, 1, 0, 1, 3, "%TOTAL", nullptr);
    QCOMPARE_EQ(workbook_close(book), LXW_NO_ERROR);
}

// What the tests compare of a worksheet's XML. Cells are keyed by reference such as "D3", so a
// template row can be set against the row it turned into.
struct SheetFacts
{
    QMap<QString, QString> styles; // cell reference -> style id
    QStringList merges;
    QString dimension;
    int formulas = 0;
    QMap<QString, QString> formulaTexts; // cell reference -> formula, "+v" appended when a value is cached
    QStringList validations, conditionalFormats; // their ranges
};

// Collects the facts in one forward pass. The reference of the last cell seen is kept, because the
// formula and value elements inside a cell don't carry it themselves.
SheetFacts sheetFacts(const QByteArray& xml)
{
    SheetFacts facts;
    QXmlStreamReader reader(xml);
    QString cell;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        // The attributes are taken before any branch reads on, since readElementText moves the
        // reader to the end of the element. An attribute that isn't there gives an empty string.
        const auto a = reader.attributes();
        if (reader.name() == u"c") {
            cell = a.value(QLatin1String("r")).toString();
            facts.styles.insert(cell, a.value(QLatin1String("s")).toString());
        } else if (reader.name() == u"f") {
            // A cell that merely refers to a shared formula has an empty formula element, so it is
            // recorded with an empty text and still counts as a formula.
            facts.formulaTexts.insert(cell, reader.readElementText());
        } else if (reader.name() == u"dataValidation") {
            facts.validations << a.value(QLatin1String("sqref")).toString();
        } else if (reader.name() == u"conditionalFormatting") {
            facts.conditionalFormats << a.value(QLatin1String("sqref")).toString();
        } else if (reader.name() == u"v" && facts.formulaTexts.contains(cell)) {
            // The value follows the formula within a cell, so an entry for this cell already
            // exists when it has both. A value in a cell without a formula is ignored.
            facts.formulaTexts[cell] += QStringLiteral("+v");
        }
        else if (reader.name() == u"mergeCell")
            facts.merges << a.value(QLatin1String("ref")).toString();
        else if (reader.name() == u"dimension")
            facts.dimension = a.value(QLatin1String("ref")).toString();

    }
    // Merges are compared without regard to their order in the file. Validations and conditional
    // formats are left unsorted, so their order is part of the comparison.
    facts.merges.sort();
    facts.formulas = int(facts.formulaTexts.size());
    return facts;
}

// Turns the recorded message boxes into "title|text" lines in the order shown, so one comparison
// checks their number, order and wording. The icon is left out and checked apart where it matters.
Boxes boxesOf(const tav::RecordingDialogs& rec)
{
    Boxes out;
    for (const auto& shown : rec.shown)
        out << shown.request.title + u'|' + shown.request.text;
    return out;
}

// The main set of the export tests. Its values are chosen for the rules: a bill number with outer
// spaces that must be trimmed, and a field named C so that the marker "%C" can be told from the
// row end "%%C". The second record differs in each field, so reading the wrong record shows at
// once.
tav::RecordSetPtr mainSet()
{
    auto rs = tav::RecordSet::create({{QStringLiteral("Bill_No"), tav::FieldType::Text},
                                      {QStringLiteral("Total"), tav::FieldType::Numeric},
                                      {QStringLiteral("C"), tav::FieldType::Text},
                                      {QStringLiteral("NAME"), tav::FieldType::Text}});
    rs->addRow({QStringLiteral("  GS0001 "), 12.5, QStringLiteral("c值"), QStringLiteral("主名")});
    rs->addRow({QStringLiteral("GS0002"), 99, QStringLiteral("second"), QStringLiteral("second")});
    rs->moveLast(); // the export starts from the first record whatever the cursor
    return rs;
}

// Records D1…Dn; a name beginning with "=" must arrive as text.
tav::RecordSetPtr detailSet(int count)
{
    // A negative count gives a null pointer, which stands for no detail set at all. Zero gives a
    // set that has its fields but no records, and the two are tested separately.
    if (count < 0)
        return {};
    auto rs = tav::RecordSet::create({{QStringLiteral("style_no"), tav::FieldType::Text},
                                      {QStringLiteral("Name"), tav::FieldType::Text},
                                      {QStringLiteral("QTY"), tav::FieldType::Integer}});
    // The records count from 1, so "D2" is the one with the name "=1+1" and a test needs at least
    // two records to cover it.
    for (int i = 1; i <= count; ++i)
        rs->addRow({QStringLiteral("D%1").arg(i), i == 2 ? QStringLiteral("=1+1") : QStringLiteral("名%1").arg(i), i});
    return rs;
}

} // namespace

// The slots run in the order declared after initTestCase. A slot ending in _data fills the table
// for the test of the same name, which then runs once for each row. The tests share one component
// and one temporary directory, so a file name used twice is overwritten, and order.xlsx from
// initTestCase must stay unchanged for the later tests.
class TestSheetport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exportRepeatsTheDetailRow_data();
    void exportRepeatsTheDetailRow();
    void exportMarkerRules_data();
    void exportMarkerRules();
    void exportMovesFormulas_data();
    void exportMovesFormulas();
    void exportRefusals_data();
    void exportRefusals();
    void importByMarkers_data();
    void importByMarkers();
    void importReadsLegacyWorkbooks();
    void importRefusals_data();
    void importRefusals();
    void exportThenImportGivesTheRecordsBack();
    void importReadsPastTheOldRepeatLimitAndLongValues();
    void libreOfficeOpensTheExport();

private:
    QString path(const QString& name) const { return dir_.filePath(name); }
    // Declared before the component, so the component is destroyed first and the directory is
    // removed after it.
    QTemporaryDir dir_;
    std::unique_ptr<sheetport::ldexcel> excel_;
};

void TestSheetport::initTestCase()
{
    // A check that fails in this function makes Qt Test skip the test functions, so they can use
    // the directory, the component and order.xlsx without checking again.
    QVERIFY(dir_.isValid());
    // Set before the first registry call below, and pointing into the temporary directory. The
    // file also serves importRefusals later as one that exists but is no workbook.
    qputenv("TAVARO_COMPONENTS", path(QStringLiteral("components.conf")).toUtf8());
    QString error;
    QVERIFY2(tav::components::runRegistrationEntry(QStringLiteral(SHEETPORT_LIBRARY),
                                                   QStringLiteral("tavaro_sheetport_register"), &error),
             qPrintable(error));
    // the class name is matched without regard to case
    excel_ = tav::components::create<sheetport::ldexcel>(QStringLiteral("sheetport.LDEXCEL"), &error);
    QVERIFY2(excel_, qPrintable(error));
    writeOrderTemplate(path(QStringLiteral("order.xlsx")));
}

void TestSheetport::exportRepeatsTheDetailRow_data()
{
    // The three counts take different paths: with 0 the rows below move up by one, with 1 nothing
    // moves, and with 3 they move down by two.
    QTest::addColumn<int>("records");
    QTest::newRow("none: the detail row goes") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("three") << 3;
}

void TestSheetport::exportRepeatsTheDetailRow()
{
    QFETCH(int, records);
    // Records message boxes while it is in scope, so the test can check that a successful export
    // shows none.
    tav::ScopedRecordingDialogs rec;
    const QString tmpl = path(QStringLiteral("order.xlsx"));
    const QString out = path(QStringLiteral("order-%1.xlsx").arg(records));
    // Kept in a variable because the same set is looked at again after the export, to see where
    // its cursor stopped.
    auto detail = detailSet(records);
    QVERIFY(excel_->ExportToFile(tmpl, out, mainSet(), detail));
    QCOMPARE(boxesOf(*rec), Boxes());
    QVERIFY(detail->eof()); // moved through every record

    // The cells covered by a merge are read as empty texts, hence the gaps after the title and the
    // name. The bill number has lost its outer spaces.
    Grid expected{{"供货单", "", "", "GS0001"}, {"款号", "名称", "", "数量"}};
    for (int i = 1; i <= records; ++i)
        expected << QStringList{QStringLiteral("D%1").arg(i), i == 2 ? QStringLiteral("=1+1") : QStringLiteral("名%1").arg(i),
                                "", QString::number(i), "1%%C"};
    // After the total comes the row whose end marker was cleared. It stays as an empty row because
    // the untouched marker below it still has text. With three records the total is in row 6, the
    // empty row is 7 and the last marker is in row 8.
    expected << QStringList{"合计", "", "", "12.5"} << QStringList{} << QStringList{"%BILL_NO"};
    QCOMPARE(firstSheet(out), expected);

    // every part but the first sheet is the template's, byte for byte
    const auto before = packageParts(tmpl);
    auto after = packageParts(out);
    // The names are compared first, so a part that was added or lost fails here; the loop below
    // walks the template's parts alone.
    QCOMPARE(after.keys(), before.keys());
    const QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (it.key() != sheetPart)
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
    }

    // The facts of the template and of the result are read in the same way, so styles can be
    // compared by id without knowing what the ids are.
    const SheetFacts tf = sheetFacts(before.value(sheetPart));
    const SheetFacts rf = sheetFacts(after.value(sheetPart));
    QCOMPARE(rf.formulas, 0); // "=1+1" is a text
    // the repeated rows carry the template row's styles and merge; the rows below moved
    QStringList merges{QStringLiteral("A1:C1"), QStringLiteral("A%1:B%1").arg(3 + records)};
    // With three records the rows are 3, 4 and 5 and each has its own merge, B3:C3 to B5:C5, while
    // the total's merge moves from A4:B4 to A6:B6. With none the total's merge becomes A3:B3 and
    // no B:C merge is left.
    for (int i = 0; i < records; ++i) {
        const QString row = QString::number(3 + i);
        for (const char* col : {"A", "B", "C", "D"})
            QCOMPARE(rf.styles.value(col + row), tf.styles.value(QLatin1String(col) + u'3'));
        merges << QStringLiteral("B%1:C%1").arg(row);
    }
    // Sorted as text in the same way as in sheetFacts, or the lists could differ by order alone.
    merges.sort();
    QCOMPARE(rf.merges, merges);
    // The total row starts as row 4, so it ends up in row 3 + records; its styles must have moved
    // with it.
    const QString total = QString::number(3 + records);
    QCOMPARE(rf.styles.value(u'A' + total), tf.styles.value(QStringLiteral("A4")));
    QCOMPARE(rf.styles.value(u'D' + total), tf.styles.value(QStringLiteral("D4")));
    // validations and conditional formats cover the repeated rows; those of a deleted row go
    const QString detailRows = records > 1 ? QStringLiteral("3:D%1").arg(2 + records) : QStringLiteral("3");
    const QStringList validations = records > 0 ? QStringList{QStringLiteral("D") + detailRows} : QStringList();
    QCOMPARE(rf.validations, validations);
    // The format on D1 stays in each case. The one on the detail row stands before it when there
    // are records, and is gone with the row when there are none.
    QStringList formats{QStringLiteral("D1")};
    if (records > 0)
        formats.prepend(QStringLiteral("A3:D%1").arg(2 + records));
    QCOMPARE(rf.conditionalFormats, formats);
    // The template reaches down to row 6 and one row of it is the detail row, so the last row is
    // records + 5. Three records give A1:E8 and none gives A1:D5, as column E was used by the
    // repeat marker alone.
    QCOMPARE(rf.dimension, QStringLiteral("A1:%1%2").arg(records > 0 ? QStringLiteral("E") : QStringLiteral("D")).arg(records + 5));
}

void TestSheetport::exportMarkerRules_data()
{
    // The sheet is written by writeGrid, and the expected grid may list trailing empty texts for
    // clarity; the test strips them before comparing. The detail set comes from detailSet and the
    // main set is mainSet in each row.
    QTest::addColumn<Grid>("sheet");
    QTest::addColumn<int>("records"); // detail records; -1 for no detail set
    QTest::addColumn<Grid>("expected");

    // A marker must begin with the percent sign, so " %NAME" with a space in front is plain text,
    // while spaces after the sign are ignored. A marker whose field isn't in the set keeps its
    // text.
    QTest::newRow("main markers: first record, any case, trimmed value; missing field and %C")
        << Grid{{"%bill_no", "% Name ", "%MISSING", "%C", " %NAME", "%1"}} << 0
        << Grid{{"GS0001", "主名", "%MISSING", "c值", " %NAME", "%1"}};
    // The row end marker is cleared and the rest of its row left as it is, but the rows below are
    // still filled.
    QTest::newRow("row end in the middle of a row")
        << Grid{{"%NAME", "%%C", "%NAME"}, {"%NAME"}} << 0 << Grid{{"主名", "", "%NAME"}, {"主名"}};
    // The end marker is cleared too, and the marker in the row after it stays a text.
    QTest::newRow("end marker in lower case") << Grid{{"%%r"}, {"%NAME"}} << 0 << Grid{{""}, {"%NAME"}};
    QTest::newRow("end marker spaced between its signs") << Grid{{"% %R "}, {"%NAME"}} << 0 << Grid{{""}, {"%NAME"}};
    // The second row shows the difference from the case above: it is filled, so "%% R" didn't end
    // the sheet.
    QTest::newRow("space before the letter: a field that does not exist")
        << Grid{{"%% R"}, {"%NAME"}} << 0 << Grid{{"%% R"}, {"主名"}};
    // The main set doesn't move while the detail rows repeat, so both copies get the name from its
    // first record.
    QTest::newRow("main marker in the detail row repeats")
        << Grid{{"%NAME", "1%STYLE_NO"}, {"end"}} << 2 << Grid{{"主名", "D1"}, {"主名", "D2"}, {"end"}};
    // The first detail row uses up both records. The second finds the set at its end and is
    // deleted, as it would be with an empty set.
    QTest::newRow("second detail row finds the set used up")
        << Grid{{"1%STYLE_NO"}, {"1%QTY"}, {"end"}} << 2 << Grid{{"D1"}, {"D2"}, {"end"}};
    QTest::newRow("no detail set: every detail row goes")
        << Grid{{"head"}, {"1%STYLE_NO"}, {"1%QTY"}, {"%NAME"}} << -1 << Grid{{"head"}, {"主名"}};
    // After the deletion, what was row 2 is row 1. The export must look at that position again, or
    // the marker that moved up would be passed over.
    QTest::newRow("detail row at the top with no records: the row moving up is filled")
        << Grid{{"1%STYLE_NO"}, {"%NAME"}} << 0 << Grid{{"主名"}};
    QTest::newRow("repeat marker and missing detail fields stay in every row")
        << Grid{{"1%STYLE_NO", "1%NOPE", "1%%C"}} << 2 << Grid{{"D1", "1%NOPE", "1%%C"}, {"D2", "1%NOPE", "1%%C"}};
    // The scan of a row stops at the row end marker. The detail marker behind it is never seen, so
    // the row is neither repeated nor deleted even though there is a record.
    QTest::newRow("row end before a detail marker: not a detail row")
        << Grid{{"%%C", "1%STYLE_NO"}, {"x"}} << 1 << Grid{{"", "1%STYLE_NO"}, {"x"}};
}

void TestSheetport::exportMarkerRules()
{
    QFETCH(Grid, sheet);
    QFETCH(int, records);
    QFETCH(Grid, expected);
    tav::ScopedRecordingDialogs rec;
    const QString tmpl = path(QStringLiteral("rules.xlsx"));
    const QString out = path(QStringLiteral("rules-out.xlsx"));
    // The same two files are written anew for each row of the table.
    writeGrid(tmpl, sheet);
    // The export succeeds with a null detail set as well, which is what a count of -1 passes.
    QVERIFY(excel_->ExportToFile(tmpl, out, mainSet(), detailSet(records)));
    QCOMPARE(boxesOf(*rec), Boxes());
    // the reader drops trailing empty cells and rows
    while (!expected.isEmpty() && expected.last().join(QString()).isEmpty())
        expected.removeLast();
    // An empty row between others stays as an empty list. For the end marker cases {{""},
    // {"%NAME"}} becomes an empty row followed by the marker, which is what the reader returns.
    for (QStringList& row : expected) {
        while (!row.isEmpty() && row.last().isEmpty())
            row.removeLast();
    }
    QCOMPARE(firstSheet(out), expected);
}

using Formulas = QMap<QString, QString>;

void TestSheetport::exportMovesFormulas_data()
{
    // The template's detail row is row 2 and its totals are in row 4. With three records the
    // copies fill rows 2 to 4 and the totals land in row 6, so SUM(C2:C3) becomes SUM(C2:C5). The
    // text "见A2" and the function name LOG10 look like cell references and must not be moved. A
    // reference that names its own sheet moves like a plain one.
    QTest::addColumn<int>("records");
    QTest::addColumn<Formulas>("expected");
    // repeated rows get their own row's references, the running total keeps its fixed start, the
    // total's range follows the rows as a spreadsheet's row operations would move it; references
    // to another sheet stay; a reference to a deleted row becomes #REF!; moved formulas drop their
    // stale cached values
    QTest::newRow("three records")
        << 3
        << Formulas{{"F1", "A1+v"}, {"G1", "B1+v"}, {"C2", "A2*B2+v"}, {"D2", "SUM($C$2:C2)+v"}, {"C3", "A3*B3"}, {"D3", "SUM($C$2:C3)"},
                    {"C4", "A4*B4"}, {"D4", "SUM($C$2:C4)"}, {"C6", "SUM(C2:C5)"}, {"D6", "'说明'!A4+v"},
                    {"E6", "A2+v"}, {"F2", "IF(A2>0,\"见A2\",LOG10(B2))&说明!A4+v"},
                    {"F3", "IF(A3>0,\"见A2\",LOG10(B3))&说明!A4"}, {"F4", "IF(A4>0,\"见A2\",LOG10(B4))&说明!A4"},
                    {"G2", "'金额'!A2+金额!B2+v"}, {"G3", "'金额'!A3+金额!B3"}, {"G4", "'金额'!A4+金额!B4"}};
    // Row 2 is deleted and the totals move from row 4 to row 3. The range C2:C3 loses its first
    // row and its second moves up, which leaves C2:C2, while a reference to A2 alone has nothing
    // left to point at. The formula on the other sheet is unchanged and so keeps its cached value.
    QTest::newRow("no records") << 0
                                << Formulas{{"F1", "A1+v"}, {"G1", "B1+v"}, {"C3", "SUM(C2:C2)"}, {"D3", "'说明'!A4+v"},
                                            {"E3", "#REF!"}};
}

void TestSheetport::exportMovesFormulas()
{
    QFETCH(int, records);
    QFETCH(Formulas, expected);
    const QString tmpl = path(QStringLiteral("formulas.xlsx"));
    lxw_workbook* book = workbook_new(QFile::encodeName(tmpl).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "金额");
    worksheet_write_string(sheet, 0, 0, "数量", nullptr);
    worksheet_write_string(sheet, 1, 0, "1%QTY", nullptr);
    worksheet_write_string(sheet, 1, 1, "1%PRICE", nullptr);
    // libxlsxwriter stores 0 as the cached result of a formula written without one. The expected
    // "+v" marks rely on that.
    worksheet_write_formula(sheet, 1, 2, "=A2*B2", nullptr);
    worksheet_write_formula(sheet, 1, 3, "=SUM($C$2:C2)", nullptr);
    // Mixes references that move with three things that must not: a string, a function name ending
    // in digits, and a reference to another sheet.
    worksheet_write_formula(sheet, 1, 5, "=IF(A2>0,\"见A2\",LOG10(B2))&说明!A4", nullptr);
    worksheet_write_formula(sheet, 1, 6, "='金额'!A2+金额!B2", nullptr);
    worksheet_write_string(sheet, 3, 0, "合计", nullptr);
    worksheet_write_formula(sheet, 3, 2, "=SUM(C2:C3)", nullptr);
    worksheet_write_formula(sheet, 3, 3, "='说明'!A4", nullptr);
    worksheet_write_formula(sheet, 3, 4, "=A2", nullptr);
    worksheet_write_string(sheet, 4, 0, "%%R", nullptr);
    // The second sheet is empty but has to exist, since formulas on the first refer to it and the
    // test later looks for its relationship.
    workbook_add_worksheet(book, "说明");
    QCOMPARE_EQ(workbook_close(book), LXW_NO_ERROR);
    // as spreadsheets save it: a shared formula, and the calculation chain
    const QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    const QString relsPart = QStringLiteral("xl/_rels/workbook.xml.rels");
    const QString typesPart = QStringLiteral("[Content_Types].xml");
    auto parts = packageParts(tmpl);
    QByteArray& sheetXml = parts[sheetPart];
    // The first closing row tag ends row 1, which holds A1 alone, so the new cells keep the order
    // of columns. F1 carries the shared text and its range, and G1 just the index; the expected B1
    // in G1 is the text A1 moved one column to the right.
    sheetXml.insert(sheetXml.indexOf("</row>"), "<c r=\"F1\"><f t=\"shared\" ref=\"F1:G1\" si=\"0\">A1</f><v>0</v></c>"
                                                 "<c r=\"G1\"><f t=\"shared\" si=\"0\"/><v>0</v></c>");
    // A calculation chain takes three entries: the part itself, its content type and its
    // relationship. All three are added here so that the test can check that all three are
    // removed.
    parts[QStringLiteral("xl/calcChain.xml")] =
        "<calcChain xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><c r=\"C2\" i=\"1\"/></calcChain>";
    parts[typesPart].replace("</Types>", "<Override PartName=\"/xl/calcChain.xml\" ContentType=\"application/"
                                         "vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/></Types>");
    parts[relsPart].replace("</Relationships>",
                            "<Relationship Id=\"rId99\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                            "relationships/calcChain\" Target=\"calcChain.xml\"/></Relationships>");
    // The map is kept after the template is written, as it is the basis for comparing the
    // untouched parts below.
    writeParts(tmpl, parts);

    auto detail = tav::RecordSet::create({{QStringLiteral("QTY"), tav::FieldType::Integer},
                                          {QStringLiteral("PRICE"), tav::FieldType::Double}});
    for (int i = 1; i <= records; ++i)
        detail->addRow({i, 10.5 * i});
    tav::ScopedRecordingDialogs rec;
    const QString out = path(QStringLiteral("formulas-out.xlsx"));
    // No main set is passed, and the export must still succeed with the detail set alone.
    QVERIFY(excel_->ExportToFile(tmpl, out, {}, detail));
    const auto written = packageParts(out);
    QCOMPARE(sheetFacts(written.value(sheetPart)).formulaTexts, expected);
    // the chain is gone with its relationship and content type; every other part is as it was
    QVERIFY(!written.contains(QStringLiteral("xl/calcChain.xml")));
    QVERIFY(!written.value(relsPart).contains("calcChain"));
    QVERIFY(!written.value(typesPart).contains("calcChain"));
    // Guards against a relationship part that was emptied or cut too far when the chain's entry
    // was taken out.
    QVERIFY(written.value(relsPart).contains("worksheets/sheet2.xml"));
    // The first sheet, the relationships, the content types and the chain are the parts expected
    // to change; the rest must match byte for byte.
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        if (!QStringList{sheetPart, relsPart, typesPart, QStringLiteral("xl/calcChain.xml")}.contains(it.key()))
            QVERIFY2(written.value(it.key()) == it.value(), qPrintable(it.key()));
    }
    const tav::WorkbookReadResult read = tav::readWorkbook(out);
    QVERIFY(read.ok);
    if (records > 0) {
        // Rows and columns count from 0 here, so this is B3, the price of the second record: 10.5
        // * 2 = 21. It must arrive as a number, not as a text that looks like one.
        const tav::WorkbookCell price = read.workbook.sheets.front().cell(2, 1);
        QVERIFY(price.isNumber());
        QCOMPARE(price.number(), 21.0);
    }
}

void TestSheetport::exportRefusals_data()
{
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QString>("target");
    // An empty list doesn't mean that no box appears. It means one box is expected whose text
    // isn't fixed, and the test then checks just its title and icon.
    QTest::addColumn<Boxes>("boxes");
    const Boxes noTemplate{QStringLiteral("错误|模板文件不存在或不正确！")};
    QTest::newRow("blank") << "" << "out.xlsx" << noTemplate;
    QTest::newRow("spaces") << "   " << "out.xlsx" << noTemplate;
    QTest::newRow("missing") << "missing.xlsx" << "out.xlsx" << noTemplate;
    QTest::newRow("legacy workbook") << "legacy.xls" << "out.xlsx" << noTemplate;
    QTest::newRow("zip without a workbook") << "nobook.xlsx" << "out.xlsx" << noTemplate;
    QTest::newRow("no target")
        << "order.xlsx" << "" << Boxes{QStringLiteral("Sheetport Error|没有指定保存的文件名")};
    // The template is good and the target isn't, so the refusal comes from saving the file.
    QTest::newRow("target folder missing") << "order.xlsx" << "nofolder/out.xlsx" << Boxes{};
}

void TestSheetport::exportRefusals()
{
    QFETCH(QString, templateName);
    QFETCH(QString, target);
    QFETCH(Boxes, boxes);
    {
        // Both files are made in a block of their own so that they are closed, and their contents
        // written out, before the export opens them.
        QFile legacy(path(QStringLiteral("legacy.xls")));
        QVERIFY(legacy.open(QIODevice::WriteOnly));
        // Eight leading bytes and 504 zeros make a file of 512 bytes, which exists but is refused
        // as a template.
        legacy.write(QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(504, '\0'));
        QFile nobook(path(QStringLiteral("nobook.xlsx")));
        QVERIFY(nobook.open(QIODevice::WriteOnly));
        // Four bytes and 18 zeros are the 22 bytes of a zip end record with no entries. The
        // archive opens, but there is no workbook in it.
        nobook.write(QByteArray::fromHex("504b0506") + QByteArray(18, '\0')); // an empty zip
    }
    // The rows of the table share this target name, so a file left from before would spoil the
    // check at the end that none was written.
    QFile::remove(path(QStringLiteral("out.xlsx")));
    tav::ScopedRecordingDialogs rec;
    // A blank name is passed on as it is. Joined to the directory it would name the directory or a
    // file in it, and the blank case wouldn't be tested.
    const QString tmpl = templateName.trimmed().isEmpty() ? templateName : path(templateName);
    const QString out = target.isEmpty() ? target : path(target);
    QVERIFY(!excel_->ExportToFile(tmpl, out, mainSet(), detailSet(1)));
    if (boxes.isEmpty()) {
        QCOMPARE(rec->shown.size(), size_t(1));
        QCOMPARE(rec->shown.front().request.title, QStringLiteral("Sheetport Error"));
        QCOMPARE(rec->shown.front().request.icon, tav::MsgIcon::Critical);
    } else {
        QCOMPARE(boxesOf(*rec), boxes);
        QCOMPARE(rec->shown.front().request.icon, tav::MsgIcon::Critical);
    }
    // Checked for each row of the table, with a blank or unusable target too. The search below for
    // leftovers asks for hidden files because the names start with a dot.
    QVERIFY(!QFile::exists(path(QStringLiteral("out.xlsx"))));
    // nothing half written is left behind
    QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral(".sheetport-*")}, QDir::Files | QDir::Hidden), QStringList());
}

void TestSheetport::importByMarkers_data()
{
    QTest::addColumn<Grid>("model");
    QTest::addColumn<Grid>("data");
    QTest::addColumn<QStringList>("mainFields");
    QTest::addColumn<QStringList>("mainValues");
    QTest::addColumn<QStringList>("detailFields");
    QTest::addColumn<Grid>("detail");

    // Markers are read from the model and values from the same cells of the data file. The field
    // %IGNORED stands after the row end, so it yields no field. The third cell of the detail row
    // is the repeat marker: while the data has text there, a further row is read.
    const Grid worked{{"%bill_no"}, {"%Cust", "", "%%C", "%IGNORED"}, {"%date"},
                      {"1%style", "1%qty", "1%%C"}, {"%%R"}};
    // The last, empty row is row 7. It ends the repetition after the three records in rows 4 to 6.
    const Grid data{{"B1"}, {"客户", "", "x", "y"}, {"2026-12-14"},
                    {"S1", "1", "-"}, {"S2", "2", "-"}, {"S3", "3", "-"}, {}};
    // Field names come out in upper case, however the model writes them.
    const QStringList mainFields{"BILL_NO", "CUST", "DATE"};
    const QStringList mainValues{"B1", "客户", "2026-12-14"};
    const QStringList detailFields{"STYLE", "QTY"};
    const Grid three{{"S1", "1"}, {"S2", "2"}, {"S3", "3"}};

    // The end marker stands directly below the detail row in the model, so the empty row that ends
    // the repetition adds no record.
    QTest::newRow("repeat until the empty row above the end marker")
        << worked << data << mainFields << mainValues << detailFields << three;
    // Here another row stands between the detail row and the end marker, so the empty row becomes
    // a last record of empty values. The marker %NEXT is in row 5 of the model and reads row 5 of
    // the data, which is "S2": the repeated rows don't shift the cells read for later markers.
    QTest::newRow("end marker not right below: an empty last record")
        << Grid{{"%bill_no"}, {"%Cust", "", "%%C"}, {"%date"}, {"1%style", "1%qty", "1%%C"}, {"%NEXT"}, {"%%R"}}
        << data << QStringList{"BILL_NO", "CUST", "DATE", "NEXT"} << QStringList{"B1", "客户", "2026-12-14", "S2"}
        << detailFields << (three + Grid{{"", ""}});
    // The second record is kept with what was read before the gap, "S2" and an empty quantity. The
    // row after it isn't read although it is complete.
    QTest::newRow("an empty cell ends the rows, keeping the values left of it")
        << worked << Grid{{"B1"}, {"客户"}, {"2026-12-14"}, {"S1", "1", "-"}, {"S2", "", "-"}, {"S3", "3", "-"}}
        << mainFields << mainValues << detailFields << Grid{{"S1", "1"}, {"S2", ""}};
    // The second row is complete up to the repeat cell, so its record is whole; the empty repeat
    // cell then stops the reading before "S3".
    QTest::newRow("an empty repeat cell: no further rows")
        << worked << Grid{{"B1"}, {"客户"}, {"2026-12-14"}, {"S1", "1", "-"}, {"S2", "2", ""}, {"S3", "3", "-"}}
        << mainFields << mainValues << detailFields << Grid{{"S1", "1"}, {"S2", "2"}};
    QTest::newRow("no repeat marker: one record")
        << Grid{{"1%style", "1%qty"}, {"%%R"}} << Grid{{"S1", "1"}, {"S2", "2"}} << QStringList{} << QStringList{}
        << detailFields << Grid{{"S1", "1"}};
    // The names differ in case and in a trailing space and still count as one field. The value
    // keeps its outer spaces, unlike a value written by an export.
    QTest::newRow("a name twice: one field, the later value")
        << Grid{{"%No", "%NO "}} << Grid{{"first", " second "}} << QStringList{"NO"} << QStringList{" second "}
        << QStringList{} << Grid{};
}

void TestSheetport::importByMarkers()
{
    QFETCH(Grid, model);
    QFETCH(Grid, data);
    QFETCH(QStringList, mainFields);
    QFETCH(QStringList, mainValues);
    QFETCH(QStringList, detailFields);
    QFETCH(Grid, detail);
    const QString modelPath = path(QStringLiteral("import-model.xlsx"));
    const QString dataPath = path(QStringLiteral("import-data.xlsx"));
    writeGrid(modelPath, model);
    writeData(dataPath, data);

    tav::ScopedRecordingDialogs rec;
    // The caller's pointer starts out on a set of its own. The import must put a new set into the
    // pointer and leave the old one as it was, since others may still hold it.
    auto before = tav::RecordSet::create({{QStringLiteral("KEEP"), tav::FieldType::Text}});
    before->addRow({QStringLiteral("kept")});
    tav::RecordSetPtr mainRs = before, detailRs;
    QVERIFY(excel_->ImportFile(modelPath, dataPath, &mainRs, &detailRs));
    QCOMPARE(boxesOf(*rec), Boxes());
    QCOMPARE(before->value(0, 0).toString(), QStringLiteral("kept")); // only the argument was replaced

    QStringList names;
    // The fields are text whatever the data cells hold. The size is 200 for the short values here;
    // importReadsPastTheOldRepeatLimitAndLongValues covers a longer one.
    for (const tav::FieldInfo& f : mainRs->fields()) {
        names << f.name;
        QCOMPARE(f.type, tav::FieldType::Text);
        QCOMPARE(f.definedSize, 200);
    }
    QCOMPARE(names, mainFields);
    // The main set has one record even when the model has no main markers and the set therefore no
    // fields.
    QCOMPARE(mainRs->count(), 1);
    QStringList values;
    for (int c = 0; c < mainRs->fieldCount(); ++c)
        values << mainRs->value(0, c).toString();
    QCOMPARE(values, mainValues);

    names.clear();
    // The detail set exists without any detail markers too. It then has no fields and no records,
    // and both comparisons are with empty lists.
    for (const tav::FieldInfo& f : detailRs->fields())
        names << f.name;
    QCOMPARE(names, detailFields);
    Grid rows;
    for (int r = 0; r < detailRs->count(); ++r) {
        QStringList row;
        for (int c = 0; c < detailRs->fieldCount(); ++c)
            row << detailRs->value(r, c).toString();
        rows << row;
    }
    QCOMPARE(rows, detail);
    // A set without records has no last position, so the cursor is checked only when records are
    // expected.
    if (!detail.isEmpty())
        QCOMPARE(detailRs->position(), int(detail.size()) - 1); // on the last record added
}

void TestSheetport::importReadsLegacyWorkbooks()
{
    const QString modelPath = path(QStringLiteral("legacy-model.xlsx"));
    // The empty first text puts the title marker in B1. The detail marker row is row 2, and its
    // repeat marker is in column E.
    writeGrid(modelPath, {{"", "%Title"}, {"1%NAME", "1%WEIGHT", "1%QTY", "1%DATE", "1%%C"}, {"%%R"}});
    tav::ScopedRecordingDialogs rec;
    tav::RecordSetPtr mainRs, detailRs;
    // The data is a fixture in the old binary format, while the model is a new workbook, so the
    // two files needn't be of the same kind.
    QVERIFY(excel_->ImportFile(modelPath, QStringLiteral(TAVARO_SOURCE_DIR "/tests/platform/workbook/fixtures/legacy.xls"),
                               &mainRs, &detailRs));
    QCOMPARE(mainRs->value(0, QStringLiteral("TITLE")).toString(), QStringLiteral("金重"));
    QCOMPARE(detailRs->count(), 1);
    QStringList row;
    for (int c = 0; c < detailRs->fieldCount(); ++c)
        row << detailRs->value(0, c).toString();
    // Number and date cells arrive as texts, the date as year, month and day. The repeat marker
    // isn't a field, so there are four values.
    QCOMPARE(row, (QStringList{"足金戒指", "3.25", "12", "2023-03-15"}));
}

void TestSheetport::importRefusals_data()
{
    // In each row one of the two files is wrong and the other would do, so the box must name the
    // right one. The template is order.xlsx where the data file is at fault.
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("box");
    QTest::newRow("template blank") << " " << "order.xlsx" << "错误|模板文件不存在或不正确！";
    QTest::newRow("template missing") << "missing.xlsx" << "order.xlsx" << "错误|模板文件不存在或不正确！";
    QTest::newRow("data blank") << "order.xlsx" << "" << "错误|导入文件不存在或不正确！";
    QTest::newRow("data missing") << "order.xlsx" << "missing.xlsx" << "错误|导入文件不存在或不正确！";
    // The file exists, so this case goes beyond the check for a missing file and needs the
    // contents to be refused.
    QTest::newRow("data no workbook") << "order.xlsx" << "components.conf" << "错误|导入文件不存在或不正确！";
}

void TestSheetport::importRefusals()
{
    QFETCH(QString, model);
    QFETCH(QString, data);
    QFETCH(QString, box);
    tav::ScopedRecordingDialogs rec;
    tav::RecordSetPtr mainRs, detailRs;
    // Blank names are passed on unchanged for the same reason as in exportRefusals.
    auto full = [&](const QString& name) { return name.trimmed().isEmpty() ? name : path(name); };
    QVERIFY(!excel_->ImportFile(full(model), full(data), &mainRs, &detailRs));
    QCOMPARE(boxesOf(*rec), Boxes{box});
    QCOMPARE(rec->shown.front().request.icon, tav::MsgIcon::Critical);
    // A refused import leaves both pointers null, as they were passed in.
    QVERIFY(!mainRs && !detailRs);
}

void TestSheetport::exportThenImportGivesTheRecordsBack()
{
    tav::ScopedRecordingDialogs rec;
    const QString tmpl = path(QStringLiteral("exchange.xlsx"));
    const QString out = path(QStringLiteral("exchange-filled.xlsx"));
    // One file is the template of the export and the model of the import. The export leaves "1%%C"
    // as text in each repeated row, and that text is what tells the import to go on. The cleared
    // end marker leaves row 6 empty, directly after the four records in rows 2 to 5, so no empty
    // record is added.
    writeGrid(tmpl, {{"单号", "%BILL_NO"}, {"1%STYLE_NO", "1%NAME", "1%QTY", "1%%C"}, {"%%R"}});
    auto detail = detailSet(4);
    QVERIFY(excel_->ExportToFile(tmpl, out, mainSet(), detail));
    tav::RecordSetPtr mainRs, detailRs;
    QVERIFY(excel_->ImportFile(tmpl, out, &mainRs, &detailRs));
    QCOMPARE(boxesOf(*rec), Boxes());
    QCOMPARE(mainRs->value(0, QStringLiteral("BILL_NO")).toString(), QStringLiteral("GS0001"));
    QCOMPARE(detailRs->count(), 4);
    // Values are compared as texts because the import gives text fields even for the quantity. The
    // name "=1+1" of the second record has to survive both ways.
    for (int r = 0; r < 4; ++r) {
        for (const char* field : {"STYLE_NO", "NAME", "QTY"})
            QCOMPARE(detailRs->value(r, QLatin1String(field)).toString(), detail->value(r, QLatin1String(field)).toString());
    }
}

void TestSheetport::importReadsPastTheOldRepeatLimitAndLongValues()
{
    // More rows than a signed 16-bit counter can hold (32767), so a row count kept in one would
    // fail here.
    const int rows = 33000;
    // Longer than the 200 characters that a text field has for short values, so the field must
    // grow to take the value whole.
    const QString longText = QString(300, u'金');
    Grid data;
    data << QStringList{longText};
    for (int i = 1; i <= rows; ++i)
        data << QStringList{QString::number(i), QStringLiteral("x")};
    const QString modelPath = path(QStringLiteral("long-model.xlsx"));
    const QString dataPath = path(QStringLiteral("long-data.xlsx"));
    // There is no end marker, so the reading of rows ends at the first empty row after the data.
    writeGrid(modelPath, {{"%NOTE"}, {"1%N", "1%%C"}});
    writeData(dataPath, data);
    tav::ScopedRecordingDialogs rec;
    tav::RecordSetPtr mainRs, detailRs;
    QVERIFY(excel_->ImportFile(modelPath, dataPath, &mainRs, &detailRs));
    QCOMPARE(mainRs->value(0, 0).toString(), longText);
    QVERIFY(mainRs->field(0).definedSize >= 300);
    // every data row, then one record for the empty row after them (no end marker below)
    QCOMPARE(detailRs->count(), rows + 1);
    // Records count from 0, so the last real one is at 32999 and holds "33000". The empty record
    // follows it.
    QCOMPARE(detailRs->value(rows - 1, 0).toString(), QString::number(rows));
}

void TestSheetport::libreOfficeOpensTheExport()
{
    // The search goes through the PATH. Without the program the test is skipped rather than
    // failed.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("LibreOffice is not installed");
    tav::ScopedRecordingDialogs rec;
    const QString out = path(QStringLiteral("lo.xlsx"));
    QVERIFY(excel_->ExportToFile(path(QStringLiteral("order.xlsx")), out, mainSet(), detailSet(3)));
    const QString csvDir = path(QStringLiteral("lo"));
    QProcess lo;
    lo.start(soffice, {QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("csv"),
                       QStringLiteral("--outdir"), csvDir, out});
    // Waits up to two minutes. The call also returns false when the program could not be started.
    QVERIFY(lo.waitForFinished(120000));
    QFile csv(csvDir + QStringLiteral("/lo.csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(u'\n');
    // The highest index used below is 5, and a failed check leaves the function before any line is
    // read.
    QVERIFY(lines.size() >= 6);
    QVERIFY2(lines[2].startsWith(QStringLiteral("D1,名1")), qPrintable(lines[2]));
    // Had the name been written as a formula, the converted file would show its result 2 here and
    // not the text.
    QVERIFY2(lines[3].startsWith(QStringLiteral("D2,=1+1")), qPrintable(lines[3]));
    QVERIFY2(lines[5].startsWith(QStringLiteral("合计")), qPrintable(lines[5]));
}

QTEST_MAIN(TestSheetport)
#include "tst_sheetport.moc"
