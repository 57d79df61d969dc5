#pragma once
// The goods out bill: pieces leave a shop's stock to a customer under a goods out type, saved as bills
// of model "GoodsOut" (prefix "CK"). Lines are taken by scan, through the stock picker or the serial
// filter; the server fills them from stock and takes them out of stock when the bill is checked.

#include "StockLines.h"

class frmGoodsOut : public StockLineWindow
{
    Q_OBJECT

public:
    explicit frmGoodsOut(QWidget* parent = nullptr);
    ~frmGoodsOut() override;
};
