#pragma once
// The materials-to-money bill (model "MaterialToAmt", prefix "LK"): what a customer holds of a
// material on his account (a metal by its code, a stone by its material id; a material piece's bar
// code stands for its material) turned into money, each line valued as quantity × price per piece +
// weight × price per weight unit and booked to an account type and one of its items. The item list offered is always
// the one of the line being edited, and the footers follow every edit and every deleted line. A metal's
// price per gram starts at the day's price of that metal, any other material's at what the customer's
// account books it at; a price the server leaves to a supervisor (far from that price, for nothing, a
// line without a day's price off its booked amount) is saved and waits for his authorisation, asked after
// the save and again before the check, as on the selling bills.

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
    bool OnSave() override;
    void OnCheck(long value) override;

private:
    // The material a line's code names, as the customer's account keeps it: the key replaces the
    // code; an unknown material, or one the customer holds none of, is said and the cell emptied.
    void LookUpMaterial(int row, int column);
    // Binds the item drop-down to the items of the row's account type.
    void LoadItemsOfRow(int row);
};
