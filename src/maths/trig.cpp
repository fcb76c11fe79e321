// sin, cos and tan, correctly rounded. For |x| from 2^-26 (cos, tan: 2^-27) to 2^15 a
// first attempt in plain double arithmetic with the rounding test, then, for the few
// calls (3 in 1000) whose rounding it cannot settle, a second in double-double with the
// test again; the slow path beyond 2^15 and where both tests fail.
//
// First attempt. k = round(x 128/pi), x = k pi/128 + r with |r| <= pi/256 (1 + 2^-31)
// = rho < 2^-6.348; sin x = S cos r + C sin r with S = sin(j pi/128), C = cos(j pi/128),
// j = k mod 256, from a table of double-doubles Sh + Sl, Ch + Cl, written as
//   sin x = (Sh + Ch rh) + [Sl (1 + cm) + Cl rh + Ch (rl (1 + cm) + st) + Sh (cm - rh rl)]
// with r = rh + rl, st = sin rh - rh (Taylor to rh^7) and cm = cos rh - 1 (to rh^8). The
// bracket is formed in double; Ch rh is an exact product and Sh + Ch rh an exact sum
// (|Sh| >= sin(pi/128) > rho unless Sh = 0), so that only the bracket rounds.
//
// Error bound. Let M = |sin x|; |rh| <= 1.0001 M (j = 0 or 128: M = |sin r|; else
// M >= sin(pi/256)) and |Sh| <= 2.0001 M (sin(j pi/128) / sin((j - 1/2) pi/128) <= 2).
// In units of u M, u = 2^-53 (a rounding of a value v costs at most u |v|):
//  - reduction: pi/128 in parts P1, P2 of 31 and 32 bits (exact times |k| < 2^21;
//    r1 = x - k P1 exact by Sterbenz) and a third P3 (the rest < 2^-128.8); rh + e =
//    r1 - k P2 exactly (two_sum); k P3 < 2^-54.4 and rl = e - k P3 round once each:
//    r - rh - rl < 2^-106.4 absolute;
//  - truncation: rho^9/9! < 2^-75.6 (< 2^-16.3 u M); rho^10/10! far below;
//  - st = rh^3 (-1/6 + ...), |st| <= 2^-15.28 M: five roundings (rh^2, rh^3, -1/6, the
//    sum, the product) and the Horner tail's (< 0.01 of them): 5.05 2^-15.28;
//  - cm, |cm| <= rho^2/2 < 2^-13.70, times |Sh| <= 2 M: three roundings (rh^2, the sum
//    -1/2 + ..., the product), 3.01 2^-12.70; (cm - rh rl) and Sh (...): 2 2^-12.70;
//  - Ch (rl (1 + cm) + st): the sum and the product, 2 2^-15.28;
//  - the bracket's two sums (its parts add to < 2^-12.43 M): 2^-15.28 + 2^-12.43; and
//    head.lo + (cr.lo + bracket), two more: 2 2^-12.43; the last fast_two_sum is exact
//    (but where |rh| < |rl|, below: < 2^-106);
//  - dropped: Cl st, Sl's share of sin r's tail, rl^2 terms: < 2^-30 u M; the table's
//    double-doubles are within 2^-106 relative.
// In all < 0.00151 u M < 2^-62.4 M, plus 2^-104 absolute for the reduction and the
// roundings of terms in rl (they matter only where r is below 2^-50 and k != 0: x
// within that of a multiple of pi). The test takes 2^-62 |h| + 2^-104. cos x is
// sin(x + pi/2): the row j + 64, the same r and the same bound relative to |cos x|.
//
// tan x = N / D with N = S + C t = sin x / cos r and D = C - S t = cos x / cos r,
// t = tan r = rh + tt + rl (1 + rh^2), tt = tan rh - rh by its Taylor series to rh^9
// (truncation < 2^-70.3 relative); N and D as Sh + Ch rh and Ch - Sh rh (exact as
// above) plus a bracket (Sl + Cl rh) + Ch X or (Cl - Sl rh) - Sh X, X = tt + rl (1 +
// rh^2). No cos r - 1 term: the brackets are < 2^-14.2 of N or D. With |rh| <= 1.0001
// |N| (for D, 1.0001 |D|, as for cos), in units of u |N| (alike u |D|): tt, |tt| <=
// rho^2/3 |rh| < 2^-14.28 |N|, five roundings; X one; the bracket two (one with a fused
// multiply-add); head.lo + (cr.lo + bracket) two: 10 2^-14.28, in all < 2^-63.9 (the
// table and the dropped Cl X far below). D is renormalized, N is not (|nl| < 2^-14.2
// |nh|): q = nh (1/dh), q_lo = ((nh - q dh) + nl - q dl) (1/dh), the remainder exact
// (two_product) or rounded once (fused multiply-add); q_lo's four roundings (sum,
// difference, the reciprocal, the product) at 2^-14.2 |q|: 2^-65.2 |q|, and 1/dh for
// 1/(dh + dl) 2^-67 |q|; the test's own sums q_lo +- err round at 2^-67.2 |q|. Each
// absolute error e of N or D (the 2^-104 above) moves tan by e / |D| and e |tan x| / |D|,
// < 2^-103.5 / cos^2 x in all; every double below 2^15 has |cos x| > 2^-61 (the nearest
// to a pole, 0x1.6c6cbc45dc8dep+5, is 2^-60.49 from it), so that dh is within 2^-42 of
// D. In all < 2^-62.5 |q| + 2^-103.5 / cos^2 x; the test takes 2^-62 |q| + 2^-103
// (1/dh)^2.
//
// Second attempt. k = round(x 64/pi), x = k pi/64 + r with |r| <= pi/128 (1 + 2^-40) <
// 0.02455, r exact to 2^-100 as rh + rl (pi/64 in two 33-bit parts, exact times |k| <
// 2^20, and a third); the same identity with j = k mod 128, from a table of
// double-doubles; sin r and cos r - 1 by their Taylor series to r^9 and r^8 (truncation
// < 2^-78 relative).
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
// and a double-double division (< 2^-100): 2^-68 |h| + 2^-99 / cos^2 x as above (the
// test takes 2^-99 / ch^2).
#include <cmath>
#include <cstdint>

