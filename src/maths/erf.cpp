// erf and erfc, in plain double arithmetic (no fused multiply-adds: compiled once, the same
// bits on every processor). Not correctly rounded; the bounds below are on the value before
// its last rounding, so that the results are within 0.5 ulp plus that bound (in units of
// 2^-53 of the result, at most one ulp's worth): erf within 0.64 ulp, erfc within 0.74 ulp.
// tests/maths measures both against MPFR.
//
// Method. The pieces: from 1/8 on, each binade in 16 pieces named by the top bits of x,
// centre c, |h| = |x - c| <= w = 1/32 of the binade's start (h exact); on each a polynomial
// of degree 10 in h, its constant a_0 as a head and the rest (tools/gen_maths_tables.py:
// Taylor series from the functions' differential equations in 60..130-digit arithmetic,
// economised by Chebyshev truncation; truncation below 2^-64.9, the rounding of a_2..a_10
// below 2^-63.8, both relative).
//  - erf: |x| < 1/8 the odd Taylor series to x^15 (next term below 2^-67 relative), 2x/sqrt(pi)
//    as an exact head (26-bit constant times x's 26-bit half) and a tail; 1/8 <= |x| < 6 erf's
//    own pieces; beyond, +-1 (1 - erf(6) < 2^-55).
//  - erfc: x >= 1/2: exp(-x^2) R(x), R(x) = exp(x^2) erfc(x) from its pieces; below, 1 - erf
//    (no cancellation: erf <= 0.53 there) and 1 + erf(|x|) for x < 0.
//
// exp(-x^2): x = z + d with z the top 26 bits of x, so that z^2 is exact and x^2 = z^2 +
// d (x + z), the second part < 2^-24 x^2 < 2^-14.4; -z^2 = k ln2/128 + r' as in exp_core.h,
// r = r' - d (x + z), |r| < 2^-8.5; exp(r) = 1 + s, s = r + r^2 (1/2 + ... + r^4/720);
// 2^(j/128) = T1 + T2 with T1 of 26 bits, and R(x) = A1 + B with A1 the 27-bit head of a_0,
// B = (rest of a_0) + h (a_1 + ...), so that T1 A1 is exact and
//   erfc(x) = 2^(k >> 7) (T1 A1 + (T1 B + V (A1 + B))),  V = (T1 + T2) s + T2.
//
// Error bound of erfc from 1/2 on, relative (|B| <= b R, b < 0.033: |R'/R| w, R'/R from
// -0.83 at 1/2 to -1/x for large x; |V| <= 2^-8.4 T):
//  - x^2: d (x + z) rounds twice, < 2^-66.4; the reduction's parts k L2 + (d (x + z) + k L3)
//    round below 2^-67, r itself once, < 2^-61.5;
//  - exp(r): truncation after r^6 < 2^-71.8; q = r^2 (...) < 2^-18 with three roundings that
//    matter, r + q rounds < 2^-61.5; V's product and sums (T1 + T2 rounded, times s, + T2)
//    < 3 2^-61.5: in all 2^-59.3;
//  - R: truncation and a_2.. as above < 2^-63; h P(h) carries the rounding of a_1, of the last
//    Horner sum and of the product, its sum with the rest of a_0 one more: 4.2 2^-53 b;
//  - the combination: T1 B, A1 + B, V (A1 + B) and their sum round at 2^-53 of b, 1, 2^-8.4 and
//    b + 2^-8.4 times their sizes: 2^-53 (2b + 3 2^-8.4);
// in all < 2^-53 0.24. Below 2^-1022 the result rounds once, on the grid of 2^-1074.
// erf's pieces: |B| <= b erf with b <= 1/32 (erf'/erf <= 1/x), B within 4.2 2^-53 b: 2^-53
// 0.14. erfc below 1/2: that error on erf (<= 0.53) against erfc (>= 0.47), and 1 - A1 exact:
// 2^-53 0.16. Near 0: the tail x^3 (...) < 0.0053 erf with four roundings: 2^-53 0.03.
#include <cstdint>

#include "maths/double_double.h"
#include "maths/maths.h"
#include "maths_tables.h"

