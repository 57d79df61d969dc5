#pragma once
// A row of texts under a table view's columns, drawn like its header cells and lined up with the
// columns as they stand on screen (moved, sized, hidden, scrolled): the footer row of a grid, the
// total row of a report on screen.

#include <QWidget>

class QTableView;

namespace tav {

class HeaderAlignedRow : public QWidget
{
public:
    HeaderAlignedRow(QTableView* view, QWidget* parent);
    QSize sizeHint() const override;

protected:
    // What stands under a column (its logical index), and how it is aligned.
    virtual QString cellText(int logical) const = 0;
    virtual Qt::Alignment cellAlignment(int logical) const = 0;
    void paintEvent(QPaintEvent* event) override;

private:
    QTableView* view_;
};

} // namespace tav
