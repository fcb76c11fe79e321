// G08CBF: the one-sample Kolmogorov-Smirnov test for the uniform, normal, gamma, beta,
// binomial, exponential and Poisson distributions, real so that the library's forwarded
// codes give true results and can be held against the codes the library tests itself.
// Its tail probabilities come from methods of its own: the two-sided one from the
// matrix-power formula of the Kolmogorov distribution (Durbin's matrix, kept in range by
// binary exponents), the one-sided ones from the Birnbaum-Tingey sum.
//
// G08CBF(n, x, dist, par, estima, ntype, d, z, p, sx, ifail, dist length, estima length).
// Failure codes: 1 n < 3; 2 distribution code; 3 ntype; 4 estima; 5 parameters outside
// their range; 6 data outside the support; 7 parameters that cannot be estimated from
// the sample (no spread, or a mean outside the range the distribution allows).
// Estimates: uniform the sample's ends; normal the mean and the (n - 1) variance; gamma
// and beta the moment estimates; binomial p = mean / PAR(1) with PAR(1) supplied;
// exponential the rate 1 / mean; Poisson the mean. Gamma and beta shapes, binomial trials
// and Poisson means above 10^6 count as outside their range: the module bounds them so.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <boost/math/special_functions/beta.hpp>
#include <boost/math/special_functions/gamma.hpp>
#include <boost/multiprecision/cpp_bin_float.hpp>

#include "maths/maths.h"
#include "standin/standin.h"

