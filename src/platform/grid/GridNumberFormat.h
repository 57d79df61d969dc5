#pragma once
// A column's display format for numbers, in the notation of the field dictionary's formats:
// "0" a digit always shown, "#" a digit shown when significant, "," thousands grouping, "." the
// decimal point, "%" a percentage. Values are rounded half away from zero to the decimals shown.
// "Standard", "Fixed", "Percent" and "General Number" name the usual formats. A pattern without
// digit places (empty, or a date pattern such as "yyyy/mm/dd") leaves numbers as they are.

#include "Decimal.h"

#include <QString>

namespace tav {

class GridNumberFormat
{
public:
    GridNumberFormat() = default;
    explicit GridNumberFormat(const QString& pattern);

    const QString& pattern() const { return pattern_; }
    bool isNumeric() const { return numeric_; } // the pattern has digit places
    int decimals() const { return maxDecimals_; } // the most decimals shown; 0 when not numeric

    QString format(const Decimal& value) const;
    // The value as the format shows it, read back as a number: rounded to the decimals shown.
    Decimal round(const Decimal& value) const;

private:
    QString pattern_;
    QString prefix_, suffix_;
    bool numeric_ = false;
    bool grouping_ = false;
    bool percent_ = false;
    int minIntegerDigits_ = 1;
    int minDecimals_ = 0;
    int maxDecimals_ = 0;
};

} // namespace tav
