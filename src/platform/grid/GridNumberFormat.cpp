/*
 * Turns a pattern into a prefix, a suffix, digit counts and flags once, in the constructor, and
 * then renders numbers from their integer mantissa, so no binary floating point error gets in.
 * format() and round() only read what the constructor worked out. A pattern without digit places
 * leaves the numeric flag off, and both then pass the value through unchanged.
 */
#include "GridNumberFormat.h"

namespace tav {
namespace {

QString namedPattern(const QString& p)
{
    // Names match in any case and with spaces around them. "General Number" becomes an empty
    // pattern, which has no digit places and so shows plain decimals.
    const QString n = p.trimmed().toLower();
    if (n == QLatin1String("standard"))
        return QStringLiteral("#,##0.00");
    if (n == QLatin1String("fixed"))
        return QStringLiteral("0.00");
    if (n == QLatin1String("percent"))
        return QStringLiteral("0.00%");
    if (n == QLatin1String("general number"))
        return {};
    return p;
}

bool isPlace(QChar c) { return c == u'0' || c == u'#'; }

// Literal text of a part of the pattern: quotes dropped, a backslash takes the next character as it is.
QString literal(QStringView s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'"')
            continue;
        // A backslash at the very end has nothing to escape and is kept as text.
        if (s[i] == u'\\' && i + 1 < s.size()) {
            out += s[++i];
            continue;
        }
        out += s[i];
    }
    return out;
}

} // namespace

GridNumberFormat::GridNumberFormat(const QString& pattern) : pattern_(pattern)
{
    QString p = namedPattern(pattern);
    const qsizetype section = p.indexOf(u';'); // only the first section (positive numbers) is used
    if (section >= 0)
        p.truncate(section);
    // The number runs from the first to the last digit place; what lies outside becomes prefix and
    // suffix.
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < p.size(); ++i) {
        if (isPlace(p[i])) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return;
    // A point right after the last digit place ("0.") still belongs to the number.
    qsizetype end = last + 1;
    if (end < p.size() && p[end] == u'.')
        ++end;
    numeric_ = true;
    prefix_ = literal(QStringView(p).left(first));
    suffix_ = literal(QStringView(p).mid(end));
    percent_ = p.contains(u'%');
    const QStringView body = QStringView(p).mid(first, end - first);
    const qsizetype point = body.indexOf(u'.');
    const QStringView intPart = point < 0 ? body : body.left(point);
    const QStringView decPart = point < 0 ? QStringView() : body.mid(point + 1);
    // For "#,##0.0#" this part is "#,##0": grouping on and one integer digit at least, with one to
    // two decimals from "0#".
    grouping_ = intPart.contains(u',');
    minIntegerDigits_ = int(intPart.count(u'0'));
    for (QChar c : decPart) {
        if (c == u'0') {
            ++minDecimals_;
            ++maxDecimals_;
        } else if (c == u'#') {
            ++maxDecimals_;
        }
    }
    maxDecimals_ = std::min(maxDecimals_, int(Decimal::MaxScale));
    // The trimming in format() relies on the minimum never exceeding the maximum.
    minDecimals_ = std::min(minDecimals_, maxDecimals_);
}

Decimal GridNumberFormat::round(const Decimal& value) const
{
    if (!numeric_)
        return value;
    // With "0.00%", 0.12346 is rounded to four places, 0.1235, which is the 12.35% shown.
    return value.rounded(percent_ ? maxDecimals_ + 2 : maxDecimals_); // a percentage shows hundredths
}

QString GridNumberFormat::format(const Decimal& value) const
{
    if (!numeric_)
        return value.toString();
    const Decimal v = (percent_ ? value * Decimal(100) : value).withScale(maxDecimals_);
    if (v.isOverflow()) // beyond 38 digits: nothing to show, never a wrapped number
        return {};
    __int128 m = v.mantissa();
    const bool negative = m < 0;
    if (negative)
        m = -m;

    // Digits of the rounded value, the last maxDecimals_ of them after the point.
    char buf[64];
    // Digits go in backwards, buf[0] being the last decimal: 1234.5 at two decimals fills
    // "054321".
    int n = 0;
    do {
        buf[n++] = char('0' + int(m % 10));
        m /= 10;
    } while (m != 0);
    // Pads small values so the point has digits on both sides: 0.05 has mantissa 5 and becomes
    // "500", read back as 0.05.
    while (n < maxDecimals_ + std::max(minIntegerDigits_, 1))
        buf[n++] = '0';

    int decimals = maxDecimals_;
    // Optional trailing zeros go: with "#,##0.0#", 1234.50 shows one decimal.
    while (decimals > minDecimals_ && buf[maxDecimals_ - decimals] == '0')
        --decimals;
    int intDigits = n - maxDecimals_;
    // Without a "0" before the point the leading zero goes too, so "#.00" shows 0.05 as ".05".
    while (intDigits > minIntegerDigits_ && buf[n - 1] == '0') {
        --n;
        --intDigits;
    }
    bool nonZero = false;
    for (int i = maxDecimals_ - decimals; i < n; ++i)
        nonZero = nonZero || buf[i] != '0';

    QString out;
    out.reserve(prefix_.size() + suffix_.size() + n + n / 3 + 2);
    // The sign goes before the prefix: -5 in "$0.00" gives "-$5.00".
    if (negative && nonZero)
        out += u'-';
    out += prefix_;
    for (int i = 0; i < intDigits; ++i) {
        out += QLatin1Char(buf[n - 1 - i]);
        // Counts the integer digits still to come; for 1234 it is 3 after the 1, which places the
        // comma in "1,234".
        const int left = intDigits - 1 - i;
        if (grouping_ && left > 0 && left % 3 == 0)
            out += u',';
    }
    if (decimals > 0) {
        out += u'.';
        for (int i = 0; i < decimals; ++i)
            out += QLatin1Char(buf[maxDecimals_ - 1 - i]);
    }
    out += suffix_;
    return out;
}

} // namespace tav
