#pragma once
// The goods stock picker: a bill window that takes counted or weighed goods opens one for its grid
// and department; every code found is appended after the grid's lines and the window is told which
// rows came, by its InputSerNoCallBack(first row, count). Single pieces are refused here: the bill
// windows take them through their own scan box.
//
//   frmGoodsStockShow::Open(listGrid(), deptNo);   // a new picker for every click of the caller

#include "StockInputWindow.h"

#include <optional>

class frmGoodsStockShow : public StockInputWindow
{
    Q_OBJECT

public:
    frmGoodsStockShow();
    ~frmGoodsStockShow() override;

    // What the caller does with the rows. A sale prices a line per piece: it is given an amount it
    // asked for, and every row with the label price of one piece (a place's label price is that of all
    // it holds).
    enum class Use { Stock, Sale };

    // A new picker for the grid and the department, shown top-most without blocking the caller.
    static frmGoodsStockShow* Open(tav::Grid* grid, const QString& deptNo, Use use = Use::Stock);
    Q_INVOKABLE void ShowForm(tav::Grid* grid, const QString& dept_no);

protected:
    bool ScanCheck(const QString& code) override;
    bool CheckCode(const QString& code) override;
    tav::RecordSetPtr LookUp(const QString& code, int qty, const tav::Decimal& wgt, const QString& storeNo,
                             const QString& boxNo) override;
    bool HandOver(const tav::RecordSetPtr& rows) override;
    void changeEvent(QEvent* event) override;

private:
    // The stock management code of a known code; nullopt (after the message) for an unknown one or
    // a single piece, which this window does not take.
    std::optional<int> CountedCode(const QString& code);

    Use use_ = Use::Stock;
};
