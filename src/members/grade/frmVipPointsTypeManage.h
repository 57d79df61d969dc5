#pragma once
// Points types: for the departments the bill selects (ListDept), the points types that may pay at the
// till, each with the account its payments book on and its rate (ListPointsType); saved as bills of
// model "vipPointsTypeManage" (prefix "JF"). The latest checked bill of a department applies there.

#include "BillWindow.h"

class frmVipPointsTypeManage : public BillWindow
{
    Q_OBJECT

public:
    explicit frmVipPointsTypeManage(QWidget* parent = nullptr);
    ~frmVipPointsTypeManage() override;

    tav::Grid* ListDept() const { return listDept_; }
    tav::Grid* ListPointsType() const { return listGrid(); }

protected:
    void AfterNew() override;
    void AfterEdit() override;
    bool OnSave() override;

private:
    tav::Grid* listDept_ = nullptr;
};
