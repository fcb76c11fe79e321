// atan and asin, correctly rounded: a first attempt in double arithmetic with its
// rounding test, a double-double evaluation where that test fails, and the slow path where
// the second one fails too.
//
// atan's first attempt. For y = |x| in [2^-27, 2^54) a row {a, b, A} of the table
// (tables::atan_reduction, chosen by the top 16 bits of y) gives atan y = A + atan T with
// T = (a y - b)/(b y + a):
//  - y in [2^-8, 2^6): a = 1, b = c the middle of the row's interval (y and c share the
//    exponent and the leading 4 bits of the fraction, |y - c| <= 2^-5 c), A = atan c;
//    |T| <= 2^-5 c/(1 + (1 - 2^-5) c^2) < 2^-5.98, and |T| < 2^-5 c;
//  - y < 2^-8: {1, 0, 0}, T = y; y >= 2^6: {0, 1, pi/2}, T = -1/y, |T| <= 2^-6.
// The numerator n = a y - b is exact (Sterbenz, or a product by 0 or 1). The denominator
// D = b y + a is held as d + dl (dl = D - d rounded, so within 2^-105 D); with r = 1/d
// and q = n r (each rounded), e = n - q d (rounded at most once, a quantity below 2^-51
// |n|) and tl = (e - q dl) r, q + tl is within 2^-100 |T| of T (the neglected terms
// (q - n/d) dl/d and (dl/d)^2 and the roundings of tl, below 2^-51 |T|).
// atan T = q - q^3/3 + ... - q^11/11 + tl (1 - q^2): the series' truncation is below
// |T|^13/13 < 2^-75.4 |T|, tl's next term below 2^-74 |T|, both below 2^-78 of atan y.
// The part P = q^3 (-1/3 + ...), |P| <= |q|^3/3, carries five roundings (q^2, the
// coefficient 1/3, the last Horner step, q^3 and the product): < 5.1 2^-53 |P|; the three
// sums of the low words round within 2^-53 of at most |P| + 2^-52 |A + q| each, and the
// final two-sums are exact. Relative to atan y, |q|^3 is at most 2^-16 in the first row
// (y < 2^-8), 2^-17.7 in those of [2^-8, 2^6) (|T| <= 2^-5 c/(1 + 0.97 c^2) against
// atan y >= 0.96 atan c) and 2^-18.6 in the last (atan y >= 1.55). In all the error is
// below (5.1 + 3)/3 2^-53 2^-16 + 2^-78 < 2^-67.5 of atan y; atan_quick_error = 2^-66
// (the rounding test fails in about 1 call in 5500).
// atan's second attempt: the same q + tl, the series to T^17 (truncation < 2^-107 |T|)
// in double-double arithmetic (each operation within 2^-103): within 2^-98 of atan y;
// atan_accurate_error = 2^-95.
//
// asin's first attempt, for y = |x| in [2^-27, 1):
//  - y < 1/2: i = round(128 y), h = y - i/128 (exact, |h| <= 2^-8), asin y = q0 + q1 h +
//    h^2 P(h), P = q2 + ... + q8 h^6, with the Taylor coefficients at i/128
//    (tables::asin_below_half; the generator checks that the series past h^8 stays below
//    2^-68 of asin y and |h^2 P| below 2^-15.75 of it). q0 + q1 h is formed as a head and
//    its error, rounded once (|q1 h| <= q0/2, or q0 = 0); the low words (< 2^-51 asin y)
//    add within 2^-104. h^2 P carries six roundings of at most its size (1 + 2^-6) (h^2,
//    P's last step and its coefficient q2, the rest of P, the product, the sum into the
//    low part): < 6.1 2^-53 2^-15.75 asin y. In all < 2^-65.7.
//  - y >= 1/2: u = 1 - y (exact), asin y = pi/2 - sqrt(2u) S(u), S(u) = s0 + s1 h + h^2 P(h)
//    at j/64, j = round(64 u), |h| <= 2^-7 (tables::asin_from_half; past h^8 below 2^-68,
//    |h^2 P| below 2^-18 of S): S within 6.1 2^-53 2^-18 + 2^-68 < 2^-67.1 of itself.
//    With w = 2u, root = sqrt(w) rounded and e = w - root^2, sqrt(w) = root (1 + e/(2w))
//    within 2^-105; f = root S is root s.hi split exactly and root (s.lo + e s.hi/(2w))
//    (< 2^-17 f, within 2^-70 f), and pi/2 - f is split exactly too. As f = pi/2 - asin y <=
//    2 asin y (asin y >= pi/6), the error is below 2 (2^-67.1 + 2^-70) < 2^-65.9 of asin y.
// The low part l stays unnormalized (|l| < 2^-15.7 h): the rounding test's l + err and
// l - err round within 2^-53 (|l| + err) < 2^-68.6 h, which err covers as well:
// asin_quick_error = 2^-65 (the test fails in about 1 call in 2900).
// asin's second attempt: z = x/sqrt(1 - x^2) as a double-double within 2^-100 (1 - x^2 =
// (1 - x)(1 + x), its square root and the quotient each within 2^-104), atan z as in
// atan's second attempt with zl/(1 + zh^2) for z's low word (the neglected terms below
// 2^-104): within 2^-97 of asin x, atan's relative condition number being below 1;
// asin_accurate_error = 2^-95.
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "maths/double_double.h"
#include "maths/maths.h"
#include "maths/slow_path.h"
#include "maths_tables.h"

