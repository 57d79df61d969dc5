// The report helper as the bill search uses it: columns from a result set, its rows fed through
// the fetch event, cost columns hidden (and so neither shown nor exported) by the cost-field list
// of a real database, and page settings exchanged with the printer.
#include "Helper.h"
#include "MessageSeam.h"
#include "ReportExport.h"
#include "ReportHelper.h"
#include "ReportLayout.h"
#include "TestDb.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

using namespace tav;

namespace {

// Each call builds a new set, so a test may reset or replace its own without touching another's.
// The second row leaves qty, label_prc and bill_date null, which lets the tests see how empty
// values pass through.
RecordSetPtr billRows()
{
    auto rs = RecordSet::create({{QStringLiteral("x"), FieldType::Integer},
                                 {QStringLiteral("bill_no"), FieldType::Text},
                                 {QStringLiteral("qty"), FieldType::Numeric},
                                 {QStringLiteral("cost"), FieldType::Numeric},
                                 {QStringLiteral("label_prc"), FieldType::Numeric},
                                 {QStringLiteral("bill_date"), FieldType::Date}});
    // The cost (100.10) and label_prc (300) differ on purpose: the export test tells by the number
    // which of the two columns was written.
    rs->addRow({1, QStringLiteral("RK001"), Decimal::parse("2.5")->toVariant(),
                Decimal::parse("100.10")->toVariant(), Decimal(300).toVariant(), QDate(2026, 3, 1)});
    rs->addRow(
        {2, QStringLiteral("RK002"), QVariant(), Decimal::parse("7")->toVariant(), QVariant(), QVariant()});
    return rs;
}

} // namespace

