#pragma once
// How a goods type's stock management code is read everywhere in the program. The codes and their
// names are server data; the client only ever tests these bits and whole values.
//   bit 1: kept by weight (the weight is the amount that may not be zero; pickers ask a weight, quantity 0)
//   bit 4: a single piece with its own serial (quantity always 1, never twice in one document)
//   neither bit: kept by quantity (an empty quantity becomes 1)
//   whole value 3: metal material, the only code taken as trade-in metal
//   whole value 2: a sale return of this code takes both quantity and weight
//   whole values 0, 2, 3: the codes the back-from-factory bill accepts from its serial input
// A code with bits 1 and 4 (5) is a single piece wherever bit 4 is tested first.

#include <QString>
#include <QVariant>
#include <optional>

namespace StockManage {

// The code of a cell or field value; empty or non-numeric text gives no code. A numeric cell
// arrives with the scale of its column ("4.0000"), which is still the whole code 4; a fraction
// other than zero is no code.
inline std::optional<int> Code(const QString& text)
{
    QString t = text.trimmed();
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        for (qsizetype i = point + 1; i < t.size(); ++i) {
            if (t.at(i) != QLatin1Char('0'))
                return std::nullopt;
        }
        t.truncate(point);
    }
    bool ok = false;
    const int code = t.toInt(&ok);
    return ok ? std::optional<int>(code) : std::nullopt;
}

inline std::optional<int> Code(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return Code(value.toString());
}

inline bool ByWeight(int code) { return (code & 1) != 0; }
inline bool SinglePiece(int code) { return (code & 4) != 0; }
inline bool ByQuantity(int code) { return !ByWeight(code) && !SinglePiece(code); }
inline bool IsMetalMaterial(int code) { return code == 3; }
inline bool ReturnTakesQtyAndWeight(int code) { return code == 2; }
inline bool FactoryReturnAccepts(int code) { return code == 0 || code == 2 || code == 3; }

// Text forms: an empty or non-numeric code satisfies no test.
inline bool ByWeight(const QString& code) { const auto c = Code(code); return c && ByWeight(*c); }
inline bool SinglePiece(const QString& code) { const auto c = Code(code); return c && SinglePiece(*c); }
inline bool ByQuantity(const QString& code) { const auto c = Code(code); return c && ByQuantity(*c); }
inline bool IsMetalMaterial(const QString& code) { const auto c = Code(code); return c && IsMetalMaterial(*c); }
inline bool ReturnTakesQtyAndWeight(const QString& code)
{
    const auto c = Code(code);
    return c && ReturnTakesQtyAndWeight(*c);
}
inline bool FactoryReturnAccepts(const QString& code) { const auto c = Code(code); return c && FactoryReturnAccepts(*c); }

} // namespace StockManage
