// PKS2 and PROBKS: the exact and limiting distribution of the two-sided one-sample
// Kolmogorov-Smirnov statistic, with its critical values.
#include "goodness_of_fit/kolmogorov.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "goodness_of_fit/double_double.h"
#include "goodness_of_fit/kolmogorov_band.h"
#include "goodness_of_fit/kolmogorov_recursion.h"
#include "goodness_of_fit/wide_float.h"
#include "maths/maths.h"

namespace vlx::kolmogorov {
namespace {

// The formats that carry the recursion, the narrowest first, with the bits each holds
// (a double-double loses a bit or two to its own roundings; the exponent range of double
// bounds it to n <= 140).
using wide::DoubleDouble;
using wide::WideFloat;
constexpr double double_double_bits = 104.0;
constexpr int largest_double_double_size = 140;

// Decimal digits that the recursion loses to cancellation: measured against exact values
// over the whole range of n and d, the loss stays below n min(d, 1/4) while the
// recursion on the sample size runs (2 floor(n d) < n, with n d taken exactly: a single
// step of it can cost half the digits), and below a digit otherwise.
double digits_lost(int n, double d) {
    if (2 * floor_to_int(wide::exact_product(n, d)) >= n) return 1.0;
    return n * std::min(d, 0.25);
}
// Digits that must be left: a double's 16 and two to spare, so that the result is the
// exact value rounded once. Where the value lies within those spare digits of a rounding
// midpoint (a value's neighbours in d may lie a tiny fraction of an ulp apart in the upper
// tail, so some lie that near), it is formed again with more digits kept, until it lies
// clear of the midpoint or the widest format is reached.
constexpr double digits_kept = 18.0;
constexpr double further_digits_kept = 20.0;

// The value rounded to double, the double on the far side of the nearest rounding
// midpoint, and whether the value lies further from that midpoint than its error, 10^-kept
// of it.
struct Rounding {
    double nearest, beyond_midpoint;
    bool clear_of_midpoint;
};
template <class Real>
Rounding recursion_in(int n, double d, double kept) {
    Recursion<Real, largest_exact_size> recursion;
    const Real value = recursion.value(n, d);
    const double rounded = std::clamp(to_double(value), 0.0, 1.0);
    if (!(rounded > 0.0 && rounded < 1.0)) return {rounded, rounded, true};
    // The midpoint on the value's side of its rounding, exact in Real.
    const double beyond = std::nextafter(rounded, to_double(value - Real(rounded)) < 0.0 ? 0.0 : 2.0);
    const double half_step = 0.5 * (beyond - rounded);
    const double from_midpoint = to_double(value - (Real(rounded) + Real(half_step)));
    return {rounded, beyond, std::fabs(from_midpoint) > vlx::maths::pow(10.0, -kept) * rounded};
}

// Of two neighbouring doubles, the one whose last bit is 0.
double even_of(double a, double b) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &a, sizeof bits);
    return (bits & 1) == 0 ? a : b;
}

// Two-sided critical values of D(n) at the 1% and 5% levels for n = 1 to 50.
struct CriticalValues {
    double one_percent, five_percent;
};
constexpr std::array<CriticalValues, 50> small_sample_critical_values{{
    {0.995, 0.975},   {0.9292, 0.8419}, {0.829, 0.7076},  {0.7342, 0.6239}, {0.6685, 0.5633},
    {0.6166, 0.5192}, {0.5758, 0.4834}, {0.5418, 0.4543}, {0.5133, 0.43},    {0.4889, 0.4093},
    {0.4677, 0.3912}, {0.449, 0.3754},  {0.4325, 0.3614}, {0.4176, 0.3489}, {0.4042, 0.3376},
    {0.392, 0.3273},  {0.3809, 0.318},  {0.3706, 0.3094}, {0.3612, 0.3014}, {0.3524, 0.294},
    {0.3443, 0.2872}, {0.3367, 0.2809}, {0.3295, 0.2749}, {0.3229, 0.2693}, {0.3165, 0.264},
    {0.3106, 0.2591}, {0.305, 0.2544},  {0.2997, 0.2499}, {0.2947, 0.2457}, {0.2899, 0.2417},
    {0.2852, 0.2379}, {0.2809, 0.2342}, {0.2768, 0.2307}, {0.2728, 0.2274}, {0.269, 0.2243},
    {0.2653, 0.2212}, {0.2618, 0.2183}, {0.2584, 0.2154}, {0.2552, 0.2127}, {0.2521, 0.2101},
    {0.249, 0.2076},  {0.2461, 0.2052}, {0.2433, 0.2028}, {0.2406, 0.2006}, {0.238, 0.1984},
    {0.2354, 0.1963}, {0.233, 0.1942},  {0.2306, 0.1922}, {0.2283, 0.1903}, {0.226, 0.1884},
}};
// Above 50 the critical values are these over sqrt(n).
constexpr CriticalValues large_sample_critical_numerators{1.62762, 1.3581};

