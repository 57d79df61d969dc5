// Edit status and look of a grid, and copying the current cell down its column or across its row.

#include "GridHelper.h"

#include "GridHelperPrivate.h"
#include "SetData.h"

#include <optional>

// Adding, changing and deleting are switched together, and the look follows them. Clearing the
// rows is a separate choice of the caller.
void GridHelper::SetGridStatus(tav::Grid& grid, bool isEdit, bool isClearData)
{
    grid.setAllowAddNew(isEdit);
    grid.setAllowUpdate(isEdit);
    grid.setAllowDelete(isEdit);
    grid.setLook(isEdit ? tav::GridLook::Edit : tav::GridLook::View);
    if (isClearData)
        ClearGrid(grid);
}

bool GridHelper::IsAllowUpdate(const tav::Grid& grid, bool isShowMsg)
{
    if (grid.allowUpdate())
        return true;
    if (isShowMsg)
        SetData::ShowResourceMessage(12002);
    return false;
}

void GridHelper::HideAllColumns(tav::Grid& grid)
{
    for (int c = 0; c < grid.columnCount(); ++c)
        grid.setColumnVisible(c, false);
}

namespace {
// The current cell, whose value the two copies below carry on, with the caller's except list (its
// first entry the key column); nullopt without a current cell.
struct CopySource
{
    int row;
    int column;
    QString field;
    gridhelper::ExceptList except;
};

// Reads the position and the except list but not the value: both callers commit the open edit
// first and take the value after that.
std::optional<CopySource> copySource(tav::Grid& grid, const QStringList& exceptColumns)
{
    const int r = grid.currentRow();
    const int c = grid.currentColumn();
    const tav::GridColumn* col = grid.column(c);
    if (r < 0 || !col)
        return std::nullopt;
    return CopySource{r, c, col->dataField(), gridhelper::ParseExceptList(exceptColumns)};
}
} // namespace

// Copies the current cell down to the last row whose key column is filled. With the cursor on row
// 2 and the last key in row 5, rows 3 to 5 are written. The key column is never copied, since it
// decides where the lines end.
void GridHelper::KeepColumnIdentical(tav::Grid& grid, const QStringList& exceptColumns)
{
    const auto from = copySource(grid, exceptColumns);
    if (!from || from->field == from->except.key || from->except.excepts(from->field))
        return;
    const int r = from->row;
    const int c = from->column;
    // A copy, because FindFirstEmptyRow fills an empty key with the first column's field.
    QString key = from->except.key;
    const int last = FindFirstEmptyRow(grid, 0, key);
    grid.commitEdit();
    tav::GridModel& m = *grid.model();
    tav::GridModel::Batch batch(m);
    const QVariant v = m.value(r, c);
    for (int row = r + 1; row < last; ++row)
        m.setValue(row, c, v);
}

// Copies the current cell to the columns on its right, passing over the key column and the
// excepted ones. Unlike the copy down a column, the key column may be the source here.
void GridHelper::KeepRowIdentical(tav::Grid& grid, const QStringList& exceptColumns)
{
    const auto from = copySource(grid, exceptColumns);
    if (!from || from->except.excepts(from->field))
        return;
    const gridhelper::ExceptList& except = from->except;
    const int r = from->row;
    const int c = from->column;
    grid.commitEdit();
    tav::GridModel& m = *grid.model();
    tav::GridModel::Batch batch(m);
    const QVariant v = m.value(r, c);
    for (int t = c + 1; t < m.columnCount(); ++t) {
        const QString field = m.column(t)->dataField();
        if (field != except.key && !except.excepts(field))
            m.setValue(r, t, v);
    }
}
