#pragma once
// The differences of the stocktakes of one tray against one stock snapshot: per serial what the
// counts found, what the snapshot holds and the difference in quantity and weight, as the server
// compares them. The rows shown are also the working-database table "frmGoodsCheckStockDiff_view",
// which the print templates "GoodsCheckStockDiff" read. One window serves the program.

#include <QWidget>

namespace tav {
class Grid;
}

class frmGoodsCheckStockDiff : public QWidget
{
    Q_OBJECT

public:
    explicit frmGoodsCheckStockDiff(QWidget* parent = nullptr);
    ~frmGoodsCheckStockDiff() override;

    // The open window, else a new one.
    static frmGoodsCheckStockDiff& Instance();

    // Shows the window and replaces its rows (and the working table) by the differences of tray
    // box_no against snapshot stock_no. A failed comparison is shown and changes nothing.
    Q_INVOKABLE void ShowForm(const QString& box_no, const QString& stock_no);
    // Prints the rows shown through the print window.
    void Print();

    tav::Grid* listGrid() const { return listGrid_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    tav::Grid* listGrid_ = nullptr;
};
