#pragma once
// Exact decimal numbers for money, weights and rates: a 128-bit mantissa with a decimal scale.
// Binary floating point never carries money in this program; values from the server arrive as
// text and are parsed here without loss.
//
// A value holds at most 38 digits and 18 decimals. Fraction digits beyond what fits are rounded
// off half away from zero; a result whose whole part needs more than 38 digits is an overflow
// value (isOverflow()), never a wrapped number. An overflow carries through every later operation,
// prints as an empty text, reads as no number through toDecimal(), and is refused by the entry
// controls and grid cells.

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <compare>
#include <optional>

namespace tav {

class Decimal
{
public:
    enum class Rounding { HalfAwayFromZero, HalfEven, TowardZero };
    static constexpr int MaxScale = 18;

    constexpr Decimal() = default;
    Decimal(int v) : m_(v) {}
    Decimal(long v) : m_(v) {}
    Decimal(long long v) : m_(v) {}

    // Accepts an optional sign, digits, an optional point and fraction, and an optional exponent
    // ("12", "-0.50", "+3.", ".5", "1.5E+3"). Blanks around the text are ignored. A number too
    // large to hold gives nullopt like a text that is no number.
    static std::optional<Decimal> parse(QStringView text);
    static std::optional<Decimal> parse(const QString& text) { return parse(QStringView(text)); }
    static std::optional<Decimal> parse(const char* text) { return parse(QString::fromLatin1(text)); }
    // The shortest decimal that prints as the double does with `significant` digits; an overflow
    // for a double beyond 38 digits, zero for infinities and NaN.
    static Decimal fromDouble(double d, int significant = 15);
    // Any mantissa at any scale (a negative one multiplies), brought within the bounds above.
    static Decimal fromMantissa(__int128 mantissa, int scale);
    static Decimal overflow();

    QString toString() const; // empty for an overflow
    double toDouble() const; // NaN for an overflow
    long long toInt64() const; // truncates toward zero; 0 for an overflow
    bool isOverflow() const { return overflow_; }
    int scale() const { return scale_; }
    __int128 mantissa() const { return m_; }
    bool isZero() const { return m_ == 0; }
    bool isNegative() const { return m_ < 0; }

    Decimal rounded(int places, Rounding mode = Rounding::HalfAwayFromZero) const;
    Decimal withScale(int scale, Rounding mode = Rounding::HalfAwayFromZero) const;
    Decimal normalized() const; // trailing fraction zeros removed
    Decimal abs() const { return m_ < 0 ? -*this : *this; }

    Decimal operator-() const;
    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    // Division keeps MaxScale decimals (or `scale`), rounded half away from zero; dividing by zero
    // gives nullopt through divide(), and zero through the operator.
    friend Decimal operator/(const Decimal& a, const Decimal& b);
    static std::optional<Decimal> divide(const Decimal& a, const Decimal& b, int scale = MaxScale);
    Decimal& operator+=(const Decimal& o) { return *this = *this + o; }
    Decimal& operator-=(const Decimal& o) { return *this = *this - o; }
    Decimal& operator*=(const Decimal& o) { return *this = *this * o; }

    // Overflow values equal each other and order above every number.
    friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b)
    {
        const int c = compare(a, b);
        return c < 0 ? std::strong_ordering::less
                     : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
    }

    QVariant toVariant() const;
    static void registerMetaType();

private:
    static int compare(const Decimal& a, const Decimal& b);
    __int128 m_ = 0;
    int scale_ = 0;
    bool overflow_ = false;
};

// A decimal from whatever a record set or a control holds: Decimal, integers, doubles
// (through 15 significant digits), booleans (-1/0) and number texts. Null, empty and anything
// beyond 38 digits (an overflow) give nullopt.
std::optional<Decimal> toDecimal(const QVariant& v);

} // namespace tav

Q_DECLARE_METATYPE(tav::Decimal)
