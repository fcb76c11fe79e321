// exp of a double-double argument as 2^e (h + l), the core of exp, pow and expm1.
//
// Method: k = round(x 128/ln 2), x = k ln2/128 + r with |r| <= ln2/256 (1 + 2^-34)
// < 0.00271; exp(x) = 2^(k >> 7) 2^((k & 127)/128) exp(r), the middle factor from a table
// of double-doubles and exp(r) from its Taylor polynomial of degree 7.
//
// Error bound, relative to exp(x), for |x_lo| <= 2^-43 |x_hi| and |x_hi| <= 746:
//  - reduction: k ln2/128 is held in three parts of which the first two times k are exact
//    (35 bits each, |k| < 2^18), x_hi - k L1 is exact (Sterbenz), so r is exact but for
//    the rounding of rl (< 2^-53 2^-43) and the third part (< 2^18 2^-136): < 2^-95;
//  - truncation after r^7: |r|^8 / 8! e^|r| < 2^-83.4;
//  - r^2 is exact (two_square); the cubic part r^3 (1/6 + ...) ~ 2^-28.2 carries at most
//    five roundings (three products, the Horner sum and the coefficient 1/6): < 2^-78.9;
//  - rl's cross terms rl (r + r^2/2) are kept, rl^2/2 < 2^-88 is not;
//  - the cubic part stays in the low word, so that the low word's product with the table
//    and its two sums round at 2^-53 of 2^-27.2 each: < 3 2^-80.2; the table's
//    double-doubles are within 2^-106, the other products and sums < 2^-100.
// In all < 2^-77.7 relative; exp_core_error = 2^-76.
#pragma once

#include <cstdint>

#include "maths/double_double.h"
#include "maths_tables.h"

