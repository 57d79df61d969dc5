#pragma once
// The one way the program shows dates, the field dictionary's date kinds (DTE, DTM), in the notation of
// the definitions ("m" the month, "nn" the minute): bills, grids, lists, date boxes, paper and messages
// alike.

#include <QString>

namespace tav {

inline const QString DateKindPattern = QStringLiteral("yyyy/mm/dd");
inline const QString DateTimeKindPattern = QStringLiteral("yyyy/mm/dd hh:nn:ss");

} // namespace tav
