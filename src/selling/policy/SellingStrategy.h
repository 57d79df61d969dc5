#pragma once
// What one piece sells for on one day in one department to one member (or to none): its unit price,
// its labour charge, the discount the sale starts with and how far the discount may go. One call of
// sp_sellingStrategy_query fills it; the piece's sale type says which source each answer comes from
// (bit 4: the price from the temporary price, else the price list; bit 8: the labour likewise;
// otherwise the piece's own label price and labour, except that a piece sold by the gram, bit 1 or
// 16, goes at the day's price of its metal the server answers, 0 without one). A policy counts only when its result holds
// exactly one row. The strategy never writes to the server.

#include "Decimal.h"

#include <QDate>
#include <QString>

class SellingStrategy
{
public:
    // Fills the strategy. False when the call failed or its answer lacks what is read (no piece row,
    // a missing result, a Null where a number is read): the failure is left pending (tav::Err) for the
    // caller to report, and the members filled before the failing step keep their new values.
    bool Initialize(const QString& serNo, const QDate& saleDate, const QString& vipNo, const QString& deptNo);

    const QString& Name() const { return name_; }
    tav::Decimal SalePrice() const { return salePrice_; }
    void SetSalePrice(const tav::Decimal& value) { salePrice_ = value; }
    tav::Decimal SaleWage() const { return saleWage_; }
    void SetSaleWage(const tav::Decimal& value) { saleWage_ = value; }
    tav::Decimal Discount() const { return discount_; }
    // Stores the multiplier only when CheckDiscount passes it (which tells the user otherwise).
    bool SetDiscount(const tav::Decimal& value);
    // True for a multiplier above 0 and not below the policy's limit; otherwise message 42001.
    bool CheckDiscount(const tav::Decimal& dis) const;

private:
    QString name_;
    tav::Decimal salePrice_{0};
    tav::Decimal saleWage_{0};
    tav::Decimal discount_{0};
    tav::Decimal maxDiscount_{0};
};