namespace {

namespace policies = boost::math::policies;
using Quiet = policies::policy<policies::domain_error<policies::errno_on_error>,
                               policies::pole_error<policies::errno_on_error>,
                               policies::overflow_error<policies::errno_on_error>,
                               policies::evaluation_error<policies::errno_on_error>>;

// Boost.Math evaluates in the type it is given: in double it would call the platform's
// exp, log and pow, in this binary format of 113 bits only its own arithmetic.
using Wide = boost::multiprecision::cpp_bin_float_quad;
double gamma_p(double a, double x) { return static_cast<double>(boost::math::gamma_p(Wide(a), Wide(x), Quiet())); }
double gamma_q(double a, double x) { return static_cast<double>(boost::math::gamma_q(Wide(a), Wide(x), Quiet())); }
double ibeta(double a, double b, double x) {
    return static_cast<double>(boost::math::ibeta(Wide(a), Wide(b), Wide(x), Quiet()));
}
double ibetac(double a, double b, double x) {
    return static_cast<double>(boost::math::ibetac(Wide(a), Wide(b), Wide(x), Quiet()));
}

enum class Distribution { uniform, normal, gamma, beta, binomial, exponential, poisson };

constexpr double largest_parameter = 1.0e6;

struct Parameters {
    double first, second;
};

// ---- the distributions --------------------------------------------------------------

double cdf(Distribution distribution, const Parameters& par, double x) {
    switch (distribution) {
        case Distribution::uniform:
            return std::clamp((x - par.first) / (par.second - par.first), 0.0, 1.0);
        case Distribution::normal:
            return 0.5 * vlx::maths::erfc(-(x - par.first) / std::sqrt(2 * par.second));
        case Distribution::gamma:
            return x <= 0 ? 0.0 : gamma_p(par.first, x / par.second);
        case Distribution::beta:
            return x <= 0 ? 0.0 : x >= 1 ? 1.0 : ibeta(par.first, par.second, x);
        case Distribution::binomial: {
            const double trials = std::round(par.first), k = std::floor(x);
            if (k < 0) return 0.0;
            if (k >= trials) return 1.0;
            return ibetac(k + 1, trials - k, par.second);
        }
        case Distribution::exponential:
            return x <= 0 ? 0.0 : -vlx::maths::expm1(-par.first * x);
        case Distribution::poisson: {
            const double k = std::floor(x);
            return k < 0 ? 0.0 : gamma_q(k + 1, par.first);
        }
    }
    return 0.0;
}

bool discrete(Distribution distribution) {
    return distribution == Distribution::binomial || distribution == Distribution::poisson;
}

// F(x-): the same as F(x) but at the jumps of the discrete distributions.
double cdf_below(Distribution distribution, const Parameters& par, double x) {
    if (discrete(distribution) && x == std::floor(x)) return cdf(distribution, par, x - 1);
    return cdf(distribution, par, x);
}

bool valid_parameters(Distribution distribution, const Parameters& par) {
    switch (distribution) {
        case Distribution::uniform: return par.first < par.second;
        case Distribution::normal: return par.second > 0;
        case Distribution::gamma:
            return par.first > 0 && par.first <= largest_parameter && par.second > 0 &&
                   std::isfinite(par.second);
        case Distribution::beta:
            return par.first > 0 && par.first <= largest_parameter && par.second > 0 &&
                   par.second <= largest_parameter;
        case Distribution::binomial:
            return std::round(par.first) >= 1 && std::round(par.first) <= largest_parameter &&
                   par.second > 0 && par.second < 1;
        case Distribution::exponential: return par.first > 0 && std::isfinite(par.first);
        case Distribution::poisson: return par.first > 0 && par.first <= largest_parameter;
    }
    return false;
}

bool inside_support(Distribution distribution, const Parameters& par, double smallest,
                    double largest) {
    switch (distribution) {
        case Distribution::uniform: return smallest >= par.first && largest <= par.second;
        case Distribution::normal: return true;
        case Distribution::gamma:
        case Distribution::exponential:
        case Distribution::poisson: return smallest >= 0;
        case Distribution::beta: return smallest >= 0 && largest <= 1;
        case Distribution::binomial: return smallest >= 0 && largest <= std::round(par.first);
    }
    return false;
}

bool estimate(Distribution distribution, const std::vector<double>& sorted, Parameters& par) {
    const double n = static_cast<double>(sorted.size());
    double mean = 0;
    for (double v : sorted) mean += v;
    mean /= n;
    double variance = 0;
    for (double v : sorted) variance += (v - mean) * (v - mean);
    variance /= n - 1;
    switch (distribution) {
        case Distribution::uniform:
            par = {sorted.front(), sorted.back()};
            return par.first < par.second;
        case Distribution::normal:
            par = {mean, variance};
            return variance > 0;
        case Distribution::gamma:
            if (!(mean > 0 && variance > 0)) return false;
            par = {mean * mean / variance, variance / mean};
            return true;
        case Distribution::beta: {
            const double common = mean * (1 - mean) / variance - 1;
            if (!(mean > 0 && mean < 1 && common > 0)) return false;
            par = {mean * common, (1 - mean) * common};
            return true;
        }
        case Distribution::binomial:
            if (!(std::round(par.first) >= 1)) return false;
            par.second = mean / std::round(par.first);
            return par.second > 0 && par.second < 1;
        case Distribution::exponential:
            if (!(mean > 0)) return false;
            par.first = 1 / mean;
            return true;
        case Distribution::poisson:
            par.first = mean;
            return mean > 0;
    }
    return false;
}

// ---- the distribution of the statistic ----------------------------------------------

// A square matrix with a binary exponent: the value is entries * 2^exponent.
struct ScaledMatrix {
    int size;
    std::vector<double> entries;
    long exponent = 0;
    double& at(int i, int j) { return entries[static_cast<size_t>(i) * size + j]; }
    double at(int i, int j) const { return entries[static_cast<size_t>(i) * size + j]; }
};

ScaledMatrix product(const ScaledMatrix& a, const ScaledMatrix& b) {
    const int m = a.size;
    ScaledMatrix c{m, std::vector<double>(static_cast<size_t>(m) * m, 0.0), a.exponent + b.exponent};
    for (int i = 0; i < m; ++i)
        for (int k = 0; k < m; ++k) {
            const double aik = a.at(i, k);
            if (aik == 0) continue;
            for (int j = 0; j < m; ++j) c.at(i, j) += aik * b.at(k, j);
        }
    double largest = 0;
    for (double v : c.entries) largest = std::max(largest, std::fabs(v));
    if (largest > 0) {
        int shift;
        std::frexp(largest, &shift);
        for (double& v : c.entries) v = std::ldexp(v, -shift);
        c.exponent += shift;
    }
    return c;
}

// Matrices above this size are not powered; the limiting distribution serves instead,
// as it does where the tail is below 1e-40 anyway.
constexpr int largest_matrix = 201;
constexpr double negligible_tail_point = 7.0;

// P(sqrt(n) D < x) for the limiting (Kolmogorov) distribution, its series summed until
// the terms no longer count.
double kolmogorov_limit(double x) {
    if (x <= 0) return 0.0;
    constexpr double pi = 3.141592653589793238;
    double sum = 0;
    if (x < 1) {
        const double w = pi * pi / (8 * x * x);
        for (int j = 1; j < 100; ++j) {
            const double term = vlx::maths::exp(-(2 * j - 1) * (2 * j - 1) * w);
            sum += term;
            if (term < 1e-18 * sum) break;
        }
        return std::sqrt(2 * pi) / x * sum;
    }
    for (int j = 1; j < 100; ++j) {
        const double term = vlx::maths::exp(-2.0 * j * j * x * x);
        sum += (j % 2 == 1 ? term : -term);
        if (term < 1e-18) break;
    }
    return 1 - 2 * sum;
}

// P(D(n) < d) for the two-sided statistic of n observations.
double two_sided_distribution(int n, double d) {
    if (!(d > 0)) return 0.0;
    if (d >= 1) return 1.0;
    const double nd = n * d;
    const int k = static_cast<int>(std::floor(nd)) + 1;
    const int m = 2 * k - 1;
    const double x = std::sqrt(static_cast<double>(n)) * d;
    if (m > largest_matrix || x > negligible_tail_point) return kolmogorov_limit(x);
    const double h = k - nd;
    ScaledMatrix base{m, std::vector<double>(static_cast<size_t>(m) * m, 0.0)};
    std::vector<double> factorial(static_cast<size_t>(m) + 1, 1.0);
    for (int i = 1; i <= m; ++i) factorial[i] = factorial[i - 1] * i;
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j)
            if (i - j + 1 >= 0) base.at(i, j) = 1.0 / factorial[i - j + 1];
    for (int i = 0; i < m; ++i) {
        base.at(i, 0) -= vlx::maths::pow(h, i + 1) / factorial[i + 1];
        base.at(m - 1, i) -= vlx::maths::pow(h, m - i) / factorial[m - i];
    }
    if (2 * h - 1 > 0) base.at(m - 1, 0) += vlx::maths::pow(2 * h - 1, m) / factorial[m];

