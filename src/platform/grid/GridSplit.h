#pragma once
// One pane of a grid: a view of all columns of the grid's model with its own visibility, widths
// and display order, beside the other panes and scrolling up and down with them.

#include <QtGlobal>
#include <vector>

class QTableView;
class QWidget;

namespace tav {

class Grid;
class GridView;

class GridSplit
{
public:
    int index() const { return index_; }
    QTableView* view() const;

    int size() const { return size_; } // the pane's share of the width
    void setSize(int size);
    // How much of the room the grid gains or loses when it is resized goes to this pane (relative
    // to the other panes; 0: the pane keeps its size while another pane can give).
    void setStretch(int factor);
    bool allowSizing() const { return allowSizing_; }
    void setAllowSizing(bool allow);
    bool allowColMove() const;
    void setAllowColMove(bool allow);

    bool isColumnVisible(int column) const;
    void setColumnVisible(int column, bool visible);
    int columnWidth(int column) const; // kept while the column is hidden
    void setColumnWidth(int column, int width);
    int columnOrder(int column) const; // display position among all columns, hidden ones too
    void setColumnOrder(int column, int order); // clamped to the last position
    int columnAt(int order) const;

    // Made and owned by the grid.
    GridSplit(Grid* grid, int index);
    ~GridSplit();
    GridSplit(const GridSplit&) = delete;
    GridSplit& operator=(const GridSplit&) = delete;

private:
    friend class Grid;

    Grid* grid_;
    int index_;
    QWidget* pane_;
    GridView* view_;
    std::vector<int> widths_;
    int size_ = 100;
    bool allowSizing_ = true;
};

} // namespace tav
