#pragma once
// The goods return bill: pieces that went out to a customer on a checked goods out come back into a
// shop's stock, saved as bills of model "GoodsReturn" (prefix "HK"). Each scan asks the server for the
// goods out lines of that serial, shop and customer still to come back; the first line accepted fixes
// the customer for the rest of the bill.

#include "BillWindow.h"

class StockDocPlace;

class frmGoodsReturn : public BillWindow
{
    Q_OBJECT

public:
    explicit frmGoodsReturn(QWidget* parent = nullptr);
    ~frmGoodsReturn() override;

protected:
    void AfterNew() override;
    void AfterEdit() override;
    void OnDelete() override;
    void ComboFocused(tav::BoundCombo* combo) override;
    // The scan box: an empty scan sends nothing, and nothing is scanned before a customer is chosen.
    void Scan() override;

private:
    tav::BoundCombo* Shop() const { return Combo(0); }
    tav::BoundCombo* Customer() const { return Combo(2); }
    tav::BoundCombo* Counter() const { return Combo(3); }
    tav::BoundCombo* Tray() const { return Combo(4); }
    // The lines show the tray they go back to (the bill's), not the one they were lent from.
    void ShowReturnTray();

    StockDocPlace* place_ = nullptr;
};
