/*
 * Parses, prints, rounds and calculates with exact decimals held as an integer mantissa and a
 * count of decimals. Arithmetic turns its operands into exact::Num, lets the exact functions do
 * the work and comes back through fromNum. Numbers made here pass through fromMantissa, where
 * exact::fit enforces the limits on digits and decimals. An overflow is a flag on a value whose
 * mantissa is zero, so code that reads the mantissa has to look at the flag first.
 */
#include "Decimal.h"

#include "ExactMath.h"

#include <cmath>
#include <limits>

namespace tav {
namespace {

// Scales pass unchanged between the two types, and the exact functions pick powers of ten by them,
// so both limits have to agree.
static_assert(Decimal::MaxScale == exact::MaxScale);

__int128 pow10(int n)
{
    return __int128(exact::Pow10[size_t(n)]);
}

// Divides m by 10^digits (at most 38), rounding as asked.
__int128 shrink(__int128 m, int digits, Decimal::Rounding mode)
{
    if (digits <= 0)
        return m;
    // Integer division truncates toward zero and the remainder takes the sign of m, hence the
    // absolute value below and the step away from zero at the end. Shrinking 25 by one digit gives
    // q = 2 and r = 5, an exact tie: HalfAwayFromZero makes it 3, HalfEven keeps the even 2. For
    // 35 both give 4.
    const __int128 p = pow10(digits);
    __int128 q = m / p;
    const __int128 r = m % p;
    if (r == 0 || mode == Decimal::Rounding::TowardZero)
        return q;
    const __int128 twice = (r < 0 ? -r : r) * 2;
    bool up = false;
    if (twice > p)
        up = true;
    else if (twice == p)
        up = mode == Decimal::Rounding::HalfAwayFromZero || (q % 2 != 0);
    if (up)
        q += (m < 0 ? -1 : 1);
    return q;
}

exact::Num num(const Decimal& d)
{
    return {d.mantissa(), d.scale()};
}

// Any status but Ok becomes an overflow value, so callers that must tell division by zero apart
// have to test for it beforehand.
Decimal fromNum(exact::Status status, const exact::Num& n)
{
    return status == exact::Status::Ok ? Decimal::fromMantissa(n.m, n.s) : Decimal::overflow();
}

} // namespace

Decimal Decimal::overflow()
{
    Decimal d;
    d.overflow_ = true;
    return d;
}

Decimal Decimal::fromMantissa(__int128 mantissa, int scale)
{
    exact::Num n;
    if (exact::fit(mantissa, scale, n) != exact::Status::Ok)
        return overflow();
    Decimal d;
    d.m_ = n.m;
    d.scale_ = n.s;
    return d;
}

// Collects up to 38 significant digits into m and counts the decimals in scale, then lets the
// exponent shift the scale. "1.5E+3" gives m = 15 and scale 1, which the exponent turns into -2,
// and fromMantissa makes 1500 of it.
std::optional<Decimal> Decimal::parse(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool neg = false;
    if (text[i] == u'+' || text[i] == u'-') {
        neg = text[i] == u'-';
        ++i;
    }
    __int128 m = 0;
    int scale = 0;
    int digits = 0;
    bool point = false;
    bool roundUp = false; // the first fraction digit beyond the 38 held is 5 or more
    bool dropping = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isDigit() && c.unicode() < 128) {
            const int digit = c.unicode() - '0';
            if (digits < exact::MaxDigits) {
                m = m * 10 + digit;
                // Leading zeros do not use up the 38 digits, but those after the point still count
                // in the scale: "0.005" gives m = 5, one digit and scale 3.
                if (m != 0)
                    ++digits;
                if (point)
                    ++scale;
            } else if (!point) {
                return std::nullopt; // a whole part beyond 38 digits
            } else if (!dropping) {
                // Only the first digit that no longer fits decides the rounding. Later ones are
                // read past without changing m or scale.
                dropping = true;
                roundUp = digit >= 5;
            }
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    const qsizetype mantissaEnd = i;
    if (mantissaEnd == 0 || (mantissaEnd == 1 && (text[0] == u'+' || text[0] == u'-' || text[0] == u'.')))
        return std::nullopt;
    bool anyDigit = false;
    // Refuses texts such as "+." that have a sign and a point but no digit.
    for (qsizetype k = 0; k < mantissaEnd; ++k)
        anyDigit = anyDigit || text[k].isDigit();
    if (!anyDigit)
        return std::nullopt;
    int exponent = 0;
    if (i < text.size()) {
        if (text[i] != u'e' && text[i] != u'E')
            return std::nullopt;
        bool ok = false;
        exponent = text.mid(i + 1).toInt(&ok);
        // Beyond these a non-zero number is an overflow or rounds to zero anyway.
        if (!ok || exponent > 400 || exponent < -400)
            return std::nullopt;
    }
    if (roundUp)
        ++m; // at most 10^38, which fit() rounds off a further digit for
    scale -= exponent;
    if (neg)
        m = -m;
    const Decimal d = fromMantissa(m, scale);
    if (d.isOverflow())
        return std::nullopt;
    return d;
}

Decimal Decimal::fromDouble(double d, int significant)
{
    if (!std::isfinite(d))
        return {};
    const QString s = QString::number(d, 'g', significant);
    if (const auto parsed = parse(s))
        return *parsed;
    return std::fabs(d) >= 1 ? overflow() : Decimal{};
}

QString Decimal::toString() const
{
    if (overflow_)
        return {};
    __int128 v = m_ < 0 ? -m_ : m_;
    QString digits;
    // The loop body runs at least once, so zero prints as "0".
    do {
        digits.prepend(QChar(char('0' + int(v % 10))));
        v /= 10;
    } while (v != 0);
    if (scale_ > 0) {
        // Pads until a digit stands before the point: mantissa 5 at scale 2 goes from "5" to "005"
        // and then "0.05".
        while (digits.size() <= scale_)
            digits.prepend(u'0');
        digits.insert(digits.size() - scale_, u'.');
    }
    if (m_ < 0)
        digits.prepend(u'-');
    return digits;
}

double Decimal::toDouble() const
{
    return overflow_ ? std::numeric_limits<double>::quiet_NaN() : toString().toDouble();
}

long long Decimal::toInt64() const
{
    // An overflow has mantissa 0 and scale 0, so it gives 0 here without a test. Whole parts
    // outside the 64-bit range are clamped to its nearest end.
    const __int128 whole = m_ / pow10(scale_);
    if (whole > std::numeric_limits<long long>::max() || whole < std::numeric_limits<long long>::min())
        return whole < 0 ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    return static_cast<long long>(whole);
}

// Only ever removes decimals: 1.5 rounded to 3 places stays 1.5, while withScale(3) gives 1.500.
// With 1.005 and 2 places, one digit is dropped from 1005 and the tie gives 1.01.
Decimal Decimal::rounded(int places, Rounding mode) const
{
    if (places < 0)
        places = 0;
    if (overflow_ || places >= scale_)
        return *this;
    return fromMantissa(shrink(m_, scale_ - places, mode), places);
}

Decimal Decimal::withScale(int scale, Rounding mode) const
{
    scale = std::clamp(scale, 0, MaxScale);
    if (overflow_ || scale < scale_)
        return rounded(scale, mode);
    // More decimals must not cost whole digits: beyond 38 digits it is an overflow.
    __int128 m;
    // The limit is tested here because fromMantissa would otherwise make room by rounding off the
    // decimals just asked for.
    if (__builtin_mul_overflow(m_, pow10(scale - scale_), &m) || exact::magnitude(m) >= exact::Limit)
        return overflow();
    return fromMantissa(m, scale);
}

Decimal Decimal::normalized() const
{
    if (overflow_)
        return *this;
    // Zeros of the whole part stay: 12.500 becomes 12.5, but 100 remains 100.
    const exact::Num n = exact::normalized(num(*this));
    return fromMantissa(n.m, n.s);
}

Decimal Decimal::operator-() const
{
    return overflow_ ? *this : fromMantissa(-m_, scale_);
}

Decimal operator+(const Decimal& a, const Decimal& b)
{
    if (a.isOverflow() || b.isOverflow())
        return Decimal::overflow();
    // The sum takes the larger scale of the two: 1.50 + 2.5 is 4.00.
    exact::Num r;
    const exact::Status status = exact::add(num(a), num(b), r);
    return fromNum(status, r);
}

Decimal operator-(const Decimal& a, const Decimal& b)
{
    return a + -b;
}

Decimal operator*(const Decimal& a, const Decimal& b)
{
    if (a.isOverflow() || b.isOverflow())
        return Decimal::overflow();
    exact::Num r;
    // Decimals add up in a product, so trailing zeros are removed first: 2.50 * 4.00 is worked out
    // as 2.5 * 4 and gives 10.0 instead of 10.0000.
    const exact::Status status = exact::mul(num(a.normalized()), num(b.normalized()), r);
    return fromNum(status, r);
}

std::optional<Decimal> Decimal::divide(const Decimal& a, const Decimal& b, int scale)
{
    // Overflow is tested before zero, so an overflow divided by zero stays an overflow. nullopt
    // means division by zero alone; a quotient too large to hold comes back as an overflow value.
    if (a.isOverflow() || b.isOverflow())
        return overflow();
    if (b.isZero())
        return std::nullopt;
    exact::Num r;
    const exact::Status status = exact::div(num(a.normalized()), num(b.normalized()), r, scale);
    return fromNum(status, r);
}

Decimal operator/(const Decimal& a, const Decimal& b)
{
    return Decimal::divide(a, b).value_or(Decimal{});
}

int Decimal::compare(const Decimal& a, const Decimal& b)
{
    // The flags subtract to 0 when both are set, 1 when only a is and -1 when only b is.
    if (a.overflow_ || b.overflow_)
        return int(a.overflow_) - int(b.overflow_);
    return exact::compare(num(a), num(b));
}

void Decimal::registerMetaType()
{
    // The initializer of a local static runs once, even with several threads, so the converters
    // are registered a single time however often this is called.
    static const bool done = [] {
        QMetaType::registerConverter<Decimal, QString>(&Decimal::toString);
        QMetaType::registerConverter<Decimal, double>(&Decimal::toDouble);
        QMetaType::registerConverter<Decimal, qlonglong>([](const Decimal& d) { return qlonglong(d.toInt64()); });
        QMetaType::registerConverter<Decimal, int>([](const Decimal& d) { return int(d.toInt64()); });
        QMetaType::registerConverter<Decimal, bool>([](const Decimal& d) { return !d.isZero(); });
        return true;
    }();
    Q_UNUSED(done);
}

QVariant Decimal::toVariant() const
{
    // Registering first makes sure that QVariant can turn the stored value into text or numbers.
    registerMetaType();
    return QVariant::fromValue(*this);
}

std::optional<Decimal> toDecimal(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return Decimal(v.toBool() ? -1 : 0);
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
    case QMetaType::Long:
        return Decimal(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return Decimal(static_cast<long long>(v.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return Decimal::fromDouble(v.toDouble());
    default:
        break;
    }
    if (v.metaType() == QMetaType::fromType<Decimal>()) {
        const Decimal d = v.value<Decimal>();
        return d.isOverflow() ? std::nullopt : std::optional<Decimal>(d);
    }
    // Types not handled above, texts among them, are read through their string form, so an empty
    // or non-numeric one gives nullopt.
    return Decimal::parse(v.toString());
}

} // namespace tav
