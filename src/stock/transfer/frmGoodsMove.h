#pragma once
// The transfer bill: a sending department (the user's, fixed once the bill is saved), a receiving
// department and the pieces sent, taken from the sender's stock by scan, through the goods stock
// picker or through the serial filter; saved as bills of model "GoodsMove" (prefix "DB"). Checking a
// transfer puts its pieces in transit towards the receiving department (the server's posting).

#include "StockLines.h"

class frmGoodsMove : public StockLineWindow
{
    Q_OBJECT

public:
    explicit frmGoodsMove(QWidget* parent = nullptr);
    ~frmGoodsMove() override;

protected:
    void AfterEdit() override;
};