// The exact value is used up to these sizes while d does not exceed the bound; the first
// row that holds wins. Every size up to always_exact_size is exact for any d.
struct ExactBand {
    int largest_size;
    double largest_d;
};
constexpr std::array<ExactBand, 7> exact_bands{{
    {140, 0.1}, {70, 0.2}, {60, 0.3}, {50, 0.5}, {40, 0.6}, {30, 0.7}, {20, 0.8},
}};
constexpr int always_exact_size = 10;

bool takes_exact_value(int n, double d) {
    for (const ExactBand& band : exact_bands)
        if (n <= band.largest_size && d <= band.largest_d) return true;
    return n <= always_exact_size;
}

constexpr double pi = 3.141592653589793;
// Every exponential of the limiting series is taken of at least this, so that no term
// underflows to zero.
const double exponent_floor = vlx::maths::log(2.574667400493e-308 * 1.0e9);

double floored_exp(double argument) { return vlx::maths::exp(std::max(argument, exponent_floor)); }

// 1 - P(D(n) < d) = P(D(n) >= d) <= 2 exp(-2 n d^2) (the Dvoretzky-Kiefer-Wolfowitz
// inequality with Massart's constant, valid where exp(-2 n d^2) <= 1/2): below this
// bound 1 is the value to the last bit.
constexpr double negligible_tail = 1e-17;
bool tail_is_negligible(int n, double d) {
    return 2.0 * vlx::maths::exp(-2.0 * double(n) * d * d) < negligible_tail;
}

// P(D+(n) >= d) = d sum_{j=0}^{floor(n(1-d))} binom(n, j) (1 - d - j/n)^(n-j) (d + j/n)^(j-1)
// (Smirnov; Birnbaum and Tingey), every term positive, each formed by its logarithm: the
// result serves where it is below 1e-8 and is needed to a few digits only.
double one_sided_tail(int n, double d) {
    const wide::DoubleDouble c = wide::exact_product(n, d);
    const int m = wide::floor_to_int(c);
    const double log_factorial_n = vlx::maths::lgamma(n + 1.0);
    double sum = 0.0;
    for (int j = 0; j <= n - m - 1; ++j) {
        // n - j - n d and n d + j, n times the two bases, rounded once.
        const double below = wide::to_double(wide::DoubleDouble(double(n - j)) - c);
        const double above = wide::to_double(c + wide::DoubleDouble(double(j)));
        if (!(below > 0.0)) continue;
        const double log_term = log_factorial_n - vlx::maths::lgamma(j + 1.0) - vlx::maths::lgamma(n - j + 1.0) +
                                (n - j) * vlx::maths::log(below / n) + (j - 1) * vlx::maths::log(above / n);
        sum += vlx::maths::exp(log_term);
    }
    return d * sum;
}
// Where the one-sided tail stands in, and the size of sqrt(n) d below which it is not tried
// (the tail is above the limit there, and its n terms would be formed for nothing): up to
// 10^4, where the band recursion costs little, while the error p^2/2 is below 5e-17 (its
// bound exp(-2 n d^2) is above 1e-8 below 2.95); beyond, while it is below 2e-14. There
// the tail itself reaches 2e-7 only at sqrt(n) d = 2.7753 (n = 10001), 2.7766 (10^5) and
// 2.7770 (10^6), rising with n, so below 2.775 it is never taken.
struct OneSidedLimit {
    double largest_tail, screen;
};
constexpr OneSidedLimit one_sided_limit_small{1e-8, 2.95};
constexpr OneSidedLimit one_sided_limit_large{2e-7, 2.775};
constexpr int largest_small_one_sided_size = 10000;

