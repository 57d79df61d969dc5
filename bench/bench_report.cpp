// A 10,000-line report from a working SQLite file: the time to its first page on screen (query,
// layout, first page painted; and the display viewer started) and to the whole PDF.
#include "BenchSize.h"
#include "Report.h"
#include "ReportDisplayViewer.h"
#include "ReportLayout.h"
#include "ReportPrint.h"
#include "SqliteDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>

using namespace tav;

namespace {

// Fills one SQLite table, builds one Report over it and takes that same object three times through
// query, fetch, layout, painting, viewer and PDF. The order inside a round matters: the layout
// works on the rows that fetch loaded, and the painted page comes from that layout. Each round
// prints its own figures with no median, so the cost of a cold first round stays visible.
const int Lines = bench::size(10000, 1000);

// Only the batch insert decides the result. A failed create table still shows up there, as the
// insert then has no table to write to.
bool writeLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Opening for writing and closing again leaves an empty file, which SQLite accepts as an empty
    // database.
    f.close();
    SqliteDatabase db;
    if (!db.open(path))
        return false;
    db.exec(QStringLiteral(
        "create table rpt1 (x integer primary key autoincrement, dept text(20), goods_id text(20), "
        "goods_name text(40), qty numeric(18,0), wgt numeric(18,3), amount numeric(18,2), "
        "bill_date datetime)"));
    QVector<QVariantList> rows;
    // Values follow from the row number: i = 1234 gives D01, G001234, quantity 2, weight 34.234,
    // amount 2234.34 and 2026-01-03. A department holds 1000 rows, so 10,000 rows make ten groups,
    // D00 to D09. The day stays within 1 to 28.
    for (int i = 0; i < Lines; ++i)
        rows.append({QStringLiteral("D%1").arg(i / 1000, 2, 10, QLatin1Char('0')),
                     QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')),
                     QStringLiteral("足金项链 %1").arg(i), 1 + i % 3,
                     QStringLiteral("%1.%2").arg(i % 50).arg(i % 1000, 3, 10, QLatin1Char('0')),
                     QStringLiteral("%1.%2").arg(1000 + i).arg(i % 100, 2, 10, QLatin1Char('0')),
                     QStringLiteral("2026-01-%1 10:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0'))});
    // One transaction spans the batch; otherwise SQLite would commit each insert by itself, which
    // is far slower.
    db.exec(QStringLiteral("begin"));
    const bool ok =
        db.execBatch(
              QStringLiteral("insert into rpt1 (dept, goods_id, goods_name, qty, wgt, amount, bill_date) "
                             "values (?, ?, ?, ?, ?, ?, ?)"),
              rows)
            .ok;
    db.exec(QStringLiteral("commit"));
    return ok;
}

// Sets up the report in the order its parts depend on each other: connection and query, then a
// fetch that supplies the fields, then the columns, group and footers that refer to those fields
// by name.
Report makeReport(const QString& dbPath)
{
    Report rep;
    rep.setConnection(dbPath);
    // Sorting by dept keeps the rows of a department together for the group on that field; x keeps
    // them in insertion order within it.
    rep.design().queryText = QStringLiteral("select * from rpt1 order by dept, x");
    ReportBox title;
    title.text = QStringLiteral("销售明细");
    title.fontSize = 15;
    title.bold = true;
    title.alignment = Qt::AlignCenter;
    rep.insertReportHeader().boxes << title;
    struct Col
    {
        const char* field;
        const char* title;
        double width;
        const char* format;
    };
    const Col cols[] = {{"dept", "部门", 1.6, ""},
                        {"goods_id", "货号", 2.2, ""},
                        {"goods_name", "品名", 4.0, ""},
                        {"qty", "件数", 1.4, "###,##0"},
                        {"wgt", "重量", 2.0, "##0.000"},
                        {"amount", "金额", 2.6, "###,###,##0.00"},
                        {"bill_date", "日期", 2.2, "yyyy/mm/dd"}};
    rep.fetch(); // takes the fields of the query
    // addColumn returns the new column, so its format can be set in the same statement. The seven
    // widths add up to 16.0.
    for (const Col& c : cols) {
        rep.addColumn(QString::fromUtf8(c.field), QString::fromUtf8(c.title), QString::fromUtf8(c.field),
                      c.width)
            .format = QString::fromUtf8(c.format);
    }
    rep.design().detail.alternateColor = QColor(245, 245, 250);
    // g refers to the group held by the report, so boxes added through it land in the report; a
    // copy would lose them.
    ReportGroup& g = rep.addGroup(QStringLiteral("dept"), {QStringLiteral("dept")});
    ReportBox head;
    head.kind = ReportBoxKind::Memo;
    head.text = QStringLiteral("部门：[#dept#]");
    g.header.boxes << head;
    for (const char* f : {"qty", "wgt", "amount"}) {
        ReportBox s;
        s.kind = ReportBoxKind::Summary;
        s.name = QStringLiteral("sum_") + QString::fromUtf8(f);
        // Data field and align column are the same, which ties each sum to the column it totals.
        s.dataField = s.alignColumn = QString::fromUtf8(f);
        s.alignment = Qt::AlignRight | Qt::AlignVCenter;
        g.footer.boxes << s;
    }
    // Copies the three sum boxes for the grand totals, so this has to follow the loop that fills
    // the group footer.
    rep.insertReportFooter().boxes = g.footer.boxes;
    ReportBox pn, pc;
    pn.kind = pc.kind = ReportBoxKind::SystemVar;
    pn.systemVar = ReportSystemVar::PageNumber;
    pc.systemVar = ReportSystemVar::PageCount;
    // The page number takes 8 to 9 and the page count starts at 9.2, so the two boxes don't
    // overlap.
    pn.left = 8;
    pn.width = 1;
    pc.left = 9.2;
    pc.width = 1;
    rep.insertPageFooter().boxes << pn << pc;
    return rep;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString dbPath = dir.filePath(QStringLiteral("work.db"));
    if (!writeLines(dbPath)) {
        out << "could not write the working table\n";
        return 1;
    }
    Report rep = makeReport(dbPath);

    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        {
            // The inner block closes this connection before the timer restarts. Its time is a
            // baseline to hold against the fetch below.
            SqliteDatabase db;
            db.openReadOnly(dbPath);
            db.selectOnly(rep.design().queryText);
        }
        out << "query alone: " << t.elapsed() << " ms\n";
        t.restart();
        rep.fetch();
        // The timer keeps running through fetch, layout and painting, so these are running totals.
        // With 40 at the fetch and 100 after the layout, the layout took 60; the painted figure is
        // the whole time to the first page.
        const qint64 fetched = t.elapsed();
        const ReportLayout layout = layoutReport(rep);
        const qint64 laidOut = t.elapsed();
        // Millimetres to pixels at 96 per inch: a width of 210 gives 793 after truncation.
        QImage page(int(layout.paperSize.width() / 25.4 * 96), int(layout.paperSize.height() / 25.4 * 96),
                    QImage::Format_RGB32);
        // 96 dots per inch is about 3780 per metre, so the image's stated resolution agrees with
        // the size computed above.
        page.setDotsPerMeterX(3780);
        page.setDotsPerMeterY(3780);
        page.fill(Qt::white);
        {
            // The painter lives in its own block so that it has finished with the image before the
            // time is read.
            QPainter p(&page);
            paintReportPage(p, layout.pages.first());
        }
        const qint64 first = t.elapsed();
        out << "first page of " << rep.recordCount() << " lines (" << layout.pageCount() << " pages): fetch "
            << fetched << " ms, layout " << laidOut - fetched << " ms, painted " << first << " ms\n";

        ReportDisplayViewer viewer;
        viewer.resize(1000, 700);
        t.restart();
        // The viewer is given a pointer, so rep must outlive it; it does, as the viewer ends with
        // each round.
        viewer.setReport(&rep);
        viewer.start();
        viewer.show();
        // show only queues the painting; handling the events here brings it into the measured
        // time.
        QCoreApplication::processEvents();
        out << "display viewer started and shown: " << t.elapsed() << " ms\n";

        t.restart();
        // This call gets the report and not the layout made above. Each round writes over the same
        // file, and its size is printed in whole KiB, rounded down.
        const ReportResult pdf = writeReportPdf(rep, dir.filePath(QStringLiteral("all.pdf")));
        out << "whole PDF: " << t.elapsed() << " ms (" << (pdf.ok ? QStringLiteral("ok") : pdf.error) << ", "
            << QFileInfo(dir.filePath(QStringLiteral("all.pdf"))).size() / 1024 << " KiB)\n";
        out.flush();
    }
    return 0;
}
