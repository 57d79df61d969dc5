#pragma once
// The report window's column settings panel: the settings grid (one row per listed report column,
// then an empty row), the report-wide check boxes, and the buttons that move a row, copy a value
// down its column, write the settings into the report and close the panel. The panel floats over
// the report and is dragged by a press anywhere on its free area.

#include "ColumnSettings.h"

#include <QFrame>
#include <QPoint>

class QCheckBox;
class QPushButton;
class QTableView;

class ColumnSettingsPanel : public QFrame
{
    Q_OBJECT
public:
    explicit ColumnSettingsPanel(QWidget* parent = nullptr);
    ~ColumnSettingsPanel() override;

    // The array behind the grid (with its empty last row) and the check boxes.
    const ColumnSettingArray& columnArray() const { return columnArray_; }
    void setColumnArray(ColumnSettingArray rows);
    // Only the empty row is left.
    void clearGrid();
    ColumnSettingOptions options() const;
    // Sets the detail and wrap boxes; the group boxes are only ever set, never cleared.
    void takeOptions(const ColumnSettingOptions& options);

    // The cell being edited goes into the array.
    void commitEdit();
    // The current row one place up (-1) or down (+1); false when it stays.
    bool moveCurrentRow(int by);
    // The current cell's value into every data row of its column; false when no value column is current.
    bool copyCurrentDown();
    void setCurrentCell(int row, int column);

    QTableView* grid() const { return ListColumnsVisible_; }
    QCheckBox* contentWrapBox() const { return Check_contect_rao_; }

signals:
    void applyRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    class ArrayModel;
    void rebind();

    ColumnSettingArray columnArray_{ColumnSetting{}};
    ArrayModel* model_ = nullptr;
    QTableView* ListColumnsVisible_ = nullptr;
    QCheckBox* Check_showdetail_ = nullptr;
    QCheckBox* Check_SumGroup_ = nullptr;
    QCheckBox* check_Occupy_ = nullptr;
    QCheckBox* Check_contect_rao_ = nullptr;
    bool dragging_ = false;
    QPoint dragFrom_;
};
