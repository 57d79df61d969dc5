// The report kit over a real working SQLite file: a grouped report laid out on the right pages and
// written as PDF, template files that load back equal or fail without touching the report, template
// queries that can only read, workbook export of the visible columns, and the viewers.
#include "Decimal.h"
#include "Report.h"
#include "ReportDisplayViewer.h"
#include "ReportExport.h"
#include "ReportLayout.h"
#include "ReportPrint.h"
#include "ReportPrintViewer.h"
#include "ReportTemplateFile.h"
#include "PageFit.h"
#include "PrintHands.h"
#include "ShownRows.h"
#include "SqliteDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace tav;

namespace {

// Decodes a narrow literal as UTF-8, so that expected rows with Chinese captions can be written
// inline and compared with QString values.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// Pages of a PDF file, counted by its page objects.
int pdfPageCount(const QString& fileName)
{
    QFile f(fileName);
    // -1 matches no page count a test expects, so a PDF that was never written fails the
    // comparison instead of reading as an empty document.
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The lookahead refuses a letter after "Page", so the page tree node "/Type /Pages" is not
    // counted: a two-page file has two page objects and one tree node, and gives 2.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    // Latin-1 turns every byte into one character, so the compressed binary parts of the PDF pass
    // through the search without decoding errors. Page objects are found only while they stand as
    // plain text in the file.
    return int(QString::fromLatin1(f.readAll()).count(page));
}

// Collects the texts a named box or column put on one page, in the order the items were placed. A
// column's title carries the same source name as its cells, so the title comes first wherever a
// page prints one, and callers drop it with mid(1).
QStringList textsOf(const ReportPage& page, const QString& source)
{
    QStringList out;
    for (const PlacedItem& it : page.items)
        if (it.kind == PlacedItem::Kind::Text && it.source == source)
            out << it.text;
    return out;
}

// Sets the four values every box needs and leaves the rest at their defaults. Summaries pass 0 for
// left and width and name an alignColumn instead, which ties them to a column's place.
ReportBox box(ReportBoxKind kind, const QString& name, double left, double width)
{
    ReportBox b;
    b.kind = kind;
    b.name = name;
    b.left = left;
    b.width = width;
    return b;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and some lean on that: initTestCase
// builds the sale table the others read, and templateSavesAndLoadsEqual leaves the file that
// badTemplateFails_data cuts in half. The table has to keep its 12 rows throughout, since later
// slots count them and compare their sums.
class TestReport : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    // Set once in initTestCase, after the temporary directory is known to be valid. Reports get it
    // through setConnection, and rowCount opens it on its own.
    QString dbPath;

    QString path(const QString& name) const { return dir.filePath(name); }

    // Counts on a connection of its own, so the answer is what the file really holds and not what
    // a report has in memory. Failure gives -1, which equals no expected count. The table name is
    // joined into the SQL as it stands, so pass plain names only.
    qlonglong rowCount(const QString& table)
    {
        SqliteDatabase db;
        if (!db.open(dbPath))
            return -1;
        const StatementResult r = db.exec(QStringLiteral("select count(*) from ") + table);
        return r.ok ? r.rows->value(0, 0).toLongLong() : -1;
    }

    // Sales lines by department: A holds a Null amount; C begins on the second page.
    Report groupedReport()
    {
        Report rep;
        // A reference into rep: edits through d change the report itself. The same holds for the
        // bands and groups returned below, and each is filled before the next one is added, so
        // none is used after a list it lives in may have grown.
        ReportDesign& d = rep.design();
        d.title = QStringLiteral("部门销售");
        // Sorting by dept first keeps a department's records next to each other, so each
        // department makes one group; x then keeps the order they were inserted in.
        d.queryText = QStringLiteral("select dept, goods, amount from sale order by dept, x");
        // A small sheet, so that twelve records with headings and subtotals need a second page.
        // Width and height describe the upright sheet and the orientation turns it, as
        // quickPrintUsesStoredPageSettings shows by reading a width of 21 cm back from a landscape
        // page.
        d.page.paperWidth = 10;
        d.page.paperHeight = 15;
        d.page.orientation = ReportOrientation::Landscape;
        d.page.paperSize = 0;
        // Margins are in centimetres while the layout works in millimetres; this 1 is the 10 taken
        // off the paper height in groupedReportOnItsPages.
        d.page.topMargin = d.page.bottomMargin = 1;
        rep.addField(QStringLiteral("dept"), ReportFieldType::Text);
        rep.addField(QStringLiteral("goods"), ReportFieldType::Text);
        // The format works on the shown text only: 3.333 prints as 3.33 and the sum 1600.005 as
        // 1,600.01, while sums are taken from the full values.
        rep.addField(QStringLiteral("amount"), ReportFieldType::Float, QStringLiteral("###,##0.00"));
        ReportSection& title = rep.insertReportHeader();
        title.height = 1.0;
        ReportBox t = box(ReportBoxKind::StaticText, QStringLiteral("title"), 0, 0);
        t.text = QStringLiteral("部门销售");
        title.boxes << t;
        // Column names equal their field names here, and the placed cells carry the column name as
        // their source, which is what textsOf looks for.
        rep.addColumn(QStringLiteral("dept"), QStringLiteral("部门"), QStringLiteral("dept"), 2);
        rep.addColumn(QStringLiteral("goods"), QStringLiteral("货品"), QStringLiteral("goods"), 4);
        rep.addColumn(QStringLiteral("amount"), QStringLiteral("金额"), QStringLiteral("amount"), 3);
        ReportGroup& g = rep.addGroup(QStringLiteral("byDept"), {QStringLiteral("dept")});
        g.header.boxes << box(ReportBoxKind::Memo, QStringLiteral("deptTitle"), 0, 0);
        // The [#dept#] part is replaced by the group's own value, giving "部门：A" for the first
        // department.
        g.header.boxes.last().text = QStringLiteral("部门：[#dept#]");
        ReportBox sub = box(ReportBoxKind::Summary, QStringLiteral("sub_amount"), 0, 0);
        sub.dataField = QStringLiteral("amount");
        // Names the column the subtotal stands under, so it follows that column when its width or
        // place changes.
        sub.alignColumn = QStringLiteral("amount");
        g.footer.boxes << sub;
        ReportSection& total = rep.insertReportFooter();
        // The same summary under another name. Standing in the report footer instead of a group
        // footer, it adds up all the records.
        ReportBox sum = sub;
        sum.name = QStringLiteral("sum_amount");
        total.boxes << sum;
        ReportSection& footer = rep.insertPageFooter();
        footer.height = 0.5;
        // The three boxes butt against each other: 4.78 + 1.4 = 6.18 is where the slash starts,
        // and 6.18 + 0.4 = 6.58 is where the page count starts.
        ReportBox pn = box(ReportBoxKind::SystemVar, QStringLiteral("pageNo"), 4.78, 1.4);
        pn.systemVar = ReportSystemVar::PageNumber;
        ReportBox slash = box(ReportBoxKind::StaticText, QStringLiteral("slash"), 6.18, 0.4);
        slash.text = QStringLiteral("/");
        ReportBox pc = box(ReportBoxKind::SystemVar, QStringLiteral("pageCount"), 6.58, 1.4);
        pc.systemVar = ReportSystemVar::PageCount;
        footer.boxes << pn << slash << pc;
        rep.setConnection(dbPath);
        return rep;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        dbPath = path(QStringLiteral("work.db"));
        // Leaves an empty file at the path. SQLite takes a zero-length file as an empty database,
        // so the table can be created in it.
        QFile f(dbPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        SqliteDatabase db;
        QVERIFY(db.open(dbPath));
        QVERIFY(
            db.exec(QStringLiteral("create table sale (x integer primary key autoincrement, dept text(20), "
                                   "goods text(20), amount numeric(18,4), cost numeric(18,4), note text)"))
                .ok);
        // The rows are chosen for their edges: a Null amount in a3, an amount of 0 in c5, amounts
        // with more than two decimals in b3 and c4, and a note that looks like a formula. The
        // exact sums are A 34.75, B 6.333, C 1600.005 and 1641.088 in all. Changing a value here
        // changes the expected figures of many slots.
        const QVector<QVariantList> rows = {
            {"A", "a1", "10.50", "1", "=1+2"}, {"A", "a2", "20.25", "2", ""},
            {"A", "a3", QVariant(), "3", ""},  {"A", "a4", "4", "4", ""},
            {"B", "b1", "1", "5", ""},         {"B", "b2", "2", "6", ""},
            {"B", "b3", "3.333", "7", ""},     {"C", "c1", "100", "8", ""},
            {"C", "c2", "200", "9", ""},       {"C", "c3", "300", "10", ""},
            {"C", "c4", "1000.005", "11", ""}, {"C", "c5", "0", "12", ""},
        };
        // One list is one row, bound in the order of the column names. The whole batch has to
        // succeed, as the slots below count on all 12 records.
        QVERIFY(db.execBatch(QStringLiteral(
                                 "insert into sale (dept, goods, amount, cost, note) values (?, ?, ?, ?, ?)"),
                             rows)
                    .ok);
    }

    void groupedReportOnItsPages()
    {
        Report rep = groupedReport();
        const ReportResult fetched = rep.fetch();
        QVERIFY2(fetched.ok, qPrintable(fetched.error));
        QCOMPARE(rep.recordCount(), 12);
        // Record 2 is a3, whose amount is Null and must stay Null rather than turn into 0. The
        // capitals show that field names match in any case.
        QVERIFY(rep.recordValue(2, QStringLiteral("AMOUNT")).isNull());

        const ReportLayout layout = layoutReport(rep);
        QCOMPARE(layout.pageCount(), 2);
        // Taken only after the page count is checked: a failed QCOMPARE returns from the slot, so
        // neither index can run past the list.
        const ReportPage& p1 = layout.pages[0];
        const ReportPage& p2 = layout.pages[1];
        QCOMPARE(textsOf(p1, QStringLiteral("title")), QStringList{QStringLiteral("部门销售")});
        QCOMPARE(textsOf(p1, QStringLiteral("deptTitle")),
                 (QStringList{QStringLiteral("部门：A"), QStringLiteral("部门：B")}));
        // mid(1) drops the column title, which has the same source name as the cells.
        QCOMPARE(textsOf(p1, QStringLiteral("goods")).mid(1),
                 (QStringList{"a1", "a2", "a3", "a4", "b1", "b2", "b3"}));
        // the Null amount has no text; subtotals skip it
        QCOMPARE(textsOf(p1, QStringLiteral("amount")).mid(1),
                 (QStringList{"10.50", "20.25", "4.00", "1.00", "2.00", "3.33"}));
        // A is 10.50 + 20.25 + 4 = 34.75. B is 1 + 2 + 3.333 = 6.333, shown as 6.33.
        QCOMPARE(textsOf(p1, QStringLiteral("sub_amount")), (QStringList{"34.75", "6.33"}));
        // The report's total follows the last record, so the first page must not carry one.
        QCOMPARE(textsOf(p1, QStringLiteral("sum_amount")), QStringList{});
        // the second page repeats the titles, then department C, its subtotal and the total
        QCOMPARE(textsOf(p2, QStringLiteral("goods")), (QStringList{"货品", "c1", "c2", "c3", "c4", "c5"}));
        QCOMPARE(textsOf(p2, QStringLiteral("deptTitle")), QStringList{QStringLiteral("部门：C")});
        // The last amount is c5, a real 0: it prints as 0.00, where the Null of a3 prints nothing.
        QCOMPARE(textsOf(p2, QStringLiteral("amount")).last(), QStringLiteral("0.00"));
        QCOMPARE(textsOf(p2, QStringLiteral("sub_amount")), QStringList{"1,600.01"});
        // 34.75 + 6.333 + 1600.005 = 1641.088, rounded once for display.
        QCOMPARE(textsOf(p2, QStringLiteral("sum_amount")), QStringList{"1,641.09"});
        // The page count has to read 2 on the first page as well, so it cannot be the number of
        // pages laid out up to that point.
        for (int p = 0; p < 2; ++p) {
            QCOMPARE(textsOf(layout.pages[p], QStringLiteral("pageNo")), QStringList{QString::number(p + 1)});
            QCOMPARE(textsOf(layout.pages[p], QStringLiteral("pageCount")), QStringList{QStringLiteral("2")});
        }
        // every placed item stays on the paper, above the page footer's bottom margin
        for (const ReportPage& p : layout.pages)
            for (const PlacedItem& it : p.items)
                QVERIFY(it.rect.bottom() <= layout.paperSize.height() - 10 + 1e-6);

        // The PDF must have as many pages as the layout checked above, since print and layout are
        // meant to break the rows at the same places.
        const QString pdf = path(QStringLiteral("grouped.pdf"));
        const ReportResult written = writeReportPdf(rep, pdf);
        QVERIFY2(written.ok, qPrintable(written.error));
        QCOMPARE(pdfPageCount(pdf), 2);
    }

    // A stock summary laid out in the narrow columns of a layout built in code: a value and a total
    // too wide for their columns, and more columns than the page holds. Every value prints whole,
    // the last column on the page, as the PDF's text shows.
    void wideValuesAndColumnsFitThePage()
    {
        // a working file of its own: the others count the tables of theirs
        const QString stockDb = path(QStringLiteral("stock.db"));
        // The unnamed QFile closes at the end of the statement and leaves an empty file behind for
        // SQLite to open.
        QFile(stockDb).open(QIODevice::WriteOnly);
        SqliteDatabase db;
        QVERIFY(db.open(stockDb));
        QVERIFY(db.exec(QStringLiteral("create table stock (x integer primary key autoincrement, "
                                       "goods text(20), label_amt numeric(18,4), cost numeric(18,4))"))
                    .ok);
        // The totals to expect are 267500 + 937149.02 = 1204649.02 and 198000.5 + 1000 = 199000.5.
        QVERIFY(db.execBatch(QStringLiteral("insert into stock (goods, label_amt, cost) values (?, ?, ?)"),
                             {{"足金古法手镯", "267500", "198000.5"}, {"铂金钻石对戒", "937149.02", "1000"}})
                    .ok);
        // Closed before the report opens the same file on a connection of its own.
        db.close();

        Report rep;
        ReportDesign& d = rep.design();
        d.queryText = QStringLiteral("select * from stock order by x");
        rep.setConnection(stockDb);
        rep.addField(QStringLiteral("goods"), ReportFieldType::Text);
        rep.addField(QStringLiteral("label_amt"), ReportFieldType::Float, QStringLiteral("###,###,##0.00"));
        rep.addField(QStringLiteral("cost"), ReportFieldType::Float, QStringLiteral("###,###,##0.00"));
        // fourteen columns of 1.4 cm on 18 cm of A4 between the margins; the last one is the cost
        for (int i = 0; i < 12; ++i)
            rep.addColumn(QStringLiteral("goods%1").arg(i), QStringLiteral("品名"), QStringLiteral("goods"), 1.4);
        // With the twelve before them, these two make 14 × 1.4 = 19.6 cm, 1.6 cm more than the 18
        // cm there is. Being the last, they are the ones that would fall off the page if the
        // widths were used as given.
        rep.addColumn(QStringLiteral("label_amt"), QStringLiteral("标签金额"), QStringLiteral("label_amt"), 1.4);
        rep.addColumn(QStringLiteral("cost"), QStringLiteral("成本"), QStringLiteral("cost"), 1.4);
        ReportSection& footer = rep.insertReportFooter();
        for (const char* f : {"label_amt", "cost"}) {
            ReportBox sum = box(ReportBoxKind::Summary, QStringLiteral("sum_") + QLatin1String(f), 0, 0);
            // One name serves twice: the field that is added up and the column the sum stands
            // under.
            sum.dataField = sum.alignColumn = QLatin1String(f);
            sum.alignment = Qt::AlignRight | Qt::AlignVCenter;
            footer.boxes << sum;
        }
        QVERIFY(rep.fetch().ok);

        // The margin is stored in centimetres and passed on in millimetres, hence the factor of
        // 10. An empty list means no text was found cut; otherwise the list itself becomes the
        // failure message.
        const QStringList clipped = pagefit::clippedTexts(layoutReport(rep), d.page.rightMargin * 10);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));

        const QString pdf = path(QStringLiteral("stock.pdf"));
        QVERIFY(writeReportPdf(rep, pdf).ok);
        const QString text = printhands::pdfText(pdf);
        // Checked first, so that a PDF whose text could not be read fails here and is not reported
        // as a missing figure below.
        QVERIFY(!text.isEmpty());
        // Both records, both totals and the two titles at the right edge are looked for as
        // unbroken strings, so a figure cut short or split in two fails.
        for (const char* whole : {"267,500.00", "937,149.02", "1,204,649.02", "198,000.50", "199,000.50", "标签金额", "成本"})
            QVERIFY2(text.contains(QString::fromUtf8(whole)), qPrintable(QString::fromUtf8(whole) + u'\n' + text));
    }