#include "maths/double_double.h"
#include "maths/maths.h"
#include "maths/slow_path.h"
#include "maths_tables.h"

namespace vlx::maths::VLX_MATHS_VARIANT {

using namespace detail;

namespace {

constexpr double fast_limit = 0x1p15;

// The first attempt's pieces are inlined into each function (one leaf, no calls and
// few registers on its usual path); the second attempt's are not.

// |x| in [low, 2^15): one unsigned comparison of the bit pattern without its sign.
[[gnu::always_inline]] inline bool in_fast_range(double x, double low) {
    const std::uint64_t twice = bits_of(x) << 1;  // the sign shifted out
    return twice - (bits_of(low) << 1) < (bits_of(fast_limit) << 1) - (bits_of(low) << 1);
}

// ---- First attempt ----

struct FineReduced {
    int j;  // k mod 256
    double rh, rl;
};

[[gnu::always_inline]] inline FineReduced reduce_fine(double x) {
    namespace t = tables;
    const auto [k, kd] = integer_of_shifted(x * t::one_twenty_eight_over_pi + integer_shift);
    const double r1 = x - kd * t::pi_over_128[0];                    // exact
    const DoubleDouble r = two_sum(r1, -(kd * t::pi_over_128[1]));  // the product is exact
    return {static_cast<int>(k & 255), r.hi, r.lo - kd * t::pi_over_128[2]};
}

struct Series {
    double sin_tail;       // sin rh - rh
    double cos_minus_one;  // cos rh - 1
};

[[gnu::always_inline]] inline Series series(double rh) {
    const double r2 = rh * rh;
    const double sin_poly =
        mul_add(r2, mul_add(r2, -0x1.a01a01a01a01ap-13, 0x1.1111111111111p-7), -0x1.5555555555555p-3);
    const double cos_poly =
        mul_add(r2, mul_add(r2, mul_add(r2, 0x1.a01a01a01a01ap-16, -0x1.6c16c16c16c17p-10), 0x1.5555555555555p-5),
                -0.5);
    return {rh * r2 * sin_poly, r2 * cos_poly};
}

// sin and cos of j pi/128 from the table.
struct Angle {
    double sh, sl, ch, cl;
};

[[gnu::always_inline]] inline Angle fine_step(int j) {
    const double* s = tables::sin_of_fine_step[j];
    const double* c = tables::sin_of_fine_step[(j + 64) & 255];
    return {s[0], s[1], c[0], c[1]};
}

// sin(a + rh + rl) as hi + lo, |lo| <= half an ulp of hi, for a = j pi/128.
[[gnu::always_inline]] inline DoubleDouble sin_fine(const Angle& a, const FineReduced& v, const Series& p) {
    const double cm = p.cos_minus_one;
    const DoubleDouble cr = two_product(a.ch, v.rh);
    const DoubleDouble head = fast_two_sum(a.sh, cr.hi);
    const double bracket = (mul_add(a.sl, cm, a.sl) + a.cl * v.rh) +
                           a.ch * (mul_add(v.rl, cm, v.rl) + p.sin_tail) + a.sh * (cm - v.rh * v.rl);
    return fast_two_sum(head.hi, head.lo + (cr.lo + bracket));
}

// cos(a + r) = sin(a + pi/2 + r).
[[gnu::always_inline]] inline DoubleDouble cos_fine(const Angle& a, const FineReduced& v, const Series& p) {
    return sin_fine({a.ch, a.cl, -a.sh, -a.sl}, v, p);
}

// s - q c, exact (two_product) or rounded once (fused multiply-add).
[[gnu::always_inline]] inline double remainder_of(double s, double q, double c) {
#if defined(VLX_MATHS_FMA)
    return __builtin_fma(-q, c, s);
#else
    const DoubleDouble qc = two_product(q, c);
    return (s - qc.hi) - qc.lo;  // s - qc.hi is exact (Sterbenz)
#endif
}

// tan(a + rh + rl) as q + q_lo (|q_lo| < 2^-14 |q|), and 1/dh for the test.
struct Quotient {
    double q, q_lo, inverse;
};

[[gnu::always_inline]] inline Quotient tan_fine(const Angle& a, const FineReduced& v) {
    const double rh = v.rh, r2 = rh * rh;
    const double tan_poly = mul_add(
        r2, mul_add(r2, mul_add(r2, 0x1.664f4882c10fap-6, 0x1.ba1ba1ba1ba1cp-5), 0x1.1111111111111p-3),
        0x1.5555555555555p-2);
    const double tail = rh * r2 * tan_poly + mul_add(v.rl, r2, v.rl);  // tan r - rh
    const DoubleDouble cr = two_product(a.ch, rh);
    const DoubleDouble n_head = fast_two_sum(a.sh, cr.hi);
    const DoubleDouble sr = two_product(-a.sh, rh);
    const DoubleDouble d_head = fast_two_sum(a.ch, sr.hi);
    const double n_lo = n_head.lo + (cr.lo + mul_add(a.ch, tail, mul_add(a.cl, rh, a.sl)));
    const DoubleDouble d = fast_two_sum(d_head.hi, d_head.lo + (sr.lo + mul_add(-a.sh, tail, mul_add(-a.sl, rh, a.cl))));
    const double inverse = 1.0 / d.hi;
    const double q = n_head.hi * inverse;
    return {q, ((remainder_of(n_head.hi, q, d.hi) + n_lo) - q * d.lo) * inverse, inverse};
}

constexpr double fine_error = 0x1p-62, fine_error_absolute = 0x1p-104;

double abs_of(double v) { return std::fabs(v); }

// ---- Second attempt ----

struct Reduced {
    int j;  // k mod 128
    double rh, rl;
};

Reduced reduce(double x) {
    namespace t = tables;
    const auto [k, kd] = integer_of_shifted(x * t::sixty_four_over_pi + integer_shift);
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
    // sin(j pi/64) is the first attempt's row 2j, cos(j pi/64) its row 2j + 64.
    const double* s = t::sin_of_fine_step[2 * v.j];
    const double* c = t::sin_of_fine_step[(2 * v.j + 64) & 255];
    const DoubleDouble a = two_product(s[0], cos_hi);       // S (cos r - 1), leading part
    const DoubleDouble b = two_product(c[0], sin_head.hi);  // C sin r, leading part
    const double small =
        (a.lo + b.lo) + (s[1] + s[1] * cos_hi + s[0] * cos_lo) + (c[1] * sin_head.hi + c[0] * sin_lo);
    const DoubleDouble u = two_sum(s[0], b.hi);
    const DoubleDouble w = two_sum(u.hi, a.hi);
    return fast_two_sum(w.hi, (u.lo + w.lo) + small);
}

// The second attempt and the slow path, out of line so that the first stays a small leaf.
[[gnu::noinline, gnu::cold]] double sin_second(double x) {
    const DoubleDouble v = sin_of_reduced(reduce(x));
    double out;
    if (rounds_unambiguously(v.hi, v.lo, 0x1p-69 * abs_of(v.hi) + 0x1p-99, &out)) return out;
    count_slow_path(Function::sin);
    return sin_slow(x);
}

[[gnu::noinline, gnu::cold]] double cos_second(double x) {
    Reduced r = reduce(x);
    r.j = (r.j + 32) & 127;
    const DoubleDouble v = sin_of_reduced(r);
    double out;
    if (rounds_unambiguously(v.hi, v.lo, 0x1p-69 * abs_of(v.hi) + 0x1p-99, &out)) return out;
    count_slow_path(Function::cos);
    return cos_slow(x);
}

[[gnu::noinline, gnu::cold]] double tan_second(double x) {
    Reduced r = reduce(x);
    const DoubleDouble s = sin_of_reduced(r);
    r.j = (r.j + 32) & 127;
    const DoubleDouble c = sin_of_reduced(r);
    const double q = s.hi / c.hi;
    const DoubleDouble qc = two_product(q, c.hi);
    const double q_lo = (((s.hi - qc.hi) - qc.lo) + s.lo - q * c.lo) / c.hi;
    double out;
    if (rounds_unambiguously(q, q_lo, 0x1p-68 * abs_of(q) + 0x1p-99 / (c.hi * c.hi), &out)) return out;
    count_slow_path(Function::tan);
    return tan_slow(x);
}

// Outside [2^-26, 2^15) for sin and [2^-27, 2^15) for cos and tan.
[[gnu::noinline, gnu::cold]] double sin_outside(double x) {
    if (abs_of(x) < 0x1p-26) return x;  // sin x = x (1 - x^2/6 ...) rounds to x
    if (x != x || abs_of(x) == INFINITY) return x - x;
    return sin_slow(x);
}

[[gnu::noinline, gnu::cold]] double cos_outside(double x) {
    if (abs_of(x) < 0x1p-27) return 1.0;  // 1 - x^2/2 rounds to 1
    if (x != x || abs_of(x) == INFINITY) return x - x;
    return cos_slow(x);
}

[[gnu::noinline, gnu::cold]] double tan_outside(double x) {
    if (abs_of(x) < 0x1p-27) return x;  // tan x = x (1 + x^2/3 ...) rounds to x
    if (x != x || abs_of(x) == INFINITY) return x - x;
    return tan_slow(x);
}

}  // namespace

double sin(double x) {
    if (!in_fast_range(x, 0x1p-26)) return sin_outside(x);
    const FineReduced v = reduce_fine(x);
    const DoubleDouble s = sin_fine(fine_step(v.j), v, series(v.rh));
    double out;
    if (rounds_unambiguously(s.hi, s.lo, fine_error * abs_of(s.hi) + fine_error_absolute, &out)) return out;
    return sin_second(x);
}

double cos(double x) {
    if (!in_fast_range(x, 0x1p-27)) return cos_outside(x);
    const FineReduced v = reduce_fine(x);
    const DoubleDouble c = cos_fine(fine_step(v.j), v, series(v.rh));
    double out;
    if (rounds_unambiguously(c.hi, c.lo, fine_error * abs_of(c.hi) + fine_error_absolute, &out)) return out;
    return cos_second(x);
}

double tan(double x) {
    if (!in_fast_range(x, 0x1p-27)) return tan_outside(x);
    const FineReduced v = reduce_fine(x);
    const Quotient t = tan_fine(fine_step(v.j), v);
    double out;
    if (rounds_unambiguously(t.q, t.q_lo, mul_add(0x1p-103 * t.inverse, t.inverse, 0x1p-62 * abs_of(t.q)), &out)) return out;
    return tan_second(x);
}

}  // namespace vlx::maths::VLX_MATHS_VARIANT
