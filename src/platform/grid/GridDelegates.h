#pragma once
// The painting and the cell editors of a grid: text, number, date and drop-down. Every commit of an
// editor passes the grid's update events.

#include <QStyledItemDelegate>

namespace tav {

class Grid;
class GridColumn;

class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GridDelegate(Grid* grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

    // What the editor holds, as it would enter the row array: invalid when it is empty.
    virtual QVariant editorValue(QWidget* editor) const;
    virtual void setEditorValue(QWidget* editor, const QVariant& value) const;

protected:
    virtual QWidget* makeEditor(QWidget* parent, const GridColumn& column) const;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    Grid* grid() const { return grid_; }
    // A list cell the user may choose from, with no editor open: its arrow is drawn when current.
    bool showsListArrow(const GridColumn& column) const;
    // The user changed what the open editor holds (a key, a pick from its list or calendar).
    void markTouched() const;
    bool isTouched() const;
    // The grid's inner state, for the delegates of particular cell kinds.
    auto& gridState() const;

private:
    Grid* grid_;
};

// Exact numbers; no more decimals than the column's format shows.
class GridNumberDelegate : public GridDelegate
{
    Q_OBJECT
public:
    using GridDelegate::GridDelegate;
    QVariant editorValue(QWidget* editor) const override;
    void setEditorValue(QWidget* editor, const QVariant& value) const override;

protected:
    QWidget* makeEditor(QWidget* parent, const GridColumn& column) const override;
};

// Dates written in the column's date pattern ("yyyy/mm/dd"), ISO dates when it has none. Leaving the
// editor untouched leaves an empty cell empty.
class GridDateDelegate : public GridDelegate
{
    Q_OBJECT
public:
    using GridDelegate::GridDelegate;
    QVariant editorValue(QWidget* editor) const override;
    void setEditorValue(QWidget* editor, const QVariant& value) const override;
    static QString qtDatePattern(const QString& pattern); // "yyyy/mm/dd" -> "yyyy/MM/dd"

protected:
    QWidget* makeEditor(QWidget* parent, const GridColumn& column) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The column's drop-down list: its rows shown with all their fields; a pick shows the row's name and
// writes its value field (the code), and a code may be typed.
class GridDropDownDelegate : public GridDelegate
{
    Q_OBJECT
public:
    using GridDelegate::GridDelegate;
    QVariant editorValue(QWidget* editor) const override;
    void setEditorValue(QWidget* editor, const QVariant& value) const override;

protected:
    QWidget* makeEditor(QWidget* parent, const GridColumn& column) const override;
};

// A tick box: no editor; a click on the cell or Space toggles it through the update events, writing
// the column's true value -1 or its false value 0.
class GridCheckDelegate : public GridDelegate
{
    Q_OBJECT
public:
    using GridDelegate::GridDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    // Any non-zero number, or a true text, is ticked.
    static bool isTicked(const QString& value);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

} // namespace tav
