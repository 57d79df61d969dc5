#include "ExactMath.h"

#include <algorithm>

namespace tav::exact {
namespace {

// ---- 256-bit magnitudes, for the few results whose intermediate product or quotient is wider
//      than 128 bits (the exact value is kept until it is rounded back to 38 digits).

struct U256
{
    uint64_t w[4] = {0, 0, 0, 0}; // least significant first
};

U256 wide(u128 v)
{
    U256 r;
    r.w[0] = uint64_t(v);
    r.w[1] = uint64_t(v >> 64);
    return r;
}

bool fits128(const U256& a) { return a.w[2] == 0 && a.w[3] == 0; }
u128 narrow(const U256& a) { return (u128(a.w[1]) << 64) | a.w[0]; }

U256 mulWide(u128 a, u128 b)
{
    const uint64_t a0 = uint64_t(a), a1 = uint64_t(a >> 64), b0 = uint64_t(b), b1 = uint64_t(b >> 64);
    const u128 p00 = u128(a0) * b0, p01 = u128(a0) * b1, p10 = u128(a1) * b0, p11 = u128(a1) * b1;
    U256 r;
    r.w[0] = uint64_t(p00);
    const u128 mid = (p00 >> 64) + uint64_t(p01) + uint64_t(p10);
    r.w[1] = uint64_t(mid);
    const u128 high = (mid >> 64) + (p01 >> 64) + (p10 >> 64) + uint64_t(p11);
    r.w[2] = uint64_t(high);
    r.w[3] = uint64_t((high >> 64) + (p11 >> 64));
    return r;
}

U256 addWide(const U256& a, const U256& b)
{
    U256 r;
    u128 carry = 0;
    for (int i = 0; i < 4; ++i) {
        const u128 t = u128(a.w[i]) + b.w[i] + carry;
        r.w[i] = uint64_t(t);
        carry = t >> 64;
    }
    return r;
}

// a - b for a >= b
U256 subWide(const U256& a, const U256& b)
{
    U256 r;
    uint64_t borrow = 0;
    for (int i = 0; i < 4; ++i) {
        const uint64_t x = a.w[i], y = b.w[i];
        r.w[i] = x - y - borrow;
        borrow = (x < y || (x == y && borrow)) ? 1 : 0;
    }
    return r;
}

int cmpWide(const U256& a, const U256& b)
{
    for (int i = 3; i >= 0; --i)
        if (a.w[i] != b.w[i])
            return a.w[i] < b.w[i] ? -1 : 1;
    return 0;
}

void incrementWide(U256& a)
{
    for (auto& w : a.w)
        if (++w != 0)
            break;
}

// Divides in place; gives the remainder.
uint64_t divSmall(U256& a, uint64_t d)
{
    u128 rem = 0;
    for (int i = 3; i >= 0; --i) {
        const u128 cur = (rem << 64) | a.w[i];
        a.w[i] = uint64_t(cur / d);
        rem = cur % d;
    }
    return uint64_t(rem);
}

// Long division by a divisor below 2^127 (every magnitude here is below 10^38).
U256 divWide(const U256& n, u128 d, u128& rem)
{
    U256 q;
    u128 r = 0;
    for (int bit = 255; bit >= 0; --bit) {
        r = (r << 1) | ((n.w[bit / 64] >> (bit % 64)) & 1);
        if (r >= d) {
            r -= d;
            q.w[bit / 64] |= uint64_t(1) << (bit % 64);
        }
    }
    rem = r;
    return q;
}

// Drops `digits` (>= 1) decimal digits, half away from zero: only the first dropped digit decides.
void dropDigits(U256& a, int digits)
{
    int truncate = digits - 1;
    while (truncate > 0) {
        const int step = std::min(truncate, 19);
        divSmall(a, uint64_t(Pow10[step]));
        truncate -= step;
    }
    if (divSmall(a, 10) >= 5)
        incrementWide(a);
}

// Brings a signed magnitude at some scale into the bounds of Num, rounding off fraction digits
// as needed; Overflow when even the whole part has more than 38 digits.
Status make(bool negative, const U256& mag, int scale, Num& out)
{
    if (scale <= MaxScale && fits128(mag) && narrow(mag) < Limit) {
        const i128 m = i128(narrow(mag));
        out = {negative ? -m : m, scale};
        return Status::Ok;
    }
    for (int drop = std::max(1, scale - MaxScale); drop <= scale; ++drop) {
        U256 t = mag;
        dropDigits(t, drop);
        if (fits128(t) && narrow(t) < Limit) {
            const i128 m = i128(narrow(t));
            out = {negative ? -m : m, scale - drop};
            return Status::Ok;
        }
    }
    return Status::Overflow;
}

} // namespace

Status fit(i128 m, int scale, Num& out)
{
    U256 mag = wide(magnitude(m));
    if (scale < 0) {
        if (m == 0) {
            out = {};
            return Status::Ok;
        }
        if (-scale > MaxDigits)
            return Status::Overflow;
        mag = mulWide(magnitude(m), Pow10[-scale]);
        scale = 0;
    }
    return make(m < 0, mag, scale, out);
}

Status add(Num a, Num b, Num& out)
{
    const int s = std::max(a.s, b.s);
    i128 x, y, sum;
    if (!__builtin_mul_overflow(a.m, i128(Pow10[s - a.s]), &x) && !__builtin_mul_overflow(b.m, i128(Pow10[s - b.s]), &y)
        && !__builtin_add_overflow(x, y, &sum))
        return make(sum < 0, wide(magnitude(sum)), s, out);
    const U256 X = mulWide(magnitude(a.m), Pow10[s - a.s]);
    const U256 Y = mulWide(magnitude(b.m), Pow10[s - b.s]);
    const bool na = a.m < 0, nb = b.m < 0;
    if (na == nb)
        return make(na, addWide(X, Y), s, out);
    return cmpWide(X, Y) >= 0 ? make(na, subWide(X, Y), s, out) : make(nb, subWide(Y, X), s, out);
}

Status sub(Num a, Num b, Num& out)
{
    b.m = -b.m;
    return add(a, b, out);
}

Status mul(Num a, Num b, Num& out)
{
    const int s = a.s + b.s;
    i128 p;
    if (s <= MaxScale && !__builtin_mul_overflow(a.m, b.m, &p) && magnitude(p) < Limit) {
        out = {p, s};
        return Status::Ok;
    }
    return make((a.m < 0) != (b.m < 0), mulWide(magnitude(a.m), magnitude(b.m)), s, out);
}

Status div(Num a, Num b, Num& out, int scale)
{
    if (b.m == 0)
        return Status::DivByZero;
    scale = std::clamp(scale, 0, MaxScale);
    const u128 d = magnitude(b.m);
    // The quotient at MaxScale decimals, truncated; the rounding to `scale` follows from its
    // remainder (at MaxScale) or from the first digit dropped (below it).
    const U256 n = mulWide(magnitude(a.m), Pow10[MaxScale + b.s - a.s]);
    U256 q;
    u128 r;
    if (fits128(n)) {
        q = wide(narrow(n) / d);
        r = narrow(n) % d;
    } else {
        q = divWide(n, d, r);
    }
    if (scale == MaxScale) {
        if (r >= d - r)
            incrementWide(q);
    } else {
        dropDigits(q, MaxScale - scale);
    }
    return make((a.m < 0) != (b.m < 0), q, scale, out);
}

int compare(const Num& a, const Num& b)
{
    const int s = std::max(a.s, b.s);
    i128 x, y;
    const bool ox = __builtin_mul_overflow(a.m, i128(Pow10[s - a.s]), &x);
    const bool oy = __builtin_mul_overflow(b.m, i128(Pow10[s - b.s]), &y);
    // Only the operand with the smaller scale is scaled up; if it leaves 128 bits, it is the larger
    // in magnitude and its sign decides.
    if (ox)
        return a.m < 0 ? -1 : 1;
    if (oy)
        return b.m < 0 ? 1 : -1;
    return x < y ? -1 : (x > y ? 1 : 0);
}

Num normalized(Num a)
{
    while (a.s > 0 && a.m % 10 == 0) {
        a.m /= 10;
        --a.s;
    }
    return a;
}

} // namespace tav::exact
