/*
 * Turns record-set values into the text that lists show. cellText picks the way by the value's
 * type: dates go through Qt patterns translated by qtDateTimePattern, numbers through formatNumber
 * when a format is given, and the rest through QVariant's own text. formatNumber splits its
 * pattern into leading text, placeholders and trailing text, and rebuilds the number from the
 * rounded digits. The functions keep no state apart from the two translated date patterns, which
 * cellText makes once.
 */
#include "ValueFormats.h"

#include <QDate>
#include <QDateTime>

namespace tav {

namespace {

bool isPlaceholder(QChar c)
{
    return c == u'0' || c == u'#' || c == u',' || c == u'.';
}

QString groupThousands(const QString& digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three: "1234567"
        // gets one before the 2 and one before the 5. The text must be bare digits, as a sign
        // would be counted as one.
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

} // namespace

int patternDecimals(const QString& pattern)
{
    const qsizetype point = pattern.indexOf(u'.');
    if (point < 0)
        return 0;
    int n = 0;
    for (qsizetype i = point + 1; i < pattern.size(); ++i) {
        if (pattern[i] == u'0' || pattern[i] == u'#')
            ++n;
    }
    return n;
}

// An overflowed value gives empty text, and a pattern without placeholders is returned as it
// stands. For example, -1234.5 under "#,##0.00" has grouping, at least one integer digit and
// exactly two decimals, and becomes "-1,234.50".
QString formatNumber(const Decimal& value, const QString& pattern)
{
    if (value.isOverflow())
        return {};
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (isPlaceholder(pattern[i])) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return pattern.isEmpty() ? value.toString() : pattern;

    const QString body = pattern.mid(first, last - first + 1);
    const qsizetype point = body.indexOf(u'.');
    const QString intPart = point < 0 ? body : body.left(point);
    const QString fracPart = point < 0 ? QString() : body.mid(point + 1);
    const bool grouping = intPart.contains(u',');
    const int minInt = int(intPart.count(u'0'));
    const int maxFrac = int(fracPart.count(u'0') + fracPart.count(u'#'));
    const int minFrac = int(fracPart.count(u'0'));

    // Rounding comes before the split into integer and fraction digits so that a carry reaches the
    // integer part: 9.995 under "0.00" becomes 10.00.
    const Decimal rounded = value.rounded(maxFrac).withScale(maxFrac);
    const QString plain = rounded.abs().toString();
    const qsizetype dot = plain.indexOf(u'.');
    QString intDigits = dot < 0 ? plain : plain.left(dot);
    QString fracDigits = dot < 0 ? QString() : plain.mid(dot + 1);
    // Zeros at the end are dropped down to the count of "0" places. Under "0.0#" the value 1.50
    // keeps one decimal, "1.5"; under "0.##" the value 2 keeps none, and the point goes too.
    while (fracDigits.size() > minFrac && fracDigits.endsWith(u'0'))
        fracDigits.chop(1);
    // Without a "0" before the point a zero integer part is left out, so 0.5 under "#.##" gives
    // ".5".
    if (intDigits == QLatin1String("0") && minInt == 0)
        intDigits.clear();
    // Padding comes before grouping so that the added zeros are grouped too: 12 under "0,000"
    // becomes "0012" and then "0,012".
    while (intDigits.size() < minInt)
        intDigits.prepend(u'0');
    if (grouping)
        intDigits = groupThousands(intDigits);

    // The sign stands after the leading text, directly before the digits: -5 under "x 0" gives "x
    // -5".
    QString out = pattern.left(first);
    if (rounded.isNegative())
        out += u'-';
    out += intDigits;
    if (!fracDigits.isEmpty())
        out += u'.' + fracDigits;
    out += pattern.mid(last + 1);
    return out;
}

// Works in two passes, because the meaning of "m" depends on the letters around it. The first cuts
// the pattern into runs of one date letter and stretches of literal text; the second writes the Qt
// form of each.
QString qtDateTimePattern(const QString& pattern)
{
    struct Token
    {
        QChar letter; // lower case; null for literal text
        int count;
        QString literal;
    };
    QVector<Token> tokens;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i].toLower();
        if (c == u'y' || c == u'm' || c == u'd' || c == u'h' || c == u'n' || c == u's') {
            qsizetype j = i;
            while (j < pattern.size() && pattern[j].toLower() == c)
                ++j;
            tokens.push_back({c, int(j - i), {}});
            i = j;
        } else {
            if (tokens.isEmpty() || !tokens.last().letter.isNull())
                tokens.push_back({QChar(), 0, {}});
            tokens.last().literal += pattern[i];
            ++i;
        }
    }

