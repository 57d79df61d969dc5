// What the demo shop's people read is whole: the stock reports' 合计 row at the shops' screen sizes,
// before and after 适应列宽, and on paper; the headings of the receipt's and the factory return's grids, their units
// included; and the price list's export, a sheet named after its window, its prices numbers and its
// shops named. Each is read as the user reads it: the text drawn and the room the font needs for it.
#include "BillWindow.h"
#include "Grid.h"
#include "GridColumn.h"
#include "GridModel.h"
#include "GridSplit.h"
#include "MessageSeam.h"
#include "RegisterWindows.h"
#include "PageFit.h"
#include "Report.h"
#include "ReportDisplayViewer.h"
#include "ReportLayout.h"
#include "ReportPrintViewer.h"
#include "TestDb.h"
#include "UserInput.h"
#include "WindowWalk.h"
#include "Workbook.h"
#include "frmMDImain.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The room a header-like cell gives its text: its width less the style's margin on either side.
int textRoom(const QWidget* cellOwner, int cellWidth)
{
    return cellWidth - 2 * cellOwner->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, cellOwner);
}

} // namespace

class TestWholeFigures : public QObject
{
    Q_OBJECT
    QString db;
    std::unique_ptr<frmMDImain> main;
    std::unique_ptr<tav::ScopedRecordingDialogs> rec;

    QWidget* open(const QString& form)
    {
        main->ShowModels(form);
        QApplication::processEvents();
        return windowwalk::mdiWindow(*main, form);
    }

    void close(QWidget* w)
    {
        for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
            if (sub->widget() == w)
                sub->close();
        QApplication::processEvents();
    }

