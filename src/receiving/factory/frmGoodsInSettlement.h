#pragma once
// The receipt settlement bill: what is owed to the supplier for one checked goods receipt or
// back-from-factory bill, as material lines (tab "Grid") and amount lines (tab "Amt"), each settled
// as weight × price per weight + quantity × price per piece. Bills of model "GoodsInSettlement"
// (prefix "RKJS"); the source bills open it through ShowForm.

#include "BillWindow.h"

class QTabWidget;

class frmGoodsInSettlement : public BillWindow
{
    Q_OBJECT

public:
    explicit frmGoodsInSettlement(QWidget* parent = nullptr);
    ~frmGoodsInSettlement() override;

    // isNew: a new settlement proposed by the server for source bill billNo; otherwise the
    // settlement billNo. A bill being entered here is not dropped without asking.
    Q_INVOKABLE void ShowForm(const QString& billNo, bool isNew);

    // settle_amt of a row from its weight, quantity and prices.
    static void CalculateSettleAmt(tav::Grid& grid, int column);

protected:
    void AfterNew() override;
    void AfterEdit() override;
    void DeleteRow() override;
    void CellEdited(tav::Grid& grid, int column) override;

private:
    QTabWidget* tabs_ = nullptr;
};
