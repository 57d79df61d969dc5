#pragma once
// The display viewer: a report's rows as a grid of its visible detail columns, on screen: the records
// and, where the design groups them, each group's header and subtotal rows, as the paper and the
// workbook have them (ReportRows); records hidden by the design leave the group rows. It keeps a
// current record and cell, tells of clicks, double clicks, keys and mouse buttons (a group's row is
// no record: -1), and hands the user's column widths and order back to the report's design. Under
// the rows stands the report's total row.

#include "Report.h"

#include <QWidget>
#include <memory>

class QTableView;

namespace tav {

class ReportDisplayViewer : public QWidget
{
    Q_OBJECT
public:
    explicit ReportDisplayViewer(QWidget* parent = nullptr);
    ~ReportDisplayViewer() override;

    // The report stays the caller's; the viewer only reads it until another one is attached.
    void setReport(Report* report);
    Report* report() const;

    // Fetches the records and shows them.
    ReportResult start();
    // Shows nothing until started again.
    void stop();
    // Shows the design and records as they stand now, without fetching.
    void redraw();
    // Fetches again and shows, keeping the current record where it can.
    ReportResult reload();

    // The on-screen widths and order of the columns become the design's.
    void takeColumnChanges();
    // Sizes every column to its title and its widest value; the columns stay so fitted whatever is
    // shown next (another run, another design) until the user sizes a column or keepDesignWidths.
    void fitColumns();
    bool columnsFitted() const;
    // The columns take the design's widths again (widths the user set elsewhere than on screen).
    void keepDesignWidths();

    int currentRecord() const;     // -1 when none, or a group's row is current
    QString currentColumn() const; // the design column's name; empty when none
    QString currentCellText() const;
    void setCurrentCell(int record, const QString& column);

    QTableView* view() const;

    // The total row under the records, as on paper and in the export: the first report footer's row
    // (its totals under their columns, "合计" under the first column without one where the design
    // gives the row no caption). Shown while the report has a total under a shown column.
    bool totalRowShown() const;
    // The total under a design column (its name); empty when nothing.
    QString totalText(const QString& column) const;
    // The same as the row shows it in the column's present width: whole, or its start and "…".
    QString totalShownText(const QString& column) const;
    QWidget* totalRow() const;

signals:
    void clicked(int record, const QString& column);
    void doubleClicked(int record, const QString& column);
    void keyDown(int key, Qt::KeyboardModifiers modifiers);
    void mouseButton(Qt::MouseButton button, int record, const QString& column);
    // The user sized a column on screen.
    void columnSizedByUser();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace tav
