#include "normality/shapiro_wilk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "passthrough.h"
#include "maths/maths.h"

namespace vlx::normality {
namespace {

// Constants and polynomials of AS R94, to the places published there; polynomial
// coefficients run from the constant term up.
constexpr double plotting_offset = 0.375;  // m(i) at (i - 0.375) / (n + 0.25)
constexpr double size_offset = 0.25;
constexpr double three_point_coefficient = 0.70711;
constexpr double three_point_scale = 1.909859;   // 6 / pi
constexpr double three_point_offset = 1.047198;  // pi / 3

constexpr double c1[] = {0.0, 0.221157, -0.147981, -2.07119, 4.434685, -2.706056};  // a(1), u
constexpr double c2[] = {0.0, 0.042981, -0.293762, -1.752461, 5.682633, -3.582633};  // a(2), u
constexpr double g[] = {-2.273, 0.459};                                  // bound of ln(1-W), n
constexpr double c3[] = {0.544, -0.39978, 0.025054, -0.0006714};         // mean, n <= 11
constexpr double c4[] = {1.3822, -0.77857, 0.062767, -0.0020322};        // ln sd, n <= 11
constexpr double c5[] = {-1.5861, -0.31082, -0.083751, 0.0038915};       // mean, ln n
constexpr double c6[] = {-0.4803, -0.082676, 0.0030302};                 // ln sd, ln n
constexpr double c7[] = {0.164, 0.533};                                  // 90% point, 0.556^ln n
constexpr double c8[] = {0.1736, 0.315};                                 // 95% point, 0.622^ln n
constexpr double c9[] = {0.256, -0.00635};                               // 99% point, ln n

// Censoring: the 90%, 95% and 99% normal points, the sum of their squared deviations
// from their mean, the slope factor and the bases of the first two powers.
constexpr double z90 = 1.2816, z95 = 1.6449, z99 = 2.3263;
constexpr double z_mean = 1.7509;
constexpr double z_squares = 0.56268;
constexpr double slope_factor = 0.8378;
constexpr double base90 = 0.556, base95 = 0.622;

template <int count>
double poly(const double (&coef)[count], double t) {
    return polynomial(coef, count, t);
}

double normal_deviate(double lower_tail_probability) {
    int ifail = 0;
    return vlx_G01FAF_(vlx::word_of("L"), vlx::word_of(&lower_tail_probability),
                       vlx::word_of(&ifail), Word{1});
}

double normal_upper_tail(double deviate) {
    int ifail = 0;
    return vlx_G01EAF_(vlx::word_of("U"), vlx::word_of(&deviate), vlx::word_of(&ifail),
                       Word{1});
}

// The one diagnostic the test writes: a sample that is not in increasing order.
void report_fall() {
    std::fputs(" ANYTHING\n", stdout);
    std::fflush(stdout);
}

// Visits observations 0 .. n1-1 of a sample of size n with their weights in order:
// -a(i) in the lower half, 0 for the middle of an odd size, +a(n+1-i) in the upper half.
template <class Visit>
void for_each_weight(int n, int n1, const double* a, Visit visit) {
    const int half = n / 2;
    int i = 0;
    for (const int lower_end = std::min(n1, half); i < lower_end; ++i) visit(i, -a[i]);
    if (n % 2 == 1 && i < n1) visit(i++, 0.0);
    for (; i < n1; ++i) visit(i, a[n - 1 - i]);
}

}  // namespace

double polynomial(const double* coef, int count, double t) {
    double sum = coef[count - 1];
    for (int k = count - 2; k >= 0; --k) sum = sum * t + coef[k];
    return sum;
}

void shapiro_wilk_coefficients(int n, double* a) {
    if (n == 3) {
        a[0] = three_point_coefficient;
        return;
    }
    const int half = n / 2;
    const double size = n + size_offset;
    double sum_of_squares = 0;
    for (int i = 0; i < half; ++i) {
        a[i] = normal_deviate((i + 1 - plotting_offset) / size);  // negative: lower half
        sum_of_squares += a[i] * a[i];
    }
    const double s = 2 * sum_of_squares;
    const double root_s = std::sqrt(s);
    const double u = 1 / std::sqrt(static_cast<double>(n));
    const double a1 = poly(c1, u) - a[0] / root_s;
    double phi;
    int rest;
    if (n >= 6) {
        const double a2 = poly(c2, u) - a[1] / root_s;
        phi = std::sqrt((s - 2 * (a[0] * a[0]) - 2 * (a[1] * a[1])) /
                        (1 - 2 * (a1 * a1) - 2 * (a2 * a2)));
        a[1] = a2;
        rest = 2;
    } else {
        phi = std::sqrt((s - 2 * (a[0] * a[0])) / (1 - 2 * (a1 * a1)));
        rest = 1;
    }
    a[0] = a1;
    for (int i = rest; i < half; ++i) a[i] = -a[i] / phi;
}

double shapiro_wilk_complement(const double* x, int n, int n1, const double* a) {
    // The sample is centred on its first value and scaled by its range, so that W does
    // not change when the data are shifted: the common part of data close together
    // cancels exactly in the difference instead of being rounded into the mean. Values
    // on both sides of zero have no common part, and are only scaled (so that a sample
    // symmetric about zero stays symmetric). Where differences of finite values
    // overflow, halving the values and the range first leaves every scaled value as it is.
    double largest = 0;
    for (int i = 0; i < n1; ++i) largest = std::max(largest, std::fabs(x[i]));
    const double factor =
        largest > std::numeric_limits<double>::max() / 4 && std::isfinite(largest) ? 0.5 : 1;
    const bool straddles_zero = x[0] <= 0 && x[n1 - 1] >= 0;
    const double origin = straddles_zero ? 0 : x[0] * factor;
    const double range = x[n1 - 1] * factor - x[0] * factor;
    auto scaled = [&](int i) { return (x[i] * factor - origin) / range; };

    double sum_a = 0, sum_x = 0;
    double previous = scaled(0);
    for_each_weight(n, n1, a, [&](int i, double weight) {
        const double xi = scaled(i);
        if (previous - xi > smallest_range) report_fall();
        previous = xi;
        sum_a += weight;
        sum_x += xi;
    });
    const double mean_a = sum_a / n1, mean_x = sum_x / n1;

    double ssa = 0, ssx = 0, sax = 0;
    for_each_weight(n, n1, a, [&](int i, double weight) {
        const double da = weight - mean_a, dx = scaled(i) - mean_x;
        ssa += da * da;
        ssx += dx * dx;
        sax += da * dx;
    });
    // 1 - r^2 as a product of two factors keeps its digits when W is close to 1; a
    // squared correlation cannot pass 1, so a negative value is rounding.
    const double root = std::sqrt(ssa * ssx);
    const double w1 = (root - sax) * (root + sax) / (ssa * ssx);
    return w1 < 0 ? 0 : w1;
}

double shapiro_wilk_significance(int n, int n1, double w, double w1) {
    if (n == 3) {
        // Exact for three observations; the rounded constants dip below 0 at W = 3/4.
        const double p = three_point_scale * (vlx::maths::asin(std::sqrt(w)) - three_point_offset);
        return p < 0 ? 0 : p;
    }
    if (w1 <= 0) return 1;  // W = 1: the limit of the significance, not ln 0

    double y = vlx::maths::log(w1);
    const double log_n = vlx::maths::log(static_cast<double>(n));
    double mean, sd;
    if (n <= 11) {
        const double gamma = poly(g, n);
        if (!(gamma > y)) return smallest_range;
        y = -vlx::maths::log(gamma - y);
        mean = poly(c3, n);
        sd = vlx::maths::exp(poly(c4, n));
    } else {
        mean = poly(c5, log_n);
        sd = vlx::maths::exp(poly(c6, log_n));
    }

    const int censored = n - n1;
    if (censored > 0) {
        const double lambda = -vlx::maths::log(static_cast<double>(censored) / n);
        const double b = 1 + slope_factor * log_n;
        const double z90_adjusted = z90 + b * vlx::maths::pow(poly(c7, vlx::maths::pow(base90, log_n)), lambda);
        const double z95_adjusted = z95 + b * vlx::maths::pow(poly(c8, vlx::maths::pow(base95, log_n)), lambda);
        const double z99_adjusted = z99 + b * vlx::maths::pow(poly(c9, log_n), lambda);
        const double m = (z99_adjusted + z95_adjusted + z90_adjusted) / 3;
        const double slope =
            (z99 * (z99_adjusted - m) + z95 * (z95_adjusted - m) + z90 * (z90_adjusted - m)) /
            z_squares;
        const double intercept = m - z_mean * slope;
        mean = mean + intercept * sd;
        sd = sd * slope;
    }
    return normal_upper_tail((y - mean) / sd);
}

}  // namespace vlx::normality
