// log of a positive finite double as h + l, the cores of log, pow and log1p.
//
// Method: x = 2^e m with m in [1, 2); i = round(256 (m - 1)); c_i, near 1/(1 + i/256),
// has 12 bits, so that r = m c_i - 1 is exact as rh + rl (m split into 26 and 27 bits,
// each product exact); |r| <= 2^-9 c_i + 2^-13 < 0.0023, and |r| < 2^-9 with rl = 0 at
// the two ends of the table, where c_i is 1 or 1/2. From i = 106 (m near sqrt 2) the
// row stands for m/2 and e + 1, so that x just below a power of two suffers no
// cancellation. log x = e ln 2 - log c_i + log1p(r), the table holding -log c_i as a
// double-double and log1p(r) coming from its Taylor series.
//
// log_core (for log where its first attempt, log_quick below, cannot decide, and for
// log1p), error bound:
//  - truncation after r^8: |r|^9/9 < 2^-82, relative to |log x| >= 2^-9 (or to |r| at
//    the ends of the table, where log x = log1p(r)): < 2^-72;
//  - the cubic part r^3 (1/3 - r/4 + ...) carries at most five roundings: 5 2^-53 of
//    its size, which the bound takes as it stands (2^-50.6 |cubic|);
//  - everything else (r^2 is exact, rl's first-order terms are kept, ln 2 and the table
//    to 2^-106, the sums into h + l): < 2^-85 relative.
// So error = 2^-50 |cubic| + 2^-72 |log x|, at most 2^-69.5 |log x|.
//
// log_core_accurate (for pow where log_for_pow below does not serve): r^3/3 is formed
// as a double-double as well and the series runs to r^10; the part still rounded once,
// r^4 (-1/4 + ...), is below 2^-28 of |r|, so that the relative error is below
// 5 2^-53 2^-28 + 2^-82 < 2^-78.5; log_accurate_error takes 2^-78.
#pragma once

#include <cstdint>

#include "maths/double_double.h"
#include "maths_tables.h"

