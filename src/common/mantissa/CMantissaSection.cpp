/*
 * Replaces the last digits of a price by rule: Adjust takes the tail with GetMantissa, maps it
 * with GetReplaceValue and swaps it in. It does not test the section's bounds; that is for the
 * caller, through IsContains.
 */
#include "CMantissaSection.h"

#include <utility>

CMantissaSection::CMantissaSection(const QString& sectionId, const tav::Decimal& sectionBegin,
                                   const tav::Decimal& sectionEnd, int digital,
                                   std::vector<MantissaRule> rules)
    : sectionId_(sectionId.trimmed()), begin_(sectionBegin), end_(sectionEnd), digital_(digital),
      rules_(std::move(rules))
{
}

int CMantissaSection::GetDigitalByValue(const tav::Decimal& value) const
{
    return IsContains(value) ? digital_ : 0;
}

bool CMantissaSection::IsContains(const tav::Decimal& value) const
{
    return begin_ <= value && value <= end_;
}

tav::Decimal CMantissaSection::GetMantissa(const tav::Decimal& value) const
{
    const tav::Decimal whole = value.withScale(0, tav::Decimal::Rounding::HalfEven);
    // The power stays in range only for a digital that IsValid accepts.
    __int128 power = 1;
    for (int i = 0; i < digital_; ++i)
        power *= 10;
    return tav::Decimal::fromMantissa(whole.mantissa() % power, 0);
}

tav::Decimal CMantissaSection::GetReplaceValue(const tav::Decimal& mantissa) const
{
    // Order matters where ranges overlap: the earlier rule wins.
    for (const MantissaRule& rule : rules_) {
        if (rule.numBegin && rule.numEnd && *rule.numBegin <= mantissa && mantissa <= *rule.numEnd)
            return rule.aimNum;
    }
    return mantissa;
}

tav::Decimal CMantissaSection::Adjust(const tav::Decimal& value) const
{
    const tav::Decimal tail = GetMantissa(value);
    // With two digits and a rule 30 to 39 giving 38, 1234.56 has tail 35 (from 1235) and becomes
    // 1237.56.
    return value - tail + GetReplaceValue(tail);
}
