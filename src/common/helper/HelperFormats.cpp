/*
 * Maps record-set fields to type codes, rounds decimals, and chooses and applies display patterns.
 * A format kind is looked up in the caches for its count of decimals, which becomes a pattern in
 * the notation FormatNumber reads; FormatDate interprets date patterns in the same spirit. The
 * format and the type tests of a field build on FieldTypeCode, so a code changed there must be
 * changed in them too. No state is kept here beyond the reference to the caches.
 */
#include "HelperFormats.h"

#include <QRegularExpression>

#include "HelperCaches.h"
#include "HelperClock.h"
#include "ValueFormats.h"
#include "XmlText.h"

namespace {

// Strips only the space character at both ends; tabs and line breaks stay, unlike with
// QString::trimmed.
QString trimBlanks(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == u' ')
        ++b;
    while (e > b && s[e - 1] == u' ')
        --e;
    return s.mid(b, e - b);
}

bool isDigitChar(QChar c)
{
    return c == u'0' || c == u'#';
}

} // namespace

// ---- record-set fields --------------------------------------------------------------------------

int HelperFormats::FieldTypeCode(const tav::FieldInfo& fd)
{
    switch (fd.type) {
    case tav::FieldType::Boolean:
        return 11;
    case tav::FieldType::SmallInt:
        return 2;
    case tav::FieldType::Integer:
        return 3;
    case tav::FieldType::BigInt:
        return 20;
    case tav::FieldType::Numeric:
        return 131;
    case tav::FieldType::Double:
        return 5;
    case tav::FieldType::Text:
        // A text with a declared size and one without get different codes, so definedSize must be
        // filled in before the field is asked.
        return fd.definedSize > 0 ? 200 : 201;
    case tav::FieldType::Date:
        return 133;
    case tav::FieldType::DateTime:
        return 135;
    case tav::FieldType::Time:
        return 134;
    case tav::FieldType::Binary:
        return 205;
    }
    return 12;
}

QString HelperFormats::FieldNumberFormat(const tav::FieldInfo& fd)
{
    switch (FieldTypeCode(fd)) {
    case 3:
    case 20:
        return QStringLiteral("##########0");
    case 5:
    case 131:
        return QStringLiteral("##########0.000");
    case 6:
        return QStringLiteral("##########0.00");
    case 14:
        return QStringLiteral("##########0.0000");
    default:
        return {};
    }
}

bool HelperFormats::FieldTypeIsNumeric(const tav::FieldInfo& fd)
{
    switch (FieldTypeCode(fd)) {
    case 3:
    case 5:
    case 6:
    case 14:
    case 20:
    case 131:
        return true;
    default:
        return false;
    }
}

bool HelperFormats::FieldTypeIsDatetime(const tav::FieldInfo& fd)
{
    switch (FieldTypeCode(fd)) {
    case 7:
    case 133:
    case 134:
    case 135:
        return true;
    default:
        return false;
    }
}

// ---- rounding -----------------------------------------------------------------------------------

tav::Decimal HelperFormats::VRound(const tav::Decimal& value, int D)
{
    // A negative D counts as 0. With D = 2, 2.345 becomes 2.35 and -2.345 becomes -2.35.
    return value.rounded(std::max(D, 0), tav::Decimal::Rounding::HalfAwayFromZero);
}

tav::Decimal HelperFormats::MetalRound(const tav::Decimal& value)
{
    return VRound(value, MetalDecimals);
}

tav::Decimal HelperFormats::SRound(const QString& S, int D)
{
    const auto value = tav::Decimal::parse(S);
    return value ? VRound(*value, D) : tav::Decimal(0);
}

// ---- formats ------------------------------------------------------------------------------------

int HelperFormats::GetDotQty(const QString& format)
{
    // Everything behind the point is counted, not just digit marks: "0.000" gives 3, and "0.0%"
    // gives 2.
    const qsizetype dot = format.indexOf(u'.');
    return dot < 0 ? 0 : static_cast<int>(format.size() - dot - 1);
}

tav::RecordSetPtr HelperFormats::GetDateKeyValues()
{
    tav::FieldInfo field;
    field.name = QStringLiteral("kind_name");
    field.type = tav::FieldType::Text;
    field.definedSize = 50;
    auto rs = tav::RecordSet::create({field});
    // Both ends are included, so the set has 31 rows, from today back to 30 days ago.
    for (int i = 0; i <= 30; ++i)
        rs->addRow({FormatDateKey(-i)});
    return rs; // on its last row, as added
}

QString HelperFormats::FormatDateKey(int days)
{
    // written as every date is shown; the server reads the condition's date in this form too
    return HelperToday().addDays(days).toString(QStringLiteral("yyyy/MM/dd"));
}

