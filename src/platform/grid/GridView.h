#pragma once
// The view of one split, and the footer row under it. Internal to the grid.

#include "HeaderAlignedRow.h"

#include <QHeaderView>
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

// The headings of a split. A caption too wide for its column goes onto more lines, its unit (the
// part in brackets) on a line of its own, and the header grows to hold the most lines any heading
// needs; past MaxLines the last line ends in "…". Nothing is cut off unmarked.
class GridHeader : public QHeaderView
{
    Q_OBJECT
public:
    static constexpr int MaxLines = 3;
    explicit GridHeader(QWidget* parent);
    // The caption as the section shows it in its present width, its lines joined by "\n".
    QString shownText(int logical) const;

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logical) const override;
    QSize sectionSizeFromContents(int logical) const override;
};

// The footer texts of the columns a split shows, lined up under their columns.
class GridFooter : public HeaderAlignedRow
{
    Q_OBJECT
public:
    GridFooter(Grid* grid, GridView* view, QWidget* parent);
    using HeaderAlignedRow::shownText;
    using HeaderAlignedRow::widthNeeded;

protected:
    QString cellText(int logical) const override;
    Qt::Alignment cellAlignment(int logical) const override;

private:
    Grid* grid_;
};

} // namespace tav
