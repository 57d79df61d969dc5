#include "SellingStrategy.h"

#include "ErrorState.h"
#include "Helper.h"

#include <optional>

namespace {

constexpr long DiscountBeyondLimit = 42001;
constexpr int PriceFromTables = 4;
constexpr int WageFromTables = 8;
constexpr int MetalByWeight = 1;
constexpr int LabelPlusMetal = 16;

// A result set of the answer; nullptr with the failure pending when the answer lacks it.
tav::RecordSetPtr strategyResult(const DataSetPtr& answer, const QString& name)
{
    tav::RecordSetPtr rs = answer->GetResult(name);
    if (rs && !rs->isEmpty())
        rs->moveFirst();
    return rs;
}

// A number of the first row; nullopt with the failure pending when it is Null or not a number.
std::optional<tav::Decimal> strategyNumber(const tav::RecordSetPtr& rs, const QString& field)
{
    if (rs->isEmpty() || !rs->hasField(field)) {
        tav::Err::set(tav::ErrNo::ItemNotFound, QStringLiteral("SellingStrategy"), field);
        return std::nullopt;
    }
    std::optional<tav::Decimal> d = tav::toDecimal(rs->value(0, field));
    if (!d)
        tav::Err::set(tav::ErrNo::ServerError, QStringLiteral("SellingStrategy"),
                      QStringLiteral("%1 is Null").arg(field));
    return d;
}

// A policy counts only when its result holds exactly one row.
bool strategyPolicyApplies(const tav::RecordSetPtr& rs) { return rs->count() == 1; }

} // namespace

bool SellingStrategy::Initialize(const QString& serNo, const QDate& saleDate, const QString& vipNo,
                                 const QString& deptNo)
{
    name_ = serNo;
    const DataSetPtr answer = SharedHelper().ExecuteQuery(
        QStringLiteral("sp_sellingStrategy_query"),
        {QStringLiteral("ser_no"), serNo, QStringLiteral("sale_date"), saleDate, QStringLiteral("vip_no"), vipNo,
         QStringLiteral("dept_no"), deptNo});
    if (!answer)
        return false; // refused (pending), or the server was unreachable (already told)
    const tav::RecordSetPtr piece = strategyResult(answer, QStringLiteral("serInf"));
    if (!piece)
        return false;
    if (piece->isEmpty()) {
        tav::Err::set(tav::ErrNo::ItemNotFound, QStringLiteral("SellingStrategy"), serNo);
        return false;
    }
    const QVariant saleType = piece->value(0, QStringLiteral("sale_type_no"));
    if (saleType.isNull())
        return true; // a piece without a sale type keeps every answer as it was
    const int bits = static_cast<qint16>(saleType.toInt());

    // Price and labour each by their own bit: from the temporary price, else the price list, else 0;
    // without the bit from the piece itself.
    const auto fromTables = [&](const QString& field) -> std::optional<tav::Decimal> {
        const tav::RecordSetPtr temp = strategyResult(answer, QStringLiteral("tempGoodsPrc"));
        const tav::RecordSetPtr list = temp ? strategyResult(answer, QStringLiteral("goodsPrc")) : nullptr;
        if (!temp || !list)
            return std::nullopt;
        if (strategyPolicyApplies(temp))
            return strategyNumber(temp, field);
        if (strategyPolicyApplies(list))
            return strategyNumber(list, field);
        return tav::Decimal(0);
    };
    // A piece sold by the gram without the tables goes at the day's price of its metal: its label price
    // is the price of its work (added on its own for label plus metal), never a price per gram. Without
    // a day's price the price is the clerk's to type, and the server holds the line for a supervisor.
    const auto dayPrice = [&]() -> std::optional<tav::Decimal> {
        if (!piece->hasField(QStringLiteral("day_prc"))) {
            tav::Err::set(tav::ErrNo::ItemNotFound, QStringLiteral("SellingStrategy"), QStringLiteral("day_prc"));
            return std::nullopt;
        }
        return tav::toDecimal(piece->value(0, QStringLiteral("day_prc"))).value_or(tav::Decimal(0));
    };
    const std::optional<tav::Decimal> price = (bits & PriceFromTables) ? fromTables(QStringLiteral("sale_prc"))
                                              : (bits & (MetalByWeight | LabelPlusMetal))
                                                  ? dayPrice()
                                                  : strategyNumber(piece, QStringLiteral("label_prc"));
    if (!price)
        return false;
    salePrice_ = *price;
    const std::optional<tav::Decimal> wage = (bits & WageFromTables) ? fromTables(QStringLiteral("sale_wage"))
                                                                     : strategyNumber(piece, QStringLiteral("sale_wage"));
    if (!wage)
        return false;
    saleWage_ = *wage;

    const tav::RecordSetPtr discount = strategyResult(answer, QStringLiteral("discount"));
    if (!discount)
        return false;
    tav::Decimal startWith(1);
    tav::Decimal limit(0);
    if (strategyPolicyApplies(discount)) {
        const std::optional<tav::Decimal> d = strategyNumber(discount, QStringLiteral("default_dis"));
        if (!d)
            return false;
        const std::optional<tav::Decimal> m = strategyNumber(discount, QStringLiteral("max_dis"));
        if (!m)
            return false;
        startWith = *d;
        limit = *m;
    }
    maxDiscount_ = limit;
    // the policy's own starting value, even one its limit would refuse
    discount_ = startWith;
    return true;
}

bool SellingStrategy::SetDiscount(const tav::Decimal& value)
{
    if (!CheckDiscount(value))
        return false;
    discount_ = value;
    return true;
}

bool SellingStrategy::CheckDiscount(const tav::Decimal& dis) const
{
    // Without a discount policy the limit is 0, and 0 itself passes; a negative multiplier never does
    // (it would pay the buyer).
    if (dis >= tav::Decimal(0) && dis >= maxDiscount_)
        return true;
    SharedHelper().ShowLocalMessage(DiscountBeyondLimit);
    return false;
}