namespace vlx::maths::detail {
inline namespace VLX_MATHS_VARIANT {

constexpr double exp_core_error = 0x1p-76;

struct ScaledDoubleDouble {
    double hi, lo;  // hi in [0.99, 2.01), |lo| <= half an ulp of hi
    int exponent;
};

inline ScaledDoubleDouble exp_core(double x_hi, double x_lo) {
    namespace t = tables;
    const auto [k, kd] = integer_of_shifted(x_hi * t::exp_steps_per_ln2 + integer_shift);
    const double r1 = x_hi - kd * t::ln2_over_steps[0];  // exact
    DoubleDouble r = two_sum(r1, -(kd * t::ln2_over_steps[1]));
    r.lo += x_lo - kd * t::ln2_over_steps[2];
    r = two_sum(r.hi, r.lo);
    const double rh = r.hi, rl = r.lo;

    const DoubleDouble square = two_square(rh);
    const double half_square = 0.5 * square.hi;
    const double cubic =
        square.hi * rh *
        (0x1.5555555555555p-3 +
         rh * (0x1.5555555555555p-5 +
               rh * (0x1.1111111111111p-7 + rh * (0x1.6c16c16c16c17p-10 + rh * 0x1.a01a01a01a01ap-13))));
    const double tail = rl + (0.5 * square.lo + (rl * (rh + half_square) + cubic));
    const DoubleDouble p = fast_two_sum(rh, half_square);
    const double p_lo = p.lo + tail;

    const int j = static_cast<int>(k & (t::exp_steps - 1));
    const double th = t::exp2_fraction[j][0], tl = t::exp2_fraction[j][1];
    const DoubleDouble m = two_product(th, p.hi);
    const double lo = m.lo + (th * p_lo + (tl + tl * p.hi));
    const DoubleDouble h = fast_two_sum(th, m.hi);
    const DoubleDouble v = fast_two_sum(h.hi, h.lo + lo);
    return {v.hi, v.lo, static_cast<int>(k >> 7)};
}

// exp(x) to 2^-59 as 2^e (h + l), for the first attempt of exp itself (|x| <= 746): the
// same reduction and table, but r in one double and exp(r) - 1 in double arithmetic. The
// rounding test fails about once in a hundred calls, and exp_core then decides.
//
// Error bound, relative to exp(x), each term against 2^(j/128) e^r >= 0.997:
//  - reduction: r = x - k L1 - k L2 rounded once (k L1 and k L2 are exact, x - k L1
//    exact as above), |r| < 2^-8.5, so within 2^-62; k L3 is left out, < 2^17.1 2^-82.1:
//    in all 2^-61.8;
//  - s = r + r^2 (1/2 + r/6 + ... + r^4/720): truncation after r^6 < 2^-72.3; the part
//    q = r^2 (...) < 2^-18 carries three roundings that matter, < 3 2^-53 2^-18; r + q
//    rounds within 2^-62 (|s| < 2^-8.5); times th < 2: < 2^-62 relative;
//  - th s (< 2^-7) and its sum with tl (1 + s) round within 2^-61 each (tl (1 + s),
//    |tl| <= 2^-53, and the table's own error are below 2^-100); the final sum is exact.
// In all < 3.1 2^-61 = 2^-59.4 relative; exp_quick_error = 2^-59.
constexpr double exp_quick_error = 0x1p-59;

inline ScaledDoubleDouble exp_quick(double x) {
    namespace t = tables;
    const auto [k, kd] = integer_of_shifted(x * t::exp_steps_per_ln2 + integer_shift);
    const double r = (x - kd * t::ln2_over_steps[0]) - kd * t::ln2_over_steps[1];
    const double q =
        r * r *
        (0.5 + r * (0x1.5555555555555p-3 +
                    r * (0x1.5555555555555p-5 + r * (0x1.1111111111111p-7 + r * 0x1.6c16c16c16c17p-10))));
    const double s = r + q;
    const int j = static_cast<int>(k & (t::exp_steps - 1));
    const double th = t::exp2_fraction[j][0], tl = t::exp2_fraction[j][1];
    const DoubleDouble v = fast_two_sum(th, th * s + tl * (1.0 + s));
    return {v.hi, v.lo, static_cast<int>(k >> 7)};
}

// exp(x_hi + x_lo) to 2^-66.9 as 2^e (h + l), the first attempt of exp and pow, for
// |x_hi| <= 708.4 and |x_lo| <= 2^-42 (|x_hi| >= 2^-900 or 0, so that no product below
// underflows). The reduction of exp_quick, but r = (x_hi - k L1) + (x_lo - k L') as a
// sum rh + rl (L' = ln2/128 - L1 to 53 bits), rl taken to first order; th rh
// exactly as a product and its error (two_product), so that only terms below 2^-16.9
// are rounded.
//
// Error bound, each term against th (the result is >= 0.9973 th):
//  - reduction: x_hi - k L1 is exact (as in exp_core); c = x_lo - k L' rounds once or
//    twice, |c| <= 2^-26.1: 2^-78; L' is within 2^-97 of the rest, |k| < 2^17: 2^-80;
//    rh + rl = r1 + c by fast_two_sum, exact where |r1| >= |c|; elsewhere both are below
//    2^-26.1, r1 - rh rounds within 2^-78.1 and the rest is exact: 2^-78.1;
//  - exp(rh + rl) = exp(rh) (1 + rl) within rl^2 < 2^-123; exp(rh) rl = rl + rh rl + ...,
//    of which rh rl (< 2^-8.5 2^-62 = 2^-70.5) is left out;
//  - q = rh^2 Q(rh), Q = 1/2 + rh/6 + ... + rh^4/720: truncation after rh^6 < 2^-72;
//    rh^2 and the product round once each, Q twice (1/2 + rh/6 and the last sum; the
//    terms of rh^2 are below 2^-17 of it), |q| <= 2^-18.06: 4.2 2^-53 2^-18.06 = 2^-69;
//  - q + rl rounds within 2^-71 (of th, which multiplies it: 2^-71 relative); tl (1 + rh)
//    leaves out tl (q + rl) < 2^-71 (|tl| <= 2^-53 th);
//  - th (q + rl) + tl (1 + rh): < 2^-17, rounded once or twice: 2^-69; adding e1
//    (< 2^-60.5) and then h's low word: < 2^-16.8, 2^-70 each; th + th rh is exact.
// In all < 32 2^-72 = 2^-67 of th, < 2^-66.99 of the result: exp_fast_error = 0x1.1p-67.
constexpr double exp_fast_error = 0x1.1p-67;

[[gnu::always_inline]] inline ScaledDoubleDouble exp_fast(double x_hi, double x_lo) {
    namespace t = tables;
    const auto [k, kd] = integer_of_shifted(mul_add(x_hi, t::exp_steps_per_ln2, integer_shift));
    const double r1 = mul_add(-kd, t::ln2_over_steps[0], x_hi);  // exact
    const double c = mul_add(-kd, t::ln2_over_steps_rest, x_lo);
    const DoubleDouble r = fast_two_sum(r1, c);
    const double rh = r.hi;
    const double r2 = rh * rh;
    // Q by Estrin's scheme: (1/2 + rh/6) + rh^2 ((1/24 + rh/120) + rh^2/720).
    const double big_q = mul_add(r2, mul_add(r2, 0x1.6c16c16c16c17p-10, mul_add(rh, 0x1.1111111111111p-7, 0x1.5555555555555p-5)),
                                 mul_add(rh, 0x1.5555555555555p-3, 0.5));
    const double q = r2 * big_q;
    const int j = static_cast<int>(k & (t::exp_steps - 1));
    const double th = t::exp2_fraction[j][0], tl = t::exp2_fraction[j][1];
    const DoubleDouble m = two_product(th, rh);
    const DoubleDouble h = fast_two_sum(th, m.hi);
    const double small = mul_add(th, q + r.lo, mul_add(tl, rh, tl));
    return {h.hi, h.lo + (m.lo + small), static_cast<int>(k >> 7)};
}

// 2^e (h + l) rounded to nearest, when the rounding test at relative error err passes.
// Results below 2^-1021 are rounded on the subnormal grid directly (a rounding of h + l
// first and of the scaled value after would round twice).
inline bool round_scaled(const ScaledDoubleDouble& v, double err, double* out) {
    if (v.exponent >= -1021) {
        double unscaled;
        if (!rounds_unambiguously(v.hi, v.lo, err * v.hi, &unscaled)) return false;
        *out = v.exponent > 1023 ? unscaled * 2.0 * power_of_two(v.exponent - 1)
                                 : unscaled * power_of_two(v.exponent);
        return true;
    }
    // In units of 2^-1074: a = h 2^(e+1074) < 2^53 and b = l 2^(e+1074), both exact.
    const double scale = power_of_two(v.exponent + 1074 - 60) * 0x1p60;
    const double a = v.hi * scale, b = v.lo * scale;
    const double f = a < 0x1p52 ? (a + 0x1p52) - 0x1p52 : a;  // a rounded to an integer
    const double d = (a - f) + b;                              // a - f is exact
    const double e = err * a + 0x1p-60;
    double n;
    if (d - e > -0.5 && d + e < 0.5) n = f;
    else if (d - e > 0.5 && d + e < 1.5) n = f + 1.0;
    else if (d + e < -0.5 && d - e > -1.5) n = f - 1.0;
    else return false;
    *out = n * 0x1p-1074;
    return true;
}

}  // inline namespace VLX_MATHS_VARIANT
}  // namespace vlx::maths::detail
