#include "Decimal.h"

#include <cmath>

namespace tav {
namespace {

__int128 pow10(int n)
{
    __int128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

// Divides m by 10^digits, rounding as asked.
__int128 shrink(__int128 m, int digits, Decimal::Rounding mode)
{
    if (digits <= 0)
        return m;
    if (digits > 38)
        return 0;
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

void align(const Decimal& a, const Decimal& b, __int128& ma, __int128& mb, int& scale)
{
    scale = std::max(a.scale(), b.scale());
    ma = a.mantissa() * pow10(scale - a.scale());
    mb = b.mantissa() * pow10(scale - b.scale());
}

} // namespace

Decimal Decimal::fromMantissa(__int128 mantissa, int scale)
{
    Decimal d;
    d.m_ = mantissa;
    d.scale_ = scale;
    if (scale > MaxScale) {
        d.m_ = shrink(mantissa, scale - MaxScale, Rounding::HalfAwayFromZero);
        d.scale_ = MaxScale;
    } else if (scale < 0) {
        d.m_ = mantissa * pow10(-scale);
        d.scale_ = 0;
    }
    return d;
}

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
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isDigit() && c.unicode() < 128) {
            if (digits < 36) {
                m = m * 10 + (c.unicode() - '0');
                if (m != 0)
                    ++digits;
                if (point)
                    ++scale;
            } else if (!point) {
                return std::nullopt; // too large to hold exactly
            }
            // further fraction digits beyond 36 significant ones are dropped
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
        if (!ok || exponent > 30 || exponent < -30)
            return std::nullopt;
    }
    scale -= exponent;
    if (neg)
        m = -m;
    Decimal d = fromMantissa(m, scale);
    return d;
}

Decimal Decimal::fromDouble(double d, int significant)
{
    if (!std::isfinite(d))
        return {};
    const QString s = QString::number(d, 'g', significant);
    return parse(s).value_or(Decimal{});
}

QString Decimal::toString() const
{
    __int128 v = m_ < 0 ? -m_ : m_;
    QString digits;
    do {
        digits.prepend(QChar(char('0' + int(v % 10))));
        v /= 10;
    } while (v != 0);
    if (scale_ > 0) {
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
    return toString().toDouble();
}

long long Decimal::toInt64() const
{
    return static_cast<long long>(m_ / pow10(scale_));
}

Decimal Decimal::rounded(int places, Rounding mode) const
{
    if (places < 0)
        places = 0;
    if (places >= scale_)
        return *this;
    return fromMantissa(shrink(m_, scale_ - places, mode), places);
}

Decimal Decimal::withScale(int scale, Rounding mode) const
{
    scale = std::clamp(scale, 0, MaxScale);
    if (scale >= scale_)
        return fromMantissa(m_ * pow10(scale - scale_), scale);
    return rounded(scale, mode);
}

Decimal Decimal::normalized() const
{
    Decimal d = *this;
    while (d.scale_ > 0 && d.m_ % 10 == 0) {
        d.m_ /= 10;
        --d.scale_;
    }
    return d;
}

Decimal operator+(const Decimal& a, const Decimal& b)
{
    __int128 ma, mb;
    int s;
    align(a, b, ma, mb, s);
    return Decimal::fromMantissa(ma + mb, s);
}

Decimal operator-(const Decimal& a, const Decimal& b)
{
    __int128 ma, mb;
    int s;
    align(a, b, ma, mb, s);
    return Decimal::fromMantissa(ma - mb, s);
}

Decimal operator*(const Decimal& a, const Decimal& b)
{
    // Keep the product within the mantissa: drop fraction digits beyond MaxScale first.
    Decimal x = a.normalized(), y = b.normalized();
    return Decimal::fromMantissa(x.mantissa() * y.mantissa(), x.scale() + y.scale());
}

std::optional<Decimal> Decimal::divide(const Decimal& a, const Decimal& b, int scale)
{
    if (b.isZero())
        return std::nullopt;
    const Decimal x = a.normalized(), y = b.normalized();
    scale = std::clamp(scale, 0, MaxScale);
    // result = x.m * 10^(scale + 1 + y.s - x.s) / y.m, then rounded off the extra digit
    int shift = scale + 1 + y.scale() - x.scale();
    __int128 num = x.mantissa();
    int extra = 0;
    while (shift > 0) {
        const __int128 limit = (__int128(1) << 120) / 10;
        if (num > limit || num < -limit) {
            extra = shift;
            break;
        }
        num *= 10;
        --shift;
    }
    __int128 q = num / y.mantissa();
    if (shift < 0)
        q = shrink(q, -shift, Rounding::TowardZero);
    int resultScale = scale + 1 - extra;
    const __int128 r = q % 10;
    q /= 10;
    if (r >= 5 || r <= -5)
        q += (q < 0 || (q == 0 && r < 0)) ? -1 : 1;
    return fromMantissa(q, resultScale - 1);
}

Decimal operator/(const Decimal& a, const Decimal& b)
{
    return Decimal::divide(a, b).value_or(Decimal{});
}

int Decimal::compare(const Decimal& a, const Decimal& b)
{
    __int128 ma, mb;
    int s;
    align(a, b, ma, mb, s);
    return ma < mb ? -1 : (ma > mb ? 1 : 0);
}

void Decimal::registerMetaType()
{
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
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>();
    return Decimal::parse(v.toString());
}

} // namespace tav