    // A remark much longer than the page is wide wraps within a third of the page, in the design's own
    // font: the amounts beside it keep their size, and no text runs off its cell.
    void longTextWrapsRatherThanShrinkingThePrint()
    {
        const QString notesDb = path(QStringLiteral("notes.db"));
        QFile(notesDb).open(QIODevice::WriteOnly);
        SqliteDatabase db;
        QVERIFY(db.open(notesDb));
        QVERIFY(db.exec(QStringLiteral("create table notes (x integer primary key autoincrement, remark text, amt numeric)")).ok);
        // 20 characters repeated 6 times make 120, far more than a column of 3 cm can show on one
        // line.
        const QString remark = QStringLiteral("顾客要求改圈口并加刻字，取货前电话联系，").repeated(6);
        QVERIFY(db.execBatch(QStringLiteral("insert into notes (remark, amt) values (?, ?)"), {{remark, "1234.5"}}).ok);
        db.close();

        Report rep;
        ReportDesign& d = rep.design();
        d.queryText = QStringLiteral("select * from notes order by x");
        rep.setConnection(notesDb);
        rep.addField(QStringLiteral("remark"), ReportFieldType::Text);
        rep.addField(QStringLiteral("amt"), ReportFieldType::Float, QStringLiteral("###,###,##0.00"));
        rep.addColumn(QStringLiteral("remark"), QStringLiteral("备注"), QStringLiteral("remark"), 3);
        rep.addColumn(QStringLiteral("amt"), QStringLiteral("金额"), QStringLiteral("amt"), 2);
        QVERIFY(rep.fetch().ok);

        const ReportLayout layout = layoutReport(rep);
        // The paper size is in millimetres and the margins in centimetres; the result is the
        // printable width in millimetres.
        const double content = layout.paperSize.width() - (d.page.leftMargin + d.page.rightMargin) * 10;
        // Without this flag the loop would pass just as well on a page where the remark is missing
        // or was split into several items.
        bool remarkShown = false;
        for (const PlacedItem& it : layout.pages[0].items) {
            if (it.kind != PlacedItem::Kind::Text || it.role != PlacedItem::Role::Cell)
                continue;
            // Checked for the amount as well as the remark: a long text must not be made to fit by
            // printing the table smaller.
            QCOMPARE(it.fontSize, d.fontSize);
            if (it.text == remark) {
                remarkShown = true;
                QVERIFY(it.wordWrap);
                // The column may grow beyond the 3 cm it asked for, but not beyond a third of the
                // printable width. The 1e-6 allows for rounding in the division.
                QVERIFY2(it.rect.width() <= content / 3 + 1e-6, qPrintable(QString::number(it.rect.width())));
            }
        }
        QVERIFY(remarkShown);
        const QStringList clipped = pagefit::clippedTexts(layout, d.page.rightMargin * 10);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
    }

