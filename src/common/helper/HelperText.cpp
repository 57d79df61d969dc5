/*
 * Turns one variant into text by its type, with nulls sorted out first so that a null flag or
 * number does not read as "False" or "0".
 */
#include "HelperText.h"

#include "Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

QString HelperValueText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    // Decimal is no built-in meta type with a constant id, so it cannot be a case label below.
    if (v.metaType() == QMetaType::fromType<tav::Decimal>())
        return v.value<tav::Decimal>().toString();
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3".
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray().toHex());
    default:
        return v.toString();
    }
}
