#pragma once
// The move-to-counter bill: pieces of one shop's stock are assigned to a target counter and tray of the
// same shop named in the header, saved as bills of model "GoodsMoveBox" (prefix "YG"). The pieces move
// when the bill is checked.

#include "StockLines.h"

class StockDocPlace;

class frmGoodsMoveBox : public StockLineWindow
{
    Q_OBJECT

public:
    explicit frmGoodsMoveBox(QWidget* parent = nullptr);
    ~frmGoodsMoveBox() override;

    // Numbers the lines that hold a piece 1, 2, 3 … in their order; rows without a serial get none.
    void NumberLines();

protected:
    void AfterNew() override;
    bool OnSave() override;
    void ComboFocused(tav::BoundCombo* combo) override;

private:
    StockDocPlace* place_ = nullptr;
};
