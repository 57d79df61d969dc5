// The report window's "刷新报表" on a 40-column design over 10,000 rows of a working SQLite table:
// the settings written into the design (new order, formats, totals, a nested group with subtotals)
// and the display viewer run again and painted, as the refresh button does it.
#include "BenchSupport.h"
#include "ColumnSettings.h"
#include "Report.h"
#include "ReportDisplayViewer.h"
#include "SqliteDatabase.h"

#include <QApplication>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr int Rows = 10000;
constexpr int Columns = 40; // c0 … c9 texts, c10 … c39 numbers

// The table, the fields and the grid columns all take their names from here, which is what ties a
// column to its data.
QString columnName(int c)
{
    return QStringLiteral("c%1").arg(c);
}

bool writeRows(const QString& path)
{
    // This leaves an empty file, which SQLite accepts as a database without tables.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.close();
    tav::SqliteDatabase db;
    if (!db.open(path))
        return false;
    // The three lists grow together, one entry per column, so the names, the placeholders and the
    // values of a row stay in the same order and number.
    QStringList defs, marks, names;
    for (int c = 0; c < Columns; ++c) {
        defs << columnName(c) + (c < 10 ? QStringLiteral(" text(20)") : QStringLiteral(" numeric(18,3)"));
        names << columnName(c);
        marks << QStringLiteral("?");
    }
    db.exec(QStringLiteral("create table rpt1 (x integer primary key autoincrement, %1)").arg(defs.join(u',')));
    QVector<QVariantList> rows;
    for (int r = 0; r < Rows; ++r) {
        QVariantList row;
        // Row 3 holds D3-2 in c2 and 13.3 in c10. As 7 and 20 share no factor, each text column
        // runs through 20 values, and equal ones are never on neighbouring rows.
        for (int c = 0; c < Columns; ++c)
            row << (c < 10 ? QVariant(QStringLiteral("D%1-%2").arg((r * 7 + c) % 20).arg(c))
                           : QVariant(QStringLiteral("%1.%2").arg(r % 500 + c).arg(r % 1000)));
        rows.append(row);
    }
    // One transaction around the batch; otherwise SQLite would commit every insert by itself.
    db.exec(QStringLiteral("begin"));
    const bool ok = db.execBatch(QStringLiteral("insert into rpt1 (%1) values (%2)").arg(names.join(u','), marks.join(u',')),
                                 rows)
                        .ok;
    db.exec(QStringLiteral("commit"));
    return ok;
}

// The starting state differs from what settingsFor asks for: two decimals, width 1.4 and no group,
// so applying the settings has real changes to write.
void makeDesign(tav::Report& rep, const QString& dbPath)
{
    rep.setConnection(dbPath);
    rep.setQueryText(QStringLiteral("select * from rpt1"));
    rep.insertDetailGrid();
    for (int c = 0; c < Columns; ++c) {
        rep.addField(columnName(c), c < 10 ? tav::ReportFieldType::Text : tav::ReportFieldType::Float,
                     c < 10 ? QString() : QStringLiteral("###,###,##0.00"));
        rep.addColumn(columnName(c), columnName(c), columnName(c), 1.4);
    }
    rep.insertReportFooter().height = 0.5;
}

// Every column listed, in reverse order; the number columns with totals and three decimals, the
// first text column grouping the rows.
ColumnSettingArray settingsFor(const tav::Report& rep)
{
    ColumnSettingOptions options;
    ColumnSettingArray rows = readColumnSettings(rep, [](const QString&) { return true; }, options);
    // The last row stays in its place, and the loop below leaves it out too: c0, c1, c2 and a
    // closing row become c2, c1, c0 and the closing row. The list must not be empty, or end() - 1
    // would be invalid.
    std::reverse(rows.begin(), rows.end() - 1);
    for (int i = 0; i + 1 < rows.size(); ++i) {
        // A DotQty of -1 marks a column without decimals, here taken as text; any other value
        // counts as a number column.
        const bool number = rows[i][ColumnSetting::DotQty] != u"-1";
        rows[i][ColumnSetting::Sum] = number ? QStringLiteral("1") : QStringLiteral("0");
        if (number)
            rows[i][ColumnSetting::DotQty] = QStringLiteral("3");
        rows[i][ColumnSetting::Width] = QStringLiteral("1.6");
        rows[i][ColumnSetting::Group] = rows[i][ColumnSetting::Key] == u"c0" ? QStringLiteral("1") : QStringLiteral("0");
    }
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString dbPath = dir.filePath(QStringLiteral("work.db"));
    if (!writeRows(dbPath)) {
        out << "could not write the working table\n";
        return 1;
    }
    tav::ReportDisplayViewer viewer;
    viewer.resize(1200, 700);
    // Shown once, before the rounds, because repaint() does nothing on a hidden widget.
    viewer.show();
    std::vector<double> apply, refresh;
    for (int round = 0; round < 7; ++round) {
        tav::Report rep; // a freshly loaded design each round, as after a query
        makeDesign(rep, dbPath);
        viewer.setReport(&rep);
        viewer.start();
        // Lets the first display finish, so that its pending events are not counted in the
        // refresh.
        QCoreApplication::processEvents();
        const ColumnSettingArray rows = settingsFor(rep);
        QElapsedTimer t;
        t.start();
        const QString stopped = applyColumnSettings(rep, rows, ColumnSettingOptions{});
        // The timer is not restarted after this reading, so the refresh figure includes the apply
        // time: 30 ms of settings and 200 ms of reload and drawing count as 230.
        apply.push_back(bench::ms(t));
        viewer.reload();
        // repaint() draws before it returns, where update() would only queue the painting.
        viewer.view()->viewport()->repaint();
        QCoreApplication::processEvents();
        refresh.push_back(bench::ms(t));
        // Checked after the clock is read. A round counts only if no message came back, all rows
        // are there and c0 made exactly one group.
        if (!stopped.isEmpty() || rep.recordCount() != Rows || rep.design().detail.groups.size() != 1) {
            out << "the settings did not go in: " << stopped << "\n";
            return 1;
        }
        // The viewer lives longer than this round's report, so it lets go of the pointer before
        // rep is destroyed.
        viewer.setReport(nullptr);
    }
    out << Columns << " columns, " << Rows << " rows: settings written " << bench::median(apply)
        << " ms; written, run again and drawn " << bench::median(refresh) << " ms (median of 7)\n";
    return 0;
}
