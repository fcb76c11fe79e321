// expm1 and log1p, correctly rounded. Each first tries a quick evaluation in double
// arithmetic (below, with its error bound) and the rounding test; where the test fails, an
// accurate evaluation in double-double (expm1_accurate, log1p_accurate) and its test; the
// slow path where that fails too.
#include <cmath>
#include <cstdint>

#include "maths/exp_core.h"
#include "maths/log_core.h"
#include "maths/maths.h"
#include "maths/slow_path.h"

namespace vlx::maths::VLX_MATHS_VARIANT {

using namespace detail;

namespace {

double abs_of(double v) { return v < 0 ? -v : v; }
constexpr std::uint64_t magnitude_mask = 0x7fffffffffffffffULL;

// ---- expm1 -------------------------------------------------------------------------

// expm1 as h + l within 2^-60 |h|, for -36 < x < 36, |x| >= 2^-54: the first attempt.
//
// Method: exp_quick's reduction (exp_core.h), x = k ln2/128 + r with |r| <= ln2/256
// (1 + 2^-38) < 0.0027077, but r kept as rh + rl: x - k L1 (Sterbenz) and k L2 are
// exact, their difference is split by a fast two-sum (exact where |x - k L1| >= |k L2|;
// elsewhere |r| < 2^-29 and the pair is within 2^-53 |k L2| < 2^-83.4 of r, which is
// below the bound's last term). With E = 2^(k >> 7) and 2^((k & 127)/128) = th + tl (the table):
//   e^x - 1 = (E th - 1) + E th rh + E (th (rh^2/2 + rl (1 + rh) + rh^3 S) + tl e^r)
// with S = 1/3! + rh/4! + ... + rh^4/7!. E th and E tl are exact (E >= 2^-55); E th - 1
// is split exactly by one fast two-sum (E th <= 2^52), E th rh by a two-product, and
// their sum is exact again (|E th - 1| >= 1.99 |E th rh| for k != 0, and E th - 1 = 0 for
// k = 0): only the terms from E th rh^2/2 down are rounded.
//
// Error bound. Let q = E th rh^2/2 and Q the largest q/|e^x - 1|: |x|/2 (1 + 2^-9) at
// k = 0 (E th = 1, rh = x), largest at k = +-1, where e^x - 1 is smallest against e^x:
// Q = 2^-9.52 (computed over the whole range of r). In units of u q (u = 2^-53):
//  - rh^2 rounds, E th rh^2/2 and its sum with the smaller terms round (once, as one
//    fused multiply-add, in the copy that has them), so does the sum into l, and the
//    rounding test rounds l +- err (|l| < 2^-9.4 |h|): 5, 4 with fused multiply-adds;
//    the smaller terms, at most 2^-9.7 q, add 2^-9.7 to each;
//  - the cubic part (< q |rh|/3) carries seven roundings: 0.007; the series is cut after
//    r^7 (r^8/8! against r^2/2: 2^-12.5 u); rl's dropped terms (|rl| <= u |rh| + 2^-83.4,
//    rl rh^2/2 and the like): 0.003; tl (|tl| <= 2^-53 th) and the table's own error
//    (2^-106), the products and sums with tl and [th rh]_lo: below 2^-97 |e^x - 1|;
//  - the third part of ln2/128, left out: |k| 2^-82.2 e^x against |e^x - 1| <= 2^-69.4
//    for |x| <= 36.
// In all 5.02 u Q + 2^-69.4 < 2^-60.19 relative (2^-60.51 with fused multiply-adds), and
// |h| >= (1 - Q) |e^x - 1|: the test takes 2^-60 |h|. It fails in about one call in 90.
constexpr double expm1_quick_error = 0x1p-60;

[[gnu::always_inline]] inline bool expm1_quick(double x, double* out) {
    namespace t = tables;
    const auto [k, kd] = integer_of_shifted(mul_add(x, t::exp_steps_per_ln2, integer_shift));
    const DoubleDouble r = fast_two_sum(mul_add(-kd, t::ln2_over_steps[0], x), -(kd * t::ln2_over_steps[1]));
    const double rh = r.hi, rl = r.lo;
    const int j = static_cast<int>(k & (t::exp_steps - 1));
    const double scale = power_of_two(static_cast<int>(k >> 7));
    // E th and E tl (exact: E >= 2^-55).
    const double th = scale * t::exp2_fraction[j][0], tl = scale * t::exp2_fraction[j][1];

    const double square = rh * rh;
    const double half_square = 0.5 * square;
    // 1/3! + rh/4! + ... + rh^4/7! in Estrin's order (a shorter chain than Horner's).
    const double series = mul_add(square,
                                  mul_add(square, 0x1.a01a01a01a01ap-13, mul_add(rh, 0x1.6c16c16c16c17p-10, 0x1.1111111111111p-7)),
                                  mul_add(rh, 0x1.5555555555555p-5, 0x1.5555555555555p-3));
    const double cubic = square * rh * series;
    const double tail = mul_add(rl, rh, rl) + cubic;

    const DoubleDouble lead = two_product(th, rh);
    const DoubleDouble a = fast_two_sum(-1.0, th);
    const DoubleDouble s = fast_two_sum(a.hi, lead.hi);
    const double small = mul_add(th, tail, mul_add(tl, rh + half_square, tl) + lead.lo);
    const double l = mul_add(th, half_square, small) + (s.lo + a.lo);
    return rounds_unambiguously(s.hi, l, expm1_quick_error * std::fabs(s.hi), out);
}

// Near 0 (|x| < 2^-9): the Taylor series with the leading two terms as double-doubles;
// the double part x^3 (1/6 + ...) is below 2^-19.4 |x| and carries at most six roundings
// (< 2^-70.8 relative), the series is cut below 2^-75: the test takes 2^-69.5 |h|
// (0x1.6a09e6p-70). Elsewhere: from exp x = 2^e (h + l) within 2^-76 exp x (exp_core.h),
// minus 1 exactly as a double-double, so the bound is 2^-76 exp x + 2^-100 |h|.
// For 2^-54 <= |x|, -37.5 <= x < 709.79.
[[gnu::noinline, gnu::cold]] double expm1_accurate(double x) {
    double out;
    if (abs_of(x) < 0x1p-9) {
        const DoubleDouble square = two_square(x);
        const double cubic =
            square.hi * x *
            (0x1.5555555555555p-3 +
             x * (0x1.5555555555555p-5 + x * (0x1.1111111111111p-7 + x * (0x1.6c16c16c16c17p-10 + x * 0x1.a01a01a01a01ap-13))));
        const DoubleDouble h = fast_two_sum(x, 0.5 * square.hi);
        if (rounds_unambiguously(h.hi, h.lo + (0.5 * square.lo + cubic), 0x1.6a09e6p-70 * abs_of(h.hi), &out)) return out;
    } else {
        const ScaledDoubleDouble v = exp_core(x, 0.0);
        if (x > 40.0) {
            // exp x > 2^57: the 1 only moves the low word.
            const double one = v.exponent <= 1022 ? power_of_two(-v.exponent) : 0.0;
            if (round_scaled({v.hi, v.lo - one, v.exponent}, exp_core_error, &out)) return out;
        } else {
            const double scale = power_of_two(v.exponent);
            const double h = v.hi * scale, l = v.lo * scale;  // exact: |e| < 60
            const DoubleDouble d = two_sum(h, -1.0);
            const DoubleDouble r = fast_two_sum(d.hi, d.lo + l);
            if (rounds_unambiguously(r.hi, r.lo, exp_core_error * h + 0x1p-100 * abs_of(r.hi), &out)) return out;
        }
    }
    count_slow_path(Function::expm1);
    return expm1_slow(x);
}

// The arguments outside [-36, 36] and those below 2^-54 in size.
[[gnu::noinline]] double expm1_outside(double x) {
    if (abs_of(x) < 0x1p-54) return x;  // x + x^2/2 rounds to x
    if (!(x < 709.79)) return x != x ? x + x : INFINITY;
    if (x < -37.5) return -1.0;  // e^x < 2^-54: -1 + e^x rounds to -1
    double out;
    if (x > 0) {
        // exp_quick's 2^e (h + l), e >= 51, less 2^-e in the low word: that sum rounds
        // within 2^-104, which the margin of exp_quick_error over its derived bound takes.
        const ScaledDoubleDouble v = exp_quick(x);
        const double one = v.exponent <= 1022 ? power_of_two(-v.exponent) : 0.0;
        if (round_scaled({v.hi, v.lo - one, v.exponent}, exp_quick_error, &out)) return out;
    }
    return expm1_accurate(x);
}

// ---- log1p -------------------------------------------------------------------------

// log1p as h + l within 2^-61 |h|, for 2^-30 <= |x| < 2^1000, x > -1: the first attempt.
//
// Method: 1 + x = uh + ul exactly (two_sum); uh = 2^E m with m in [1, 2), and the row i
// of the table for the nearest m = 1 + i/256: c near 1/m with 12 bits, -log c (from the
// fold on, m near 2, -log 2c, and e = E + 1 in place of E) as a head on the grid of 2^-42
// and a tail. Then
//   log(1 + x) = e ln2 - log c + log1p(r),  r = (uh + ul) 2^-E c - 1 = rh + rl,
// with rh + rl0 = m c - 1 exactly (a two-product and an exact subtraction where fused
// multiply-adds are at hand, m split into 26 and 27 bits elsewhere), rl = rl0 + ul 2^-E c
// rounded once, |rl| <= 2^-52, and |rh| <= 0.00205 over the table. log1p(r) = rh - rh^2/2
// + rh^3 (1/3 - rh/4 + ... + rh^4/7) + rl (1 - rh + rh^2). e ln2_head + head is exact (42
// bits each side, |e| < 2^10), and its fast two-sum with rh too (|head| > |rh| on every
// row but the two ends, where the head is 0, and |e ln2 + head| > 0.34 for e != 0).
//
// Error bound, relative to |R| = |log1p x| (u = 2^-53). Let q = rh^2/2 and Q the largest
// q/|R|: over the rows but the two ends |R| >= 2^-10, at the ends (c = 1 or 1/2 near 1)
// rh + rl = x and |R| >= |x| (1 - 2^-10); Q = 2^-9.99 (computed over the table).
//  - rh^2 rounds, the sum of -rh^2/2 into l rounds, and the rounding test rounds l +- err
//    (|l| < 2^-9.9 |h|): 3 u q, the smaller terms in l (at most 2^-9.5 q) adding 2^-9.5
//    each: 3.02 u Q;
//  - truncation after r^7, |rh|^8/8 against |R|: < 2^-65.95 (largest at the rows next to
//    the ends and at the ends);
//  - rl's dropped terms, rl rh^3 and rl^2/2: < 2^-68.8 against 2^-10, < 2^-70 and 2^-77
//    against |x| >= 2^-30 at the ends (where |rh| >= |x|/2); the roundings of rl and of the
//    sums that hold it: < 2^-73 (at the ends, where |x| may be as small as 2^-30);
//  - the cubic part (< (2/3) q |rh|) with seven roundings and the other sums of l: < 0.02
//    u Q; e ln2_tail + tail rounds within 2^-96 (e = 0) or 2^-87 |R| (|e| >= 1, |R| > 0.34);
//    ln2 beyond ln2_tail (< 2^-102 |e|) and the tails' own error (< 2^-96): < 2^-86.
// In all 3.02 u Q + 2^-65.95 + 2^-68.8 + 2^-73 < 2^-61.32 relative, and |h| >= (1 - Q)
// |R|: the test takes 2^-61 |h|. It fails in about one call in 180.
constexpr double log1p_quick_error = 0x1p-61;

[[gnu::always_inline]] inline bool log1p_quick(double x, double* out) {
    namespace t = tables;
    const DoubleDouble u = two_sum(1.0, x);
    const std::uint64_t b = bits_of(u.hi);  // uh in (0, 2^1000]
    const int exponent = static_cast<int>(b >> 52) - 1023;
    const int i = static_cast<int>(((b >> 43) & 0x1ff) + 1) >> 1;
    const double* row = t::log1p_reduction[i];
    const double c = row[0];
    const std::uint64_t mantissa = (b & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL;
    const double m = from_bits(mantissa);
#if defined(VLX_MATHS_FMA)
    const DoubleDouble product = two_product(m, c);
    const double rh = product.hi - 1.0;  // exact: m c is within 0.0021 of 1
    const double rl0 = product.lo;
#else
    const double m_head = from_bits(mantissa & ~((std::uint64_t{1} << 27) - 1));
    const DoubleDouble reduced = two_sum(m_head * c - 1.0, (m - m_head) * c);  // both exact
    const double rh = reduced.hi;
    const double rl0 = reduced.lo;
#endif
    const double rl = mul_add(u.lo * power_of_two(-exponent), c, rl0);
    const double e = static_cast<double>(exponent + (i >= t::log1p_fold_index ? 1 : 0));

    const double square = rh * rh;
    // 1/3 - rh/4 + ... + rh^4/7 in Estrin's order.
    const double series = mul_add(square, mul_add(square, 0x1.2492492492492p-3, mul_add(rh, -0x1.5555555555555p-3, 0.2)),
                                  mul_add(rh, -0.25, 0x1.5555555555555p-2));
    const double cubic = square * rh * series;
    const DoubleDouble s2 = fast_two_sum(mul_add(e, t::ln2_head, row[1]), rh);  // the first sum is exact
    const double small = s2.lo + mul_add(e, t::ln2_tail, row[2]) + (mul_add(rl, square - rh, rl) + cubic);
    const double l = small - 0.5 * square;
    return rounds_unambiguously(s2.hi, l, log1p_quick_error * std::fabs(s2.hi), out);
}

// Near 0 (|x| < 2^-9): the series with the leading two terms as double-doubles (as
// expm1_accurate's, < 2^-69.5 |h|). Elsewhere: 1 + x = u + v exactly, log(1 + x) =
// log u + v/u (the next term, (v/u)^2 / 2 < 2^-107, is dropped), within log_core's bound
// (log_core.h) plus 2^-100 |h|. For 2^-54 <= |x|, -1 < x < infinity.
[[gnu::noinline, gnu::cold]] double log1p_accurate(double x) {
    double out;
    if (abs_of(x) < 0x1p-9) {
        const DoubleDouble square = two_square(x);
        const double cubic =
            square.hi * x *
            (0x1.5555555555555p-2 +
             x * (-0.25 + x * (0.2 + x * (-0x1.5555555555555p-3 + x * (0x1.2492492492492p-3 + x * -0.125)))));
        const DoubleDouble h = fast_two_sum(x, -0.5 * square.hi);
        if (rounds_unambiguously(h.hi, h.lo + (-0.5 * square.lo + cubic), 0x1.6a09e6p-70 * abs_of(h.hi), &out)) return out;
    } else {
        const DoubleDouble u = two_sum(1.0, x);
        const LogResult v = log_core(u.hi);
        const DoubleDouble r = fast_two_sum(v.hi, v.lo + u.lo / u.hi);
        if (rounds_unambiguously(r.hi, r.lo, v.error + 0x1p-100 * abs_of(r.hi), &out)) return out;
    }
    count_slow_path(Function::log1p);
    return log1p_slow(x);
}

// The arguments that log1p_quick does not take: |x| < 2^-30, x >= 2^1000, x <= -1,
// infinities and NaN.
[[gnu::noinline]] double log1p_outside(double x) {
    const double size = abs_of(x);
    if (size < 0x1p-54) return x;  // x - x^2/2 rounds to x
    if (!(x > -1.0) || x == INFINITY) {
        if (x == -1.0) return -INFINITY;
        if (x != x || x == INFINITY) return x + x;
        return NAN;
    }
    double out;
    if (size < 0x1p-30) {
        // x - x^2/2 + x^3/3: x^4/4 is below 2^-92 |x|, the rounding of x^2 (1/2 - x/3)
        // (three roundings of a term below 2^-31 |x|) below 2^-82 |x|, and so is the test's
        // own rounding of l +- err.
        if (rounds_unambiguously(x, x * x * (x * 0x1.5555555555555p-2 - 0.5), 0x1p-80 * size, &out)) return out;
    }
    return log1p_accurate(x);
}

}  // namespace

double expm1(double x) {
    const std::uint64_t size = bits_of(x) & magnitude_mask;
    if (size - bits_of(0x1p-54) >= bits_of(36.0) - bits_of(0x1p-54)) return expm1_outside(x);
    double out;
    if (expm1_quick(x, &out)) return out;
    return expm1_accurate(x);
}

double log1p(double x) {
    const std::uint64_t b = bits_of(x);
    const std::uint64_t size = b & magnitude_mask;
    // b >= the bits of -1: x <= -1 or a negative NaN.
    if (size - bits_of(0x1p-30) >= bits_of(0x1p1000) - bits_of(0x1p-30) || b >= bits_of(-1.0))
        return log1p_outside(x);
    double out;
    if (log1p_quick(x, &out)) return out;
    return log1p_accurate(x);
}

}  // namespace vlx::maths::VLX_MATHS_VARIANT
