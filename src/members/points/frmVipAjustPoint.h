#pragma once
// Point adjustments: members picked with the member picker, one row each, with the points to add
// or take away or the points the member shall have afterwards (either follows from the other),
// saved as bills of model "VipAjustPoint" (prefix "JT"). The server applies them when the bill is
// checked, from the balances it holds.

#include "BillWindow.h"

class frmVipAjustPoint : public BillWindow
{
    Q_OBJECT
    // one row per member: the member picker stays open for the next
    Q_CLASSINFO("MemberPicker", "collects")

public:
    explicit frmVipAjustPoint(QWidget* parent = nullptr);
    ~frmVipAjustPoint() override;

    // The member picker's hand-back: the member's type-"99" row is appended, once per member.
    Q_INVOKABLE void SetVIP(const QString& vipNo, const QString& vipName);

protected:
    void AfterNew() override;
    void CellEdited(tav::Grid& grid, int column) override;
};
