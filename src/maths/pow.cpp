// pow, correctly rounded: exp(y log|x|), first for x > 0 and moderate y with log x to
// 2^-69 and exp to 2^-66.9 in double arithmetic (log_for_pow, exp_fast); where its rounding
// test fails, and for every other argument, with log|x| to 2^-78 and exp to 2^-76
// (log_core_accurate, exp_core); the slow path (which also settles the exact cases) where
// that test fails too.
//
// Error bound of the first attempt: log x = L (1 + d), |d| <= 2^-69 (log_core.h); z = y L
// as zh + zl = y L_hi exactly (two_product) + y L_lo rounded, and their sum rounded: both
// below 2^-104 |z|. So z is known to within 2^-68.99 |z|, an error that exp turns into a
// relative one of the same size (|z| <= 708), on top of exp_fast's own bound: the test
// takes exp_fast_error + 0x1.01p-69 |zh|.
//
// Error bound of the second: log|x| = L (1 + d), |d| < 2^-78; z = y L as zh + zl with a
// rounding below 2^-104 |z|; so z is known to within |z| 2^-77.9, an error that exp turns
// into a relative one of the same size, on top of exp's own 2^-76. The rounding test takes
// 2^-76 (1 + |z|) (|z| < 746 where the result neither overflows nor underflows).
#include <cmath>

#include "maths/exp_core.h"
#include "maths/log_core.h"
#include "maths/maths.h"
#include "maths/slow_path.h"

namespace vlx::maths::VLX_MATHS_VARIANT {

using namespace detail;

namespace {

// 0 when y is not an integer, 1 when it is an odd one, 2 when an even one.
int integer_kind(double y) {
    const std::uint64_t b = bits_of(y);
    const int e = static_cast<int>((b >> 52) & 0x7ff) - 1023;
    if (e < 0) return y == 0 ? 2 : 0;
    if (e > 52) return 2;
    const std::uint64_t fraction_bits = (std::uint64_t{1} << (52 - e)) - 1;
    const std::uint64_t mantissa = (b & 0x000fffffffffffffULL) | 0x0010000000000000ULL;
    if (mantissa & fraction_bits) return 0;
    return (mantissa >> (52 - e)) & 1 ? 1 : 2;
}

double abs_of(double v) { return v < 0 ? -v : v; }

// Every argument: the special values, negative bases, results near or beyond the ends of
// the range, and the calls whose first attempt could not settle the rounding.
[[gnu::noinline]] double pow_general(double x, double y) {
    if (y == 0 || x == 1) return 1.0;
    if (x != x || y != y) return x + y;
    const double ax = abs_of(x), ay = abs_of(y);
    const int kind = integer_kind(y);
    const bool negative_result = x < 0 && kind == 1;  // -0 too: (-0)^odd keeps the sign
    if (ay == INFINITY) {
        if (ax == 1) return 1.0;
        return (ax > 1) == (y > 0) ? INFINITY : 0.0;
    }
    if (ax == 0 || ax == INFINITY) {
        const bool large = (ax == 0) == (y < 0);
        const double magnitude = large ? INFINITY : 0.0;
        return std::signbit(x) && kind == 1 ? -magnitude : magnitude;
    }
    if (x < 0 && kind == 0) return NAN;

    const DoubleDouble l = log_core_accurate(ax);
    const DoubleDouble z0 = two_product(y, l.hi);
    const double zh = z0.hi, zl = z0.lo + y * l.lo;
    double out;
    if (zh > 709.79) {
        out = INFINITY;
    } else if (zh < -745.14) {
        out = 0.0;
    } else if (!round_scaled(exp_core(zh, zl), exp_core_error * (1.0 + abs_of(zh)), &out)) {
        count_slow_path(Function::pow);
        out = pow_slow(ax, y);
    }
    return negative_result ? -out : out;
}

}  // namespace

double pow(double x, double y) {
    std::uint64_t x_bits = bits_of(x), y_bits = bits_of(y);
    const std::uint64_t y_exponent = (y_bits >> 52) & 0x7ff;
    // x positive and normal, 2^-64 <= |y| < 2^64; else the general path.
    if (x_bits - 0x0010000000000000ULL >= 0x7fe0000000000000ULL || y_exponent - (1023 - 64) >= 128) {
        return pow_general(x, y);
    }
    const DoubleDouble l = log_for_pow(x);
    const DoubleDouble z = two_product(y, l.hi);
    const double zh = z.hi, zl = z.lo + y * l.lo;
    // The general path takes x and y again from integer registers, so that none of the
    // vector registers stays taken for it (Windows saves and restores xmm6-xmm15).
    VLX_MATHS_KEEP_IN_GENERAL_REGISTER(x_bits);
    VLX_MATHS_KEEP_IN_GENERAL_REGISTER(y_bits);
    // exp(zh) normal, and 2^e h too, so that the scaling is exact.
    if (!(zh >= -708.0 && zh <= 708.0)) return pow_general(from_bits(x_bits), from_bits(y_bits));
    const ScaledDoubleDouble v = exp_fast(zh, zl);
    const double error = mul_add(std::fabs(zh), 0x1.01p-69, exp_fast_error);
    double unscaled;
    if (rounds_unambiguously(v.hi, v.lo, error * v.hi, &unscaled)) return unscaled * power_of_two(v.exponent);
    return pow_general(from_bits(x_bits), from_bits(y_bits));
}

}  // namespace vlx::maths::VLX_MATHS_VARIANT
