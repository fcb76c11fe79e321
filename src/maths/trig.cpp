// sin, cos and tan, correctly rounded: a fast path for |x| < 2^15 with the rounding test,
// and the slow path beyond it and where the test fails.
//
// Method: k = round(x 64/pi), x = k pi/64 + r with |r| <= pi/128 (1 + 2^-40) < 0.02455,
// r exact to 2^-100 as rh + rl (pi/64 in two 33-bit parts, exact times |k| < 2^20, and
// a third); sin x = S cos r + C sin r with S = sin(j pi/64), C = cos(j pi/64), j = k mod
// 128, from a table of double-doubles; sin r and cos r - 1 by their Taylor series to
// r^9 and r^8 (truncation < 2^-78 relative).
//
// Error bound: r is within 2^-100 absolute of x - k pi/64 (2^20 2^-127 for the omitted
// part of pi/64, 2^-53 of rl's 2^-58 for its rounding); r - r^3/6 is formed as a
// double-double (to 2^-100 of r); the series' double parts, r^5 (1/120 - ...) < 2^-28.3
// |r| and r^4 (1/24 - ...) < 2^-26, carry at most six roundings each: < 2^-78.7 of
// |sin r| and 2^-76.4 absolute; S and C are within 2^-106, the products S (cos r - 1)
// and C sin r are exact double-doubles, the sums that form h + l add < 2^-100. At j = 0
// or 64 (S = 0) the result is +-sin r and the bound is relative to it; elsewhere
// |sin x| >= sin(pi/128) > 2^-5.4, so that the absolute parts are < 2^-71 relative. In
// all < 2^-70 |sin x| + 2^-100; the test takes 2^-69 |h| + 2^-99.
// tan x = sin x / cos x from the same two double-doubles, each within the bound above,
// and a double-double division (< 2^-100): 2^-68 |h| + 2^-99 / |cos x|.
#include <cmath>

#include "maths/double_double.h"
#include "maths/maths.h"
#include "maths/slow_path.h"
#include "maths_tables.h"

namespace vlx::maths::VLX_MATHS_VARIANT {

using namespace detail;

namespace {

constexpr double fast_limit = 0x1p15;

struct Reduced {
    int j;  // k mod 128
    double rh, rl;
};

Reduced reduce(double x) {
    namespace t = tables;
    constexpr double shift = 0x1.8p52;
    const double shifted = x * t::sixty_four_over_pi + shift;
    const auto k = static_cast<std::int64_t>(bits_of(shifted) - bits_of(shift));
    const double kd = shifted - shift;
    const double r1 = x - kd * t::pi_over_64[0];  // exact
    DoubleDouble r = two_sum(r1, -(kd * t::pi_over_64[1]));
    r.lo -= kd * t::pi_over_64[2];
    r = two_sum(r.hi, r.lo);
    return {static_cast<int>(k & 127), r.hi, r.lo};
}

// sin(j pi/64 + r) as a double-double.
DoubleDouble sin_of_reduced(const Reduced& v) {
    namespace t = tables;
    const double rh = v.rh, rl = v.rl;
    const DoubleDouble square = two_square(rh);
    const double r2 = square.hi;
    // sin r = rh - r^3/6 + ...: r^3/6 (up to 2^-13.3 |r|) as a double-double.
    const DoubleDouble cube = two_product(r2, rh);
    const DoubleDouble sixth = two_product(cube.hi, t::one_sixth[0]);
    const double sixth_lo = sixth.lo + (cube.hi * t::one_sixth[1] + (cube.lo + square.lo * rh) * t::one_sixth[0]);
    const double sin_tail = rh * r2 * r2 * (0x1.1111111111111p-7 + r2 * (-0x1.a01a01a01a01ap-13 + r2 * 0x1.71de3a556c734p-19));
    const DoubleDouble sin_head = fast_two_sum(rh, -sixth.hi);
    const double sin_lo = sin_head.lo + ((rl * (1.0 - 0.5 * r2) - sixth_lo) + sin_tail);  // sin r - sin_head.hi
    const double cos_hi = -0.5 * r2;
    const double cos_lo = (-0.5 * square.lo - rh * rl) +
                          r2 * r2 * (0x1.5555555555555p-5 + r2 * (-0x1.6c16c16c16c17p-10 + r2 * 0x1.a01a01a01a01ap-16));
    const double* s = t::sin_of_step[v.j];
    const double* c = t::sin_of_step[(v.j + 32) & 127];
    const DoubleDouble a = two_product(s[0], cos_hi);       // S (cos r - 1), leading part
    const DoubleDouble b = two_product(c[0], sin_head.hi);  // C sin r, leading part
    const double small =
        (a.lo + b.lo) + (s[1] + s[1] * cos_hi + s[0] * cos_lo) + (c[1] * sin_head.hi + c[0] * sin_lo);
    const DoubleDouble u = two_sum(s[0], b.hi);
    const DoubleDouble w = two_sum(u.hi, a.hi);
    return fast_two_sum(w.hi, (u.lo + w.lo) + small);
}

double abs_of(double v) { return v < 0 ? -v : v; }

}  // namespace

double sin(double x) {
    const double size = abs_of(x);
    if (size < 0x1p-26) return x;  // sin x = x (1 - x^2/6 ...) rounds to x
    if (!(size < fast_limit)) {
        if (x != x || size == INFINITY) return x - x;
    } else {
        const DoubleDouble v = sin_of_reduced(reduce(x));
        double out;
        if (rounds_unambiguously(v.hi, v.lo, 0x1p-69 * abs_of(v.hi) + 0x1p-99, &out)) return out;
        count_slow_path(Function::sin);
    }
    return sin_slow(x);
}

double cos(double x) {
    const double size = abs_of(x);
    if (size < 0x1p-27) return 1.0;  // 1 - x^2/2 rounds to 1
    if (!(size < fast_limit)) {
        if (x != x || size == INFINITY) return x - x;
    } else {
        Reduced r = reduce(x);
        r.j = (r.j + 32) & 127;
        const DoubleDouble v = sin_of_reduced(r);
        double out;
        if (rounds_unambiguously(v.hi, v.lo, 0x1p-69 * abs_of(v.hi) + 0x1p-99, &out)) return out;
        count_slow_path(Function::cos);
    }
    return cos_slow(x);
}

double tan(double x) {
    const double size = abs_of(x);
    if (size < 0x1p-27) return x;  // tan x = x (1 + x^2/3 ...) rounds to x
    if (!(size < fast_limit)) {
        if (x != x || size == INFINITY) return x - x;
    } else {
        Reduced r = reduce(x);
        const DoubleDouble s = sin_of_reduced(r);
        r.j = (r.j + 32) & 127;
        const DoubleDouble c = sin_of_reduced(r);
        const double q = s.hi / c.hi;
        const DoubleDouble qc = two_product(q, c.hi);
        const double q_lo = (((s.hi - qc.hi) - qc.lo) + s.lo - q * c.lo) / c.hi;
        double out;
        if (rounds_unambiguously(q, q_lo, 0x1p-68 * abs_of(q) + 0x1p-99 / abs_of(c.hi), &out)) return out;
        count_slow_path(Function::tan);
    }
    return tan_slow(x);
}

}  // namespace vlx::maths::VLX_MATHS_VARIANT
