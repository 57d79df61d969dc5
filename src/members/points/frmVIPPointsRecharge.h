#pragma once
// Points recharges: a member pays an amount and is credited points of one or more types, saved as
// bills of model "VIPPointsRecharge" (prefix "CZ"). The server credits the points and books the
// amount on the shop's cash account when the bill is checked. The retail sale opens it through
// ShowForm.

#include "BillWindow.h"
#include "Grid.h" // ShowForm takes a grid by pointer, which the meta-object system must know whole

class frmVIPPointsRecharge : public BillWindow
{
    Q_OBJECT

public:
    explicit frmVIPPointsRecharge(QWidget* parent = nullptr);
    ~frmVIPPointsRecharge() override;

    // The member picker's hand-back: number and name into their (disabled) boxes.
    Q_INVOKABLE void SetVIP(const QString& vipNo, const QString& vipName);
    // The retail sale's recharge button: the window opens as any bill window while the sale's lines
    // accept edits; otherwise message 12002 and the window stays unopened. Nothing of the sale is
    // carried over.
    Q_INVOKABLE void ShowForm(tav::Grid* grid, const QString& dept_no);

protected:
    void AfterNew() override;
    void OnEdit() override;
    bool OnSave() override;
};