namespace vlx::maths {

using namespace detail;

namespace {

namespace t = tables;

constexpr std::uint64_t sign_bit = 1ULL << 63;
double with_sign_of(double value, std::uint64_t x_bits) { return from_bits(bits_of(value) | (x_bits & sign_bit)); }

constexpr std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }
constexpr std::uint64_t infinity_bits = 0x7ff0000000000000ULL;

// The pieces: the exponent and the top four fraction bits of x name its piece.
constexpr int piece_shift = 48;
constexpr std::uint64_t piece_of(double x) { return bits(x) >> piece_shift; }

// f(c + h) on the piece of x >= first as a_0's head and the rest of the sum.
template <int Pieces, int Width>
DoubleDouble piece_value(const double (&table)[Pieces][Width], std::uint64_t first, double x) {
    const std::uint64_t b = bits_of(x);
    const double* row = table[(b >> piece_shift) - first];
    const double centre = from_bits((b >> piece_shift << piece_shift) | (1ULL << (piece_shift - 1)));
    const double h = x - centre;  // exact: x and the centre share a binade
    double p = row[Width - 1];
    for (int k = Width - 2; k >= 2; --k) p = row[k] + h * p;  // a_1 + a_2 h + ...
    return {row[0], row[1] + h * p};
}
static_assert(sizeof t::erf_pieces[0] / sizeof(double) == t::erf_pieces_degree + 2);
static_assert(sizeof t::erfc_ratio_pieces[0] / sizeof(double) == t::erfc_ratio_pieces_degree + 2);

DoubleDouble erf_piece(double size) { return piece_value(t::erf_pieces, piece_of(0.125), size); }

// erf x for 2^-900 <= |x| < 1/8 as an exact head and a tail.
DoubleDouble erf_near_zero(double x) {
    const double x2 = x * x;
    const double* q = t::erf_near_zero;
    const double series =
        q[0] + x2 * (q[1] + x2 * (q[2] + x2 * (q[3] + x2 * (q[4] + x2 * (q[5] + x2 * q[6])))));
    const DoubleDouble halves = split(x);  // 26 bits each
    const double c_head = t::two_over_sqrt_pi_short_head[0], c_rest = t::two_over_sqrt_pi_short_head[1];
    // c_head times each half is exact (26 + 26 and 26 + 27 bits).
    return {c_head * halves.hi, c_head * halves.lo + (c_rest * x + x * x2 * series)};
}

// hi + lo rounded to an integer, once: 0 <= |lo| <= hi, hi + lo < 2^53 (a value on the
// grid of 2^-1074 counted in its units, so that a result below 2^-1022 rounds once).
double nearest_integer(double hi, double lo) {
    const DoubleDouble v = fast_two_sum(hi, lo);
    const double f = v.hi < 0x1p52 ? (v.hi + 0x1p52) - 0x1p52 : v.hi;  // v.hi's nearest
    const double rest = (v.hi - f) + v.lo;                               // v.hi - f exact
    return rest > 0.5 ? f + 1.0 : rest < -0.5 ? f - 1.0 : f;
}

// erf x for |x| < 2^-900: on x 2^200, so that the split above stays exact, scaled back;
// below 2^-1022 (erf x < 2^-1021, on the grid of 2^-1074) as the nearest multiple of 2^-1074.
[[gnu::noinline, gnu::cold]] double erf_tiny(double x) {
    if (x == 0) return x;
    if ((bits_of(x) & ~sign_bit) >= bits(0x1p-1022)) {
        const DoubleDouble v = erf_near_zero(x * 0x1p200);
        return (v.hi + v.lo) * 0x1p-200;
    }
    const double units = (x < 0 ? -x : x) * 0x1p1000 * 0x1p74;  // an integer below 2^52
    const DoubleDouble halves = split(units);
    const double c_head = t::two_over_sqrt_pi_short_head[0], c_rest = t::two_over_sqrt_pi_short_head[1];
    const double n = nearest_integer(c_head * halves.hi, c_head * halves.lo + c_rest * units);
    return with_sign_of(n * 0x1p-1074, bits_of(x));
}

// 2^e (p + c) for e < -1016, rounded once: on the grid of 2^-1074 below 2^-1021.
[[gnu::noinline, gnu::cold]] double scaled_down(double p, double c, int e) {
    const double scale = power_of_two(e + 1074);
    const double p_units = p * scale, c_units = c * scale;  // exact
    if (p_units >= 0x1p53) return (p_units + c_units) * 0x1p-1074;
    return nearest_integer(p_units, c_units) * 0x1p-1074;
}

// erfc x for 1/2 <= x < 28.
double erfc_from_ratio(double x) {
    const double z = from_bits(bits_of(x) & ~((1ULL << 27) - 1));  // the top 26 bits
    const double d = x - z;
    const double square_head = z * z;     // exact
    const double square_rest = d * (x + z);  // x^2 - z^2
    const auto [k, kd] = integer_of_shifted(-square_head * t::exp_steps_per_ln2 + integer_shift);
    const double r = (-square_head - kd * t::ln2_over_steps[0]) -  // exact
                     (kd * t::ln2_over_steps[1] + (square_rest + kd * t::ln2_over_steps[2]));
    const double s =
        r + r * r *
                (0.5 + r * (0x1.5555555555555p-3 +
                            r * (0x1.5555555555555p-5 + r * (0x1.1111111111111p-7 + r * 0x1.6c16c16c16c17p-10))));
    const int j = static_cast<int>(k & (t::exp_steps - 1));
    const double t1 = t::exp2_fraction_short_head[j][0], t2 = t::exp2_fraction_short_head[j][1];
    const double v = (t1 + t2) * s + t2;  // 2^(j/128) e^r = t1 + v

    const DoubleDouble ratio = piece_value(t::erfc_ratio_pieces, piece_of(0.5), x);
    const double a1 = ratio.hi, b = ratio.lo;
    const double head = t1 * a1;  // exact: 26 + 27 bits
    const double correction = t1 * b + v * (a1 + b);
    const int e = static_cast<int>(k >> 7);
    // head + correction > 2^-5.8 (R > 0.017 below 28): from e = -1016 on the result is normal.
    if (e >= -1016) return (head + correction) * power_of_two(e);
    return scaled_down(head, correction, e);
}

}  // namespace

