// exp and log, correctly rounded: a fast path with a proven error bound, the rounding
// test, and the slow path where the test fails.
#include <cmath>

#include "maths/exp_core.h"
#include "maths/log_core.h"
#include "maths/maths.h"
#include "maths/slow_path.h"

namespace vlx::maths::VLX_MATHS_VARIANT {

using namespace detail;

double exp(double x) {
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
    double out;
    if (round_scaled(exp_quick(x), exp_quick_error, &out)) return out;
    if (round_scaled(exp_core(x, 0.0), exp_core_error, &out)) return out;
    count_slow_path(Function::exp);
    return exp_slow(x);
}

double log(double x) {
    const std::uint64_t b = bits_of(x);
    if (b - 0x0010000000000000ULL >= 0x7fe0000000000000ULL) {  // not a positive normal
        if (x != x) return x + x;
        if (x == 0) return -INFINITY;
        if (x < 0) return NAN;
        if (x == INFINITY) return x;
    }
    const LogResult v = log_core(x);
    double out;
    if (rounds_unambiguously(v.hi, v.lo, v.error, &out)) return out;
    count_slow_path(Function::log);
    return log_slow(x);
}

}  // namespace vlx::maths::VLX_MATHS_VARIANT