// The terms of Pelz and Good's expansion of P(sqrt(n) D(n) <= x) beyond Kolmogorov's K(x):
// K1(x) / sqrt(n) + K2(x) / n, as sums over all the half-integers k + 1/2 and all the
// nonzero integers k (each symmetric, so taken twice over k >= 0 and k >= 1). Every term
// carries exp(-pi^2 (k+1/2)^2 / (2 x^2)) or exp(-pi^2 k^2 / (2 x^2)), summed until it no
// longer counts.
double pelz_good_corrections(double x, double n) {
    const double root_half_pi = std::sqrt(pi / 2.0);
    const double x2 = x * x, x4 = x2 * x2, x6 = x4 * x2;
    double k1_sum = 0.0, k2_half_sum = 0.0, k2_whole_sum = 0.0;
    for (int k = 0; k < 200; ++k) {
        const double half = (k + 0.5) * (k + 0.5) * pi * pi;  // pi^2 (k+1/2)^2
        const double e = vlx::maths::exp(-half / (2.0 * x2));
        const double whole = double(k + 1) * double(k + 1) * pi * pi;  // pi^2 k^2, k >= 1
        const double e_whole = vlx::maths::exp(-whole / (2.0 * x2));
        k1_sum += (half - x2) * e;
        k2_half_sum += (6.0 * x6 + 2.0 * x4 + half * (2.0 * x4 - 5.0 * x2) +
                        half * half * (1.0 - 2.0 * x2)) * e;
        k2_whole_sum += whole * e_whole;
        if (e < 1e-30 * (1.0 + x6)) break;
    }
    const double k1 = root_half_pi / (3.0 * x4) * k1_sum;
    const double k2 = root_half_pi / (36.0 * x6 * x) * k2_half_sum -
                      root_half_pi / (18.0 * x2 * x) * k2_whole_sum;
    return k1 / std::sqrt(n) + k2 / n;
}

}  // namespace

double exact_distribution(int n, double d) {
    if (n == 1) return std::clamp(2.0 * d - 1.0, 0.0, 1.0);
    if (d >= 1.0) return 1.0;  // every sample lies within d
    if (d != d) return d;
    if (2.0 * n * d < 1.0) return 0.0;
    const double lost = digits_lost(n, d);
    for (double kept = digits_kept;; kept += further_digits_kept) {
        const double bits_needed = (lost + kept) * 3.3219280948873622;
        Rounding r;
        if (n <= largest_double_double_size && bits_needed <= double_double_bits)
            r = recursion_in<DoubleDouble>(n, d, kept);
        else if (bits_needed <= 128) r = recursion_in<WideFloat<2>>(n, d, kept);
        else if (bits_needed <= 192) r = recursion_in<WideFloat<3>>(n, d, kept);
        else if (bits_needed <= 256) r = recursion_in<WideFloat<4>>(n, d, kept);
        else {
            r = recursion_in<WideFloat<5>>(n, d, kept);
            // Still within the widest format's error of a midpoint: the value is the
            // midpoint itself (P(D(n) < d) is a rational with denominator (n 2^e)^n, which
            // can be one for n a power of two), rounded to even.
            if (!r.clear_of_midpoint) return even_of(r.nearest, r.beyond_midpoint);
        }
        if (r.clear_of_midpoint) return r.nearest;
    }
}

double large_sample_distribution(int n, double d) {
    if (d != d) return d;
    if (d >= 1.0) return 1.0;
    if (2.0 * n * d <= 1.0) return 0.0;  // D(n) >= 1/(2n) always
    if (tail_is_negligible(n, d)) return 1.0;
    // In the upper tail 1 - P = 2 p - q with p = P(D+ >= d) and q = P(D+ >= d, D- >= d).
    // D+ falls and D- rises as any observation grows, so by Harris's inequality for
    // independent observations q <= p^2: 1 - 2p + p^2/2 errs by at most p^2/2, and costs
    // n terms where the band recursion costs n times n d.
    const OneSidedLimit& limit =
        n <= largest_small_one_sided_size ? one_sided_limit_small : one_sided_limit_large;
    if (double(n) * d * d >= limit.screen * limit.screen) {
        const double p = one_sided_tail(n, d);
        if (p <= limit.largest_tail) return 1.0 - 2.0 * p + 0.5 * p * p;
    }
    return band_distribution(n, d);
}

