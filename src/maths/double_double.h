// Error-free transformations of doubles, for the fast paths of the elementary functions.
// Every step rounds to nearest in binary64 and the builds never contract a * b + c into a
// fused multiply-add, so each function gives the same bits wherever it runs.
#pragma once

#include <bit>
#include <cstdint>

// The fast paths are compiled twice, with and without fused multiply-adds (the first run
// where the processor has them); each copy lives in a namespace of its own. Their error
// bounds hold for both: a fused multiply-add rounds once where the two operations round
// twice. Both copies are correctly rounded, so that they give the same bits.
#if defined(VLX_MATHS_FMA)
#define VLX_MATHS_VARIANT with_fma
#else
#define VLX_MATHS_VARIANT without_fma
#endif

// Keeps an integer in a general register from here on, so that the compiler does not keep
// a copy in a vector register for a later use (under the Windows x64 convention each vector
// register beyond the sixth costs a save and a restore in every call). GCC and Clang only;
// elsewhere a no-op.
#if defined(__GNUC__)
#define VLX_MATHS_KEEP_IN_GENERAL_REGISTER(v) asm("" : "+r"(v))
#else
#define VLX_MATHS_KEEP_IN_GENERAL_REGISTER(v) ((void)0)
#endif

namespace vlx::maths::detail {
inline namespace VLX_MATHS_VARIANT {

struct DoubleDouble {
    double hi, lo;
};

// a + b exactly as s + e, when a is zero or |a| >= |b| (Dekker).
inline DoubleDouble fast_two_sum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// a + b exactly as s + e, for any a and b (Knuth).
inline DoubleDouble two_sum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// a as hi + lo with hi holding the leading 26 bits (Veltkamp); |a| < 2^995.
inline DoubleDouble split(double a) {
    const double t = 134217729.0 * a;  // 2^27 + 1
    const double hi = t - (t - a);
    return {hi, a - hi};
}

// a * b + c, rounded once where fused multiply-adds are at hand.
inline double mul_add(double a, double b, double c) {
#if defined(VLX_MATHS_FMA)
    return __builtin_fma(a, b, c);
#else
    return a * b + c;
#endif
}

#if defined(VLX_MATHS_FMA)
inline DoubleDouble two_product(double a, double b) {
    const double p = a * b;
    return {p, __builtin_fma(a, b, -p)};
}
inline DoubleDouble two_square(double a) { return two_product(a, a); }
#else
// a * b exactly as p + e (Dekker), for |a|, |b| < 2^995 and a product that does not
// underflow.
inline DoubleDouble two_product(double a, double b) {
    const double p = a * b;
    const DoubleDouble as = split(a);
    const DoubleDouble bs = split(b);
    const double e = ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo;
    return {p, e};
}

inline DoubleDouble two_square(double a) {
    const double p = a * a;
    const DoubleDouble as = split(a);
    const double e = ((as.hi * as.hi - p) + 2.0 * as.hi * as.lo) + as.lo * as.lo;
    return {p, e};
}
#endif

inline std::uint64_t bits_of(double x) { return std::bit_cast<std::uint64_t>(x); }
inline double from_bits(std::uint64_t b) { return std::bit_cast<double>(b); }

// The integer nearest to v, from shifted = v + 1.5 2^52 rounded (|v| < 2^51): the integer
// sits in the low bits of shifted, and shifted - 1.5 2^52 is that integer as a double,
// exactly. Callers form shifted themselves (as a product plus the shift, or one fused
// multiply-add), since that rounding is part of their error bounds.
constexpr double integer_shift = 0x1.8p52;
struct NearestInteger {
    std::int64_t k;
    double kd;
};
inline NearestInteger integer_of_shifted(double shifted) {
    return {static_cast<std::int64_t>(bits_of(shifted) - bits_of(integer_shift)), shifted - integer_shift};
}

// 2^e for -1022 <= e <= 1023.
inline double power_of_two(int e) { return from_bits(static_cast<std::uint64_t>(e + 1023) << 52); }

// The rounding test: h + l is known to within err (> 0) of the exact value; true when
// every value in that interval rounds to the same double, which *value then holds.
inline bool rounds_unambiguously(double h, double l, double err, double* value) {
    const double up = h + (l + err);
    const double down = h + (l - err);
    *value = up;
    return up == down;
}

}  // inline namespace VLX_MATHS_VARIANT
}  // namespace vlx::maths::detail
