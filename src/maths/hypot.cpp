// hypot: sqrt(x^2 + y^2) without overflow or underflow on the way; x^2 + y^2 is formed as a
// double-double and its square root corrected once, so that the result is within half a
// unit in the last place and a 2^-100 relative part (measured against MPFR; see tests/maths).
#include <cmath>

#include "maths/double_double.h"
#include "maths/maths.h"

namespace vlx::maths {

using namespace detail;

double hypot(double x, double y) {
    double a = x < 0 ? -x : x, b = y < 0 ? -y : y;
    if (a == INFINITY || b == INFINITY) return INFINITY;  // even with a NaN beside it
    if (a != a || b != b) return x + y;
    if (a < b) {
        const double t = a;
        a = b;
        b = t;
    }
    if (b == 0 || b < a * 0x1p-60) return a;  // b^2 below 2^-120 of a^2: a is the nearest
    // Scale by a power of two so that the squares neither overflow nor lose bits.
    double scale = 1.0;
    if (a > 0x1p500) {
        a *= 0x1p-600, b *= 0x1p-600, scale = 0x1p600;
    } else if (a < 0x1p-500) {
        a *= 0x1p600, b *= 0x1p600, scale = 0x1p-600;
    }
    const DoubleDouble a2 = two_square(a), b2 = two_square(b);
    const DoubleDouble s = two_sum(a2.hi, b2.hi);
    const double sum_lo = s.lo + (a2.lo + b2.lo);
    const double r = std::sqrt(s.hi);
    const DoubleDouble r2 = two_square(r);
    const double correction = (((s.hi - r2.hi) - r2.lo) + sum_lo) / (2.0 * r);
    return (r + correction) * scale;
}

}  // namespace vlx::maths