double expanded_distribution(int n, double d) {
    if (d != d) return d;
    if (d >= 1.0) return 1.0;
    if (2.0 * double(n) * d <= 1.0) return 0.0;
    if (tail_is_negligible(n, d)) return 1.0;
    const double x = std::sqrt(double(n)) * d;
    const double leading = limiting_distribution(x);
    // Every correction carries the leading term's exponential or a smaller one.
    if (leading == 0.0) return 0.0;
    return std::clamp(leading + pelz_good_corrections(x, double(n)), 0.0, 1.0);
}

double limiting_series(double x) {
    if (x <= 0.27) return 0.0;
    if (x <= 1.0) {
        const double w = pi * pi / (8.0 * x * x);
        double sum = 0.0;
        for (int odd = 1; odd <= 5; odd += 2) sum += floored_exp(-odd * odd * w);
        return std::sqrt(2.0 * pi) / x * sum;
    }
    if (x <= 3.1) {
        double sum = 0.0;
        for (int i = 1; i <= 4; ++i) {
            const double term = floored_exp(-2.0 * i * i * x * x);
            sum += (i % 2 == 1) ? term : -term;
        }
        return 1.0 - 2.0 * sum;
    }
    if (x > 3.1) return 1.0;
    return x;  // not a number
}

double limiting_distribution(double x) {
    if (x != x) return x;
    if (x <= 0.0) return 0.0;
    // Either series until its terms fall below the last bit: the first converges fast for
    // small x, the second for large.
    if (x < 1.18) {
        const double w = pi * pi / (8.0 * x * x);
        double sum = 0.0;
        for (int odd = 1; odd <= 15; odd += 2) sum += vlx::maths::exp(-odd * odd * w);
        // Every term below the smallest real: K is 0 to the last bit, and sqrt(2 pi)/x
        // may have overflowed, which would make the product not a number.
        if (sum == 0.0) return 0.0;
        return std::min(std::sqrt(2.0 * pi) / x * sum, 1.0);
    }
    double sum = 0.0;
    for (int i = 6; i >= 1; --i) {  // smallest first
        const double term = vlx::maths::exp(-2.0 * i * i * x * x);
        sum += (i % 2 == 1) ? term : -term;
    }
    return std::max(1.0 - 2.0 * sum, 0.0);
}

}  // namespace vlx::kolmogorov

extern "C" double vlx_PKS2(const int* n, const double* d) {
    using namespace vlx::kolmogorov;
    // No observations leave nothing to reject, so no probability below any d is claimed.
    if (*n < 1) return 0.0;
    if (*n <= largest_exact_size) return exact_distribution(*n, *d);
    if (*n <= largest_band_size) return large_sample_distribution(*n, *d);
    return expanded_distribution(*n, *d);
}

extern "C" void vlx_PROBKS(const int* n, const double* d, double* crit1, double* crit5,
                           double* p) {
    using namespace vlx::kolmogorov;
    const int size = *n;
    const double statistic = *d;
    // No observations: nothing is significant. D never exceeds 1, so 1 serves as the
    // critical value at both levels.
    if (size < 1) {
        *crit1 = 1.0;
        *crit5 = 1.0;
        *p = 1.0;
        return;
    }
    if (size <= int(small_sample_critical_values.size())) {
        *crit1 = small_sample_critical_values[size - 1].one_percent;
        *crit5 = small_sample_critical_values[size - 1].five_percent;
    } else {
        const double root = std::sqrt(double(size));
        *crit1 = large_sample_critical_numerators.one_percent / root;
        *crit5 = large_sample_critical_numerators.five_percent / root;
    }
    const double below = takes_exact_value(size, statistic)
                             ? exact_distribution(size, statistic)
                             : limiting_series(std::sqrt(double(size)) * statistic);
    double upper = 1.0 - below;
    if (upper < 0.0) upper = 0.0;
    else if (upper > 1.0) upper = 1.0;
    *p = upper;
}
