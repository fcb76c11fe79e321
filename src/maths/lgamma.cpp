// log|Gamma(x)|, within a unit in the last place for every argument (measured against
// MPFR on 10^7 arguments: 0.526 ulp, near 1 and 2; 0.501 elsewhere, the negative axis and
// the zeros of lgamma there included; see tests/maths), exact at 1 and 2, and correctly rounded at the integers 3 to 23, where it
// is the log of the factorial, an exact double. Not correctly rounded: no rounding test.
//
// Methods:
//  - 12 <= x < 2^52: Stirling's series written as (x - 1/2)(log x - 1) + (log(2 pi) - 1)/2
//    + sum of B_2k / (2k (2k-1) x^(2k-1)), in double arithmetic but for the product of
//    (x - 1/2) and log x - 1, a double-double (stirling_quick; relative error 2^-61.2);
//  - |x - 1| or |x - 2| < 1/10: the Taylor series at 1 or 2 (to t^31, cut below 2^-71 of
//    the result), its linear and quadratic terms as double-doubles;
//  - 2.1 <= x < 12: a table of Taylor series at j/32 (lgamma_from_table; 2^-59.3 relative);
//  - else on (0, 2.1): lgamma(x + n) - log(x (x+1) ... (x+n-1)) with x + n in [12, 13),
//    the product a double-double (shifted_up; absolute error 2^-68); |lgamma| > 0.039 there;
//  - x < 0: the reflection log pi - log|x sin(pi x)| - lgamma(-x) in double-doubles, with
//    an error bound of its own (lgamma(-x) within 2^-68 for -x < 12, within 2^-61 of
//    itself beyond); where the result is too small for that bound to settle it to 2^-59
//    relative (near the zeros of lgamma, two in every (-n-1, -n) from n = 2 on), the same
//    formula in binary floating point of 192 bits (lgamma_wide).
#include <boost/multiprecision/cpp_bin_float.hpp>
#include <cmath>
#include <cstdint>

#include "maths/double_double.h"
#include "maths/log_core.h"
#include "maths/maths.h"
#include "maths_tables.h"