namespace vlx::maths::VLX_MATHS_VARIANT {

using namespace detail;

namespace {

constexpr std::uint64_t sign_bit = 0x8000000000000000ULL;
constexpr double atan_quick_error = 0x1p-66;
constexpr double atan_accurate_error = 0x1p-95;
constexpr double asin_quick_error = 0x1p-65;
constexpr double asin_accurate_error = 0x1p-95;

// n/d as a double-double, within 2^-104 relative.
DoubleDouble divide(DoubleDouble n, DoubleDouble d) {
    const double q = n.hi / d.hi;
    const DoubleDouble qd = two_product(q, d.hi);
    const double rest = (((n.hi - qd.hi) - qd.lo) + n.lo - q * d.lo) / d.hi;
    return fast_two_sum(q, rest);
}

double abs_of(double v) { return v < 0 ? -v : v; }

// b y + a as d + dl, dl the rounding error of d (rounded itself), for a in {0, 1} and
// b y >= 0.
DoubleDouble product_plus(double y, double b, double a) {
#if defined(VLX_MATHS_FMA)
    const double d = __builtin_fma(y, b, a);
    return {d, __builtin_fma(y, b, a - d)};  // a - d is exact: d >= 1 where a = 1
#else
    const DoubleDouble p = two_product(y, b);
    const DoubleDouble s = two_sum(a, p.hi);
    return {s.hi, s.lo + p.lo};
#endif
}

// n - q d for q within two units of n/d, rounded at most once (without fused
// multiply-adds, n less the product's head is exact by Sterbenz).
double residual(double n, double q, double d) {
#if defined(VLX_MATHS_FMA)
    return __builtin_fma(-q, d, n);
#else
    const DoubleDouble p = two_product(q, d);
    return (n - p.hi) - p.lo;
#endif
}

// Double-double sum and product, for operands without cancellation between them: within
// 2^-103 relative.
DoubleDouble dd_add(DoubleDouble a, DoubleDouble b) {
    const DoubleDouble s = two_sum(a.hi, b.hi);
    return fast_two_sum(s.hi, s.lo + (a.lo + b.lo));
}

DoubleDouble dd_mul(DoubleDouble a, DoubleDouble b) {
    const DoubleDouble p = two_product(a.hi, b.hi);
    return fast_two_sum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

// atan y = row[2] + row[3] + atan(q + tl), for 2^-27 <= y < 2^54 (the header says how).
struct AtanReduction {
    const double* row;
    double q, tl;
};

inline AtanReduction reduce_atan(double y) {
    namespace t = tables;
    std::int64_t i = static_cast<std::int64_t>(bits_of(y) >> t::atan_row_shift) - t::atan_first_field;
    i = i < 0 ? 0 : i >= t::atan_rows ? t::atan_rows - 1 : i;
    const double* row = t::atan_reduction[i];
    const double n = y * row[0] - row[1];  // exact
    const DoubleDouble d = product_plus(y, row[1], row[0]);
    const double r = 1.0 / d.hi;
    const double q = n * r;
    return {row, q, mul_add(-q, d.lo, residual(n, q, d.hi)) * r};
}

// atan(yh + yl) for yh in [2^-27, 2^54), |yl| <= 2^-52 yh: the reduction of the first
// attempt, the series in double-double arithmetic, and yl/(1 + yh^2) for the low word.
DoubleDouble atan_double_double(double yh, double yl) {
    namespace t = tables;
    const AtanReduction a = reduce_atan(yh);
    const DoubleDouble tt = fast_two_sum(a.q, a.tl);
    const DoubleDouble t2 = dd_mul(tt, tt);
    DoubleDouble series = {t::atan_series[7][0], t::atan_series[7][1]};
    for (int k = 6; k >= 0; --k) series = dd_add({t::atan_series[k][0], t::atan_series[k][1]}, dd_mul(t2, series));
    const DoubleDouble tail = dd_mul(dd_mul(tt, t2), series);
    const DoubleDouble v = dd_add(dd_add({a.row[2], a.row[3]}, tt), tail);
    return fast_two_sum(v.hi, v.lo + yl / mul_add(yh, yh, 1.0));
}

// The second attempts and the slow paths, out of line so that the first attempts stay
// small leaves.
[[gnu::noinline, gnu::cold]] double atan_accurate(double x) {
    const DoubleDouble v = atan_double_double(abs_of(x), 0.0);
    double out;
    if (rounds_unambiguously(v.hi, v.lo, atan_accurate_error * v.hi, &out)) return x < 0 ? -out : out;
    count_slow_path(Function::atan);
    return atan_slow(x);
}

// |x| < 2^-27, |x| >= 2^54 or NaN.
[[gnu::noinline, gnu::cold]] double atan_outside(double x) {
    const double y = abs_of(x);
    if (y < 0x1p-27) return x;  // atan x = x (1 - x^2/3 ...) rounds to x
    if (x != x) return x + x;
    return x < 0 ? -tables::half_pi[0] : tables::half_pi[0];  // pi/2 - 1/y rounds to it
}

// asin x = atan(x / sqrt(1 - x^2)) with the quotient in double-double, for 2^-27 <= |x| < 1.
[[gnu::noinline, gnu::cold]] double asin_accurate(double x) {
    const double y = abs_of(x);
    // 1 - y^2 = (1 - y)(1 + y); 1 - y is exact from y = 1/2 on, and error-free below.
    const DoubleDouble one_minus = two_sum(1.0, -y);
    const DoubleDouble one_plus = two_sum(1.0, y);
    const DoubleDouble p = two_product(one_minus.hi, one_plus.hi);
    const DoubleDouble d =
        fast_two_sum(p.hi, p.lo + (one_minus.hi * one_plus.lo + one_minus.lo * one_plus.hi));
    const double s = std::sqrt(d.hi);
    const DoubleDouble s2 = two_square(s);
    const DoubleDouble root = fast_two_sum(s, ((d.hi - s2.hi) - s2.lo + d.lo) / (2.0 * s));
    const DoubleDouble z = divide({y, 0.0}, root);
    const DoubleDouble v = atan_double_double(z.hi, z.lo);
    double out;
    if (rounds_unambiguously(v.hi, v.lo, asin_accurate_error * v.hi, &out)) return x < 0 ? -out : out;
    count_slow_path(Function::asin);
    return asin_slow(x);
}

// |x| < 2^-27, |x| >= 1 or NaN.
[[gnu::noinline, gnu::cold]] double asin_outside(double x) {
    const double y = abs_of(x);
    if (y < 0x1p-27) return x;  // asin x = x (1 + x^2/6 ...) rounds to x
    if (y == 1.0) return x < 0 ? -tables::half_pi[0] : tables::half_pi[0];
    return x != x ? x + x : NAN;
}

// a + h b as a head and its error (rounded once), for |h b| <= a/2 or a = 0.
inline DoubleDouble sum_with_product(double a, double h, double b) {
#if defined(VLX_MATHS_FMA)
    const double s = __builtin_fma(h, b, a);
    return {s, __builtin_fma(h, b, a - s)};  // s - a is exact (Sterbenz)
#else
    const DoubleDouble p = two_product(h, b);
    const DoubleDouble s = fast_two_sum(a, p.hi);
    return {s.hi, s.lo + p.lo};
#endif
}

// q0 + q1 h + h^2 (q2 + q3 h + ... + q8 h^6) for a row {q0 (2), q1 (2), q2, ..., q8}, as
// a head and an unnormalized low part. The part after h^2 as a polynomial in h^2 with
// linear coefficients, for a shorter chain: (q2 + q3 h) + h^2 ((q4 + q5 h) + h^2 ((q6 +
// q7 h) + h^2 q8)).
[[gnu::always_inline]] inline DoubleDouble series_of_row(const double* q, double h) {
    const double h2 = h * h;
    const double high = mul_add(h2, q[10], mul_add(h, q[9], q[8]));
    const double middle = mul_add(h2, high, mul_add(h, q[7], q[6]));
    const double square_part = h2 * mul_add(h2, middle, mul_add(h, q[5], q[4]));
    const DoubleDouble head = sum_with_product(q[0], h, q[2]);
    return {head.hi, (head.lo + mul_add(h, q[3], q[1])) + square_part};
}

// The correctly rounded square root of v >= 0, without std::sqrt's path for errno (which
// would give the first attempt a stack frame).
inline double square_root(double v) {
#if defined(__SSE2__)
    return _mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(v)));
#else
    return std::sqrt(v);
#endif
}

// For v in [0, 1/2]: the row of v rounded to the nearest multiple of 1/steps (steps a
// power of two), and v less that multiple (exact: Sterbenz, or the multiple is 0).
// v steps + 1.5 2^52 rounds v steps to an integer in the low bits.
struct Row {
    int index;
    double offset;
};
template <int steps>
inline Row row_of(double v) {
    const auto [k, kd] = integer_of_shifted(mul_add(v, steps, integer_shift));  // v steps is exact
    return {static_cast<int>(k), mul_add(kd, -1.0 / steps, v)};
}

}  // namespace

