#pragma once
// The customer settlement (model "Settlement", prefix "JS"): for a shop, a customer and a settle date,
// what is settled in materials (tab "Material") and in money (tab "Amt"). The server's calculation
// proposes the customer's open balance; checking the bill clears those flows.

#include "BillWindow.h"

class QTabWidget;

class frmSettlement : public BillWindow
{
    Q_OBJECT

public:
    explicit frmSettlement(QWidget* parent = nullptr);
    ~frmSettlement() override;

    // cmdSettle: both lists replaced by the server's calculation; a refused calculation is shown and
    // leaves them cleared.
    void Settle();

    tav::Grid* MaterialGrid() const;
    tav::Grid* AmtGrid() const;

protected:
    void AfterNew() override;
    void AfterEdit() override;
    // After a delete, whether it went through or not, the latest settlement is shown.
    void OnDelete() override;
    void DeleteRow() override;
    void CellEdited(tav::Grid& grid, int column) override;

private:
    QTabWidget* tabs_ = nullptr;
};
