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
// log_core (for log itself), error bound:
//  - truncation after r^8: |r|^9/9 < 2^-82, relative to |log x| >= 2^-9 (or to |r| at
//    the ends of the table, where log x = log1p(r)): < 2^-72;
//  - the cubic part r^3 (1/3 - r/4 + ...) carries at most five roundings: 5 2^-53 of
//    its size, which the bound takes as it stands (2^-50.6 |cubic|);
//  - everything else (r^2 is exact, rl's first-order terms are kept, ln 2 and the table
//    to 2^-106, the sums into h + l): < 2^-85 relative.
// So error = 2^-50 |cubic| + 2^-72 |log x|, at most 2^-69.5 |log x|.
//
// log_core_accurate (for pow): r^3/3 is formed as a double-double as well and the series
// runs to r^10; the part still rounded once, r^4 (-1/4 + ...), is below 2^-28 of |r|, so
// that the relative error is below 5 2^-53 2^-28 + 2^-82 < 2^-78.5; log_accurate_error
// takes 2^-78.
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

}  // inline namespace VLX_MATHS_VARIANT
}  // namespace vlx::maths::detail
