#pragma once
// Exact decimal numbers for money, weights and rates: a 128-bit mantissa with a decimal scale.
// Binary floating point never carries money in this program; values from the server arrive as
// text and are parsed here without loss.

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
    // ("12", "-0.50", "+3.", ".5", "1.5E+3"). Blanks around the text are ignored.
    static std::optional<Decimal> parse(QStringView text);
    static std::optional<Decimal> parse(const QString& text) { return parse(QStringView(text)); }
    static std::optional<Decimal> parse(const char* text) { return parse(QString::fromLatin1(text)); }
    // The shortest decimal that prints as the double does with `significant` digits.
    static Decimal fromDouble(double d, int significant = 15);
    static Decimal fromMantissa(__int128 mantissa, int scale);

    QString toString() const;
    double toDouble() const;
    long long toInt64() const; // truncates toward zero
    int scale() const { return scale_; }
    __int128 mantissa() const { return m_; }
    bool isZero() const { return m_ == 0; }
    bool isNegative() const { return m_ < 0; }

    Decimal rounded(int places, Rounding mode = Rounding::HalfAwayFromZero) const;
    Decimal withScale(int scale, Rounding mode = Rounding::HalfAwayFromZero) const;
    Decimal normalized() const; // trailing fraction zeros removed
    Decimal abs() const { return m_ < 0 ? fromMantissa(-m_, scale_) : *this; }

    Decimal operator-() const { return fromMantissa(-m_, scale_); }
    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    // Division keeps MaxScale decimals, rounded half away from zero; dividing by zero gives
    // nullopt through divide(), and zero through the operator.
    friend Decimal operator/(const Decimal& a, const Decimal& b);
    static std::optional<Decimal> divide(const Decimal& a, const Decimal& b, int scale = MaxScale);
    Decimal& operator+=(const Decimal& o) { return *this = *this + o; }
    Decimal& operator-=(const Decimal& o) { return *this = *this - o; }
    Decimal& operator*=(const Decimal& o) { return *this = *this * o; }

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
};

// A decimal from whatever a record set or a control holds: Decimal, integers, doubles
// (through 15 significant digits), booleans (-1/0) and number texts. Null and empty give nullopt.
std::optional<Decimal> toDecimal(const QVariant& v);

} // namespace tav

Q_DECLARE_METATYPE(tav::Decimal)