class TestReportHelper : public QObject
{
    Q_OBJECT
    QString db;
    // Holds the workbook and the PDF the tests write; Qt deletes the directory with its contents
    // when the test object goes.
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QCOMPARE(testdb::connectShared(db), 1);
        // Dropped once the connection stands, so that no shared helper from before it is carried
        // into the tests.
        ReleaseSharedHelper();
    }
    void cleanupTestCase() { ReleaseSharedHelper(); }

    void columnsFromRecordSet()
    {
        Report rep;
        const ReportHelper& rh = SharedReportHelper();
        // With false the column named x is left out, so six result columns give five report
        // fields, in result set order.
        rh.CreateReportColumnsByRS(rep, billRows(), false);
        QStringList names;
        for (const ReportField& f : rep.design().fields)
            names << f.name;
        QCOMPARE(names, (QStringList{"bill_no", "qty", "cost", "label_prc", "bill_date"}));
        QCOMPARE(rep.fieldByName(QStringLiteral("bill_no"))->type, ReportFieldType::Text);
        QCOMPARE(rep.fieldByName(QStringLiteral("qty"))->type, ReportFieldType::Float);
        QCOMPARE(rep.fieldByName(QStringLiteral("bill_date"))->type, ReportFieldType::DateTime);
        // Columns are found without regard to case, while title and data field keep the result
        // set's spelling.
        const ReportColumn* c = rep.columnByName(QStringLiteral("QTY"));
        QVERIFY(c);
        QCOMPARE(c->title, QStringLiteral("qty"));
        QCOMPARE(c->dataField, QStringLiteral("qty"));
        QCOMPARE(c->width, 1.4);
        rh.CreateReportColumnsByRS(rep, billRows(), true); // adds x only
        QCOMPARE(rep.design().fields.size(), 6);
        QCOMPARE(rep.design().detail.columns.size(), 6);
        // A null result set is accepted and leaves the report as it was.
        rh.CreateReportColumnsByRS(rep, nullptr, true);
        QCOMPARE(rep.design().fields.size(), 6);
    }

    // The fields are declared by hand here, in another case than the result set's and with one it
    // lacks. Values must be matched by name without case, and the unmatched field must not fail
    // the fetch.
    void fetchFromRecordSet()
    {
        Report rep;
        rep.addField(QStringLiteral("BILL_NO"), ReportFieldType::Text);
        rep.addField(QStringLiteral("QTY"), ReportFieldType::Float);
        rep.addField(QStringLiteral("x"), ReportFieldType::Integer);
        rep.addField(QStringLiteral("absent"), ReportFieldType::Text);
        RecordSetPtr rows = billRows();
        // The handler holds rows by reference: assigning rows later changes what the next fetch
        // reads, and the variable must outlive every fetch.
        rep.onFetchRecord = [&rows](Report& r) { SharedReportHelper().GRFetchRecordFromRecordset(r, rows); };
        QVERIFY(rep.fetch().ok);
        QCOMPARE(rep.recordCount(), 2);
        QCOMPARE(rep.displayText(0, QStringLiteral("qty")), QStringLiteral("2.5"));
        QCOMPARE(rep.recordValue(1, QStringLiteral("bill_no")).toString(), QStringLiteral("RK002"));
        QVERIFY(rep.recordValue(1, QStringLiteral("qty")).isNull());
        QCOMPARE(rep.recordValue(1, QStringLiteral("x")).toLongLong(), 2);

        // Same columns but no rows: the fetch succeeds and the two earlier records are gone.
        rows = RecordSet::create(billRows()->fields());
        QVERIFY(rep.fetch().ok);
        QCOMPARE(rep.recordCount(), 0);

        // Must exist before the fetch below, so that the error box for the null result set is
        // recorded instead of shown.
        ScopedRecordingDialogs rec;
        rows.reset();
        rep.fetch();
        QCOMPARE(rep.recordCount(), 0);
        QCOMPARE(rec->shown.size(), size_t(1));
        QCOMPARE(rec->shown.front().request.icon, MsgIcon::Critical);
    }

    void costColumnHiddenAndNotExported()
    {
        Report rep;
        const ReportHelper& rh = SharedReportHelper();
        RecordSetPtr rows = billRows();
        rh.CreateReportColumnsByRS(rep, rows, true);
        // titled like a cost but named otherwise: stays
        rep.columnByName(QStringLiteral("label_prc"))->title = QStringLiteral("cost");
        // A total over cost would give the hidden figures away (100.10 + 7 = 107.10), so a summary
        // box tied to that column is added before hiding and looked for in the layout below.
        ReportSection& footer = rep.insertReportFooter();
        ReportBox sum;
        sum.kind = ReportBoxKind::Summary;
        sum.name = QStringLiteral("sum_cost");
        sum.dataField = sum.alignColumn = QStringLiteral("cost");
        footer.boxes << sum;
        // The choice goes by the column's name and not by its title: label_prc, now titled "cost",
        // has to stay visible.
        rh.HideCostColumn(rep);
        QVERIFY(!rep.columnByName(QStringLiteral("cost"))->visible);
        QVERIFY(rep.columnByName(QStringLiteral("label_prc"))->visible);

        rep.onFetchRecord = [&rows](Report& r) { SharedReportHelper().GRFetchRecordFromRecordset(r, rows); };
        QVERIFY(rep.fetch().ok);
        const QString file = dir.filePath(QStringLiteral("bills.xlsx"));
        QVERIFY(exportReportXlsx(rep, file).ok);
        const WorkbookReadResult back = readWorkbook(file);
        QVERIFY(back.ok);
        QStringList titles;
        for (const WorkbookCell& c : back.workbook.sheets.first().rows.first())
            titles << c.text();
        // Five titles for six columns. The "cost" among them is label_prc's title; the real cost
        // column would have made a second one.
        QCOMPARE(titles, (QStringList{"x", "bill_no", "qty", "cost", "bill_date"}));
        // Rows and cells count from 0 and row 0 holds the titles, so (1, 3) is the first bill's
        // fourth exported column: x, bill_no, qty, label_prc.
        QCOMPARE(back.workbook.sheets.first().cell(1, 3).number(), 300.0); // label_prc under its "cost" title
        for (const WorkbookRow& row : back.workbook.sheets.first().rows)
            for (const WorkbookCell& c : row)
                QVERIFY(c.text() != u"100.1");

        // neither the printed cells nor the total show the hidden cost
        const ReportLayout layout = layoutReport(rep);
        for (const PlacedItem& it : layout.pages.first().items)
            QVERIFY(it.source != u"cost" && it.source != u"sum_cost");
    }

    void pageSettingsWithPrinter()
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A5));
        printer.setPageOrientation(QPageLayout::Landscape);
        // The order is left, top, right, bottom, in millimetres. The report keeps centimetres, so
        // 12 becomes 1.2 and 6 becomes 0.6 below.
        printer.setPageMargins(QMarginsF(12, 8, 10, 6), QPageLayout::Millimeter);
        Report rep;
        const ReportHelper& rh = SharedReportHelper();
        rh.SavePrintSetting(rep, printer);
        const ReportPageSettings& p = rep.design().page;
        QCOMPARE(p.paperSize, 11); // A5 as printers number it
        QCOMPARE(p.orientation, ReportOrientation::Landscape);
        QCOMPARE(p.leftMargin, 1.2);
        QCOMPARE(p.bottomMargin, 0.6);
        // A5 measures 148 by 210 mm. The stored height is the long side, 21 cm, although the page
        // is landscape: the size is kept upright and the orientation apart. Rounding absorbs small
        // conversion errors.
        QCOMPARE(qRound(p.paperHeight * 10), 210);

        RecordSetPtr rows = billRows();
        rh.CreateReportColumnsByRS(rep, rows, true);
        rep.onFetchRecord = [&rows](Report& r) { SharedReportHelper().GRFetchRecordFromRecordset(r, rows); };
        // A second printer that is given no size or orientation: the A5 landscape found on it
        // after QuickPrint can only come from the report's saved settings. PDF output needs no
        // real printer.
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(dir.filePath(QStringLiteral("quick.pdf")));
        QVERIFY(rh.QuickPrint(rep, pdf));
        QCOMPARE(pdf.pageLayout().pageSize().id(), QPageSize::A5);
        QCOMPARE(pdf.pageLayout().orientation(), QPageLayout::Landscape);
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("quick.pdf"))).size() > 0);
    }
};

// Starts a GUI application, which QPrinter and text layout need; the guiless variant would not do
// here.
QTEST_MAIN(TestReportHelper)
#include "tst_reporthelper.moc"
