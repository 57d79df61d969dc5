#pragma once
// The materials-to-money bill (model "MaterialToAmt", prefix "LK"): a customer's material pieces,
// typed by number into listGrid, each valued as quantity × price per piece + weight × price per
// weight unit and booked to an account type and one of its items. The item list offered is always
// the one of the line being edited, and the footers follow every edit and every deleted line.

#include "BillWindow.h"

class frmMaterialToAmt : public BillWindow
{
    Q_OBJECT

public:
    explicit frmMaterialToAmt(QWidget* parent = nullptr);
    ~frmMaterialToAmt() override;

    static QString AmountFormula();

protected:
    void AfterNew() override;
    void AfterEdit() override;
    void CellEdited(tav::Grid& grid, int column) override;
    void DeleteRow() override;

private:
    // Binds the item drop-down to the items of the row's account type.
    void LoadItemsOfRow(int row);
};
