#pragma once
// Gift exchanges: a member hands in type-"99" points for pieces of the shop's stock, saved as bills
// of model "VipExchangeGift" (prefix "LP"). The header holds the member with the points he had
// available when chosen and the running total of the lines; the window refuses to save a total
// beyond the available points, and the server checks it again against the stored balance.

#include "BillWindow.h"

#include "Decimal.h"

class frmVipExchangeGift : public BillWindow
{
    Q_OBJECT

public:
    explicit frmVipExchangeGift(QWidget* parent = nullptr);
    ~frmVipExchangeGift() override;

    // The member picker's hand-back: number, name and available points replace the former member's.
    Q_INVOKABLE void SetVIP(const QString& vipNo, const QString& vipName);
    // The stock input window appended rows: the total follows.
    void InputSerNoCallBack(int row, int RSCount) override;

    // The lines' points into the total (exchange_point_sum); gives the total.
    tav::Decimal RecalcExchangePointSum();

protected:
    void AfterNew() override;
    void AfterEdit() override;
    bool OnSave() override;
    void OnCheck(long value) override;
    void DeleteRow() override;
    void CellEdited(tav::Grid& grid, int column) override;
    void Scan() override;

private:
    QString ShopNo() const;
    // The total beyond the available points: the shortage message, true.
    bool Exceeds(const tav::Decimal& total) const;
};
