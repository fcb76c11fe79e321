// log|Gamma(x)|, within a unit in the last place for x > 0 (0.566 measured
// against MPFR; see tests/maths), exact at 1 and 2, and correctly rounded at the
// integers 3 to 23, where it is the log of the factorial, an exact double.
//
// Method: x >= 12, Stirling's series (x - 1/2) log x - x + log(2 pi)/2 + sum of
// B_2k / (2k (2k-1) x^(2k-1)) for k <= 8 (cut below 2^-75 of the result), the log a
// double-double (log_core.h) and the first term of the sum 1/(12x) one as well: an
// absolute error below 2^-66 |result|. |x - 1| or |x - 2| < 1/5: the Taylor series at 1 or
// 2 (to t^31, cut below 2^-71 of the result), its linear and quadratic terms as
// double-doubles. Else on
// (0, 12): lgamma(x + n) - log(x (x+1) ... (x+n-1)) with x + n >= 12, the product a
// double-double; |lgamma| >= 0.1 there, so that the absolute error of both parts stays
// below 2^-60 relative. x < 0: the reflection log(pi / |x sin(pi x)|) - lgamma(-x), whose
// relative error grows without bound near the zeros of lgamma on the negative axis.
#include <cmath>

#include "maths/double_double.h"
#include "maths/log_core.h"
#include "maths/maths.h"
#include "maths_tables.h"