double erf(double x) {
    const std::uint64_t b = bits_of(x), size_bits = b & ~sign_bit;
    if (size_bits < bits(0.125)) {
        if (size_bits < bits(0x1p-900)) return erf_tiny(x);
        const DoubleDouble v = erf_near_zero(x);
        return v.hi + v.lo;
    }
    if (size_bits < bits(6.0)) {
        const DoubleDouble v = erf_piece(from_bits(size_bits));
        return with_sign_of(v.hi + v.lo, b);
    }
    if (size_bits <= infinity_bits) return with_sign_of(1.0, b);
    return x + x;  // not a number
}

double erfc(double x) {
    const std::uint64_t b = bits_of(x), size_bits = b & ~sign_bit;
    if (b >= bits(0.5) && b < bits(27.3)) return erfc_from_ratio(x);  // erfc(27.3) < 2^-1075
    if (size_bits < bits(0.125)) {
        if (size_bits < bits(0x1p-900)) return 1.0;
        const DoubleDouble v = erf_near_zero(x);
        const DoubleDouble d = fast_two_sum(1.0, -v.hi);
        return d.hi + (d.lo - v.lo);
    }
    if (size_bits < bits(6.0)) {  // 1/8 <= x < 1/2 or -6 < x <= -1/8
        const DoubleDouble v = erf_piece(from_bits(size_bits));
        if (b == size_bits) {
            const DoubleDouble d = fast_two_sum(1.0, -v.hi);
            return d.hi + (d.lo - v.lo);
        }
        const DoubleDouble d = fast_two_sum(1.0, v.hi);
        return d.hi + (d.lo + v.lo);
    }
    if (size_bits > infinity_bits) return x + x;  // not a number
    return b == size_bits ? 0.0 : 2.0;             // 2 - erfc(6) rounds to 2
}

}  // namespace vlx::maths