    ScaledMatrix power{m, std::vector<double>(static_cast<size_t>(m) * m, 0.0)};
    for (int i = 0; i < m; ++i) power.at(i, i) = 1.0;
    for (int bits = n;;) {
        if (bits & 1) power = product(power, base);
        bits >>= 1;
        if (bits == 0) break;
        base = product(base, base);
    }
    // times n! / n^n, one factor i/n at a time, kept in range
    double value = power.at(k - 1, k - 1);
    long exponent = power.exponent;
    for (int i = 1; i <= n; ++i) {
        value *= static_cast<double>(i) / n;
        int shift;
        value = std::frexp(value, &shift);
        exponent += shift;
    }
    const double result =
        exponent < -1100 ? 0.0 : std::ldexp(value, static_cast<int>(std::max(exponent, -1100L)));
    return std::clamp(result, 0.0, 1.0);
}

// P(D+(n) >= d), the same for D-: d times the sum over j = 0 .. floor(n(1 - d)) of
// C(n, j) (1 - d - j/n)^(n - j) (d + j/n)^(j - 1), every term positive.
double one_sided_tail(int n, double d) {
    if (!(d > 0)) return 1.0;
    if (d >= 1) return 0.0;
    const int last = static_cast<int>(std::floor(n * (1 - d)));
    const double log_n_factorial = vlx::maths::lgamma(n + 1.0);
    double sum = 0;
    for (int j = 0; j <= last; ++j) {
        const double below = 1 - d - static_cast<double>(j) / n;
        if (below <= 0) continue;
        const double log_term = log_n_factorial - vlx::maths::lgamma(j + 1.0) - vlx::maths::lgamma(n - j + 1.0) +
                                (n - j) * vlx::maths::log(below) +
                                (j - 1) * vlx::maths::log(d + static_cast<double>(j) / n);
        sum += vlx::maths::exp(log_term);
    }
    return std::clamp(d * sum, 0.0, 1.0);
}