double atan(double x) {
    constexpr std::uint64_t low = 0x3e40000000000000ULL;   // 2^-27
    constexpr std::uint64_t high = 0x4350000000000000ULL;  // 2^54
    const std::uint64_t b = bits_of(x) & ~sign_bit;
    if (b - low >= high - low) return atan_outside(x);
    const AtanReduction a = reduce_atan(from_bits(b));
    const double q = a.q, q2 = q * q;
    // q^3 (-1/3 + q^2/5 - q^4/7 + q^6/9 - q^8/11)
    const double p =
        q * q2 *
        mul_add(q2,
                mul_add(q2, mul_add(q2, mul_add(q2, -0x1.745d1745d1746p-4, 0x1.c71c71c71c71cp-4), -0x1.2492492492492p-3),
                        0x1.999999999999ap-3),
                -0x1.5555555555555p-2);
    const DoubleDouble s = fast_two_sum(a.row[2], q);
    const DoubleDouble v = fast_two_sum(s.hi, s.lo + (a.row[3] + (mul_add(-a.tl, q2, a.tl) + p)));
    double out;
    if (rounds_unambiguously(v.hi, v.lo, atan_quick_error * v.hi, &out))
        return from_bits(bits_of(out) ^ (bits_of(x) & sign_bit));
    return atan_accurate(x);
}

