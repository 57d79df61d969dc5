#pragma once
// The detail grid of the bill windows: a row array (GridModel) shown in one or more side-by-side
// splits that scroll together, a footer row, one pending cell edit that is committed or cancelled,
// and the events the windows hook on. Columns are addressed by data field.

#include "GridColumn.h"
#include "GridEvents.h"

#include <QWidget>
#include <memory>

class QTableView;

namespace tav {

class GridModel;
class GridSplit;
class GridDropDown;

class Grid : public QWidget, public GridColumnLayout
{
    Q_OBJECT
public:
    explicit Grid(QWidget* parent = nullptr);
    ~Grid() override;

    GridModel* model() const;

    // Columns (those of the model)
    GridColumn* addColumn(const QString& dataField, const QString& caption = {});
    int columnCount() const;
    GridColumn* column(int index) const;
    GridColumn* column(QStringView dataField) const;
    int columnIndex(QStringView dataField) const; // -1 when no column has that data field
    int rowCount() const;

    // Showing columns in every split at once; GridSplit does it for one split.
    bool isColumnVisible(int column) const override;
    void setColumnVisible(int column, bool visible) override;
    int columnWidth(int column) const override;
    void setColumnWidth(int column, int width) override;
    int columnOrder(int column) const override;
    void setColumnOrder(int column, int order) override;

    // Splits: a new split takes the column layout of the last one.
    int splitCount() const;
    GridSplit* split(int index) const;
    GridSplit* addSplit(int index = -1);
    void removeSplit(int index); // the last split stays
    int currentSplit() const;    // the split the user works in

    // Identity and look
    const QString& tableName() const; // the server table of the rows, kept with the user's layout
    void setTableName(const QString& name);
    QString caption() const;
    void setCaption(const QString& caption);
    int rowHeight() const;
    void setRowHeight(int pixels);
    bool isFooterVisible() const;
    void setFooterVisible(bool visible);
    // Footers from the lines (rows holding a value, the entry row none): the first visible column
    // shows their count followed by "行", a column the footer rule sums its sum in its format, every
    // other column nothing; a footer the window fixed stays. The grid does it after every edit, change
    // of its rows and move or hiding of a column by itself.
    void refreshFooters();
    // What a user reads of a column (in the first split that shows it): its heading, wrapped onto
    // lines joined by "\n" to fit the column, and its footer, whole or its start and "…".
    QString shownHeading(int column) const;
    QString shownFooter(int column) const;
    // Which columns a footer sums. The program sets one rule for every grid (the grid services: by
    // the field dictionary); until it does, every numeric column but a tick column is summed.
    using FooterSumRule = bool (*)(const Grid& grid, const GridColumn& column);
    static void setFooterSumRule(FooterSumRule rule);
    bool sumsInFooter(const GridColumn& column) const;
    // What a summed column's figures are counted in: the data field of the column naming each line's
    // unit (a metal, grams or carats), empty when they are all of one kind. A footer over lines of more
    // than one unit (lines of 0 mix in nothing), or of a grid without that column, shows nothing.
    using FooterUnitRule = QString (*)(const Grid& grid, const GridColumn& column);
    static void setFooterUnitRule(FooterUnitRule rule);
    QString footerUnitOf(const GridColumn& column) const;
    // A number cell holds a number: what is typed into it that reads as none ("Q00700", "-") is
    // refused in the cell, the keyboard staying there with it selected, and the program says so
    // through this notice (the grid services name the line, the column and the value); a number
    // cell emptied (Space, Delete, Backspace) gets back the value it held, never taking the blank
    // as 0. Until the program sets a notice the refusal is silent.
    using NumberRefusalNotice = void (*)(const Grid& grid, int row, int column, const QString& value);
    static void setNumberRefusalNotice(NumberRefusalNotice notice);
    GridLook look() const;
    void setLook(GridLook look);
    bool allowAddNew() const;
    void setAllowAddNew(bool allow);
    bool allowUpdate() const;
    void setAllowUpdate(bool allow);
    bool allowDelete() const;
    void setAllowDelete(bool allow);

    // Current cell. Moves made here pass the same checks and events as the user's.
    int currentRow() const; // -1 when there is none
    int currentColumn() const;
    bool setCurrentCell(int row, int column); // false when refused
    // The edit being committed filled that column's cell of the current row for the user (the name of
    // the code typed): the Enter that commits it moves on past that cell.
    void passOverNext(int column);
    // The window's rules refused the value being committed (and said why): the Enter or Tab that
    // commits it leaves the cursor in that cell, with what was typed, to be corrected.
    void holdCurrent();
    // The keyboard goes on to the window's field after the grid (before it when !forward), as Tab
    // does from any cell.
    void focusOut(bool forward = true);
    // The current row's cell, a pending edit of it included.
    QVariant value(int column) const;
    void setValue(int column, const QVariant& value);

    // The pending edit
    bool isEditing() const;
    bool commitEdit(); // false when a handler refused the value
    void cancelEdit();
    bool editCurrentCell(); // false when the cell may not be edited

    // Rows chosen with the record selectors, in the order they were chosen
    QList<int> selectedRows() const;
    void setSelectedRows(const QList<int>& rows);
    // Removes the chosen rows, else the current row.
    void removeSelectedRows();

    // The grid's own drop-downs first, then those of its window.
    GridDropDown* dropDown(const QString& name) const;

protected:
    void changeEvent(QEvent* event) override;

signals:
    void beforeColEdit(int row, int column, bool* cancel); // set column Locked here, or cancel
    void beforeColUpdate(tav::GridCellUpdate* update);
    void afterColUpdate(int row, int column);
    void beforeRowColChange(int row, int column, bool* cancel); // the cell about to become current
    void rowColChanged(int lastRow, int lastColumn);
    void buttonClicked(int column);
    void keyPressed(tav::GridKeyEvent* key);
    void cellDoubleClicked(int row, int column);
    // Something was typed onto a cell its column or the window keeps from typing, while the grid
    // takes edits (the program says why; nothing changed).
    void typingRefused(int row, int column);
    void headerClicked(int column);
    void headerMenuRequested(int split, int column, const QPoint& globalPos);
    void selectionChanged();

private:
    friend class GridSplit;
    friend class GridView;
    friend class GridDelegate;
    friend class GridSelectionModel;
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace tav
