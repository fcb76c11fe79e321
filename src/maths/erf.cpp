// erf and erfc: measured against MPFR (tests/maths, 10^7 arguments each) within 0.81 and
// 1.10 units in the last place (erfc's worst at x = 4.985, the top of its middle range).
//
// Method: |x| < 1/2: the Taylor series of erf, 2/sqrt(pi) (x - x^3/3 + ...), to x^27
// (cut below 2^-60 of the result), its leading term as a double-double; erfc = 1 - erf
// there (erfc > 0.47). 1/2 <= x < 5: the Taylor series of erfc at the nearest of the
// centres 1/2 + k/32 (|h| <= 1/64): erfc(c + h) = erfc(c) - 2/sqrt(pi) exp(-c^2)
// sum (-1)^n H_n(c) h^(n+1) / (n+1)!, the Hermite polynomials H_n by their recurrence, 14
// terms (cut below 2^-70), erfc(c) and 2/sqrt(pi) exp(-c^2) double-doubles from the table,
// their product with the sum (below 0.16 erfc(c)) a double-double too. x >= 5: exp(-x^2) (x^2 a
// double-double, exp's core, exp_core.h) times Laplace's continued fraction for
// sqrt(pi) exp(x^2) erfc(x), 1/(x + (1/2)/(x + 1/(x + (3/2)/(x + ...)))), evaluated
// from the bottom up at a depth of 10 + 700/x^2 (its truncation below 2^-58 from x = 5/2
// on, measured in exact rational arithmetic). erf = 1 - erfc from x = 1/2 on, erfc(-x) =
// 2 - erfc(x).
#include <array>
#include <cmath>

#include "maths/double_double.h"
#include "maths/exp_core.h"
#include "maths/maths.h"
#include "maths_tables.h"

