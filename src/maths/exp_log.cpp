// exp and log, correctly rounded: a first attempt in double arithmetic with a proven error
// bound and the rounding test; where the test fails, the double-double path, and the slow
// path where that fails too. The ends of each domain are handled out of line, so that the
// common call stays a small leaf.
#include <cmath>

#include "maths/exp_core.h"
#include "maths/log_core.h"
#include "maths/maths.h"
#include "maths/slow_path.h"

namespace vlx::maths::VLX_MATHS_VARIANT {

using namespace detail;

namespace {

constexpr std::uint64_t sign_bit = 0x8000000000000000ULL;
constexpr std::uint64_t bits_of_two_to_minus_54 = 0x3c90000000000000ULL;
constexpr std::uint64_t bits_of_708 = 0x4086200000000000ULL;  // exp(708) is well inside the normal range

[[gnu::noinline]] double exp_accurate(double x) {
    double out;
    if (round_scaled(exp_core(x, 0.0), exp_core_error, &out)) return out;
    count_slow_path(Function::exp);
    return exp_slow(x);
}

// |x| >= 708 or below 2^-54, or x not a number.
[[gnu::noinline, gnu::cold]] double exp_rare(double x) {
    // Below 2^-54 in size exp(x) rounds to 1 (1 + x gives it); beyond 709.79 it
    // overflows and below -745.14 it is under half the least subnormal.
    const double size = x < 0 ? -x : x;
    if (!(size < 709.79)) {
        if (x != x) return x + x;
        if (x > 0) return INFINITY;
        if (x < -745.14) return 0.0;
    } else if (size < 0x1p-54) {
        return 1.0 + x;
    }
    // Results near the ends of the range, subnormal ones among them: round_scaled rounds
    // those on their own grid.
    double out;
    if (round_scaled(exp_quick(x), exp_quick_error, &out)) return out;
    return exp_accurate(x);
}

[[gnu::noinline]] double log_accurate(double x) {
    const LogResult v = log_core(x);
    double out;
    if (rounds_unambiguously(v.hi, v.lo, v.error, &out)) return out;
    count_slow_path(Function::log);
    return log_slow(x);
}

// x not positive, not finite, or subnormal.
[[gnu::noinline, gnu::cold]] double log_rare(double x) {
    if (x != x) return x + x;
    if (x == 0) return -INFINITY;
    if (x < 0) return NAN;
    if (x == INFINITY) return x;
    return log_accurate(x);
}

}  // namespace

// The second attempt takes x again from an integer register, so that no vector register
// stays taken for it (the DLL saves and restores those of xmm6-xmm15 that it uses).
double exp(double x) {
    std::uint64_t x_bits = bits_of(x);
    if ((x_bits & ~sign_bit) - bits_of_two_to_minus_54 >= bits_of_708 - bits_of_two_to_minus_54) {
        return exp_rare(x);
    }
    VLX_MATHS_KEEP_IN_GENERAL_REGISTER(x_bits);
    // |x| < 708: 2^e is normal, and so is 2^e h, so that the scaling is exact.
    const ScaledDoubleDouble v = exp_fast(x, 0.0);
    double unscaled;
    if (rounds_unambiguously(v.hi, v.lo, exp_fast_error * v.hi, &unscaled)) return unscaled * power_of_two(v.exponent);
    return exp_accurate(from_bits(x_bits));
}

double log(double x) {
    if (bits_of(x) - 0x0010000000000000ULL >= 0x7fe0000000000000ULL) return log_rare(x);  // not a positive normal
    const LogResult v = log_quick(x);
    double out;
    if (rounds_unambiguously(v.hi, v.lo, v.error, &out)) return out;
    return log_accurate(x);
}

}  // namespace vlx::maths::VLX_MATHS_VARIANT
