#pragma once
// The daily account settlement of a shop (model "AccountSettlement", prefix "AS"): for a department and
// a day not after today the server proposes each account's net movement, which the clerk may correct
// and saves as lines; checking the bill closes the day, unchecking opens it again.

#include "BillWindow.h"
#include "FinanceLines.h"

class frmAccountSettlement : public BillWindow
{
    Q_OBJECT

public:
    explicit frmAccountSettlement(QWidget* parent = nullptr);
    ~frmAccountSettlement() override;

    // cmdSettlement: the lines replaced by the server's proposal for the department and day.
    void Settlement();

protected:
    void AfterNew() override;
    void AfterEdit() override;
    void CellEdited(tav::Grid& grid, int column) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    finance::DependentList accounts_;
};