namespace vlx::maths {

using namespace detail;

namespace {

double abs_of(double v) { return v < 0 ? -v : v; }

// log of a positive double-double, as one.
DoubleDouble log_of(DoubleDouble v) {
    const DoubleDouble l = log_core_accurate(v.hi);
    return fast_two_sum(l.hi, l.lo + v.lo / v.hi);
}

// v with all but its leading 26 bits cleared (products of two such are exact).
inline double head_of(double v) { return from_bits(bits_of(v) & 0xfffffffff8000000ULL); }

// lgamma(x) for 12 <= x < 2^52 as hi + lo (not normalized), in double arithmetic but for
// the leading product.
//
// log x = e ln2 + T + log1p(r) as in log_core.h (|r| < 2^-8.76, r = r_head + r_tail
// exactly, the table T a double-double); L = log x - 1 = (e ln2_head - 1 + T_hi +
// r_head) + lo, the first part by exact sums (e ln2_head - 1 has at most 48 bits and is
// >= 1.07 > |T_hi|, so that both sums are Dekker's), lo = the sums' errors + e ln2_tail +
// T_lo + r_tail + q with q = log1p(r) - r to r^6, at r = r_head + r_tail rounded. Then lgamma = (x - 1/2) L + C + S: x - 1/2 exact (x < 2^52);
// its product with L as m_head L_head + m_tail L_head (both exact: 26 bits by 26 and 27)
// + (x - 1/2) L_rest, where L_head holds the leading 26 bits of L and L_rest the rest;
// C = (log(2 pi) - 1)/2 a double-double; S the series in 1/x, 1/12 + (1/x^2) (...).
//
// Error bound, relative to lgamma(x) >= 17.5 (>= 1.448 (x - 1/2), as L >= log 12 - 1):
//  - L, absolutely: truncation after r^6, |r|^7/7 (1 + 2^-8) < 2^-64.1; q = r^2 (...) <
//    2^-18.5 with three roundings that matter, < 2^-69.9; q at r rounded, < 2^-53 r^2 <
//    2^-70.5; the five sums of lo (< 2^-18.4 + 2^-41 L), < 2^-68.7 (+ 2^-91 L); ln2_tail
//    and the table to 2^-90: in all < 2^-64, or 2^-64.6 relative to L >= 1.48;
//  - L_rest (< 2^-25 L + 2^-18.4) and its product with x - 1/2 round within 2^-72;
//  - S < 1/144: 1/x, the sum with 1/12, the product and the coefficient 1/12 round
//    within 3.5 2^-53 of S (the part after 1/12 is below 2^-12 of it): < 2^-62.5; the
//    series cut after k = 8, below the first term left out, 2^-63.4 at x = 12: < 2^-67.5;
//  - the sums of the low part (< 2^-24 lgamma + 0.0075): C_lo + S < 2^-64.3, the two
//    after it < 2^-63.1, the others < 2^-76: < 2^-62.6.
// In all < 2^-61.3 relative (0.004 ulp beyond the final rounding).
constexpr double stirling_quick_error = 0x1p-61;

[[gnu::always_inline]] inline DoubleDouble stirling_quick(double x) {
    namespace t = tables;
    // The series first and the log after it, so that few values are live at a time (under
    // the Windows x64 convention each vector register beyond the sixth costs a save).
    const double inverse = 1.0 / x;
    const double i2 = inverse * inverse, i4 = i2 * i2;
    const double after_first =
        ((t::stirling[1] + i2 * t::stirling[2]) + i4 * (t::stirling[3] + i2 * t::stirling[4])) +
        i4 * i4 * ((t::stirling[5] + i2 * t::stirling[6]) + i4 * t::stirling[7]);
    const double small = t::stirling_constant[1] + inverse * (t::stirling[0] + i2 * after_first);
    // log_reduce's reduction for normal x, r = r_head + r_tail kept unevaluated.
    const std::uint64_t b = bits_of(x);
    const int i = static_cast<int>(((b >> 43) & 0x1ff) + 1) >> 1;
    const double* row = t::log_reduction[i];
    const std::uint64_t mantissa = (b & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL;
    const double m_full = from_bits(mantissa), m_lead = from_bits(mantissa & ~((std::uint64_t{1} << 27) - 1));
    const double r_head = m_lead * row[0] - 1.0;      // exact: 26 bits by 12, then Sterbenz
    const double r_tail = (m_full - m_lead) * row[0];  // exact: 27 bits by 12
    const double r = r_head + r_tail, r2 = r * r;
    // log1p(r) - r by Estrin's scheme (the terms after r^2/2 are below 2^-8 of it)
    const double q = r2 * ((-0.5 + r * 0x1.5555555555555p-2) +
                           r2 * ((-0.25 + r * 0.2) + r2 * -0x1.5555555555555p-3));
    const double e = static_cast<int>(b >> 52) - 1023 + (i >= t::log_fold_index ? 1 : 0);
    const DoubleDouble s = fast_two_sum(e * t::ln2_head - 1.0, row[1]);
    const double s_lo = s.lo + (e * t::ln2_tail + row[2]);
    const DoubleDouble u = fast_two_sum(s.hi, r_head);
    const double log_lo = (s_lo + u.lo) + (r_tail + q);
    const double l_head = head_of(u.hi);
    const double l_rest = (u.hi - l_head) + log_lo;
    const double m = x - 0.5;
    const double m_head = head_of(m);
    const double p_head = m_head * l_head, p_tail = (m - m_head) * l_head;
    const DoubleDouble w = fast_two_sum(p_head, t::stirling_constant[0]);
    return {w.hi, w.lo + ((p_tail + m * l_rest) + small)};
}

// Stirling's series for 12 <= x < 13 as a double-double, with an absolute error below
// 2^-69: the log a double-double (log_core_accurate, 2^-78 relative: 2^-73 after the
// product with x - 1/2), 1/x as a double-double and the first term 1/(12x) as one as
// well (1/12 a double-double too); the other terms, < 2^-19.2, in double (seven roundings and the three of 1/x^3,
// < 2^-69.3), cut after k = 11 below 2^-75.
DoubleDouble stirling_accurate(double x) {
    namespace t = tables;
    const DoubleDouble l = log_core_accurate(x);
    // (x - 1/2) log x - x
    const DoubleDouble xl = two_product(x, l.hi);
    const DoubleDouble a = two_sum(xl.hi, -x);
    const DoubleDouble b = two_sum(a.hi, -0.5 * l.hi);
    const double inverse = 1.0 / x;
    const DoubleDouble ix = two_product(inverse, x);
    const double inverse_lo = (1.0 - ix.hi - ix.lo) / x;
    const double i2 = inverse * inverse;
    double tail = t::stirling[10];
    for (int k = 9; k >= 1; --k) tail = t::stirling[k] + i2 * tail;
    const double series_tail = inverse * i2 * tail;
    const double twelfth = 0.5 * t::one_sixth[0], twelfth_lo = 0.5 * t::one_sixth[1];  // 1/12
    const DoubleDouble first = two_product(inverse, twelfth);
    const DoubleDouble c = two_sum(b.hi, t::half_log_two_pi[0]);
    const DoubleDouble d = two_sum(c.hi, first.hi);
    const double lo = (xl.lo + x * l.lo) + a.lo + (b.lo - 0.5 * l.lo) + (c.lo + t::half_log_two_pi[1]) + d.lo +
                      (first.lo + (inverse_lo * twelfth + inverse * twelfth_lo)) + series_tail;
    return fast_two_sum(d.hi, lo);
}

// The Taylor series at 1 (or 2): linear coefficient sign (gamma) with sign -1 (or
// 1 - gamma with sign 1), then the table.
double taylor(double t, const double* linear, double sign, const double* coefficients) {
    // the linear and quadratic terms as double-doubles (they partly cancel at t = 1/10),
    // the rest, below 0.4 |t|^3, in double
    double rest = coefficients[29];
    for (int k = 28; k >= 1; --k) rest = coefficients[k] + t * rest;
    const DoubleDouble square = two_square(t);
    const DoubleDouble quadratic = two_product(coefficients[0], square.hi);
    const DoubleDouble lin = two_product(sign * t, linear[0]);
    const DoubleDouble sum = two_sum(lin.hi, quadratic.hi);
    return sum.hi + (sum.lo + lin.lo + sign * t * linear[1] + quadratic.lo + coefficients[0] * square.lo +
                     square.hi * t * rest);
}

// lgamma(x) = lgamma(x + n) - log(x (x + 1) ... (x + n - 1)) for 2^-60 <= x < 12, x + n in
// [12, 13), as a double-double with an absolute error below 2^-68: each x + i exact as a
// double-double, the product one (relative error 2^-100, its log 2^-73), lgamma(x + n)
// from stirling_accurate (2^-69) at s, the double nearest x + n, and lgamma(s + ds) =
// lgamma(s) + ds (log s - 1/(2s) - 1/(12 s^2)), |ds| <= 2^-50, to 2^-71.
constexpr double shifted_up_error = 0x1p-68;

DoubleDouble shifted_up(double x) {
    DoubleDouble product{x, 0.0};
    int n = 1;
    for (; x + n < 12.0; ++n) {
        const DoubleDouble factor = two_sum(x, n);
        const DoubleDouble p = two_product(product.hi, factor.hi);
        product = fast_two_sum(p.hi, p.lo + (product.lo * factor.hi + product.hi * factor.lo));
    }
    const DoubleDouble shifted = two_sum(x, n);
    const DoubleDouble s = stirling_accurate(shifted.hi);
    const double inverse = 1.0 / shifted.hi;
    const double slope = log_core_accurate(shifted.hi).hi - inverse * (0.5 + inverse * (1.0 / 12));
    const DoubleDouble l = log_of(product);
    const DoubleDouble d = two_sum(s.hi, -l.hi);
    return {d.hi, d.lo + (s.lo - l.lo + shifted.lo * slope)};
}

// lgamma(x) for 2.1 <= x < 12 from its Taylor series at the nearest c = j/32 (the table
// of gen_maths_tables.py): t = x - c exact, |t| <= 1/64; lgamma(c) + psi(c) t in
// double-doubles (the product's head exact), t^2 (a_2 + a_3 t + ... + a_8 t^6) in double.
//
// Error bound, absolute (lgamma >= 0.0437 here): truncation after t^8, zeta(9, c)/9 2^-54
// < 2^-66.8; the quadratic part (a_2 t^2 < 0.28 2^-12) within 3.5 2^-53 of itself, as the
// terms after a_2 are below 2^-7 of it: < 2^-65; its sum with the small terms of the
// low part < 2^-64.8; the table's double-doubles to 2^-106: in all < 2^-63.7, or 2^-59.2
// relative.
double lgamma_from_table(double x) {
    namespace t = tables;
    const int j = static_cast<int>(x * 32.0 + 0.5);
    const double d = x - j * 0x1p-5;
    const double* row = t::lgamma_taylor[j - t::lgamma_taylor_first];
    const double d2 = d * d;
    const double quadratic =
        d2 * ((row[4] + d * row[5]) + d2 * ((row[6] + d * row[7]) + d2 * ((row[8] + d * row[9]) + d2 * row[10])));
    const DoubleDouble linear = two_product(row[2], d);
    const DoubleDouble s = fast_two_sum(row[0], linear.hi);  // |lgamma(c)| > |psi(c) t|
    return s.hi + (((s.lo + row[1]) + (linear.lo + row[3] * d)) + quadratic);
}

double log_factorial_of_predecessor(double x) {  // log((x - 1)!), x an integer <= 23
    double factorial = 1.0;
    for (int i = 2; i < static_cast<int>(x); ++i) factorial *= i;  // exact to 22!
    return maths::log(factorial);
}

// lgamma for x > 0 but 12 <= x < 2^52 (the caller's).
double lgamma_positive(double x) {
    namespace t = tables;
    if (x >= 0x1p52) {  // x (log x - 1) - log(x)/2 + log(2 pi)/2, the rest below 2^-55 of an ulp
        const DoubleDouble l = log_core_accurate(x);
        const DoubleDouble m = fast_two_sum(l.hi - 1.0, l.lo);  // l.hi - 1 is exact
        const double scaled = x * 0x1p-200;                     // keeps the split finite
        const DoubleDouble p = two_product(scaled, m.hi);
        return (p.hi + (p.lo + scaled * m.lo + 0x1p-200 * (t::half_log_two_pi[0] - 0.5 * l.hi))) * 0x1p200;
    }
    if (x == 1.0 || x == 2.0) return 0.0;
    if (x == static_cast<double>(static_cast<int>(x))) return log_factorial_of_predecessor(x);
    if (abs_of(x - 1.0) < 0.1) return taylor(x - 1.0, t::euler_gamma, -1.0, t::lgamma_at_one);
    if (abs_of(x - 2.0) < 0.1) return taylor(x - 2.0, t::one_minus_euler_gamma, 1.0, t::lgamma_at_two);
    if (x >= 2.1) return lgamma_from_table(x);
    if (x < 0x1p-60) return -maths::log(x);  // lgamma x = -log x - gamma x + ...
    const DoubleDouble s = shifted_up(x);
    return s.hi + s.lo;
}

// sin(pi f) for 0 < f <= 1/2 as a double-double, to 2^-74 relative: the series of sin at
// z = pi f (|z| <= pi/2) to z^27 (the first term left out, z^29/29!, < 2^-84 of the
// result); its terms from z^13 on (< 2^-24 of the result) in double, within 2^-75, the
// others by Horner's scheme in double-double arithmetic (each step within 2^-103).
DoubleDouble sin_pi(double f) {
    namespace t = tables;
    const auto multiply = [](DoubleDouble a, DoubleDouble b) {
        const DoubleDouble p = two_product(a.hi, b.hi);
        return fast_two_sum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
    };
    const DoubleDouble p = two_product(t::pi[0], f);
    const DoubleDouble z = fast_two_sum(p.hi, p.lo + t::pi[1] * f);
    const DoubleDouble z2 = multiply(z, z);
    double tail = t::sine_series[13][0];
    for (int k = 12; k >= 6; --k) tail = t::sine_series[k][0] + z2.hi * tail;
    DoubleDouble sum{tail, 0.0};
    for (int k = 5; k >= 0; --k) {
        const DoubleDouble m = multiply(sum, z2);
        const DoubleDouble s = two_sum(t::sine_series[k][0], m.hi);
        sum = fast_two_sum(s.hi, s.lo + (t::sine_series[k][1] + m.lo));
    }
    return multiply(sum, z);
}

namespace mp = boost::multiprecision;
using Wide = mp::number<mp::cpp_bin_float<192, mp::digit_base_2>, mp::et_off>;

// lgamma for x < 0, not an integer, in 192-bit binary floating point: the reflection, with
// lgamma(y) for y = -x from Stirling's series at z = y + n >= 64 (cut after k = 13, below
// 2^-147) less the log of the product y (y + 1) ... (y + n - 1):
// lgamma(x) = log(pi y (y + 1) ... (y + n - 1) / (y sin(pi y))) - Stirling(z). An absolute
// error below 2^-140, against results that are no smaller than 2^-80 at any double.
[[gnu::noinline, gnu::cold]] double lgamma_wide(double x) {
    static const Wide pi = 4 * mp::atan(Wide(1));
    static const Wide half_log_two_pi = mp::log(2 * pi) / 2;
    const Wide y = -Wide(x);
    Wide z = y, product = 1;
    while (z < 64) {
        product *= z;
        z += 1;
    }
    const Wide inverse = 1 / z, i2 = inverse * inverse;
    Wide series = 0;
    for (int k = 12; k >= 0; --k)
        series = Wide(tables::stirling_exact[k][0]) / tables::stirling_exact[k][1] + i2 * series;
    const Wide stirling = (z - 0.5) * mp::log(z) - z + half_log_two_pi + inverse * series;
    const double yd = -x;
    double f = yd - static_cast<double>(static_cast<long long>(yd + 0.5));  // exact, |f| <= 1/2
    f = f < 0 ? -f : f;
    const Wide result = mp::log(pi * product / (y * mp::sin(pi * f))) - stirling;
    return result.convert_to<double>();
}

// lgamma for x < 0, not an integer, 2^-60 <= -x < 2^52: the reflection
// Gamma(x) Gamma(1 - x) = pi / sin(pi x), with Gamma(1 - x) = y Gamma(y) for y = -x:
// lgamma(x) = log pi - log|y sin(pi y)| - lgamma(y).
double lgamma_negative(double x) {
    namespace t = tables;
    const double y = -x;
    // sin(pi y) = +-sin(pi f), f the distance from y to the nearest integer (exact).
    double f = y - static_cast<double>(static_cast<long long>(y + 0.5));
    f = f < 0 ? -f : f;
    const DoubleDouble sine = sin_pi(f);
    const DoubleDouble p = two_product(y, sine.hi);
    const DoubleDouble ys = fast_two_sum(p.hi, p.lo + y * sine.lo);
    const DoubleDouble log_ys = log_of(ys);
    // lgamma(y) and its absolute error bound.
    DoubleDouble rest;
    double rest_error;
    if (y < 12.0) {
        rest = shifted_up(y);
        rest_error = shifted_up_error;
    } else {
        rest = stirling_quick(y);
        rest_error = stirling_quick_error * abs_of(rest.hi);
    }
    const DoubleDouble a = two_sum(t::log_pi[0], -log_ys.hi);
    const DoubleDouble b = two_sum(a.hi, -rest.hi);
    const double result = b.hi + (b.lo + a.lo + (t::log_pi[1] - log_ys.lo - rest.lo));
    // The log within 2^-78 of itself (log_core_accurate) and 2^-73 (the relative error of
    // y sin(pi y)); the sums within 2^-100 of the size of their terms.
    const double log_size = abs_of(log_ys.hi);
    const double error = 0x1p-78 * log_size + 0x1p-73 + rest_error + 0x1p-100 * (log_size + abs_of(rest.hi) + 2.0);
    if (error <= 0x1p-59 * abs_of(result)) return result;
    return lgamma_wide(x);
}

[[gnu::noinline]] double lgamma_rest(double x) {
    if (x != x) return x + x;
    if (x == INFINITY || x == -INFINITY) return INFINITY;
    if (x > 0) return lgamma_positive(x);
    if (x == 0) return INFINITY;
    if (x <= -0x1p52 || x == static_cast<double>(static_cast<long long>(x))) return INFINITY;  // poles
    if (x > -0x1p-60) return -maths::log(-x);  // lgamma x = -log|x| + gamma x + ...
    return lgamma_negative(x);
}

}  // namespace

// GCC folds no expression into its uses here (tree-ter), so that the source's order bounds
// the values live at a time: under the Windows x64 convention each vector register beyond
// the sixth costs a save and a restore in every call (10 of them with the folding, 5
// without). Other compilers have no such attribute.
#if defined(__GNUC__) && !defined(__clang__)
#define VLX_KEEP_SOURCE_ORDER [[gnu::optimize("no-tree-ter")]]
#else
#define VLX_KEEP_SOURCE_ORDER
#endif
VLX_KEEP_SOURCE_ORDER double lgamma(double x) {
    // 12 <= x < 2^52 by one comparison of the bit patterns (negative x and NaN compare high).
    if (bits_of(x) - bits_of(12.0) < bits_of(0x1p52) - bits_of(12.0)) {
        if (x <= 23.0 && x == static_cast<double>(static_cast<int>(x))) return log_factorial_of_predecessor(x);
        const DoubleDouble s = stirling_quick(x);
        return s.hi + s.lo;
    }
    return lgamma_rest(x);
}

}  // namespace vlx::maths
