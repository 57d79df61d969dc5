/*
 * Turns amounts into member points by dividing them by a rate fetched through the shared helper,
 * and keeps the computed lines in a record set. GetPoints builds on GetSumPoints and records the
 * result, which GetAllPoints later totals. The member number must be set before the look-ups that
 * depend on it.
 */
#include "PointHelper.h"

#include "Helper.h"

namespace {

const QString PointLineSerNo = QStringLiteral("ser_no");
const QString PointLineAmt = QStringLiteral("amt");
const QString PointLinePoints = QStringLiteral("points");

} // namespace

PointHelper::PointHelper()
    : lines_(tav::RecordSet::create({{PointLineSerNo, tav::FieldType::Text, 64},
                                     {PointLineAmt, tav::FieldType::Numeric},
                                     {PointLinePoints, tav::FieldType::Numeric}}))
{
}

void PointHelper::SetVipNo(const QString& no)
{
    vipNo_ = no;
}

tav::Decimal PointHelper::GetPointRate(const QString& serNo) const
{
    return SharedHelper().GetPointRate(serNo, vipNo_, deptNo_);
}

tav::Decimal PointHelper::GetSumPoints(const QString& serNo, const tav::Decimal& sumAmt) const
{
    const tav::Decimal rate = GetPointRate(serNo);
    // A zero rate also stands for no rate, and must not reach the division.
    if (rate.isZero())
        return {};
    return tav::Decimal::divide(sumAmt, rate).value_or(tav::Decimal());
}

tav::Decimal PointHelper::GetPoints(const QString& serNo, const tav::Decimal& amt)
{
    const tav::Decimal points = GetSumPoints(serNo, amt);
    // The look-up above used the full serial; only the recorded one is cut to the column's 64
    // characters.
    lines_->addRow({serNo.left(64), QVariant::fromValue(amt), QVariant::fromValue(points)});
    return points;
}

long long PointHelper::GetAllPoints() const
{
    tav::Decimal sum;
    for (int r = 0; r < lines_->count(); ++r)
        sum = sum + lines_->value(r, PointLinePoints).value<tav::Decimal>();
    // Rounding comes after the sum: two lines of 0.5 give 1, while rounding each first would give
    // 0.
    return sum.rounded(0, tav::Decimal::Rounding::HalfEven).toInt64();
}