// The two date kinds are recognised by name, in either case, before the caches are asked. Any
// other kind is taken as a number: 2 decimals give "###,###,##0.00", and a kind the caches do not
// know gives the whole-number pattern.
QString HelperFormats::GetFromatString(const QString& formatType) const
{
    if (formatType.isEmpty())
        return {};
    if (trimBlanks(formatType).compare(u"DTE", Qt::CaseInsensitive) == 0)
        return tav::DateKindPattern;
    if (trimBlanks(formatType).compare(u"DTM", Qt::CaseInsensitive) == 0)
        return tav::DateTimeKindPattern;
    const int n = GetFormatDecimals(formatType);
    if (n == 0)
        return QStringLiteral("###,###,##0");
    return QStringLiteral("###,###,##0.") + QString(n, u'0');
}

// Decides in a fixed order: code and line-number names first, then the format kind, then the field
// name. The first test must stay ahead of the kind, so that "line_no" is not added up even when
// its kind is qty.
HelperFormats::FieldTotal HelperFormats::TotalOf(const QString& dataField, const QString& formatKind)
{
    const QString field = dataField.trimmed().toLower();
    if (field == u"seq" || field == u"line_no" || field.endsWith(u"_no") || field.endsWith(u"_id")
        || field.endsWith(u"_seq") || field.endsWith(u"seq_no") || field.endsWith(u"_line"))
        return FieldTotal::None;
    const QString kind = formatKind.trimmed().toLower();
    if (!kind.isEmpty()) {
        if (kind == u"bal")
            return FieldTotal::Last;
        // Once a kind is given the name has no more say: "sale_price" with kind amt is summed, and
        // "total_amt" with a kind not listed here is not.
        return kind == u"qty" || kind == u"wgt" || kind == u"amt" || kind == u"point" ? FieldTotal::Sum
                                                                                      : FieldTotal::None;
    }
    // A field the dictionary gives no number kind is judged by its name: prices, rates, discounts and
    // the ends of a band are no amounts, and a balance is read at its last row.
    static const QRegularExpression balance(QStringLiteral("(^|_)balance$"));
    if (balance.match(field).hasMatch())
        return FieldTotal::Last;
    // The first group matches a whole last word, the second a first word: "sale_price" and
    // "begin_qty" give None, while "price_qty" matches neither and is summed. Sum is the answer
    // for every name left over.
    static const QRegularExpression noTotal(QStringLiteral(
        "((^|_)(prc|price|rate|discount|dis|begin|end|from|to)$)|(^(begin|end|start|min|max|lower|upper)_)"));
    return noTotal.match(field).hasMatch() ? FieldTotal::None : FieldTotal::Sum;
}

bool HelperFormats::IsSummedField(const QString& dataField, const QString& formatKind)
{
    return TotalOf(dataField, formatKind) == FieldTotal::Sum;
}

// Reads the count of decimals from the remark of the kind's row. A missing row, a Null remark and
// a remark that is no number all give 0, so a caller cannot tell them from a kind without
// decimals.
int HelperFormats::GetFormatDecimals(const QString& formatType) const
{
    const auto remark = caches_.CachedFormatRemark(formatType);
    if (!remark)
        return 0;
    const QString text = remark->isNull() ? QStringLiteral("0") : remark->toString();
    const auto n = tav::Decimal::parse(text);
    if (!n)
        return 0;
    // A fractional count is rounded half to even: "2.5" gives 2 and "3.5" gives 4.
    const long long whole = n->rounded(0, tav::Decimal::Rounding::HalfEven).toInt64();
    // A negative count or one beyond a 16-bit integer shows no decimals.
    return whole < 0 || whole > 32767 ? 0 : static_cast<int>(whole);
}

QString HelperFormats::XMLCodeRepalce(const QString& str)
{
    QString s = str;
    // The ampersand has to go first; replaced later, it would also hit the entities just written
    // and turn "&lt;" into "&amp;lt;".
    s.replace(u'&', QStringLiteral("&amp;"));
    s.replace(u'<', QStringLiteral("&lt;"));
    s.replace(u'>', QStringLiteral("&gt;"));
    s.replace(u'"', QStringLiteral("&quot;"));
    return trimBlanks(s);
}

QString HelperFormats::XmlAttributeText(const QString& str) { return tav::xmlAttributeText(str); }

// ---- our own formatter for display formats -------------------------------------------------------