    // Finds the nearest date letter in one direction, passing over literals such as ":" or "/"; a
    // null QChar means there is none.
    auto neighbourLetter = [&](int from, int step) {
        for (int k = from + step; k >= 0 && k < tokens.size(); k += step) {
            if (!tokens[k].letter.isNull())
                return tokens[k].letter;
        }
        return QChar();
    };

    QString out;
    for (int k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        if (t.letter.isNull()) {
            for (QChar c : t.literal) {
                if (c.isLetter())
                    out += u'\'' + QString(c) + u'\'';
                else if (c == u'\'')
                    out += QLatin1String("''");
                else
                    out += c;
            }
            continue;
        }
        const int n = t.count;
        switch (t.letter.unicode()) {
        case u'y':
            out += n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        case u'm': {
            // In "hh:mm" the letter before is h, so "mm" stays the minute; in "yyyy/mm/dd" the
            // neighbours are y and d, so it becomes "MM", Qt's month. A month may keep up to four
            // letters, which Qt shows as a name from three on.
            const bool minute = neighbourLetter(k, -1) == u'h' || neighbourLetter(k, 1) == u's';
            out += minute ? QString(std::min(n, 2), u'm') : QString(std::min(n, 4), u'M');
            break;
        }
        case u'n':
            out += QString(std::min(n, 2), u'm');
            break;
        case u'd':
            out += QString(std::min(n, 4), u'd');
            break;
        case u'h':
            out += QString(std::min(n, 2), u'h');
            break;
        case u's':
            out += QString(std::min(n, 2), u's');
            break;
        default:
            break;
        }
    }
    return out;
}

QString cellText(const QVariant& value, const QString& numberFormat)
{
    if (!value.isValid() || value.isNull())
        return {};
    const int type = value.metaType().id();
    static const QString date = qtDateTimePattern(DateKindPattern);
    static const QString dateTime = qtDateTimePattern(DateTimeKindPattern);
    if (type == QMetaType::QDate)
        return value.toDate().toString(date);
    if (type == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        // A time of exactly midnight counts as no time, so such a value shows its date alone.
        return dt.time() == QTime(0, 0) ? dt.toString(date) : dt.toString(dateTime);
    }
    if (type == QMetaType::QTime)
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    // Types not named here, text and booleans among them, ignore numberFormat, so a text "0012"
    // keeps its zeros. A number that toDecimal cannot convert also falls through to the plain
    // text.
    const bool numeric = value.metaType() == QMetaType::fromType<Decimal>() || type == QMetaType::Int ||
                         type == QMetaType::LongLong || type == QMetaType::Double || type == QMetaType::Short ||
                         type == QMetaType::UInt || type == QMetaType::ULongLong;
    if (numeric) {
        const auto d = toDecimal(value);
        if (d)
            return numberFormat.isEmpty() ? d->toString() : formatNumber(*d, numberFormat);
    }
    return value.toString();
}

// Text made only of spaces becomes empty: the first loop runs to the end and leaves nothing for
// the second. Spaces between words stay.
QString trimSpaces(const QString& text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text[b] == u' ')
        ++b;
    while (e > b && text[e - 1] == u' ')
        --e;
    return text.mid(b, e - b);
}

} // namespace tav