// ---- the call -----------------------------------------------------------------------

bool decode(const std::string& text, Distribution& distribution) {
    const char first = text.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    const char second = text.size() < 2 ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(text[1])));
    switch (first) {
        case 'U': distribution = Distribution::uniform; return true;
        case 'N': distribution = Distribution::normal; return true;
        case 'G': distribution = Distribution::gamma; return true;
        case 'E': distribution = Distribution::exponential; return true;
        case 'P': distribution = Distribution::poisson; return true;
        case 'B':
            if (second == 'E') distribution = Distribution::beta;
            else if (second == 'I') distribution = Distribution::binomial;
            else return false;
            return true;
    }
    return false;
}

}  // namespace

STANDIN_ROUTINE(G08CBF) {
    const int n = call.integer(1);
    const double* x = call.at<const double>(2);
    double* par = call.at<double>(4);
    const int ntype = call.integer(6);
    double& d = *call.at<double>(7);
    double& z = *call.at<double>(8);
    double& p = *call.at<double>(9);
    double* sx = call.at<double>(10);

    if (n < 3) return call.fail(1, "N < 3");
    Distribution distribution;
    if (!decode(call.text(3, 12), distribution)) return call.fail(2, "DIST not recognised");
    if (ntype < 1 || ntype > 3) return call.fail(3, "NTYPE is not 1, 2 or 3");
    const std::string mode = call.text(5, 13);
    const char estima = mode.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(mode[0])));
    if (estima != 'S' && estima != 'E') return call.fail(4, "ESTIMA is not S or E");

    std::vector<double> sorted(x, x + n);
    if (std::any_of(sorted.begin(), sorted.end(), [](double v) { return std::isnan(v); }))
        return call.fail(6, "an observation is not a number");
    std::sort(sorted.begin(), sorted.end());
    Parameters parameters{par[0], par[1]};
    if (estima == 'E' && !estimate(distribution, sorted, parameters))
        return call.fail(7, "the parameters cannot be estimated from these data");
    if (!valid_parameters(distribution, parameters)) return call.fail(5, "PAR outside its range");
    if (!inside_support(distribution, parameters, sorted.front(), sorted.back()))
        return call.fail(6, "the data are not consistent with the distribution");

    double above = 0, below = 0, before = 0;
    for (int i = 1; i <= n; ++i) {
        if (i < n && sorted[i - 1] == sorted[i]) continue;
        const double after = static_cast<double>(i) / n;
        above = std::max(above, after - cdf(distribution, parameters, sorted[i - 1]));
        below = std::max(below, cdf_below(distribution, parameters, sorted[i - 1]) - before);
        before = after;
    }
    d = ntype == 1 ? std::max(above, below) : ntype == 2 ? above : below;
    z = std::sqrt(static_cast<double>(n)) * d;
    p = ntype == 1 ? std::clamp(1 - two_sided_distribution(n, d), 0.0, 1.0) : one_sided_tail(n, d);
    par[0] = parameters.first;
    par[1] = parameters.second;
    std::copy(sorted.begin(), sorted.end(), sx);
    call.succeed();
}
