/*
 * Feeds list controls from a record set through a table model. The model holds the rows and the
 * column layout; the control adds the selected row, the list field that gives a row's text and the
 * bound column that gives its code. Layout and row changes go through the model, which signals its
 * views, and where rows, columns or list field are replaced the control then calls
 * rowsReplacedHook for derived classes. The selection is kept as a row number, so the bound text
 * is looked up afresh on each call.
 */
#include "RowSource.h"

#include "ValueFormats.h"

namespace tav {

RowSourceModel::RowSourceModel(QObject* parent) : QAbstractTableModel(parent)
{
}

void RowSourceModel::setRowSource(RecordSetPtr rs)
{
    beginResetModel();
    rs_ = std::move(rs);
    // Only an empty layout is filled from the fields, so columns taken from one record set also
    // stay for the next until clearColumns empties them.
    if (columns_.isEmpty() && rs_) {
        for (const FieldInfo& f : rs_->fields())
            columns_.push_back(ListColumn{f.name, f.name, true, {}, {}});
    }
    endResetModel();
    emit layoutReset();
}

void RowSourceModel::setColumns(QVector<ListColumn> columns)
{
    beginResetModel();
    columns_ = std::move(columns);
    endResetModel();
    emit layoutReset();
}

void RowSourceModel::clearColumns()
{
    setColumns({});
}

// An index outside the layout is ignored. This also covers the control's column setters: for such
// an index they edit a default ListColumn, which is dropped here. No model reset is made, because
// the number of columns stays the same.
void RowSourceModel::updateColumn(int i, const ListColumn& column)
{
    if (i < 0 || i >= columns_.size())
        return;
    columns_[i] = column;
    emit headerDataChanged(Qt::Horizontal, i, i);
    // Without rows there is no last cell to name as the end of the changed range.
    if (rowCount() > 0)
        emit dataChanged(index(0, i), index(rowCount() - 1, i));
    emit layoutReset();
}

int RowSourceModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !rs_ ? 0 : rs_->count();
}

int RowSourceModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant RowSourceModel::data(const QModelIndex& index, int role) const
{
    if (!rs_ || !index.isValid() || index.column() >= columns_.size())
        return {};
    const ListColumn& c = columns_[index.column()];
    if (role == Qt::DisplayRole)
        return cellText(rs_->value(index.row(), c.dataField), c.numberFormat);
    // A number format also decides the alignment: columns without one keep the view's default.
    if (role == Qt::TextAlignmentRole && !c.numberFormat.isEmpty())
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant RowSourceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columns_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const ListColumn& c = columns_[section];
    return c.caption.isEmpty() ? c.dataField : c.caption;
}

namespace {

RowSourceControl::ListDressing& listDressing()
{
    // One function pointer serves all controls of the program; it stays null until setListDressing
    // is called.
    static RowSourceControl::ListDressing dressing = nullptr;
    return dressing;
}

} // namespace

void RowSourceControl::setListDressing(ListDressing dressing)
{
    listDressing() = dressing;
}

RowSourceControl::RowSourceControl(ControlKind kind, RowSourceModel* model) : BoundControl(kind), model_(model)
{
}

void RowSourceControl::setRowSource(RecordSetPtr rs)
{
    // This must be worked out before the model takes the record set: afterwards the layout may
    // already be filled and rs has been moved from.
    const bool fieldsFromRecords = model_->columns().isEmpty() && rs;
    model_->setRowSource(std::move(rs));
    // Columns named by the record set's fields are keys, not captions: the program's dressing names them.
    if (fieldsFromRecords && listDressing()) {
        QVector<ListColumn> columns = model_->columns();
        listDressing()(widget(), columns);
        model_->setColumns(std::move(columns));
    }
    // The old row number means nothing in the new rows. It is cleared directly, so
    // selectionChangedHook does not run; derived classes learn of the change through
    // rowsReplacedHook.
    selectedRow_ = -1;
    rowsReplacedHook();
}