    void quickPrintUsesStoredPageSettings()
    {
        Report rep = groupedReport();
        // Fresh settings replace the small sheet of groupedReport; orientation and left margin are
        // then set to values that can be recognised when read back.
        rep.design().page = ReportPageSettings{};
        rep.design().page.orientation = ReportOrientation::Landscape;
        rep.design().page.leftMargin = 2.5;
        QPrinter printer(QPrinter::HighResolution);
        // Printing to a PDF file lets the slot run on a machine without a printer, through the
        // same printReport call.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path(QStringLiteral("quick.pdf")));
        QVERIFY(printReport(rep, printer).ok);
        // Read from the printer after printing, so the values are those printReport put on it from
        // the design and not the design's own.
        const ReportPageSettings back = pageSettingsOf(printer);
        QCOMPARE(back.orientation, ReportOrientation::Landscape);
        QCOMPARE(back.paperSize, 9);
        QCOMPARE(back.leftMargin, 2.5);
        // The width is that of the upright sheet, 21.0 cm, although the orientation is landscape.
        // Rounding to whole millimetres absorbs small differences from the printer's own units.
        QCOMPARE(qRound(back.paperWidth * 10), 210);
        // The same twelve records that fill two pages of the small sheet fit on one here, which
        // also shows that the changed paper reached the print.
        QCOMPARE(pdfPageCount(path(QStringLiteral("quick.pdf"))), 1);
    }

