#pragma once
// A row of texts under a table view's columns, drawn like its header cells and lined up with the
// columns as they stand on screen (moved, sized, hidden, scrolled): the footer row of a grid, the
// total row of a report on screen. A text wider than its column is never cut on its left, as a
// right-aligned figure would be: it is shown with its start and "…" where the rest was.

#include <QWidget>

class QTableView;

namespace tav {

class HeaderAlignedRow : public QWidget
{
public:
    HeaderAlignedRow(QTableView* view, QWidget* parent);
    QSize sizeHint() const override;

    // What the row shows under a column (its logical index) in the column's present width: the whole
    // text, or its start followed by "…".
    QString shownText(int logical) const;
    // The width a column needs to show its text here whole; 0 when it has none.
    int widthNeeded(int logical) const;

protected:
    // What stands under a column (its logical index), and how it is aligned.
    virtual QString cellText(int logical) const = 0;
    virtual Qt::Alignment cellAlignment(int logical) const = 0;
    void paintEvent(QPaintEvent* event) override;

private:
    int labelMargin() const;
    QTableView* view_;
};

} // namespace tav
