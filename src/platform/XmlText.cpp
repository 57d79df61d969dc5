/*
 * Escapes a text for an XML attribute in a single pass, so the ampersand of an escape just written
 * is not escaped again: a&b becomes a&amp;b.
 */
#include "XmlText.h"

namespace tav {

QString xmlAttributeText(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        case '\r': out += QStringLiteral("&#13;"); break;
        case '\n': out += QStringLiteral("&#10;"); break;
        default: out += c;
        }
    }
    return out;
}

} // namespace tav
