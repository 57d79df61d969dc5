#pragma once
// The customer account bill (model "AccountMgr", prefix "ZD"): for a shop, a customer and an account
// type, lines of account items with an original amount, a difference and the amount, and the three
// totals in the header. The type is chosen before the lines and stays once a line has an item;
// checking books each line's amount on the customer's account.

#include "BillWindow.h"

class frmAccountMgr : public BillWindow
{
    Q_OBJECT

public:
    explicit frmAccountMgr(QWidget* parent = nullptr);
    ~frmAccountMgr() override;

    // PusCalcGridSum: the footers summed and the header totals taken from them (an empty footer is 0).
    void CalcGridSum();

protected:
    void AfterNew() override;
    void AfterEdit() override;
    bool OnSave() override;
    void ComboFocused(tav::BoundCombo* combo) override;
    void ComboLeft(tav::BoundCombo* combo) override;
    void CellEdited(tav::Grid& grid, int column) override;

private:
    // A cell edit of a new or edited bill needs the account type first (message 51001); with a type
    // the type is held.
    bool TypeChosenBeforeLines();
};