double asin(double x) {
    namespace t = tables;
    constexpr std::uint64_t low = 0x3e40000000000000ULL;  // 2^-27
    constexpr std::uint64_t one = 0x3ff0000000000000ULL;
    constexpr std::uint64_t half = 0x3fe0000000000000ULL;
    const std::uint64_t b = bits_of(x) & ~sign_bit;
    if (b - low >= one - low) return asin_outside(x);
    const double y = from_bits(b);
    DoubleDouble v;
    if (b < half) {
        const Row i = row_of<128>(y);
        v = series_of_row(t::asin_below_half[i.index], i.offset);
    } else {
        const double u = 1.0 - y;  // exact (Sterbenz)
        const Row j = row_of<64>(u);
        const DoubleDouble s = series_of_row(t::asin_from_half[j.index], j.offset);
        // sqrt(2u) = root (1 + e/(2w)) to 2^-105, with w = 2u and e = w - root^2.
        const double w = 2.0 * u;
        const double k = s.hi * (0.5 / w);  // beside the square root
        const double root = square_root(w);
        const DoubleDouble f = two_product(root, s.hi);
        // root S + root S e/(2w) = f + root (s.lo + e k)
        const double f_lo = mul_add(root, mul_add(residual(w, root, root), k, s.lo), f.lo);
        const double r = t::half_pi[0] - f.hi;  // and its error, exact: pi/2 > f.hi
        const double r_lo = (t::half_pi[0] - r) - f.hi;
        v = {r, r_lo + (t::half_pi[1] - f_lo)};
    }
    double out;
    if (rounds_unambiguously(v.hi, v.lo, asin_quick_error * v.hi, &out))
        return from_bits(bits_of(out) ^ (bits_of(x) & sign_bit));
    return asin_accurate(x);
}

}  // namespace vlx::maths::VLX_MATHS_VARIANT
