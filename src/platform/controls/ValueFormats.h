#pragma once
// How the controls show values: number formats in the notation of the window definitions and the
// field dictionary ("###,###,##0.00"), date patterns as the definitions write them ("yyyy/mm/dd"),
// and the text of a record-set value in a list.

#include "DatePatterns.h"
#include "Decimal.h"

#include <QString>
#include <QVariant>

namespace tav {

// "0" a digit always shown, "#" a digit shown only when significant, "," thousands grouping, "." the
// decimal point; the value is rounded half away from zero to the digits after the point. Characters
// before the first and after the last placeholder are kept as they stand. An empty pattern gives the
// plain number.
QString formatNumber(const Decimal& value, const QString& pattern);
// Digits after the point of a number pattern; 0 when it has none.
int patternDecimals(const QString& pattern);

// A date pattern of the definitions ("yyyy/mm/dd", "yyyy-mm-dd hh:nn:ss") as a Qt pattern. Letter case
// is ignored; "m" is the minute right after an hour or right before seconds and the month elsewhere;
// "n" is the minute. Other characters stand for themselves ("/" is written as "/").
QString qtDateTimePattern(const QString& pattern);


// A record-set value as a list shows it: numbers plain or in numberFormat, dates in the date kind's
// pattern (the date and time pattern when they carry a time), Null as the empty text.
QString cellText(const QVariant& value, const QString& numberFormat = {});

// Leading and trailing space characters removed; tabs and other blanks stay.
QString trimSpaces(const QString& text);

} // namespace tav
