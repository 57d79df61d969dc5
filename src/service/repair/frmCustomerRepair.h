#pragma once
// Customer repair orders: the shop that takes the pieces in, the factory that repairs them, who brought
// them and the pieces typed by hand (listGrid), saved as bills of model "CustomerRepair" (prefix "WX").
// The three step flags are shown as the server holds them; the handling window moves them on, and
// 刷新 shows the order again as the server holds it.

#include "BillWindow.h"

namespace tav {
class BoundCheck;
class BoundCombo;
class BoundDate;
} // namespace tav

class frmCustomerRepair : public BillWindow
{
    Q_OBJECT

public:
    explicit frmCustomerRepair(QWidget* parent = nullptr);
    ~frmCustomerRepair() override;

    // chkData(0..2): sent to the factory, repaired, completed.
    tav::BoundCheck* StepFlag(int index) const;

protected:
    void AfterNew() override;
    void AfterEdit() override;

private:
    void BuildLayout();

    tav::BoundDate* dateBill_ = nullptr; // dateData(0)
    tav::BoundCombo* tcbDept_ = nullptr; // tcbData(0)
    QList<tav::BoundCheck*> steps_;
};