namespace vlx::maths::detail {
inline namespace VLX_MATHS_VARIANT {

constexpr double log_accurate_error = 0x1p-78;

struct LogResult {
    double hi, lo, error;
};

struct LogReduction {
    double e;       // the exponent, raised by one where the row stands for m/2
    double rh, rl;  // r = m c - 1 exactly
    double table_hi, table_lo;
};

// x positive and finite (subnormals included).
inline LogReduction log_reduce(double x) {
    namespace t = tables;
    std::uint64_t b = bits_of(x);
    int e = -1023;
    if (b < 0x0010000000000000ULL) {  // subnormal: scale by 2^64
        b = bits_of(x * 0x1p64);
        e -= 64;
    }
    e += static_cast<int>(b >> 52);
    const std::uint64_t mantissa = (b & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL;
    const int i = static_cast<int>(((b >> 43) & 0x1ff) + 1) >> 1;
    const double* row = t::log_reduction[i];
    if (i >= t::log_fold_index) ++e;
    const double m = from_bits(mantissa);
    const double m_head = from_bits(mantissa & ~((std::uint64_t{1} << 27) - 1));
    const double c = row[0];
    const DoubleDouble r = two_sum(m_head * c - 1.0, (m - m_head) * c);
    return {static_cast<double>(e), r.hi, r.lo, row[1], row[2]};
}

inline LogResult log_core(double x) {
    namespace t = tables;
    const LogReduction v = log_reduce(x);
    const double rh = v.rh, rl = v.rl;
    const DoubleDouble square = two_square(rh);
    const double q =
        0x1.5555555555555p-2 +
        rh * (-0.25 + rh * (0.2 + rh * (-0x1.5555555555555p-3 + rh * (0x1.2492492492492p-3 + rh * -0.125))));
    const double cubic = square.hi * rh * q;
    // The large terms by exact sums (each first operand is zero or the larger).
    const DoubleDouble s1 = fast_two_sum(v.e * t::ln2_head, v.table_hi);
    const DoubleDouble s2 = fast_two_sum(s1.hi, rh);
    const DoubleDouble s3 = fast_two_sum(s2.hi, -0.5 * square.hi);
    const double lo = (s1.lo + s2.lo + s3.lo) + (v.e * t::ln2_tail + v.table_lo) +
                      (rl * (1.0 - rh + square.hi) - 0.5 * square.lo + cubic);
    const double size = s3.hi < 0 ? -s3.hi : s3.hi;
    const double cubic_size = cubic < 0 ? -cubic : cubic;
    return {s3.hi, lo, 0x1p-50 * cubic_size + 0x1p-72 * size};
}

inline DoubleDouble log_core_accurate(double x) {
    namespace t = tables;
    const LogReduction v = log_reduce(x);
    const double rh = v.rh, rl = v.rl;
    const DoubleDouble square = two_square(rh);
    // r^3/3 as a double-double: (rh^2 rh) / 3 and rh^2 rl.
    const DoubleDouble cube = two_product(square.hi, rh);
    const double cube_lo = cube.lo + square.lo * rh;
    const DoubleDouble third = two_product(cube.hi, t::one_third[0]);
    const double third_lo = third.lo + (cube.hi * t::one_third[1] + cube_lo * t::one_third[0]);
    const double q =
        -0.25 +
        rh * (0.2 +
              rh * (-0x1.5555555555555p-3 +
                    rh * (0x1.2492492492492p-3 +
                          rh * (-0.125 + rh * (0x1.c71c71c71c71cp-4 + rh * -0.1)))));
    const double quartic = square.hi * square.hi * q;
    const DoubleDouble s1 = fast_two_sum(v.e * t::ln2_head, v.table_hi);
    const DoubleDouble s2 = fast_two_sum(s1.hi, rh);
    const DoubleDouble s3 = fast_two_sum(s2.hi, -0.5 * square.hi);
    const DoubleDouble s4 = fast_two_sum(s3.hi, third.hi);
    const double lo = ((s1.lo + s2.lo) + (s3.lo + s4.lo)) +
                      ((v.e * t::ln2_tail + v.table_lo) + v.e * t::ln2_tail2) +
                      ((rl * (1.0 - rh + square.hi) - 0.5 * square.lo) + (third_lo + quartic));
    return fast_two_sum(s4.hi, lo);
}

// The first attempts of log and pow: x = 2^e m as in log_reduce, but the row's c has 9 or
// 10 bits (tools/gen_maths_tables.py chooses it and checks the facts used below), so that
// r = m c - 1 is one exact double: |r| < 2^-8.5, and e ln2_head + head is exact.
struct LogQuickReduction {
    double e;           // the exponent, raised by one where the row stands for m/2
    double r;           // m c - 1 exactly
    double head, tail;  // -log c (or -log 2c) as a head on the grid of 2^-42 and the rest
};

// x positive and normal.
[[gnu::always_inline]] inline LogQuickReduction log_quick_reduce(double x) {
    namespace t = tables;
    const std::uint64_t b = bits_of(x);
    const int i = static_cast<int>(((b >> 43) & 0x1ff) + 1) >> 1;
    const int e = static_cast<int>(b >> 52) - 1023 + (i >= t::log_fold_index ? 1 : 0);
    const std::uint64_t mantissa = (b & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL;
    const double m = from_bits(mantissa);
    const double* row = t::log_quick_reduction[i];
    const double c = row[0];
#if defined(VLX_MATHS_FMA)
    const double r = __builtin_fma(m, c, -1.0);  // exact: the exact value is a double
#else
    // m_head c - 1 is exact (36 bits, then Sterbenz), m_tail c too; their exact sum is a
    // double, which the addition then gives.
    const double m_head = from_bits(mantissa & ~((std::uint64_t{1} << 27) - 1));
    const double r = (m_head * c - 1.0) + (m - m_head) * c;
#endif
    return {static_cast<double>(e), r, row[1], row[2]};
}

// log x for positive normal x, in double arithmetic, for log's first attempt:
// log x = (e ln2_head + head) + r + [(e ln2_tail + tail) + r^2 P(r)], P(r) = -1/2 + r/3
// - ... - r^5/7 (log1p's series to r^7), the first sum exact, (big + r) as s_hi + s_lo by
// an exact fast_two_sum (|big| >= |r| or big = 0). Error bound, absolute:
//  - truncation: |r|^8/8 (1 + 2^-8) <= 2^-65.4 |log x| (checked over every cell by the
//    generator; at the two ends, where log x = log1p(r), |r|^7/8 < 2^-66 of |r|);
//  - r^2 P(r): r^2 and the product round once each, P twice (-1/2 + r/3, and the last
//    sum; the terms of r^2 are below 2^-16 of it, the coefficients' own errors below
//    2^-62): at most 4.02 2^-53 |r^2 P| <= 2.02 2^-53 r^2;
//  - the two additions into lo: 2^-53 (|tail| + |r^2 P|) and 2^-53 (|s_lo| + |tail| + |r^2 P|),
//    that is < 1.02 2^-53 r^2 + 2^-83 |log x| (|tail| <= 2^-32.9 where e != 0 and
//    |log x| > 0.34; <= 2^-43 where e = 0 and |log x| >= 2^-10) + 2^-105 |s_hi|;
//  - ln2_tail's and the tails' own errors (2^-95 |e|, 2^-96): < 2^-83 |log x|.
// In all < 3.04 2^-53 r^2 + 2^-65.3 |log x|, and |log x| <= |s_hi| (1 + 2^-9.8) as r^2 P
// is below 2^-9.8 of log x: error = 0x1.9p-52 r^2 + 2^-65 |s_hi|. That is 2^-64.5 of log x
// where e != 0, 2^-60.3 at worst (just above 1, where r^2 is 2^-8.9 of log x).
[[gnu::always_inline]] inline LogResult log_quick(double x) {
    namespace t = tables;
    const LogQuickReduction v = log_quick_reduce(x);
    const double r = v.r;
    const double big = mul_add(v.e, t::ln2_head, v.head);  // exact
    const DoubleDouble s = fast_two_sum(big, r);
    const double r2 = r * r;
    // P by Estrin's scheme: (-1/2 + r/3) + r^2 ((-1/4 + r/5) + r^2 (-1/6 + r/7)).
    const double poly = mul_add(
        r2, mul_add(r2, mul_add(r, 0x1.2492492492492p-3, -0x1.5555555555555p-3), mul_add(r, 0.2, -0.25)),
        mul_add(r, 0x1.5555555555555p-2, -0.5));
    const double lo = s.lo + (mul_add(v.e, t::ln2_tail, v.tail) + r2 * poly);
    const double size = s.hi < 0 ? -s.hi : s.hi;
    return {s.hi, lo, mul_add(0x1.9p-52, r2, 0x1p-65 * size)};
}

// log x for positive normal x as a double-double, for pow's first attempt: as log_quick,
// with -r^2/2 exact (two_square) in the leading sum and the series to r^8:
// log x = s_hi + s_lo with (big + r) exact, then (s_hi - r2_hi/2) exact by fast_two_sum
// (|s_hi| >= 2^-10 > r^2/2 off the two ends, |r| > r^2/2 at them), the rest in lo:
// s_lo + s2_lo + [(e ln2_tail + tail) + (r^3 Q(r) - r2_lo/2)], Q = 1/3 - r/4 + ... - r^5/8.
// Error bound, relative to |log x|; |r|^3 <= 2^-17.9 |log x| everywhere (the generator
// checks it off the ends; at the ends |log x| >= |r| (1 - 2^-9)):
//  - truncation: |r|^9/9 (1 + 2^-8) < 2^-74.4;
//  - the cubic part r^3 Q, |r^3 Q| <= 2^-19.4 |log x|: r2_hi r and the product round
//    once each, Q twice (1/3 - r/4 and the last sum; 1/3's own error is 2^-54 of it),
//    and r2_lo r Q is left out (2^-53 of it): 5.1 2^-53 of it, < 2^-70.05;
//  - the four additions into lo round within 2^-53 of |lo| <= 2^-19.3 |log x| each
//    (|tail| as in log_quick: < 2^-31 |log x|): < 2^-70.3; ln2_tail's and the tails'
//    own errors < 2^-83; the final fast_two_sum is exact.
// In all < 2^-69.1 relative: log_pow_error = 2^-69.
constexpr double log_pow_error = 0x1p-69;

[[gnu::always_inline]] inline DoubleDouble log_for_pow(double x) {
    namespace t = tables;
    const LogQuickReduction v = log_quick_reduce(x);
    const double r = v.r;
    const double big = mul_add(v.e, t::ln2_head, v.head);  // exact
    const DoubleDouble s = fast_two_sum(big, r);
    const DoubleDouble square = two_square(r);
    const DoubleDouble s2 = fast_two_sum(s.hi, -0.5 * square.hi);
    // Q by Estrin's scheme: (1/3 - r/4) + r^2 ((1/5 - r/6) + r^2 (1/7 - r/8)).
    const double q = mul_add(square.hi,
                             mul_add(square.hi, mul_add(r, -0.125, 0x1.2492492492492p-3),
                                     mul_add(r, -0x1.5555555555555p-3, 0.2)),
                             mul_add(r, -0.25, 0x1.5555555555555p-2));
    const double cubic = (square.hi * r) * q;
    const double lo = (s.lo + s2.lo) + (mul_add(v.e, t::ln2_tail, v.tail) + (cubic - 0.5 * square.lo));
    return fast_two_sum(s2.hi, lo);
}

}  // inline namespace VLX_MATHS_VARIANT
}  // namespace vlx::maths::detail