    // Changes many kinds of setting away from what groupedReport gives, saves, loads into an empty
    // Report and compares the whole designs. A setting the file forgets would come back as its
    // default and break the comparison, so a new design property is best given an unusual value
    // here.
    void templateSavesAndLoadsEqual()
    {
        Report rep = groupedReport();
        rep.design().detail.alternateColor = QColor(240, 240, 255);
        rep.design().detail.rowWordWrap = true;
        rep.design().detail.columns[1].visible = false;
        rep.design().reportFooters.first().color = Qt::yellow;
        // The value holds an ampersand and angle brackets, which XML reserves, and text outside
        // ASCII.
        rep.setParameter(QStringLiteral("companyName"), QStringLiteral("金店 & <总部>"));
        ReportBox chart = box(ReportBoxKind::Chart, QStringLiteral("chartbar"), 1, 10);
        chart.chart.insert(QStringLiteral("kind"), QStringLiteral("pie"));
        chart.chart.insert(QStringLiteral("title"), QStringLiteral("按部门"));
        rep.insertReportFooter().boxes << chart;
        ReportBox balances = box(ReportBoxKind::Summary, QStringLiteral("sum_balance"), 1, 1);
        // A summary other than the plain sum, with a key field beside its data field. No fetch
        // happens in this slot, so the data field need not be one of the report's own.
        balances.summary = ReportSummaryFn::SumOfLast;
        balances.dataField = QStringLiteral("amt");
        balances.keyField = QStringLiteral("dept");
        rep.design().reportFooters.first().boxes << balances;
        // In doubles this is 0.30000000000000004 and not 0.3. Written with fewer digits, it would
        // load back as a different number.
        rep.design().page.leftMargin = 0.1 + 0.2;

        // The name itself has Chinese characters, so the path is tried as well. The file stays in
        // the directory, and badTemplateFails_data reads it later.
        const QString file = path(QStringLiteral("rpt1-全部.grf"));
        QVERIFY(rep.saveToFile(file).ok);
        Report back;
        const ReportResult loaded = back.loadFromFile(file);
        QVERIFY2(loaded.ok, qPrintable(loaded.error));
        QCOMPARE(back.design(), rep.design());
        // Box names are found in any case: the box was added as "chartbar". A name that no box has
        // gives null, as checked at the end.
        QVERIFY(back.boxByName(QStringLiteral("CHARTBAR")));
        QCOMPARE(back.boxByName(QStringLiteral("ChartBar"))->chart.value(QStringLiteral("kind")),
                 QStringLiteral("pie"));
        QVERIFY(!back.boxByName(QStringLiteral("nosuch")));
    }

