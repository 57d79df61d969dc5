#pragma once
// Lists bound to a record set: the list combo and the list share a row source, a column layout,
// the field shown (list field) and the field that is the code (bound column). The code of the
// selected row is the bound text.

#include "BoundControl.h"
#include "RecordSet.h"

#include <QAbstractTableModel>
#include <QVector>

namespace tav {

struct ListColumn
{
    QString dataField;
    QString caption;       // shown in the drop-down's header; the data field when empty
    bool visible = true;
    QString footerText;    // a list column's format kind, as the window definition gives it
    QString numberFormat;  // number pattern of the column's values
};

// The rows of a row source as a table, one column per column of the layout.
class RowSourceModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit RowSourceModel(QObject* parent = nullptr);

    RecordSetPtr rowSource() const { return rs_; }
    void setRowSource(RecordSetPtr rs); // an empty layout takes the record set's fields
    const QVector<ListColumn>& columns() const { return columns_; }
    void setColumns(QVector<ListColumn> columns);
    void clearColumns();
    void updateColumn(int i, const ListColumn& column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void layoutReset(); // columns or row source replaced

private:
    RecordSetPtr rs_;
    QVector<ListColumn> columns_;
};

class RowSourceControl : public BoundControl
{
public:
    // How the columns a record set brings are shown (captions, which are shown) before the list
    // opens; the program sets it once (the field dictionary's captions), the platform knows none.
    using ListDressing = void (*)(const QWidget* control, QVector<ListColumn>& columns);
    static void setListDressing(ListDressing dressing);
    // The dynamic property of a list field captioned otherwise than its data field (a header field
    // whose label names what it is for, "目标托盘" over box_no): the key of that caption, under which
    // the list's code and name columns are headed too.
    static constexpr const char* CaptionKeyProperty = "listCaptionKey";

    RecordSetPtr rowSource() const { return model_->rowSource(); }
    // Keeps the column layout; an empty layout takes the record set's fields. nullptr removes the rows.
    void setRowSource(RecordSetPtr rs);
    // Empties the column layout; the next row source brings its own columns.
    void clearFields();

    int columnCount() const { return int(model_->columns().size()); }
    ListColumn column(int i) const { return model_->columns().value(i); }
    void setColumns(QVector<ListColumn> columns);
    void setColumnVisible(int i, bool visible);
    void setColumnCaption(int i, const QString& caption);
    void setColumnNumberFormat(int i, const QString& pattern);
    void setColumnFooterText(int i, const QString& text);

    // Field names; an empty list field shows the first column, an empty bound column uses the list field.
    QString listField() const { return listField_; }
    void setListField(const QString& field);
    QString boundColumn() const { return boundColumn_; }
    void setBoundColumn(const QString& field) { boundColumn_ = field; }
    // The field of an answer that holds the text shown beside the code (the display column).
    QString layoutName() const { return layoutName_; }
    void setLayoutName(const QString& field) { layoutName_ = field; }

    int rowCount() const { return model_->rowCount(); }
    QString rowText(int row) const; // the list field's text of a row
    QString rowCode(int row) const; // the bound column's text of a row
    int findCode(const QString& code) const;  // first row, blanks around either side ignored; -1 when none
    int findText(const QString& text) const;  // first row whose text equals, letter case and blanks ignored

    int selectedRow() const { return selectedRow_; }
    virtual void setSelectedRow(int row);
    // The code of the selected row; empty when no row is selected.
    QString boundText() const;
    // Selects the row whose code is code.
    virtual void setBoundText(const QString& code);

    RowSourceModel* rowModel() const { return model_; }

protected:
    RowSourceControl(ControlKind kind, RowSourceModel* model);
    // The selection as the widget sees it changed; no text or view is touched here.
    void setSelectedRowOnly(int row);
    virtual void selectionChangedHook() {}
    virtual void rowsReplacedHook() {}

private:
    int listColumnIndex() const;

    RowSourceModel* model_;
    QString listField_;
    QString boundColumn_;
    QString layoutName_;
    int selectedRow_ = -1;
};

} // namespace tav
