#pragma once
// Cash coupon batches: ranges of coupon codes with their face value, validity and whether a coupon may be
// used more than once (listGrid), and the departments the coupons count in (ListDept), saved as bills of
// model "CashTicketManage" (prefix "XJQ"). A batch is checked, never unchecked, from this window.

#include "BillWindow.h"

class QLabel;

class frmCashTicketManage : public BillWindow
{
    Q_OBJECT

public:
    explicit frmCashTicketManage(QWidget* parent = nullptr);
    ~frmCashTicketManage() override;

    tav::Grid* ListDept() const { return listDept_; }

protected:
    void AfterNew() override;
    void AfterEdit() override;
    bool OnSave() override;
    void CellEdited(tav::Grid& grid, int column) override;

private:
    void Form_Load();

    tav::Grid* listDept_ = nullptr;
    QLabel* notice_ = nullptr; // lbl(1)
};
