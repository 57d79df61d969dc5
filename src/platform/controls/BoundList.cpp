/*
 * Keeps the table view's current row and the row selected in RowSourceControl in step. A row
 * chosen in the view is passed to the control, and a row set from code is passed to the view;
 * syncing_ marks a change under way so that it is not echoed back.
 */
#include "BoundList.h"

#include <QHeaderView>

namespace tav {

BoundList::BoundList(QWidget* parent) : QTableView(parent), RowSourceControl(ControlKind::TDBList, new RowSourceModel(this))
{
    setModel(rowModel());
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (syncing_)
            return;
        syncing_ = true;
        setSelectedRowOnly(current.isValid() ? current.row() : -1);
        syncing_ = false;
    });
    connect(rowModel(), &RowSourceModel::layoutReset, this, &BoundList::rowsReplacedHook);
}

void BoundList::setSelectedRow(int row)
{
    setSelectedRowOnly(row);
}

void BoundList::selectionChangedHook()
{
    const int row = selectedRow();
    // When the view began the change it already stands on this row, so only the signal is still
    // due.
    if (!syncing_) {
        syncing_ = true;
        if (row < 0) {
            selectionModel()->clearCurrentIndex();
            clearSelection();
        } else {
            selectRow(row);
        }
        syncing_ = false;
    }
    emit selectedRowChanged(row);
}

void BoundList::rowsReplacedHook()
{
    for (int i = 0; i < columnCount(); ++i)
        setColumnHidden(i, !column(i).visible);
}

} // namespace tav

#include "moc_BoundList.cpp"
