#pragma once
// The transfer between financial accounts (model "TransferAccount", prefix "TFA"): each line moves an
// amount out of one account and into another, each side chosen under its own account type; checking
// books the amount out of the one and into the other.

#include "BillWindow.h"
#include "FinanceLines.h"

class frmTransferAccount : public BillWindow
{
    Q_OBJECT

public:
    explicit frmTransferAccount(QWidget* parent = nullptr);
    ~frmTransferAccount() override;

protected:
    void AfterNew() override;
    void AfterEdit() override;
    void CellEdited(tav::Grid& grid, int column) override;

private:
    QList<finance::DependentList> lists_;
};
