#pragma once
// The cost and weight adjustment bill (model "AdjustGoodsStock", prefix "TZ"): a shop, counter, tray
// and adjustment type, and the grid of stock rows with the adjustments typed for them. Pieces come in
// by scan (narrowed by counter and tray, whole stock rows) or through the serial filter; the lines
// recompute their derived figures as they are typed (AdjustLines).

#include "BillWindow.h"

#include <memory>

class AdjustLines;
class StockDocPlace;

class frmAdjustGoodsStock : public BillWindow
{
    Q_OBJECT

public:
    explicit frmAdjustGoodsStock(QWidget* parent = nullptr);
    ~frmAdjustGoodsStock() override;

    // Appends the stock rows of the serial in the shop, counter and tray (all rows when counter and
    // tray are empty), as they are; false when there are none (the notice shown).
    bool AddStockRows(const QString& serNo, const QString& deptNo, const QString& storeNo, const QString& boxNo);
    void FilterSerNo();

protected:
    void AfterNew() override;
    void AfterEdit() override;
    void ComboFocused(tav::BoundCombo* combo) override;
    void CellEdited(tav::Grid& grid, int column) override;
    void Scan() override;

private:
    std::unique_ptr<AdjustLines> lines_;
    StockDocPlace* place_ = nullptr;
};