namespace vlx::maths {

using namespace detail;

namespace {

double abs_of(double v) { return v < 0 ? -v : v; }

// log of a positive double-double, as one.
DoubleDouble log_of(DoubleDouble v) {
    const DoubleDouble l = log_core_accurate(v.hi);
    return fast_two_sum(l.hi, l.lo + v.lo / v.hi);
}

// Stirling's series for x >= 12, as a double-double.
DoubleDouble stirling(double x) {
    namespace t = tables;
    const DoubleDouble l = log_core_accurate(x);
    // (x - 1/2) log x - x
    const DoubleDouble xl = two_product(x, l.hi);
    const DoubleDouble a = two_sum(xl.hi, -x);
    const DoubleDouble b = two_sum(a.hi, -0.5 * l.hi);
    const double inverse = 1.0 / x;
    const double inverse_lo = (1.0 - two_product(inverse, x).hi - two_product(inverse, x).lo) / x;
    const double i2 = inverse * inverse;
    const double series_tail =
        inverse * i2 *
        (t::stirling[1] +
         i2 * (t::stirling[2] + i2 * (t::stirling[3] + i2 * (t::stirling[4] + i2 * (t::stirling[5] + i2 * (t::stirling[6] + i2 * t::stirling[7]))))));
    const DoubleDouble first = two_product(inverse, t::stirling[0]);
    const DoubleDouble c = two_sum(b.hi, t::half_log_two_pi[0]);
    const DoubleDouble d = two_sum(c.hi, first.hi);
    const double lo = (xl.lo + x * l.lo) + a.lo + (b.lo - 0.5 * l.lo) + (c.lo + t::half_log_two_pi[1]) + d.lo +
                      (first.lo + inverse_lo * t::stirling[0]) + series_tail;
    return fast_two_sum(d.hi, lo);
}

// The Taylor series at 1 (or 2): linear coefficient sign (gamma) with sign -1 (or
// 1 - gamma with sign 1), then the table.
double taylor(double t, const double* linear, double sign, const double* coefficients) {
    // the linear and quadratic terms as double-doubles (they nearly cancel at |t| = 1/5),
    // the rest, below 0.4 |t|^3, in double
    double rest = coefficients[29];
    for (int k = 28; k >= 1; --k) rest = coefficients[k] + t * rest;
    const DoubleDouble square = two_square(t);
    const DoubleDouble quadratic = two_product(coefficients[0], square.hi);
    const DoubleDouble lin = two_product(sign * t, linear[0]);
    const DoubleDouble sum = two_sum(lin.hi, quadratic.hi);
    return sum.hi + (sum.lo + lin.lo + sign * t * linear[1] + quadratic.lo + coefficients[0] * square.lo +
                     square.hi * t * rest);
}

// lgamma for x > 0.
double lgamma_positive(double x) {
    namespace t = tables;
    if (x >= 12.0) {
        if (x <= 23.0 && x == static_cast<double>(static_cast<int>(x))) {
            double factorial = 1.0;
            for (int i = 2; i < static_cast<int>(x); ++i) factorial *= i;  // exact to 22!
            return maths::log(factorial);
        }
        if (x > 0x1p900) {  // x (log x - 1) - log(x)/2, the rest below 2^-900
            const DoubleDouble l = log_core_accurate(x);
            const DoubleDouble m = fast_two_sum(l.hi - 1.0, l.lo);  // l.hi - 1 is exact
            const double scaled = x * 0x1p-200;                     // keeps the split finite
            const DoubleDouble p = two_product(scaled, m.hi);
            return (p.hi + (p.lo + scaled * m.lo - 0.5 * 0x1p-200 * l.hi)) * 0x1p200;
        }
        const DoubleDouble s = stirling(x);
        return s.hi + s.lo;
    }
    if (x == 1.0 || x == 2.0) return 0.0;
    if (x == static_cast<double>(static_cast<int>(x))) {
        double factorial = 1.0;
        for (int i = 2; i < static_cast<int>(x); ++i) factorial *= i;
        return maths::log(factorial);
    }
    if (abs_of(x - 1.0) < 0.2) return taylor(x - 1.0, t::euler_gamma, -1.0, t::lgamma_at_one) ;
    if (abs_of(x - 2.0) < 0.2) return taylor(x - 2.0, t::one_minus_euler_gamma, 1.0, t::lgamma_at_two);
    if (x < 0x1p-60) return -maths::log(x);  // lgamma x = -log x - gamma x + ...
    // lgamma(x) = lgamma(x + n) - log(x (x + 1) ... (x + n - 1)), each x + i exact as a
    // double-double, and lgamma(s + ds) = lgamma(s) + ds (log s - 1/(2s)) to 2^-100.
    DoubleDouble product{x, 0.0};
    int n = 1;
    for (; x + n < 12.0; ++n) {
        const DoubleDouble factor = two_sum(x, n);
        const DoubleDouble p = two_product(product.hi, factor.hi);
        product = fast_two_sum(p.hi, p.lo + (product.lo * factor.hi + product.hi * factor.lo));
    }
    const DoubleDouble shifted = two_sum(x, n);
    const DoubleDouble s = stirling(shifted.hi);
    const double slope = log_core_accurate(shifted.hi).hi - 0.5 / shifted.hi;
    const DoubleDouble l = log_of(product);
    const DoubleDouble d = two_sum(s.hi, -l.hi);
    return d.hi + (d.lo + (s.lo - l.lo + shifted.lo * slope));
}

}  // namespace

double lgamma(double x) {
    if (x != x) return x + x;
    if (x == INFINITY || x == -INFINITY) return INFINITY;
    if (x > 0) return lgamma_positive(x);
    if (x == 0) return INFINITY;
    if (x <= -0x1p52 || x == static_cast<double>(static_cast<long long>(x))) return INFINITY;  // poles
    // Reflection: Gamma(x) Gamma(1 - x) = pi / sin(pi x), so that
    // lgamma(x) = log(pi / |sin(pi x)|) - lgamma(1 - x) = log pi - log|x sin(pi x)| - lgamma(-x).
    const double y = -x;
    if (y < 0x1p-60) return -maths::log(y);  // lgamma x = -log|x| + gamma x + ...
    // sin(pi y) from y reduced to [-1/2, 1/2] (exactly: y - round(y) and its reflection).
    const double nearest = static_cast<double>(static_cast<long long>(y + 0.5));
    double f = y - nearest;  // in [-1/2, 1/2]
    f = f < 0 ? -f : f;
    const DoubleDouble pf = two_product(tables::pi[0], f);
    const double angle_lo = pf.lo + tables::pi[1] * f;
    const double sine = maths::sin(pf.hi) + angle_lo * maths::cos(pf.hi);
    const DoubleDouble ys = two_product(y, sine);
    const DoubleDouble log_ys = log_of(ys);
    const DoubleDouble log_pi = log_of({tables::pi[0], tables::pi[1]});
    const double rest = lgamma_positive(y);
    const DoubleDouble a = two_sum(log_pi.hi, -log_ys.hi);
    const DoubleDouble b = two_sum(a.hi, -rest);
    return b.hi + (b.lo + a.lo + (log_pi.lo - log_ys.lo));
}

}  // namespace vlx::maths
