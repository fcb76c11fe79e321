// atan and asin, correctly rounded: a fast path with the rounding test, the slow path
// where it fails.
//
// Method: for y = |x| in [0, 1], j = round(128 y), c = j/128, atan y = atan c +
// atan t with t = (y - c)/(1 + y c), |t| < 2^-8 (1 + 2^-40), atan c from a table of
// double-doubles and atan t from its series to t^9 (truncation < 2^-83 of |t|); t is
// formed as a double-double (y - c exact by Sterbenz or c = 0, the product y c exact,
// the quotient to 2^-100). Above 1, atan y = pi/2 - atan(1/y), 1/y as a double-double.
// asin x = atan(x / sqrt(1 - x^2)), 1 - x^2 = (1 - x)(1 + x) and its square root and
// the quotient as double-doubles, to 2^-100 relative (atan's relative condition number
// is below 1, so that this error stays 2^-100 in the result).
//
// Error bound: the series' double part t^3 (-1/3 + ...) < 2^-17.5 |t| carries at most
// six roundings: < 2^-70 |t|; the table and the sums into h + l add < 2^-100. With
// |atan y| >= |t| everywhere (j = 0: atan y = atan t) the relative error is < 2^-70 +
// 2^-99; above 1 the subtraction from pi/2 >= 2 atan y keeps it relative. The test
// takes 2^-69 |h|.
#include <cmath>

#include "maths/double_double.h"
#include "maths/maths.h"
#include "maths/slow_path.h"
#include "maths_tables.h"

namespace vlx::maths::VLX_MATHS_VARIANT {

using namespace detail;

namespace {

DoubleDouble divide(DoubleDouble n, DoubleDouble d) {
    const double q = n.hi / d.hi;
    const DoubleDouble qd = two_product(q, d.hi);
    const double rest = (((n.hi - qd.hi) - qd.lo) + n.lo - q * d.lo) / d.hi;
    return fast_two_sum(q, rest);
}

// atan y for y = yh + yl >= 0 (yh < 2^60), as a double-double.
DoubleDouble atan_of(DoubleDouble y) {
    namespace t = tables;
    bool inverted = false;
    if (y.hi > 1.0) {
        y = divide({1.0, 0.0}, y);
        inverted = true;
    }
    const int j = static_cast<int>(y.hi * 128.0 + 0.5);
    const double c = j / 128.0;
    const DoubleDouble yc = two_product(y.hi, c);
    const DoubleDouble num = fast_two_sum(y.hi - c, y.lo);  // y.hi - c is exact
    const DoubleDouble den = fast_two_sum(1.0, yc.hi);
    const DoubleDouble tt = divide(num, {den.hi, den.lo + (yc.lo + y.lo * c)});
    const double th = tt.hi;
    const double t2 = th * th;
    const double tail =
        th * t2 * (-0x1.5555555555555p-2 + t2 * (0.2 + t2 * (-0x1.2492492492492p-3 + t2 * 0x1.c71c71c71c71cp-4)));
    const DoubleDouble a = fast_two_sum(t::atan_of_point[j][0], th);
    DoubleDouble v = fast_two_sum(a.hi, a.lo + (t::atan_of_point[j][1] + (tt.lo * (1.0 - t2) + tail)));
    if (inverted) {
        const DoubleDouble w = fast_two_sum(t::half_pi[0], -v.hi);
        v = fast_two_sum(w.hi, w.lo + (t::half_pi[1] - v.lo));
    }
    return v;
}

double abs_of(double v) { return v < 0 ? -v : v; }

}  // namespace

double atan(double x) {
    const double y = abs_of(x);
    if (y < 0x1p-27) return x;  // atan x = x (1 - x^2/3 ...) rounds to x
    if (!(y < 0x1p54)) {
        if (x != x) return x + x;
        return x < 0 ? -tables::half_pi[0] : tables::half_pi[0];  // pi/2 - 1/y rounds to it
    }
    const DoubleDouble v = atan_of({y, 0.0});
    double out;
    if (rounds_unambiguously(v.hi, v.lo, 0x1p-69 * v.hi, &out)) return x < 0 ? -out : out;
    count_slow_path(Function::atan);
    return atan_slow(x);
}

double asin(double x) {
    const double y = abs_of(x);
    if (y < 0x1p-27) return x;  // asin x = x (1 + x^2/6 ...) rounds to x
    if (!(y < 1.0)) {
        if (y == 1.0) return x < 0 ? -tables::half_pi[0] : tables::half_pi[0];
        return x != x ? x + x : NAN;
    }
    // 1 - y^2 = (1 - y)(1 + y); 1 - y is exact from y = 1/2 on, and error-free below.
    const DoubleDouble one_minus = two_sum(1.0, -y);
    const DoubleDouble one_plus = two_sum(1.0, y);
    const DoubleDouble p = two_product(one_minus.hi, one_plus.hi);
    const DoubleDouble d =
        fast_two_sum(p.hi, p.lo + (one_minus.hi * one_plus.lo + one_minus.lo * one_plus.hi));
    const double s = std::sqrt(d.hi);
    const DoubleDouble s2 = two_square(s);
    const DoubleDouble root = fast_two_sum(s, ((d.hi - s2.hi) - s2.lo + d.lo) / (2.0 * s));
    const DoubleDouble v = atan_of(divide({y, 0.0}, root));
    double out;
    if (rounds_unambiguously(v.hi, v.lo, 0x1p-69 * v.hi, &out)) return x < 0 ? -out : out;
    count_slow_path(Function::asin);
    return asin_slow(x);
}

}  // namespace vlx::maths::VLX_MATHS_VARIANT
