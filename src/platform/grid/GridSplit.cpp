/*
 * Builds one pane of the grid, a table view above a footer and a scroll bar, and keeps that pane's
 * column widths, order and visibility. The panes share the grid's model and selection model, so
 * rows and the current cell are common to them while the column layout is not. widths_ is the
 * lasting record of widths: the header's resize signal writes into it, and showing a column reads
 * it back. Pane sizes and footer updates go through Grid::Private.
 */
#include "GridSplit.h"

#include "GridDelegates.h"
#include "GridPrivate.h"
#include "GridView.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

namespace tav {

// The grid's model, selection model and delegates must exist before a split is made, since they
// are used right here.
GridSplit::GridSplit(Grid* grid, int index) : grid_(grid), index_(index), pane_(new QWidget)
{
    Grid::Private& d = *grid->d;
    view_ = new GridView(grid, this, pane_);
    auto* footer = new GridFooter(grid, view_, pane_);
    auto* hbar = new QScrollBar(Qt::Horizontal, pane_);
    auto* layout = new QVBoxLayout(pane_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_, 1);
    layout->addWidget(footer);
    layout->addWidget(hbar);
    footer->setObjectName(QStringLiteral("footer"));
    hbar->setObjectName(QStringLiteral("hbar"));
    footer->setVisible(d.footerVisible);

    view_->setModel(d.model);
    // the line count stands under the first visible column of the first split, wherever that goes
    if (index == 0)
        QObject::connect(view_->horizontalHeader(), &QHeaderView::sectionMoved, grid,
                         [p = &d] { p->refreshFootersLater(); });
    // setModel gave the view a selection model of its own, and setSelectionModel does not delete
    // the one it replaces, so it is freed by hand. Done before setModel, the shared one would be
    // replaced again.
    QItemSelectionModel* own = view_->selectionModel();
    view_->setSelectionModel(d.selection);
    delete own;

    // The view's own horizontal bar is hidden so that the footer sits above the bar shown here.
    QScrollBar* inner = view_->horizontalScrollBar();
    QObject::connect(inner, &QScrollBar::rangeChanged, hbar, [hbar, this](int min, int max) {
        hbar->setRange(min, max);
        hbar->setPageStep(view_->horizontalScrollBar()->pageStep());
        hbar->setSingleStep(view_->horizontalScrollBar()->singleStep());
        grid_->d->applyChrome();
    });
    QObject::connect(inner, &QScrollBar::valueChanged, hbar, &QScrollBar::setValue);
    // setValue emits nothing when the value stays the same, so the two bars can drive each other
    // without looping.
    QObject::connect(hbar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);

    QHeaderView* h = view_->horizontalHeader();
    h->setSectionsClickable(true);
    h->setHighlightSections(false);
    h->setSectionsMovable(false);
    h->setStretchLastSection(false);
    h->setDefaultSectionSize(GridColumn::DefaultWidth);
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    // Hiding a section reports size 0; skipping it keeps the width the column had, for when it is
    // shown again.
    QObject::connect(h, &QHeaderView::sectionResized, view_, [this](int c, int, int size) {
        if (size > 0 && c >= 0 && size_t(c) < widths_.size())
            widths_[size_t(c)] = size;
    });
    // Going from 5 to 7 columns sets up only columns 5 and 6; the others keep their widths. With
    // fewer columns the surplus widths are dropped and the loop does not run.
    QObject::connect(h, &QHeaderView::sectionCountChanged, view_, [this](int, int count) {
        const size_t before = widths_.size();
        widths_.resize(size_t(count), GridColumn::DefaultWidth);
        for (size_t c = before; c < widths_.size(); ++c) {
            view_->horizontalHeader()->resizeSection(int(c), widths_[c]);
            view_->setItemDelegateForColumn(int(c), grid_->d->delegateFor(int(c)));
        }
    });
    QObject::connect(h, &QHeaderView::sectionClicked, grid, [grid](int c) { emit grid->headerClicked(c); });
    QObject::connect(h, &QHeaderView::customContextMenuRequested, grid, [this, h](const QPoint& pos) {
        emit grid_->headerMenuRequested(index_, h->logicalIndexAt(pos), h->mapToGlobal(pos));
    });

    QHeaderView* v = view_->verticalHeader();
    v->setSectionResizeMode(QHeaderView::Fixed);
    v->setMinimumSectionSize(1);
    v->setDefaultSectionSize(d.rowHeight);
    v->setFixedWidth(16);
    v->setSectionsClickable(true);

    // These columns came with setModel, before sectionCountChanged was connected, so they are set
    // up here. The width is stored first, so that the resize handler finds its entry.
    for (int c = 0; c < d.model->columnCount(); ++c) {
        widths_.push_back(GridColumn::DefaultWidth);
        h->resizeSection(c, GridColumn::DefaultWidth);
        view_->setItemDelegateForColumn(c, d.delegateFor(c));
    }
}

GridSplit::~GridSplit()
{
    delete pane_;
}

QTableView* GridSplit::view() const
{
    return view_;
}

void GridSplit::setSize(int size)
{
    size_ = std::max(size, 0);
    grid_->d->applySplitSizes();
}

void GridSplit::setStretch(int factor)
{
    grid_->d->splitter->setStretchFactor(index_, std::max(factor, 0));
}

void GridSplit::setAllowSizing(bool allow)
{
    allowSizing_ = allow;
    // A splitter's handle i lies before pane i, so this one divides the pane from its left
    // neighbour; the first pane has none to switch.
    if (index_ > 0)
        grid_->d->splitter->handle(index_)->setEnabled(allow);
}

bool GridSplit::allowColMove() const
{
    return view_->horizontalHeader()->sectionsMovable();
}

void GridSplit::setAllowColMove(bool allow)
{
    view_->horizontalHeader()->setSectionsMovable(allow);
}

bool GridSplit::isColumnVisible(int column) const
{
    return column >= 0 && column < grid_->columnCount() && !view_->isColumnHidden(column);
}

void GridSplit::setColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= grid_->columnCount())
        return;
    view_->setColumnHidden(column, !visible);
    // The width may have been set while the column was hidden: hidden at 80, then set to 120, it
    // comes back at 120.
    if (visible)
        view_->horizontalHeader()->resizeSection(column, widths_[size_t(column)]);
    grid_->d->refreshFootersLater();
}

int GridSplit::columnWidth(int column) const
{
    return column >= 0 && size_t(column) < widths_.size() ? widths_[size_t(column)] : 0;
}

void GridSplit::setColumnWidth(int column, int width)
{
    if (column < 0 || size_t(column) >= widths_.size())
        return;
    widths_[size_t(column)] = std::max(width, 0);
    if (!view_->isColumnHidden(column))
        view_->horizontalHeader()->resizeSection(column, widths_[size_t(column)]);
}

int GridSplit::columnOrder(int column) const
{
    return view_->horizontalHeader()->visualIndex(column);
}

void GridSplit::setColumnOrder(int column, int order)
{
    QHeaderView* h = view_->horizontalHeader();
    // This check also ensures at least one section, so the upper bound of the clamp below is never
    // under 0.
    if (column < 0 || column >= h->count())
        return;
    h->moveSection(h->visualIndex(column), std::clamp(order, 0, h->count() - 1));
}

int GridSplit::columnAt(int order) const
{
    return view_->horizontalHeader()->logicalIndex(order);
}

} // namespace tav
