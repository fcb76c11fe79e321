// hypot: sqrt(x^2 + y^2) without overflow or underflow on the way, within half a unit in
// the last place and a 2^-100 relative part (measured against MPFR; see tests/maths).
//
// Method, for |x|, |y| in [2^-480, 2^480] (others are scaled there by a power of two, or
// settled without arithmetic): the squares exact as double-doubles (each argument split
// by a mask into 26 high bits and the rest; the square of the rest, 54 bits, rounds at
// 2^-103 of the square), their sum s = h + l (h's part exact, two roundings of the low
// parts, 2^-104 of s); r = sqrt(h) rounded, within 1.6 ulp of sqrt(s); then
// sqrt(s) = r + (s - r^2)/(2r) - (s - r^2)^2/(8r^3)..., the last part below 2^-103 r:
//  - s - r^2 = ((h - r1^2) - 2 r1 r2) - r2^2 + l with r = r1 + r2 split as above: the
//    first two differences are exact (h - r1^2 < 2^-24 h on a grid 2^-52 h fine, the next
//    on r1 r2's grid), r2^2 and the last two sums round: within 2^-102 of s;
//  - the correction (s - r^2) (0.5/r), two roundings, within 2^-52 of itself (<= 1.6 ulp).
// In all within 2^-101 of the value before the last rounding. The quotient 0.5/r is formed
// beside r^2, off the chain of dependent operations, and the arguments' signs are left in
// (the squares do not see them), so that no branch depends on the data.
#include <cmath>
#include <cstdint>

#include "maths/double_double.h"
#include "maths/maths.h"

namespace vlx::maths {

using namespace detail;

namespace {

constexpr std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }
constexpr std::uint64_t magnitude_mask = ~(1ULL << 63);

// a^2 as a double-double: a = high + low with high the top 26 bits of a (a mask, no
// arithmetic); high^2 and 2 high low are exact, low^2 rounds (54 bits).
DoubleDouble square(double a) {
    const double high = from_bits(bits_of(a) & ~((1ULL << 27) - 1)), low = a - high;
    const double p = a * a;
    return {p, ((high * high - p) + (high + high) * low) + low * low};
}

// sqrt(x^2 + y^2) for |x|, |y| in [2^-480, 2^480].
[[gnu::always_inline]] inline double hypot_kernel(double x, double y) {
    const DoubleDouble x2 = square(x), y2 = square(y);
    const DoubleDouble s = two_sum(x2.hi, y2.hi);
    const double s_lo = s.lo + (x2.lo + y2.lo);
    const double r = std::sqrt(s.hi);
    const double half_inverse = 0.5 / r;
    const double r_high = from_bits(bits_of(r) & ~((1ULL << 27) - 1)), r_low = r - r_high;
    // s - r^2: h - r_high^2 and the product with 2 r_high taken from it are exact.
    const double excess = (((s.hi - r_high * r_high) - (r_high + r_high) * r_low) - r_low * r_low) + s_lo;
    return r + excess * half_inverse;
}

// Infinities, not-a-numbers, zeros, and magnitudes outside [2^-450, 2^450): b below
// 2^-60 a gives a (b^2 below 2^-120 of a^2), else a and b scaled by a power of two into
// the kernel's range (a result below 2^-1022 then rounds twice).
[[gnu::noinline, gnu::cold]] double hypot_rare(double x, double y) {
    double a = x < 0 ? -x : x, b = y < 0 ? -y : y;
    if (a == INFINITY || b == INFINITY) return INFINITY;  // even with a NaN beside it
    if (a != a || b != b) return x + y;
    if (a < b) {
        const double t = a;
        a = b;
        b = t;
    }
    if (b == 0 || b < a * 0x1p-60) return a;
    if (a > 0x1p400) return hypot_kernel(a * 0x1p-600, b * 0x1p-600) * 0x1p600;
    if (a < 0x1p-400) return hypot_kernel(a * 0x1p700, b * 0x1p700) * 0x1p-700;
    return hypot_kernel(a, b);  // b >= 2^-460
}

}  // namespace

double hypot(double x, double y) {
    constexpr std::uint64_t low = bits(0x1p-450), width = bits(0x1p450) - bits(0x1p-450);
    if (((bits_of(x) & magnitude_mask) - low) < width && ((bits_of(y) & magnitude_mask) - low) < width)
        return hypot_kernel(x, y);
    return hypot_rare(x, y);
}

}  // namespace vlx::maths
