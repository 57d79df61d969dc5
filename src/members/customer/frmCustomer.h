#pragma once
// Customer records: the trading partners every wholesale, material and finance bill names, with their
// contact data, kind, properties, zone, department and wholesale discount (the factor the wholesale bill
// takes; 0 means none), kept as records of model "Customer" (prefix "C"). The department is the user's
// own on New and one of the user's departments on Edit.

#include "BillWindow.h"

class frmCustomer : public BillWindow
{
    Q_OBJECT

public:
    explicit frmCustomer(QWidget* parent = nullptr);
    ~frmCustomer() override;

protected:
    void AfterNew() override;
    void AfterEdit() override;
};