// The record set and the selected row stay. Until columns come back, rowText is empty, and so is
// rowCode unless a bound column is set.
void RowSourceControl::clearFields()
{
    model_->clearColumns();
    rowsReplacedHook();
}

void RowSourceControl::setColumns(QVector<ListColumn> columns)
{
    model_->setColumns(std::move(columns));
    rowsReplacedHook();
}

void RowSourceControl::setColumnVisible(int i, bool visible)
{
    ListColumn c = column(i);
    c.visible = visible;
    model_->updateColumn(i, c);
}

void RowSourceControl::setColumnCaption(int i, const QString& caption)
{
    ListColumn c = column(i);
    c.caption = caption;
    model_->updateColumn(i, c);
}

void RowSourceControl::setColumnNumberFormat(int i, const QString& pattern)
{
    ListColumn c = column(i);
    c.numberFormat = pattern;
    model_->updateColumn(i, c);
}

void RowSourceControl::setColumnFooterText(int i, const QString& text)
{
    ListColumn c = column(i);
    c.footerText = text;
    model_->updateColumn(i, c);
}

void RowSourceControl::setListField(const QString& field)
{
    listField_ = field;
    rowsReplacedHook();
}

// A list field that is empty or names no column falls back to the first column; -1 means the
// layout is empty.
int RowSourceControl::listColumnIndex() const
{
    const auto& cols = model_->columns();
    for (int i = 0; i < cols.size(); ++i) {
        if (cols[i].dataField.compare(listField_, Qt::CaseInsensitive) == 0)
            return i;
    }
    return cols.isEmpty() ? -1 : 0;
}

QString RowSourceControl::rowText(int row) const
{
    const int c = listColumnIndex();
    if (c < 0 || row < 0 || row >= rowCount())
        return {};
    return model_->data(model_->index(row, c)).toString();
}

// The value is read from the record set without the column's number format, unlike rowText. With
// the format "#,##0" the value 1234 has the text "1,234" but the code "1234".
QString RowSourceControl::rowCode(int row) const
{
    const RecordSetPtr rs = rowSource();
    if (!rs || row < 0 || row >= rs->count())
        return {};
    // The bound column names a field of the row source, shown or not.
    QString field = boundColumn_;
    if (field.isEmpty()) {
        const int c = listColumnIndex();
        if (c < 0)
            return {};
        field = model_->columns()[c].dataField;
    }
    return cellText(rs->value(row, field));
}

// Codes compare with letter case, unlike findText. Both sides lose their outer spaces, so an empty
// code finds the first row whose code is blank.
int RowSourceControl::findCode(const QString& code) const
{
    const QString wanted = trimSpaces(code);
    for (int r = 0; r < rowCount(); ++r) {
        if (trimSpaces(rowCode(r)) == wanted)
            return r;
    }
    return -1;
}

int RowSourceControl::findText(const QString& text) const
{
    const QString wanted = trimSpaces(text);
    for (int r = 0; r < rowCount(); ++r) {
        if (trimSpaces(rowText(r)).compare(wanted, Qt::CaseInsensitive) == 0)
            return r;
    }
    return -1;
}

void RowSourceControl::setSelectedRow(int row)
{
    setSelectedRowOnly(row);
}

// A row out of range counts as no selection. The hook runs only when the row really changes, so a
// derived class that sets the same row again from its hook does not loop.
void RowSourceControl::setSelectedRowOnly(int row)
{
    if (row < 0 || row >= rowCount())
        row = -1;
    if (row == selectedRow_)
        return;
    selectedRow_ = row;
    selectionChangedHook();
}

QString RowSourceControl::boundText() const
{
    return selectedRow_ < 0 ? QString() : rowCode(selectedRow_);
}

// Goes through the virtual setSelectedRow so that an override sees this change too. An unknown
// code arrives there as -1, which in this class clears the selection.
void RowSourceControl::setBoundText(const QString& code)
{
    setSelectedRow(findCode(code));
}

} // namespace tav

#include "moc_RowSource.cpp"