    void badTemplateFails_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The length is given because the first byte is zero; without it the array would end there
        // and repeat the "empty" row. The 11 counts the literal's closing zero byte too.
        QTest::newRow("not xml") << QByteArray("\x00\x01garbage\xff", 11);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("other xml") << QByteArray("<?xml version=\"1.0\"?><html/>");
        // Well-formed and with the right root, yet refused: a template of a version this reader
        // does not know must not be half understood.
        QTest::newRow("unknown version") << QByteArray("<tavaro-report version=\"2\"/>");
        QTest::newRow("no version") << QByteArray("<tavaro-report/>");
        QTest::newRow("bad number") << QByteArray(
            "<tavaro-report version=\"1\"><page leftMargin=\"x\"/></tavaro-report>");
        QTest::newRow("bad kind") << QByteArray(
            "<tavaro-report version=\"1\"><section kind=\"reportHeader\"><box "
            "kind=\"99\"/></section></tavaro-report>");
        QTest::newRow("unknown section")
            << QByteArray("<tavaro-report version=\"1\"><section kind=\"x\"/></tavaro-report>");
        // The first element is a valid template by itself, so the reader has to go on to the end
        // of the file to notice the second root.
        QTest::newRow("trailing junk") << QByteArray("<tavaro-report version=\"1\"/><more/>");
        // Holds the template saved by templateSavesAndLoadsEqual. If that slot was not run, the
        // file is missing, the bytes stay empty and the row tests the same as "empty", still
        // expecting a failure.
        QByteArray whole;
        {
            QFile f(path(QStringLiteral("rpt1-全部.grf")));
            if (f.open(QIODevice::ReadOnly))
                whole = f.readAll();
        }
        // Half the bytes begin like a good template and break off midway, so a reader that applied
        // settings as it met them would leave the report partly changed.
        QTest::newRow("truncated") << whole.left(whole.size() / 2);
    }
    void badTemplateFails()
    {
        QFETCH(QByteArray, content);
        const QString file = path(QStringLiteral("bad.grf"));
        QFile f(file);
        // Truncate matters because every data row writes to the same file name; leftovers of a
        // longer row would otherwise follow a shorter one.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        Report rep = groupedReport();
        // A copy, not a reference, or the comparisons below would compare the design with itself.
        const ReportDesign before = rep.design();
        const ReportResult r = rep.loadFromFile(file);
        QVERIFY(!r.ok);
        // The message has to name the file, so that the user knows which template could not be
        // read.
        QVERIFY(r.error.contains(file));
        QCOMPARE(rep.design(), before);
        // A file that does not exist is refused like a damaged one, and again the design stays as
        // it was.
        QVERIFY(!rep.loadFromFile(path(QStringLiteral("missing.grf"))).ok);
        QCOMPARE(rep.design(), before);
    }

    void templateQueryOnlyReads_data()
    {
        QTest::addColumn<QString>("sql");
        // The path of a database that must never come into being; its presence afterwards would
        // show that one of the statements was run.
        const QString attached = path(QStringLiteral("attached.db"));
        QTest::newRow("attach") << QStringLiteral("attach database '%1' as x").arg(attached);
        // Starts as a harmless select. The statement after the semicolon has to be noticed and the
        // whole text refused, not just the second part skipped.
        QTest::newRow("select then attach")
            << QStringLiteral("select * from sale; attach database '%1' as x").arg(attached);
        QTest::newRow("select then delete") << QStringLiteral("select * from sale; delete from sale");
        QTest::newRow("delete") << QStringLiteral("delete from sale");
        QTest::newRow("update") << QStringLiteral("update sale set amount = 0");
        QTest::newRow("insert") << QStringLiteral("insert into sale (dept) values ('Z')");
        QTest::newRow("create") << QStringLiteral("create table other (a)");
        QTest::newRow("drop") << QStringLiteral("drop table sale");
        QTest::newRow("pragma") << QStringLiteral("pragma writable_schema = 1");
        QTest::newRow("pragma function") << QStringLiteral("select * from pragma_table_info('sale')");
        // A with clause can open a select or a delete, so what counts is what the statement does,
        // not how it starts.
        QTest::newRow("cte delete") << QStringLiteral("with d as (select 1) delete from sale");
        // Leaves the open database alone but would write a copy of it to a new file, which the
        // check for attached.db would find.
        QTest::newRow("vacuum into") << QStringLiteral("vacuum into '%1'").arg(attached);
    }
    // Besides the refusal itself, looks at what a statement could have left behind: records in the
    // report, rows in the table, tables in the schema and a new file. The rows share one database,
    // so damage done by one would also show in those after it.
    void templateQueryOnlyReads()
    {
        QFETCH(QString, sql);
        Report rep = groupedReport();
        rep.design().queryText = sql;
        const ReportResult r = rep.fetch();
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        // Nothing was fetched, so the report holds no records, not even those of the select in
        // front of a refused statement.
        QCOMPARE(rep.recordCount(), 0);
        QCOMPARE(rowCount(QStringLiteral("sale")), 12);
        QCOMPARE(rowCount(QStringLiteral("sqlite_master")), 2); // the table and its autoincrement sequence
        QVERIFY(!QFile::exists(path(QStringLiteral("attached.db"))));
    }

    void queryWithCommentsAndCallerQueryRun()
    {
        Report rep = groupedReport();
        // A closing semicolon and a comment after it are no second statement, so this query is
        // allowed to run, unlike the pairs in templateQueryOnlyReads_data.
        rep.design().queryText =
            QStringLiteral("select dept, goods, amount from sale where dept = 'B'; -- only B\n");
        QVERIFY(rep.fetch().ok);
        QCOMPARE(rep.recordCount(), 3);
        // A query set by the caller is used in place of the one in the design. The fetch starts
        // over as well: the count is C's 5 records and not 3 + 5.
        rep.setQueryText(QStringLiteral("select * from sale where dept = 'C'"));
        QVERIFY(rep.fetch().ok);
        QCOMPARE(rep.recordCount(), 5);
    }

    void fetchEventFillsRecords()
    {
        Report rep;
        rep.addField(QStringLiteral("qty"), ReportFieldType::Integer);
        rep.addField(QStringLiteral("amount"), ReportFieldType::Float);
        rep.addField(QStringLiteral("sold"), ReportFieldType::DateTime);
        int initialised = 0;
        rep.onInitialize = [&](Report&) { ++initialised; };
        // Called with the report to fill. It appends two records, and the second fetch below must
        // again end with two, so earlier records are cleared before the event runs.
        rep.onFetchRecord = [](Report& r) {
            const int a = r.appendRecord();
            r.setRecordValue(a, QStringLiteral("QTY"), 3);
            r.setRecordValue(a, QStringLiteral("amount"), QStringLiteral("0.10"));
            r.setRecordValue(a, QStringLiteral("sold"), QDate(2026, 5, 1));
            // The second record leaves qty and sold unset and gives amount an explicit Null.
            const int b = r.appendRecord();
            r.setRecordValue(b, QStringLiteral("amount"), QVariant());
        };
        rep.setConnection(dbPath); // the fetch event takes the place of any query
        // A query that would empty the table if it ran; the row count at the end proves it did
        // not.
        rep.design().queryText = QStringLiteral("delete from sale");
        QVERIFY(rep.fetch().ok);
        QVERIFY(rep.fetch().ok);
        // The initialise event runs once for each fetch, not once for the life of the report.
        QCOMPARE(initialised, 2);
        QCOMPARE(rep.recordCount(), 2);
        QCOMPARE(rep.recordValue(0, QStringLiteral("qty")).toLongLong(), 3);
        // The amount was given as the text "0.10" and keeps its two decimals as a decimal value;
        // as a double it would come back as 0.1.
        QCOMPARE(toDecimal(rep.recordValue(0, QStringLiteral("amount")))->toString(), QStringLiteral("0.10"));
        QCOMPARE(rep.displayText(0, QStringLiteral("sold"), QStringLiteral("yyyy/mm/dd")),
                 QStringLiteral("2026/05/01"));
        QVERIFY(rep.recordValue(1, QStringLiteral("amount")).isNull());
        QCOMPARE(rowCount(QStringLiteral("sale")), 12);
    }

    // The workbook holds the visible columns as the report shows its rows: the records, each group's
    // subtotal row after its last record and the report's total row, as values; the options leave
    // out what the user did not want.
    void exportWritesVisibleValues()
    {
        Report rep = groupedReport();
        // Takes all the columns, since cost and note are not in the query of groupedReport.
        // Ordering by x still keeps the departments together, because the rows were inserted
        // department by department.
        rep.design().queryText = QStringLiteral("select * from sale order by x");
        rep.addField(QStringLiteral("cost"), ReportFieldType::Float);
        rep.addField(QStringLiteral("note"), ReportFieldType::Text);
        // A hidden column with real values in its field: neither its title nor its figures may
        // reach the workbook.
        rep.addColumn(QStringLiteral("cost"), QStringLiteral("成本"), QStringLiteral("cost"), 2).visible =
            false;
        rep.addColumn(QStringLiteral("note"), QStringLiteral("备注"), QStringLiteral("note"), 2);
        // With note moved to the front and cost hidden, the sheet's columns are note 0, dept 1,
        // goods 2 and amount 3, the indexes used below.
        rep.moveColumn(rep.columnIndex(QStringLiteral("note")), 0);
        QVERIFY(rep.fetch().ok);
        const QString file = path(QStringLiteral("export.xlsx"));
        const ReportResult r = exportReportXlsx(rep, file);
        QVERIFY2(r.ok, qPrintable(r.error));
        const WorkbookReadResult back = readWorkbook(file);
        QVERIFY2(back.ok, qPrintable(back.error));
        const WorkbookSheet& s = back.workbook.sheets.first();
        // titles; A's heading, its 4 rows and subtotal; B's heading, 3 rows and subtotal; C's heading, 5
        // rows and subtotal; the total: the rows the screen and the paper show
        QCOMPARE(s.rowCount(), 20);
        QStringList titles;
        for (const WorkbookCell& c : s.rows.first())
            titles << c.text();
        QCOMPARE(titles, (QStringList{"备注", "部门", "货品", "金额"}));
        // Row 0 has the titles. A's heading is row 1, its records 2 to 5 and its subtotal 6; B
        // runs from 7 to 11 and C from 12 to 18; the total is row 19, which makes 20 rows.
        for (const auto& [row, dept] : {std::pair{1, "A"}, std::pair{7, "B"}, std::pair{12, "C"}}) {
            QCOMPARE(s.cell(row, 0).text(), QStringLiteral("部门：") + QLatin1String(dept));
            QVERIFY(s.cell(row, 3).isEmpty());
        }
        // The note "=1+2" must arrive as text. Stored as a formula, it would show 3 when the
        // workbook is opened.
        QVERIFY(s.cell(2, 0).isText());
        QCOMPARE(s.cell(2, 0).text(), QStringLiteral("=1+2"));
        QVERIFY(s.cell(2, 3).isNumber());
        QCOMPARE(s.cell(2, 3).number(), 10.5);
        QVERIFY(s.cell(4, 3).isEmpty()); // the Null amount
        // The sums are the full values, 6.333 and 1600.005, where paper and screen show 6.33 and
        // 1,600.01.
        const struct
        {
            int row;
            QString label;
            double sum;
        } totals[] = {{6, QStringLiteral("A 小计"), 34.75},
                      {11, QStringLiteral("B 小计"), 6.333},
                      {18, QStringLiteral("C 小计"), 1600.005},
                      {19, QStringLiteral("合计"), 1641.088}};
        for (const auto& t : totals) {
            QCOMPARE(s.cell(t.row, 0).text(), t.label);
            QVERIFY(s.cell(t.row, 1).isEmpty() && s.cell(t.row, 2).isEmpty());
            QVERIFY(s.cell(t.row, 3).isNumber());
            // Cell numbers are doubles, so sums of decimal fractions are compared within a
            // tolerance instead of exactly.
            QVERIFY2(qAbs(s.cell(t.row, 3).number() - t.sum) < 1e-9, qPrintable(t.label));
        }
        // Row 16 is c4, the fourth record after C's heading in row 12. Its third decimal survives,
        // although the column's format shows two.
        QCOMPARE(s.cell(16, 3).number(), 1000.005);
        // the workbook holds no formula anywhere
        QProcess unzip;
        // An xlsx file is a zip archive; this prints the sheet's XML so it can be searched for
        // formula elements.
        unzip.start(QStringLiteral("unzip"),
                    {QStringLiteral("-p"), file, QStringLiteral("xl/worksheets/sheet1.xml")});
        // Where unzip is not installed, fails or takes longer than two minutes, the search is
        // skipped and the slot goes on.
        if (unzip.waitForFinished(120000) && unzip.exitCode() == 0)
            QVERIFY(!unzip.readAllStandardOutput().contains("<f>"));

        // totals only: the groups' headings and subtotals and the total, no titles or records
        ReportExportOptions only;
        // Three headings, three subtotals and the total make 7 rows. Turning off groupTotals
        // removes the headings along with the subtotals and leaves the total alone.
        only.titles = false;
        only.detail = false;
        Workbook sums = reportWorkbook(rep, only);
        QCOMPARE(sums.sheets.first().rows.size(), 7);
        only.groupTotals = false;
        sums = reportWorkbook(rep, only);
        QCOMPARE(sums.sheets.first().rows.size(), 1);
        QCOMPARE(sums.sheets.first().rows.first().at(3).number(), 1641.088);
    }

    // A workbook or PDF that cannot be written names the file and why, in the user's words; nothing
    // is left where the file was to go.
    void exportToAPlaceThatCannotBeWritten()
    {
        Report rep = groupedReport();
        rep.design().queryText = QStringLiteral("select * from sale order by x");
        QVERIFY(rep.fetch().ok);
        // The folder does not exist, so the file cannot be created. Both writers have to fail with
        // the same wording, and neither may create the folder to help itself.
        const QString nowhere = path(QStringLiteral("no-such-folder/export.xlsx"));
        const ReportResult r = exportReportXlsx(rep, nowhere);
        QVERIFY(!r.ok);
        QCOMPARE(r.error, QStringLiteral("无法写入文件“%1”：文件或目录不存在。").arg(nowhere));
        const QString pdf = path(QStringLiteral("no-such-folder/export.pdf"));
        const ReportResult p = writeReportPdf(rep, pdf);
        QVERIFY(!p.ok);
        QCOMPARE(p.error, QStringLiteral("无法写入文件“%1”：文件或目录不存在。").arg(pdf));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("no-such-folder"))));
    }

    // A total adds only like things: each row's figure is counted in what its unit field names (a
    // metal, grams or carats), and a total over rows of more than one unit is none, on screen and
    // paper (the summary's text) and in the workbook (an empty cell, never the label); rows of 0
    // mix in nothing; a report without the unit field cannot tell, so it has no total either.
    void totalsAddLikeThings_data()
    {
        QTest::addColumn<QStringList>("rows"); // "weight@unit"
        QTest::addColumn<QString>("unitField");
        QTest::addColumn<QString>("total");
        // 29.9 - 0.05 = 29.850: figures of one unit add up whatever their signs.
        QTest::newRow("one metal, signs mixed") << QStringList{"29.9@AU", "-0.05@AU"} << "unit" << "29.850";
        QTest::newRow("two metals") << QStringList{"0.1@AU", "-0.05@AU750"} << "unit" << "";
        QTest::newRow("grams and carats") << QStringList{"1598.347@克", "3@克拉"} << "unit" << "";
        // The figures cancel to 0, yet the total has to be empty: two units were mixed, and a 0
        // would hide that.
        QTest::newRow("-1 + 1 of two materials") << QStringList{"-1@AU", "1@AG925"} << "unit" << "";
        // The second row weighs 0 and the third has no weight at all; neither names a unit, and
        // neither spoils the total of the first.
        QTest::newRow("a money row of 0") << QStringList{"29.9@AU", "0@", "@"} << "unit" << "29.900";
        // The second code is in lower case with a space after it, and still counts as the same
        // unit.
        QTest::newRow("codes in either case") << QStringList{"1@AU", "2@au "} << "unit" << "3.000";
        // No rows means no mixing, so the total is a real zero and not an empty text.
        QTest::newRow("nothing") << QStringList{} << "unit" << "0.000";
        QTest::newRow("the report lacks the unit") << QStringList{"1@AU"} << "nosuch" << "";
        // An empty unit field turns the check off, and the same figures that gave nothing under
        // "two metals" now add up to 0.050.
        QTest::newRow("no unit asked") << QStringList{"0.1@AU", "-0.05@AU750"} << "" << "0.050";
    }
    void totalsAddLikeThings()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, unitField);
        QFETCH(QString, total);
        Report rep;
        rep.addField(QStringLiteral("unit"), ReportFieldType::Text);
        rep.addField(QStringLiteral("wgt"), ReportFieldType::Float, QStringLiteral("###,##0.000"));
        rep.addColumn(QStringLiteral("label"), QStringLiteral("说明"), QStringLiteral("unit"), 2);
        rep.addColumn(QStringLiteral("wgt"), QStringLiteral("重量"), QStringLiteral("wgt"), 2);
        ReportBox sum = box(ReportBoxKind::Summary, QStringLiteral("sum_wgt"), 0, 0);
        sum.dataField = sum.alignColumn = QStringLiteral("wgt");
        sum.unitField = unitField;
        rep.insertReportFooter().boxes << sum;
        // The records are put in by hand; there is no connection and no fetch in this slot. The
        // part before the @ is the weight, the part after it the unit.
        for (const QString& row : rows) {
            const int r = rep.appendRecord();
            rep.setRecordValue(r, QStringLiteral("unit"), row.section(u'@', 1));
            // A row without a weight leaves the field unset, so it is Null rather than an empty
            // text or 0.
            if (!row.section(u'@', 0, 0).isEmpty())
                rep.setRecordValue(r, QStringLiteral("wgt"), row.section(u'@', 0, 0));
        }
        // The range starts at record 0 and ends before recordCount(), so it takes in all records
        // and is empty when there are none.
        QCOMPARE(rep.summaryText(sum, 0, rep.recordCount()), total);
        const Workbook book = reportWorkbook(rep);
        // The total row is written even when it has no figure: the label stands in the first cell
        // and the second is left empty. This is a reference into book, which therefore has to be a
        // named variable.
        const WorkbookRow& last = book.sheets.first().rows.last();
        QCOMPARE(last.at(0).text(), QStringLiteral("合计"));
        if (total.isEmpty())
            QVERIFY(last.at(1).isEmpty());
        else
            QCOMPARE(QString::number(last.at(1).number(), 'f', 3), QString(total).remove(u','));
        // the template keeps what the figures are counted in
        const QString file = path(QStringLiteral("units.grf"));
        // If the unit field were lost on saving, a reloaded report would add unlike things without
        // a word.
        QVERIFY(rep.saveToFile(file).ok);
        Report back;
        QVERIFY(back.loadFromFile(file).ok);
        QCOMPARE(back.boxByName(QStringLiteral("sum_wgt"))->unitField, unitField);
    }

    void displayViewerColumnsSurviveReload()
    {
        Report rep = groupedReport();
        ReportDisplayViewer viewer;
        viewer.resize(800, 400);
        // The viewer is given a pointer. rep is declared before it and so is destroyed after it.
        viewer.setReport(&rep);
        QVERIFY(viewer.start().ok);
        viewer.show();
        QTableView* view = viewer.view();
        // the records, each department's heading before its records and its subtotal after them
        QCOMPARE(view->model()->rowCount(), 12 + 3 + 3);
        QHeaderView* header = view->horizontalHeader();
        const double pixelsPerCm = view->logicalDpiX() / 2.54;
        // A header in Qt sizes sections by logical index and moves them by visual position. Both
        // are 2 here, as nothing has been moved yet.
        header->resizeSection(2, int(pixelsPerCm * 5)); // amount to 5 cm
        header->moveSection(2, 0);                      // amount first
        // Carries the header's widths and order into the report's design. Without this call the
        // saved file would hold the columns as they were first laid out.
        viewer.takeColumnChanges();
        const QString file = path(QStringLiteral("moved.grf"));
        QVERIFY(rep.saveToFile(file).ok);

        Report back;
        QVERIFY(back.loadFromFile(file).ok);
        const auto& cols = back.design().detail.columns;
        QCOMPARE(cols[0].name, QStringLiteral("amount"));
        QCOMPARE(cols[1].name, QStringLiteral("dept"));
        // Cutting 5 cm down to whole pixels loses less than one pixel; the 0.005 leaves room for a
        // width rounded to hundredths of a centimetre.
        QVERIFY2(qAbs(cols[0].width - 5.0) <= 1.0 / pixelsPerCm + 0.005,
                 qPrintable(QString::number(cols[0].width)));
        // Exactly 2.0: a column the user did not touch keeps its stored width and is not
        // recomputed from pixels, which would let it drift a little with each save.
        QCOMPARE(cols[1].width, 2.0);

        // the current cell and its events
        QSignalSpy dbl(&viewer, &ReportDisplayViewer::doubleClicked);
        QSignalSpy keys(&viewer, &ReportDisplayViewer::keyDown);
        // Takes a record number, not a row of the view. Record 1 is a2, which the view shows in
        // row 2, below A's heading.
        viewer.setCurrentCell(1, QStringLiteral("goods"));
        QCOMPARE(viewer.currentRecord(), 1);
        QCOMPARE(viewer.currentColumn(), QStringLiteral("goods"));
        QCOMPARE(viewer.currentCellText(), QStringLiteral("a2"));
        // goods, after amount and dept, in the row after A's heading and a1
        const QRect cell = view->visualRect(view->model()->index(2, 2));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(dbl.size(), 1);
        // The event reports the record number 1 and not the view's row 2.
        QCOMPARE(dbl.first().at(0).toInt(), 1);
        QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
        QVERIFY(!keys.isEmpty());
        QCOMPARE(keys.last().at(0).toInt(), int(Qt::Key_Down));
        QVERIFY(keys.last().at(1).value<Qt::KeyboardModifiers>() & Qt::ShiftModifier);
        QSignalSpy buttons(&viewer, &ReportDisplayViewer::mouseButton);
        QStringList underButton; // what a handler of the button reads as the current cell
        connect(&viewer, &ReportDisplayViewer::mouseButton, &viewer,
                [&] { underButton << viewer.currentCellText(); });
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, cell.center());
        QCOMPARE(buttons.size(), 1);
        // The event's arguments are the button, the record and the column name.
        QCOMPARE(buttons.first().at(0).value<Qt::MouseButton>(), Qt::RightButton);
        QCOMPARE(buttons.first().at(2).toString(), QStringLiteral("goods"));
        // a right click on another cell: the handler works on that cell, not the one current before
        QTest::mouseClick(view->viewport(), Qt::RightButton, {},
                          view->visualRect(view->model()->index(1, 2)).center());
        // The second click lands on view row 1, which is record 0. By the time the handler runs,
        // the current cell has already moved there.
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(buttons.last().at(1).toInt(), 0);
        QCOMPARE(underButton.last(), QStringLiteral("a1"));

        // fitting sizes every column to its widest value and its title, however narrow it was
        header->resizeSection(0, 10);
        header->resizeSection(2, 10);
        // Two columns were made far too narrow just before, so fitting has to widen them from
        // their contents rather than keep what it finds.
        viewer.fitColumns();
        const QFontMetrics fm(view->font());
        for (int c = 0; c < header->count(); ++c) {
            // The size hint covers the title; the loop inside covers the text of each row,
            // headings and subtotals among them.
            QVERIFY(header->sectionSize(c) >= header->sectionSizeHint(c));
            for (int r = 0; r < view->model()->rowCount(); ++r) {
                const QString text = view->model()->index(r, c).data().toString();
                QVERIFY2(header->sectionSize(c) > fm.horizontalAdvance(text), qPrintable(text));
            }
        }
    }

    // A grouped report reads the same on the screen, in the workbook and on paper: each group's heading,
    // its records and its subtotal row, by one grouping however the groups are made (a heading band,
    // a heading occupying its column, groups within groups, a combined group named by a memo), with
    // the records shown or hidden; the report's total row last.
    void screenRowsAreTheWorkbooks_data()
    {
        QTest::addColumn<QString>("groups");
        QTest::addColumn<bool>("detail");
        // Four ways of grouping, each with and without records, make eight data rows.
        for (const char* g : {"heading", "occupying", "nested", "combined"}) {
            QTest::newRow(qPrintable(QString::fromLatin1(g) + QStringLiteral(" with details"))) << QString::fromLatin1(g) << true;
            QTest::newRow(qPrintable(QString::fromLatin1(g) + QStringLiteral(" without"))) << QString::fromLatin1(g) << false;
        }
    }
    // Builds the chosen grouping on top of groupedReport, then compares three outputs: the
    // viewer's rows with the workbook's, both with a list written out here, and the captions and
    // subtotals on paper. The written list matters, since screen and workbook could agree and both
    // be wrong.
    void screenRowsAreTheWorkbooks()
    {
        QFETCH(QString, groups);
        QFETCH(bool, detail);
        Report rep = groupedReport();
        rep.design().queryText = QStringLiteral("select dept, goods, amount, note from sale order by dept, x");
        rep.addField(QStringLiteral("note"), ReportFieldType::Text);
        ReportGroup& g = rep.design().detail.groups.first();
        // A copy, because the footer's list of boxes is replaced below and a reference into it
        // would not survive that.
        ReportBox sub = g.footer.boxes.first();
        ReportBox value = box(ReportBoxKind::Field, QStringLiteral("deptValue"), 0.4, 1.59);
        value.dataField = value.alignColumn = QStringLiteral("dept");
        if (groups == u"occupying") {
            g.occupyColumn = true;
            g.occupiedColumns = {QStringLiteral("dept")};
            g.footer.boxes = {value, sub};
        } else if (groups == u"nested") {
            g.header.visible = false;
            g.footer.boxes = {value, sub};
            // Comes after the last use of g: adding a group may move the others in memory. The
            // inner key has dept in front of note, so a new department ends a note group even
            // where both notes are empty.
            ReportGroup& inner = rep.addGroup(QStringLiteral("byNote"), {QStringLiteral("dept"), QStringLiteral("note")});
            inner.header.visible = false;
            inner.footer.boxes = {sub};
        } else if (groups == u"combined") {
            g.header.visible = false;
            ReportBox memo = box(ReportBoxKind::Memo, QStringLiteral("deptMemo"), 0, 0);
            memo.text = QStringLiteral("[#dept#]");
            g.footer.boxes = {memo, sub};
        }
        // Hiding the records must not change the groups or their sums, so the expected group rows
        // are the same for both values of detail.
        rep.design().detail.rowVisible = detail;
        ReportDisplayViewer viewer;
        viewer.resize(800, 600);
        viewer.setReport(&rep);
        QVERIFY(viewer.start().ok);
        const QStringList screen = shownrows::viewerRows(viewer);
        const QStringList book = shownrows::sheetRows(reportWorkbook(rep).sheets.first());
        QVERIFY2(shownrows::difference(screen, book).isEmpty(),
                 qPrintable(shownrows::difference(screen, book) + u'\n' + screen.join(u'\n')));

        // the rows themselves: the records, and each group's row as "what it names=its amount" (A's
        // subtotal 34.75, the Null skipped)
        static const QRegularExpression goods(QStringLiteral("^[abc][0-9]$"));
        // A row whose goods cell is a code such as a1 is a record; the others belong to groups.
        // The last row is the report's total and is checked apart.
        int records = 0;
        QStringList groupRows;
        for (const QString& row : screen.mid(0, screen.size() - 1)) {
            const QStringList cells = row.split(u'|');
            if (goods.match(cells[1]).hasMatch()) {
                ++records;
                continue;
            }
            // The name of a group can stand in the first column, the second or both, depending on
            // the grouping. Joining the cells that are not empty makes them comparable: "A" and
            // "小计" become "A 小计".
            QStringList label{cells[0], cells[1]};
            label.removeAll(QString());
            groupRows << label.join(u' ') + u'=' + cells[2];
        }
        QCOMPARE(records, detail ? 12 : 0);
        if (groups == u"heading")
            QCOMPARE(groupRows, (QStringList{S("部门：A="), S("A 小计=34.75"), S("部门：B="), S("B 小计=6.33"), S("部门：C="),
                                             S("C 小计=1,600.01")}));
        else if (groups == u"occupying") // the department under its column, the caption beside it
            QCOMPARE(groupRows, (QStringList{S("A 小计=34.75"), S("B 小计=6.33"), S("C 小计=1,600.01")}));
        else if (groups == u"nested") // A's note "=1+2" apart from its three others
            QCOMPARE(groupRows, (QStringList{S("A =1+2 小计=10.50"), S("A 小计=24.25"), S("A 小计=34.75"), S("B 小计=6.33"),
                                             S("B 小计=6.33"), S("C 小计=1,600.01"), S("C 小计=1,600.01")}));
        else
            QCOMPARE(groupRows, (QStringList{S("A=34.75"), S("B=6.33"), S("C=1,600.01")}));
        if (groups == u"occupying" && detail) // the department stands on its group's first record only
            QCOMPARE(screen.mid(0, 3), (QStringList{S("A|a1|10.50"), S("|a2|20.25"), S("|a3|")}));
        // The dept column has the label, goods is empty and amount has the total.
        QCOMPARE(screen.last(), S("合计||1,641.09"));

        // the paper: the same captions on the lines of the same subtotals, none cut
        const ReportLayout layout = layoutReport(rep);
        const QStringList clipped = pagefit::clippedTexts(layout, rep.design().page.rightMargin * 10);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
        // On paper there are no rows to read, only placed items, so each subtotal is paired with a
        // caption on the same page whose middle lies within half the subtotal's height of its own.
        QStringList printed;
        for (const ReportPage& page : layout.pages)
            for (const PlacedItem& it : page.items)
                if (it.source == u"sub_amount")
                    for (const PlacedItem& other : page.items)
                        if ((other.source == u"GroupCaption" || other.source == u"deptMemo")
                            && qAbs(other.rect.center().y() - it.rect.center().y()) < it.rect.height() / 2)
                            printed << other.text + u'=' + it.text;
        // Captions on paper are compared for these two groupings; for the other two, the paper is
        // checked for cut texts only.
        if (groups == u"heading")
            QCOMPARE(printed, (QStringList{S("A 小计=34.75"), S("B 小计=6.33"), S("C 小计=1,600.01")}));
        if (groups == u"combined")
            QCOMPARE(printed, (QStringList{S("A=34.75"), S("B=6.33"), S("C=1,600.01")}));
    }

    void printViewerShowsPages()
    {
        Report rep = groupedReport();
        ReportPrintViewer viewer;
        viewer.setReport(&rep);
        QVERIFY(viewer.start().ok);
        viewer.resize(600, 800);
        viewer.show();
        // Lets the window handle its pending show, resize and paint events before the pages are
        // counted.
        QCoreApplication::processEvents();
        // The same two pages that layoutReport gives for this report: resizing the window must not
        // change how it breaks.
        QCOMPARE(viewer.pageCount(), 2);
    }
};

// Supplies main() with a QApplication, which the viewers need as widgets. The moc file is included
// below it because the Q_OBJECT class is declared in a .cpp and not in a header.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
