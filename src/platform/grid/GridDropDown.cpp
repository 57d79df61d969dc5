/*
 * Keeps a replaceable record set and looks up rows in it, both searches reading cells through
 * text() so that they share its bounds checks and trimming.
 */
#include "GridDropDown.h"

#include "Decimal.h"

namespace tav {

GridDropDown::GridDropDown(const QString& name, QObject* parent) : QObject(parent)
{
    setObjectName(name);
    Decimal::registerMetaType();
}

void GridDropDown::setRows(RecordSetPtr rows)
{
    // The new rows are in place before the signal, so a directly connected slot already reads
    // them.
    rows_ = std::move(rows);
    emit rowsChanged();
}

QString GridDropDown::text(int row, int field) const
{
    if (!rows_ || row < 0 || row >= rows_->count() || field < 0 || field >= rows_->fieldCount())
        return {};
    return rows_->value(row, field).toString().trimmed();
}

int GridDropDown::find(int field, const QString& value) const
{
    // Both sides are trimmed but case counts: " A1 " finds "A1", not "a1"; of duplicates the first
    // row wins.
    const QString wanted = value.trimmed();
    for (int r = 0; r < count(); ++r)
        if (text(r, field) == wanted)
            return r;
    return -1;
}

int GridDropDown::findCode(const QString& code) const
{
    return find(0, code);
}

int GridDropDown::findName(const QString& name) const
{
    return find(1, name);
}

} // namespace tav

#include "moc_GridDropDown.cpp"
