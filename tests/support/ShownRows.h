#pragma once
// The rows of a report as a person reads them, on the screen and in the workbook, and whether the two
// say the same: each row the texts of its cells joined by '|' (the workbook's numbers written with
// every digit they hold); a figure on screen reads as the workbook's number when it is that number in
// the screen's decimals ("1,066.50" and 1066.5, "3.33" and 3.333).

#include "ReportDisplayViewer.h"
#include "Workbook.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace shownrows {

inline QString plain(const QString& text)
{
    return text.trimmed();
}

// Whether a cell the screen shows and the workbook's say the same.
inline bool sameCell(const QString& screen, const QString& book)
{
    if (screen == book)
        return true;
    bool a = false, b = false;
    const QString figure = QString(screen).remove(u',');
    const double shown = figure.toDouble(&a), held = book.toDouble(&b);
    if (!a || !b)
        return false;
    const int dot = int(figure.indexOf(u'.'));
    const int decimals = dot < 0 ? 0 : int(figure.size()) - dot - 1;
    return std::abs(shown - held) <= 0.5 * std::pow(10.0, -decimals) + 1e-9;
}

// The first row where the two differ, as "row N: screen … / workbook …"; empty when they agree.
inline QString difference(const QStringList& screen, const QStringList& book)
{
    for (qsizetype r = 0; r < std::max(screen.size(), book.size()); ++r) {
        const QString s = r < screen.size() ? screen[r] : QStringLiteral("(none)");
        const QString w = r < book.size() ? book[r] : QStringLiteral("(none)");
        const QStringList a = s.split(u'|'), b = w.split(u'|');
        bool same = a.size() == b.size();
        for (qsizetype c = 0; same && c < a.size(); ++c)
            same = sameCell(a[c], b[c]);
        if (!same)
            return QStringLiteral("row %1: screen %2 / workbook %3").arg(r + 1).arg(s, w);
    }
    return {};
}

// The viewer's rows, the columns in the order they stand on screen, and its total row (when shown) last.
inline QStringList viewerRows(const tav::ReportDisplayViewer& viewer)
{
    const QTableView* view = viewer.view();
    const QAbstractItemModel* model = view->model();
    const QHeaderView* header = view->horizontalHeader();
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int v = 0; v < header->count(); ++v)
            cells << plain(model->index(r, header->logicalIndex(v)).data().toString());
        rows << cells.join(u'|');
    }
    if (viewer.totalRowShown() && viewer.report()) {
        QStringList cells;
        for (int v = 0; v < header->count(); ++v) {
            const int logical = header->logicalIndex(v);
            QString name;
            int shown = 0;
            for (const tav::ReportColumn& c : viewer.report()->design().detail.columns)
                if (c.visible && shown++ == logical)
                    name = c.name;
            cells << plain(viewer.totalText(name));
        }
        rows << cells.join(u'|');
    }
    return rows;
}

// The sheet's rows from `first` on (1 leaves the titles out).
inline QStringList sheetRows(const tav::WorkbookSheet& sheet, int first = 1)
{
    QStringList rows;
    for (int r = first; r < sheet.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < sheet.columnCount(); ++c) {
            const tav::WorkbookCell& cell = sheet.cell(r, c);
            cells << (cell.isNumber() ? QString::number(cell.number(), 'g', 15) : plain(cell.text()));
        }
        rows << cells.join(u'|');
    }
    return rows;
}

} // namespace shownrows
