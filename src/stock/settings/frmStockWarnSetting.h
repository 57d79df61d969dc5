#pragma once
// Stock warning levels: per shop and goods code a lower and an upper stock quantity, kept as the
// settings document of model "StockWarnSetting" whose key is the shop. The user picks one of his shops
// from the list, narrows the goods by type, metal, stone and kind, queries, and edits the two levels
// under the shop's edit lock; Save replaces what the shop keeps for those goods.

#include "BillWindow.h"

class frmStockWarnSetting : public BillWindow
{
    Q_OBJECT

public:
    explicit frmStockWarnSetting(QWidget* parent = nullptr);
    ~frmStockWarnSetting() override;

    tav::Grid* ShopList() const { return listDept_; }
    // Makes the row of the shop list current: that shop is the one queried and edited.
    void ChooseShop(int row);
    // The levels of the chosen shop and filters into the grid; false when the server refused.
    bool Query();
    void ClearRow();
    void ClearAll();

protected:
    void OnEdit() override;
    bool OnSave() override;
    void OnCancel() override;

private:
    QString ShopNo() const;
    // The shop list and the query frame are usable exactly while no shop is being edited.
    void ShowMode();

    tav::Grid* listDept_ = nullptr;
    tav::BoundText* deptName_ = nullptr;
    bool shopChanged_ = false;
};
