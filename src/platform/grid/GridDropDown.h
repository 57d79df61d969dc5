#pragma once
// A named list that serves the cells of drop-down columns (a column names it in GridColumn::dropDown).
// Its rows come from a record set whose first field is the code and whose second is the name shown;
// picking a row writes the value of `valueField` (the code unless set) into the cell. A window keeps
// its lists as children named "tdd_" + field, so the grid finds them by name.

#include "RecordSet.h"

#include <QObject>

namespace tav {

class GridDropDown : public QObject
{
    Q_OBJECT
public:
    explicit GridDropDown(const QString& name = {}, QObject* parent = nullptr);

    void setRows(RecordSetPtr rows);
    RecordSetPtr rows() const { return rows_; }
    int count() const { return rows_ ? rows_->count() : 0; }
    QString text(int row, int field) const; // trimmed
    QString code(int row) const { return text(row, 0); }
    QString name(int row) const { return text(row, 1); }
    // First row whose code (or name), trimmed, equals the given text trimmed; -1 when none.
    int findCode(const QString& code) const;
    int findName(const QString& name) const;

    int valueField() const { return valueField_; }
    void setValueField(int field) { valueField_ = field; }

signals:
    void rowsChanged();

private:
    int find(int field, const QString& value) const;
    RecordSetPtr rows_;
    int valueField_ = 0;
};

} // namespace tav