namespace vlx::maths {

using namespace detail;

namespace {

// (-1)^n / (n! (2n + 1)) for n = 1..13, and 1/(n + 1) for n = 0..15.
constexpr auto erf_coefficients = [] {
    std::array<double, 14> c{};
    double factorial = 1.0;
    for (int n = 1; n < 14; ++n) {
        factorial *= n;
        c[n] = (n % 2 ? -1.0 : 1.0) / (factorial * (2 * n + 1));
    }
    return c;
}();
constexpr auto reciprocals = [] {
    std::array<double, 16> r{};
    for (int n = 0; n < 16; ++n) r[n] = 1.0 / (n + 1);
    return r;
}();

// erf x for |x| < 1/2 as a double-double.
DoubleDouble erf_small(double x) {
    namespace t = tables;
    const double x2 = x * x;
    // 1 - x^2/3 + x^4/10 - ... = 1 + x^2 q, q from the coefficients (-1)^n / (n! (2n+1))
    double q = 0.0;
    for (int n = 13; n >= 1; --n) q = erf_coefficients[n] + x2 * q;
    const DoubleDouble lead = two_product(t::two_over_sqrt_pi[0], x);
    const double lo = lead.lo + t::two_over_sqrt_pi[1] * x + lead.hi * (x2 * q);
    return fast_two_sum(lead.hi, lo);
}

// erfc x for 1/2 <= x < 5.
DoubleDouble erfc_middle(double x) {
    namespace t = tables;
    const int k = static_cast<int>((x - 0.5) * 32.0 + 0.5);
    const double c = 0.5 + k / 32.0;
    const double h = x - c;  // exact: c and x are within a factor 2
    double hermite_previous = 1.0, hermite = 2.0 * c;  // H_0, H_1
    double power = h;                                  // (-h)^n h / (n+1)!
    double sum = h;
    for (int n = 1; n <= 14; ++n) {
        power *= -h * reciprocals[n];  // h^(n+1)/(n+1)! to within a few roundings
        sum += hermite * power;
        const double next = 2.0 * c * hermite - 2.0 * n * hermite_previous;
        hermite_previous = hermite;
        hermite = next;
    }
    const double* row = t::erfc_at_centre[k];  // erfc(c), 2/sqrt(pi) exp(-c^2)
    const DoubleDouble correction = two_product(row[2], sum);
    const DoubleDouble head = fast_two_sum(row[0], -correction.hi);
    return fast_two_sum(head.hi, head.lo + (row[1] - (correction.lo + row[3] * sum)));
}

// erfc x for 5 <= x < 27.3.
double erfc_large(double x) {
    // sqrt(pi) exp(x^2) erfc(x) = 1 / (x + (1/2)/(x + 1/(x + ...))), from the bottom up
    // (each step x + (n/2)/t, all terms positive, damps the roundings before it).
    const int depth = 10 + static_cast<int>(700.0 / (x * x));
    double t = x;
    for (int n = depth; n >= 2; --n) t = x + (0.5 * n) / t;
    // The last step, 1/(sqrt(pi) t) and the product with exp(-x^2) as double-doubles, so
    // that the result rounds once.
    namespace tb = tables;
    const double q = 0.5 / t;
    const DoubleDouble qt = two_product(q, t);
    const double q_lo = ((0.5 - qt.hi) - qt.lo) / t;
    const DoubleDouble top = fast_two_sum(x, q);
    const double top_lo = top.lo + q_lo;
    const double f = tb::one_over_sqrt_pi_dd[0] / top.hi;
    const DoubleDouble ft = two_product(f, top.hi);
    const double f_lo = (((tb::one_over_sqrt_pi_dd[0] - ft.hi) - ft.lo) + tb::one_over_sqrt_pi_dd[1] - f * top_lo) / top.hi;
    const DoubleDouble square = two_square(x);
    const ScaledDoubleDouble e = exp_core(-square.hi, -square.lo);
    const DoubleDouble p = two_product(e.hi, f);
    const double unscaled = p.hi + (p.lo + (e.hi * f_lo + e.lo * f));
    if (e.exponent >= -1021) return unscaled * power_of_two(e.exponent);
    return unscaled * power_of_two(e.exponent + 100) * 0x1p-100;  // rounds twice below 2^-1021
}

}  // namespace

double erf(double x) {
    if (x != x) return x + x;
    const double size = x < 0 ? -x : x;
    if (size < 0x1p-60) return x * 0x1.20dd750429b6dp+0 + x * 0x1.1ae3a914fed8p-56;  // 2x/sqrt(pi)
    if (size < 0.5) {
        const DoubleDouble v = erf_small(x);
        return v.hi + v.lo;
    }
    if (size > 6.0) return x < 0 ? -1.0 : 1.0;  // 1 - erf(6) < 2^-55
    double complement;
    if (size < 5.0) {
        const DoubleDouble c = erfc_middle(size);
        const DoubleDouble d = fast_two_sum(1.0, -c.hi);
        complement = d.hi + (d.lo - c.lo);
    } else {
        complement = 1.0 - erfc_large(size);
    }
    return x < 0 ? -complement : complement;
}

double erfc(double x) {
    if (x != x) return x + x;
    if (x > 27.3) return 0.0;  // erfc(27.3) < 2^-1075
    if (x < -6.0) return 2.0;  // 2 - erfc(6) rounds to 2
    const double size = x < 0 ? -x : x;
    DoubleDouble value;
    if (size < 0.5) {
        const DoubleDouble e = erf_small(x);
        const DoubleDouble d = fast_two_sum(1.0, -e.hi);
        return d.hi + (d.lo - e.lo);
    }
    if (size < 5.0) value = erfc_middle(size);
    else value = {erfc_large(size), 0.0};
    if (x > 0) return value.hi + value.lo;
    const DoubleDouble d = fast_two_sum(2.0, -value.hi);
    return d.hi + (d.lo - value.lo);
}

}  // namespace vlx::maths
