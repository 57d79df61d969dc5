#pragma once
// Checked arithmetic on exact decimals m / 10^s (0 <= s <= MaxScale, |m| < 10^38), the one core
// under tav::Decimal and the formula evaluator. Every operation checks its bounds: a result whose
// whole part needs more than 38 digits is an overflow, never a wrapped number; fraction digits
// beyond what fits are rounded off half away from zero. Intermediate products and quotients wider
// than 128 bits are carried exactly in 256 bits until they are rounded back.

#include <array>
#include <cstdint>

namespace tav::exact {

using i128 = __int128;
using u128 = unsigned __int128;

constexpr int MaxScale = 18;
constexpr int MaxDigits = 38;

constexpr std::array<u128, 39> makePow10()
{
    std::array<u128, 39> p{};
    u128 v = 1;
    for (auto& x : p) {
        x = v;
        v *= 10;
    }
    return p;
}
inline constexpr auto Pow10 = makePow10();
inline constexpr u128 Limit = Pow10[MaxDigits];

struct Num
{
    i128 m = 0;
    int s = 0;
};

enum class Status { Ok, Overflow, DivByZero };

inline u128 magnitude(i128 m) { return m < 0 ? u128(0) - u128(m) : u128(m); }

// Brings any mantissa at any scale (a negative scale multiplies) into the bounds above.
Status fit(i128 m, int scale, Num& out);
Status add(Num a, Num b, Num& out);
Status sub(Num a, Num b, Num& out);
Status mul(Num a, Num b, Num& out);
// The quotient with `scale` decimals (0 to MaxScale), rounded half away from zero.
Status div(Num a, Num b, Num& out, int scale = MaxScale);
// Never overflows: operands are compared at their common scale in 256 bits where needed.
int compare(const Num& a, const Num& b);
Num normalized(Num a); // trailing fraction zeros removed

} // namespace tav::exact
