#pragma once
// Reading a report in window tests as a user reads it: the report window of a module opened as the
// module tree opens it, a condition chosen from its list, the query button pressed, and the rows the
// viewer shows, each as the texts of the columns under the titles asked for. A test that includes this
// links the report window's library (tavaro_reports_query).

#include "BoundCombo.h"
#include "ConditionPanel.h"
#include "ReportDisplayViewer.h"
#include "UserInput.h"
#include "frmQuery.h"

#include <QAbstractItemModel>
#include <QTableView>
#include <memory>

namespace reporthands {

// The report window of module `model` (caption, report function), shown as the work area shows it.
inline std::unique_ptr<frmQuery> open(const QString& model, const QString& caption, const QString& proc)
{
    auto w = std::make_unique<frmQuery>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1400, 600);
    w->ShowForm(model, caption, proc);
    w->show();
    return w;
}

// Picks the row showing `rowText` in the condition list of `field`; false when the window has no such
// list or the list no such row.
inline bool pickCondition(frmQuery& w, const QString& field, const QString& rowText)
{
    QWidget* combo = w.conditionPanel()->FindConditionCombo(field);
    return combo && user::pick(combo, rowText);
}

// Presses the query button.
inline bool query(frmQuery& w) { return user::click(&w, QStringLiteral("cmdQuery")); }

// The shown rows, one text a row: the shown texts under `titles`, joined by '|'.
inline QStringList shownRows(frmQuery& w, const QStringList& titles)
{
    QTableView* view = w.viewer()->view();
    QList<int> columns;
    for (const QString& title : titles)
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (!view->isColumnHidden(c) && view->model()->headerData(c, Qt::Horizontal).toString() == title)
                columns << c;
    QStringList rows;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        QStringList cells;
        for (int c : columns)
            cells << view->model()->index(r, c).data().toString();
        rows << cells.join(u'|');
    }
    return rows;
}

} // namespace reporthands
