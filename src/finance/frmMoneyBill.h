#pragma once
// The income and outlay bills (frmIncomeManagement "SRGL", frmOutlayManagement "ZCGL"): one window
// class with two settings. A bill has a header (department, customer, date, remark) and lines, each
// naming an item of a kind, a financial account of a type and an amount; checking books the lines on
// their accounts (income in, outlay out).

#include "BillWindow.h"
#include "FinanceLines.h"

struct MoneyBillKind
{
    QString formName;
    QString title;
    QString model;
    QString prefix;
    QString stem; // "income" or "outlay": the item columns are <stem>_type_no … <stem>_name
    std::function<void(QObject* dropDown, const QString& kindCode)> itemLookUp;

    static MoneyBillKind Income();
    static MoneyBillKind Outlay();
};

class frmMoneyBill : public BillWindow
{
    Q_OBJECT

public:
    explicit frmMoneyBill(const MoneyBillKind& kind, QWidget* parent = nullptr);
    ~frmMoneyBill() override;

protected:
    void AfterNew() override;
    void AfterEdit() override;
    void CellEdited(tav::Grid& grid, int column) override;
    bool OnSave() override;

private:
    QString stem_;
    QList<finance::DependentList> lists_;
};
