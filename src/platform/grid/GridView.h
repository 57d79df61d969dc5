#pragma once
// The view of one split, and the footer row under it. Internal to the grid.

#include "HeaderAlignedRow.h"

#include <QTableView>

namespace tav {

class Grid;
class GridSplit;

class GridView : public QTableView
{
    Q_OBJECT
public:
    GridView(Grid* grid, GridSplit* split, QWidget* parent);
    GridSplit* split() const { return split_; }
    bool openEditor(const QModelIndex& index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyboardSearch(const QString&) override {}
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    int nextFocusColumn(int from, int step) const; // in display order; -1 when none
    Grid* grid_;
    GridSplit* split_;
};

// The footer texts of the columns a split shows, lined up under their columns.
class GridFooter : public HeaderAlignedRow
{
    Q_OBJECT
public:
    GridFooter(Grid* grid, GridView* view, QWidget* parent);

protected:
    QString cellText(int logical) const override;
    Qt::Alignment cellAlignment(int logical) const override;

private:
    Grid* grid_;
};

} // namespace tav