QString HelperFormats::FormatNumber(const tav::Decimal& value, const QString& format)
{
    // Only the first section of a "positive;negative;zero" format is used.
    const QString f = format.section(u';', 0, 0);
    // Finds the span from the first to the last number mark. What stands before and behind it is
    // literal text, and the span itself is split at its first point into whole and fraction.
    // 1234.5 with "###,##0.00" has one required whole digit, two required decimals and grouping,
    // and comes out as "1,234.50".
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < f.size(); ++i)
        if (isDigitChar(f[i]) || f[i] == u'.' || f[i] == u',') {
            if (first < 0)
                first = i;
            last = i;
        }
    if (first < 0)
        return f; // no digits at all: the format is literal text
    const QString prefix = f.left(first), suffix = f.mid(last + 1);
    const QString body = f.mid(first, last - first + 1);
    const qsizetype dot = body.indexOf(u'.');
    const QString intPart = dot < 0 ? body : body.left(dot);
    const QString fracPart = dot < 0 ? QString() : body.mid(dot + 1);

    const bool grouped = intPart.contains(u',');
    const int minInt = static_cast<int>(intPart.count(u'0'));
    // maxFrac is the number of decimals rounded to; minFrac is the place of the last "0", up to
    // which zeros are kept. "0.0##" gives 3 and 1, so 1.5 is written "1.5" and not "1.500".
    int maxFrac = 0, minFrac = 0;
    for (QChar c : fracPart)
        if (isDigitChar(c)) {
            ++maxFrac;
            if (c == u'0')
                minFrac = maxFrac;
        }

    tav::Decimal v = value;
    // Scaled before rounding, so the decimals of the format count in percent: 0.12345 with "0.0%"
    // becomes 12.345 and then "12.3%".
    if (prefix.contains(u'%') || suffix.contains(u'%'))
        v = v * tav::Decimal(100);
    const tav::Decimal r = v.rounded(maxFrac, tav::Decimal::Rounding::HalfAwayFromZero).withScale(maxFrac);
    // Digits are taken without the sign, since padding and grouping below count characters; the
    // sign is put back from the rounded value.
    QString digits = r.abs().toString();
    QString whole = digits, frac;
    if (const qsizetype p = digits.indexOf(u'.'); p >= 0) {
        whole = digits.left(p);
        frac = digits.mid(p + 1);
    }
    // Without a "0" before the point a lone zero is not shown: 0.5 with "#.00" gives ".50".
    if (whole == u"0" && minInt == 0)
        whole.clear();
    while (whole.size() < minInt)
        whole.prepend(u'0');
    // Grouping follows the padding so that added zeros are grouped too: 7 with "0,000" becomes
    // "0007" and then "0,007". Going from right to left keeps the places still to come unmoved by
    // each insertion.
    if (grouped)
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, u',');
    while (frac.size() > minFrac && frac.endsWith(u'0'))
        frac.chop(1);

    // The minus sign goes behind the prefix, next to the digits: -5 with "(0)" gives "(-5)".
    QString out = prefix;
    if (r.isNegative())
        out += u'-';
    out += whole;
    if (dot >= 0)
        out += u'.' + frac;
    return out + suffix;
}

QString HelperFormats::FormatDate(const QDateTime& value, const QString& format)
{
    // Display formats write months as "mm" and minutes as "nn" (or "mm" right after an hour).
    QString out;
    // Set while the last letter run was an hour, which makes a following "mm" minutes: in
    // "yyyy-mm-dd hh:mm" the first "mm" is the month, the second the minutes.
    bool afterHour = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i].toLower();
        // A run of one letter in either case is one part, and its length chooses between the short
        // and the padded form.
        qsizetype n = 1;
        while (i + n < format.size() && format[i + n].toLower() == c)
            ++n;
        switch (c.unicode()) {
        case 'y':
            out += n >= 3 ? value.toString(QStringLiteral("yyyy")) : value.toString(QStringLiteral("yy"));
            break;
        case 'm':
            out += afterHour ? value.toString(n >= 2 ? QStringLiteral("mm") : QStringLiteral("m"))
                             : value.toString(n >= 2 ? QStringLiteral("MM") : QStringLiteral("M"));
            break;
        case 'd':
            out += value.toString(n >= 2 ? QStringLiteral("dd") : QStringLiteral("d"));
            break;
        case 'h':
            out += value.toString(n >= 2 ? QStringLiteral("HH") : QStringLiteral("H"));
            break;
        case 'n':
            out += value.toString(n >= 2 ? QStringLiteral("mm") : QStringLiteral("m"));
            break;
        case 's':
            out += value.toString(n >= 2 ? QStringLiteral("ss") : QStringLiteral("s"));
            break;
        default:
            // Separators and unknown letters are copied as they stand in the format, in their own
            // case.
            out += format.mid(i, n);
            break;
        }
        // Separators leave the flag alone, so the colon in "hh:mm" does not end the hour; any
        // other letter clears it.
        if (c.isLetter())
            afterHour = c == u'h';
        i += n;
    }
    return out;
}
