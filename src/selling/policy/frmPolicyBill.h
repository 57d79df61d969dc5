#pragma once
// The pricing policy bills: the price list (frmGoodsPrice, model "GoodsPrice", prefix "JJ"), the
// temporary price (frmTempGoodsPrice, "TempGoodsPrice", "TG") and the discount policy (frmDiscount,
// "Discount", "ZK"). One layout serves the three: a header owned by the creator's department (with
// validity dates on the temporary price and the discount policy), the departments the bill applies
// to (ListDept, ticked in column "selected") and the policy lines (listGrid) by member grade, goods
// type, metal, kind, stone and goods id with the model's two values.

#include "BillWindow.h"
#include "Workbook.h"

namespace tav {
class Grid;
}

enum class PolicyKind
{
    PriceList,
    TempPrice,
    Discount,
};

class frmPolicyBill : public BillWindow
{
    Q_OBJECT

public:
    explicit frmPolicyBill(PolicyKind kind, QWidget* parent = nullptr);
    ~frmPolicyBill() override;

    tav::Grid* ListDept() const;

protected:
    void AfterNew() override;
    void OnEdit() override;
    void CellEdited(tav::Grid& grid, int column) override;

private:
    void LineCellEntered();
    // The departments ticked in ListDept, by code and name, as a sheet of the export.
    tav::WorkbookSheet ChosenShopsSheet() const;
};
