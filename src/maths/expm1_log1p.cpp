// expm1 and log1p, correctly rounded: near 0 their Taylor series with the leading two
// terms as double-doubles, elsewhere the cores of exp and log; the rounding test, and the
// slow path where it fails.
//
// Error bounds. Near 0 (|x| < 2^-9): the double part x^3 (1/6 + ...) or x^3 (1/3 - ...)
// is below 2^-19.4 |x| and carries at most six roundings (< 2^-70.8 relative), the
// series is cut below 2^-75: the test takes 2^-69.5 |h| (0x1.6a09e6p-70). Elsewhere: expm1 from
// exp x = 2^e (h + l) within 2^-76 exp x (exp_core.h), minus 1 exactly as a
// double-double, so the bound is 2^-76 exp x + 2^-100 |h|; log1p from 1 + x = u + v
// exactly, log(1 + x) = log u + v/u (the next term, (v/u)^2 / 2 < 2^-107, is dropped),
// within log_core's bound (log_core.h) plus 2^-100 |h|.
#include <cmath>

#include "maths/exp_core.h"
#include "maths/log_core.h"
#include "maths/maths.h"
#include "maths/slow_path.h"

namespace vlx::maths::VLX_MATHS_VARIANT {

using namespace detail;

namespace {
double abs_of(double v) { return v < 0 ? -v : v; }
}  // namespace

double expm1(double x) {
    const double size = abs_of(x);
    if (size < 0x1p-54) return x;  // x + x^2/2 rounds to x
    if (!(x < 709.79)) return x != x ? x + x : INFINITY;
    if (x < -37.5) return -1.0;  // e^x < 2^-54: -1 + e^x rounds to -1
    double out;
    if (size < 0x1p-9) {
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

double log1p(double x) {
    const double size = abs_of(x);
    if (size < 0x1p-54) return x;  // x - x^2/2 rounds to x
    if (!(x > -1.0) || x == INFINITY) {
        if (x == -1.0) return -INFINITY;
        if (x != x || x == INFINITY) return x + x;
        return NAN;
    }
    double out;
    if (size < 0x1p-9) {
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

}  // namespace vlx::maths::VLX_MATHS_VARIANT