    // Every total of the report's 合计 row: drawn whole, and its column as wide as the font needs.
    static QStringList cutTotals(const tav::ReportDisplayViewer& viewer)
    {
        QStringList out;
        const tav::Report& report = *viewer.report();
        const QHeaderView* header = viewer.view()->horizontalHeader();
        const QFontMetrics fm = viewer.totalRow()->fontMetrics();
        int logical = 0;
        for (const tav::ReportColumn& c : report.design().detail.columns) {
            if (!c.visible)
                continue;
            const QString whole = viewer.totalText(c.name);
            const QString shown = viewer.totalShownText(c.name);
            if (shown != whole)
                out << QStringLiteral("%1 shows \"%2\" of %3").arg(c.title, shown, whole);
            else if (!whole.isEmpty() && fm.horizontalAdvance(whole) > textRoom(viewer.totalRow(), header->sectionSize(logical)))
                out << QStringLiteral("%1 \"%2\": %3 px in %4 px").arg(c.title, whole)
                           .arg(fm.horizontalAdvance(whole)).arg(header->sectionSize(logical));
            ++logical;
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        db = windowwalk::openDemoAsAdmin();
        QVERIFY(!db.isEmpty());
        RegisterAllWindows();
        rec = std::make_unique<tav::ScopedRecordingDialogs>();
        main = std::make_unique<frmMDImain>();
        windowwalk::showMain(*main, QSize(1280, 800));
    }

    void cleanupTestCase()
    {
        for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
            sub->close();
        main.reset();
        rec.reset();
    }

    void reportTotalsWhole_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("proc");
        QTest::addColumn<QString>("amount"); // a total of more than a million in the demo
        for (const QSize size : {QSize(1280, 800), QSize(1024, 768)}) {
            const QByteArray at = QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
            QTest::newRow("库存明细 " + at) << size << "R01" << "rpt_GoodsStock" << "label_prc";
            QTest::newRow("库存汇总 " + at) << size << "R02" << "rpt_GoodsStockSum" << "label_amt";
        }
    }
    void reportTotalsWhole()
    {
        QFETCH(QSize, screen);
        QFETCH(QString, model);
        QFETCH(QString, proc);
        QFETCH(QString, amount);
        (*rec)->clear();
        main->resize(screen);
        const QString caption = model == u"R01" ? QStringLiteral("库存明细") : QStringLiteral("库存汇总");
        main->ShowReport(model, caption, proc);
        QApplication::processEvents();
        QWidget* w = nullptr;
        for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
            if (sub->widget() && sub->widget()->objectName() == u"frmQuery" && sub->widget()->windowTitle() == caption)
                w = sub->widget();
        QVERIFY(w);
        QVERIFY(user::command(w, QStringLiteral("cmdQuery")));
        auto* viewer = w->findChild<tav::ReportDisplayViewer*>(QStringLiteral("GRDisplayViewer1"));
        QVERIFY(viewer && viewer->report() && viewer->totalRowShown());
        QApplication::processEvents();
        // the figure the fault cut: over a million, whose first digit went
        const QString total = viewer->totalText(amount);
        QVERIFY2(QString(total).remove(u',').toDouble() > 1000000, qPrintable(amount + u' ' + total));
        QStringList cut = cutTotals(*viewer);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));

        if (!w->findChild<QWidget*>(QStringLiteral("frameCommand"))->isVisible())
            QVERIFY(user::click(w, QStringLiteral("PushButton6")));
        QVERIFY(user::command(w, QStringLiteral("cmdfit")));
        QApplication::processEvents();
        cut = cutTotals(*viewer);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));

        // on paper the same totals, none clipped by its cell or the margin
        QStringList printed{QStringLiteral("no preview")};
        bool captioned = false; // the paper's total row says 合计 on its line, as the screen's does
        (*rec)->dialogActions.push_back([&printed, &captioned](QDialog& preview) {
            auto* paper = preview.findChild<tav::ReportPrintViewer*>(QStringLiteral("GRPrintViewer"));
            QVERIFY(paper && paper->report());
            const tav::ReportLayout layout = tav::layoutReport(*paper->report());
            printed.clear();
            for (const QString& clipped : pagefit::clippedTexts(layout, paper->report()->design().page.rightMargin * 10))
                if (clipped.contains(QStringLiteral("sum_")))
                    printed << clipped;
            for (const tav::ReportPage& page : layout.pages)
                for (const tav::PlacedItem& item : page.items)
                    if (item.source.startsWith(QStringLiteral("sum_")) && !item.text.isEmpty()) {
                        printed << item.text;
                        for (const tav::PlacedItem& other : page.items)
                            if (other.text.startsWith(QStringLiteral("合计"))
                                && qAbs(other.rect.center().y() - item.rect.center().y()) < item.rect.height())
                                captioned = true;
                    }
            preview.reject();
        });
        QVERIFY(user::command(w, QStringLiteral("PushButton4")));
        QVERIFY2(printed.contains(total), qPrintable(printed.join(QStringLiteral("; "))));
        QVERIFY(captioned);
        for (const QString& p : std::as_const(printed))
            QVERIFY2(!p.contains(QStringLiteral("sum_")), qPrintable(p));
        QVERIFY2((*rec)->texts().isEmpty(), qPrintable((*rec)->texts().join(u'|')));
        close(w);
        main->resize(QSize(1280, 800));
    }

    // Every shown heading of the receipt's and the factory return's grids, with a bill being entered,
    // fits its column: each of its lines within the column's width, all of them within the header's
    // height, and nothing of the caption left out.
    void headingsFit_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("入库单") << "frmGoodsIn";
        QTest::newRow("发厂回库单") << "frmGoodsReturnFactory";
    }
    void headingsFit()
    {
        QFETCH(QString, form);
        (*rec)->clear();
        QWidget* w = open(form);
        QVERIFY(w);
        QVERIFY(user::click(w, QStringLiteral("cmdadd")));
        QApplication::processEvents();
        QStringList cut;
        int wrapped = 0;
        for (tav::Grid* g : w->findChildren<tav::Grid*>()) {
            if (!g->isVisibleTo(w))
                continue;
            QHeaderView* header = g->split(0)->view()->horizontalHeader();
            const QFontMetrics fm = header->fontMetrics();
            const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int c = 0; c < g->columnCount(); ++c) {
                if (!g->isColumnVisible(c))
                    continue;
                const QString caption = g->column(c)->caption();
                const QString shown = g->shownHeading(c);
                const QString where = QStringLiteral("%1.%2").arg(g->objectName(), caption);
                if (QString(shown).remove(u'\n') != caption)
                    cut << QStringLiteral("%1 shown as \"%2\"").arg(where, shown);
                wrapped += shown.contains(u'\n');
                for (const QString& line : shown.split(u'\n'))
                    if (fm.horizontalAdvance(line) > g->columnWidth(c) - 2 * margin)
                        cut << QStringLiteral("%1: \"%2\" %3 px in %4 px").arg(where, line)
                                   .arg(fm.horizontalAdvance(line)).arg(g->columnWidth(c));
                if (fm.size(0, shown).height() > header->height() - 2 * margin)
                    cut << QStringLiteral("%1: %2 lines in a header %3 px high").arg(where).arg(shown.count(u'\n') + 1)
                               .arg(header->height());
            }
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        QVERIFY(wrapped > 0); // the units did need a line of their own at this size
        (*rec)->replies.push_back(tav::MsgReply::Yes);
        QVERIFY(user::click(w, QStringLiteral("cmdcancel")));
        close(w);
    }

    // 导出 of the price list shown: one sheet named after the window with its lines, prices as
    // numbers, and the shops the policy applies to.
    void priceListExport()
    {
        QTemporaryDir folder;
        (*rec)->clear();
        auto* w = qobject_cast<BillWindow*>(open(QStringLiteral("frmGoodsPrice")));
        QVERIFY(w);
        tav::Grid* lines = w->listGrid();
        QVERIFY(lines->model()->dataRowCount() >= 2);
        const QString book = folder.filePath(QStringLiteral("policy.xlsx"));
        (*rec)->dialogActions.push_back(user::chooseFile(book));
        QVERIFY(user::command(w, QStringLiteral("cmd")));
        QCOMPARE((*rec)->texts(), QStringList{QStringLiteral("数据导出完毕！")});

        const tav::WorkbookReadResult back = tav::readWorkbook(book);
        QVERIFY2(back.ok, qPrintable(back.error));
        QCOMPARE(back.workbook.sheetNames().value(0), w->windowTitle());
        QCOMPARE(w->windowTitle(), QStringLiteral("价格政策单"));
        const tav::WorkbookSheet& sheet = back.workbook.sheets.first();
        int prc = -1, wage = -1;
        for (int c = 0; c < sheet.columnCount(); ++c) {
            if (sheet.cell(0, c).text() == lines->column(QStringLiteral("sale_prc"))->caption())
                prc = c;
            if (sheet.cell(0, c).text() == lines->column(QStringLiteral("sale_wage"))->caption())
                wage = c;
        }
        QVERIFY(prc >= 0 && wage >= 0);
        QStringList prices;
        for (int r = 1; r < sheet.rowCount(); ++r) {
            if (sheet.cell(r, prc).isEmpty())
                continue;
            QVERIFY2(sheet.cell(r, prc).isNumber() && sheet.cell(r, wage).isNumber(), qPrintable(sheet.cell(r, prc).text()));
            prices << sheet.cell(r, prc).text() + u'/' + sheet.cell(r, wage).text();
        }
        QCOMPARE(prices, (QStringList{QStringLiteral("598/15"), QStringLiteral("280/20")}));
        // the shops: those the bill is ticked for, by code and name
        const tav::WorkbookSheet* shops = back.workbook.sheet(QStringLiteral("适用门店"));
        QVERIFY(shops);
        QStringList named;
        for (int r = 1; r < shops->rowCount(); ++r)
            named << shops->cell(r, 0).text() + u' ' + shops->cell(r, 1).text();
        const QString expected = testdb::superValue(db, QStringLiteral(
            "select string_agg(d.dept_no || ' ' || d.dept_name, ',' order by d.dept_no) from tbGoodsPrice_dept p "
            "join tbDept d on d.dept_no = p.dept_no where p.bill_no = (select max(bill_no) from tbGoodsPrice) "
            "and p.selected <> 0")).toString();
        named.sort();
        QCOMPARE(named.join(u','), expected);
        QCOMPARE(named.size(), 3);
        close(w);
    }
};

QTEST_MAIN(TestWholeFigures)
#include "tst_wholefigures.moc"
