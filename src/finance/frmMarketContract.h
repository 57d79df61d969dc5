#pragma once
// The mall contracts of a shop: the commission rates (per piece, per gram, of the amount) for goods
// types, metals, kinds, stones and catalogue entries. One window serves the standing contract (model
// "MarketContract", prefix "SCHT") and the temporary one with its period ("TempMarketContract",
// "LSHT").

#include "BillWindow.h"

class frmMarketContract : public BillWindow
{
    Q_OBJECT

public:
    explicit frmMarketContract(bool temporary, QWidget* parent = nullptr);
    ~frmMarketContract() override;

    bool IsTemporary() const { return temporary_; }

protected:
    void AfterNew() override;
    void AfterEdit() override;

private:
    // The current cell moved: the line's catalogue-entry list holds only the entries of its codes.
    void RebindGoodsId();

    bool temporary_;
};
