#pragma once
// One price section of the price-tail rules: the prices from its begin to its end (both included)
// end in a tail of `digital` digits, which the first of its rules whose tail range holds it replaces.
// Bounds and tails are exact decimals, so a section may cover any price.

#include "Decimal.h"

#include <QString>
#include <optional>
#include <vector>

struct MantissaRule
{
    std::optional<tav::Decimal> numBegin; // a rule without both bounds never matches
    std::optional<tav::Decimal> numEnd;
    tav::Decimal aimNum;
};

class CMantissaSection
{
public:
    // The most tail digits a section may name: the tail of a whole price held in 18 digits.
    static constexpr int MaxDigital = 18;

    CMantissaSection(const QString& sectionId, const tav::Decimal& sectionBegin,
                     const tav::Decimal& sectionEnd, int digital, std::vector<MantissaRule> rules);

    const QString& SectionId() const { return sectionId_; }
    int Digital() const { return digital_; }
    bool IsValid() const { return digital_ >= 0 && digital_ <= MaxDigital; }

    int GetDigitalByValue(const tav::Decimal& value) const;
    bool IsContains(const tav::Decimal& value) const;
    // The tail of the value: the value rounded to a whole number (halves to the even neighbour), its
    // remainder by 10^digital with the sign of the value (-1234 with two digits gives -34).
    tav::Decimal GetMantissa(const tav::Decimal& value) const;
    // The aim of the first rule whose range holds the tail; the tail itself when none does.
    tav::Decimal GetReplaceValue(const tav::Decimal& mantissa) const;
    // The value with its tail replaced; the fraction of the value stays.
    tav::Decimal Adjust(const tav::Decimal& value) const;

private:
    QString sectionId_;
    tav::Decimal begin_;
    tav::Decimal end_;
    int digital_ = 0;
    std::vector<MantissaRule> rules_;
};
