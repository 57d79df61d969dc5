/*
 * Turns record-set values into numbers, dates and text, and reads or writes the text of entry
 * widgets. The value readers ask isNullValue first, so an invalid or null variant comes out as
 * nullopt or empty text and is never mistaken for zero. Number texts start from a normalized
 * decimal, which headerNumberText then limits in length and signs. Nothing is kept between calls,
 * so the functions can be used in any order.
 */
#include "FormBindingPrivate.h"

#include "BoundText.h"
#include "ValueFormats.h"

namespace formbinding {

QString plainNumberText(const tav::Decimal& value)
{
    return value.normalized().toString();
}

QString headerNumberText(const tav::Decimal& value)
{
    // At most 15 significant digits: the leading zeros of a fraction do not count.
    tav::Decimal v = value.normalized();
    const QString digits = v.abs().toString();
    const qsizetype point = digits.indexOf(u'.');
    const QString intPart = point < 0 ? digits : digits.left(point);
    const QString fracPart = point < 0 ? QString() : digits.mid(point + 1);
    // A lone "0" before the point is no significant digit and counts as none, while 12.5 counts
    // two.
    int intDigits = intPart == QLatin1String("0") ? 0 : int(intPart.size());
    int leadingZeros = 0;
    if (intDigits == 0) {
        while (leadingZeros < fracPart.size() && fracPart[leadingZeros] == u'0')
            ++leadingZeros;
    }
    // Places kept after the point: 12.5 has two integer digits and leaves 13; 0.00123 has two
    // leading zeros and gets 17, which still holds 15 significant digits. From 15 integer digits
    // on the fraction is rounded away, but the integer part is not shortened.
    const int allowed = intDigits >= 15 ? 0 : (intDigits > 0 ? 15 - intDigits : leadingZeros + 15);
    if (fracPart.size() > allowed)
        v = v.rounded(allowed).normalized();

    // The sign is set aside so that the "0" is dropped alike for both signs: -0.25 gives "0.25",
    // then ".25", then "-.25".
    QString text = v.abs().toString();
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    return (v.isNegative() ? QStringLiteral("-") : QStringLiteral(" ")) + text;
}

bool isNullValue(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

std::optional<tav::Decimal> numberOf(const QVariant& v)
{
    if (isNullValue(v))
        return std::nullopt;
    if (v.metaType().id() == QMetaType::QString) {
        // Grouping commas go before parsing, so "1,234.5" reads as 1234.5; blank text is no number
        // rather than zero.
        QString t = tav::trimSpaces(v.toString());
        t.remove(u',');
        return t.isEmpty() ? std::nullopt : tav::Decimal::parse(t);
    }
    return tav::toDecimal(v);
}

std::optional<QDateTime> dateTimeOf(const QVariant& v)
{
    if (isNullValue(v))
        return std::nullopt;
    switch (v.metaType().id()) {
    case QMetaType::QDateTime: return v.toDateTime();
    case QMetaType::QDate: return QDateTime(v.toDate(), QTime(0, 0));
    default: break;
    }
    const QString t = v.toString().trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The whole text must match a form, so a date without a time fails here and gets midnight from
    // the second loop.
    for (const char* form : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy/M/d H:mm:ss", "yyyy-MM-dd HH:mm"}) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(form));
        if (dt.isValid())
            return dt;
    }
    for (const char* form : {"yyyy-MM-dd", "yyyy/M/d"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(form));
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
    }
    return std::nullopt;
}

QString textOf(const QVariant& v)
{
    if (isNullValue(v))
        return {};
    // A number that cannot be converted falls through to the general cell text.
    if (v.metaType() == QMetaType::fromType<tav::Decimal>() || v.metaType().id() == QMetaType::Double) {
        if (const auto d = tav::toDecimal(v))
            return plainNumberText(*d);
    }
    return tav::cellText(v);
}

std::optional<QString> entryText(const QWidget* w)
{
    if (const auto* memo = dynamic_cast<const tav::BoundMemo*>(w))
        return memo->text();
    if (const auto* line = dynamic_cast<const QLineEdit*>(w))
        return line->text();
    return std::nullopt;
}

bool setEntryText(QWidget* w, const QString& text)
{
    if (auto* memo = dynamic_cast<tav::BoundMemo*>(w)) {
        memo->setText(text);
        return true;
    }
    if (auto* line = dynamic_cast<QLineEdit*>(w)) {
        line->setText(text);
        return true;
    }
    return false;
}

QVector<tav::ControlEntry> containerControls(QWidget* window, const QString& containerName)
{
    QVector<tav::ControlEntry> out;
    // The window itself does not count as a container, so its direct children stay out even when
    // its own name equals containerName.
    for (const tav::ControlEntry& e : tav::boundControls(window)) {
        if (e.container && e.container != window && e.container->objectName() == containerName)
            out.push_back(e);
    }
    return out;
}

QString gridResultName(const QWidget* grid)
{
    // A name of four characters or fewer gives an empty result name.
    return grid ? grid->objectName().mid(4) : QString();
}

} // namespace formbinding
