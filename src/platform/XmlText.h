#pragma once

#include <QString>

namespace tav {

// A value as it may stand between the double quotes of an XML attribute: & < > " escaped, and line
// breaks as character references (an XML parser turns literal ones into blanks).
QString xmlAttributeText(const QString& value);

} // namespace tav
