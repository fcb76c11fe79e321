// CDFVAL$: twelve distribution functions, most of them by the library's pass-through
// routines of chapters S, G01 and X, the exponential and Weibull forms here.
#include "goodness_of_fit/distribution_function.h"

#include <array>
#include <climits>
#include <cmath>
#include <limits>

#include "frame/word.h"
#include "passthrough.h"

namespace vlx::goodness_of_fit {
namespace {

// Variances not above this make the normal and lognormal forms degenerate.
double variance_floor() { return vlx_X02AMF_() * 1.0e9; }
// The accuracy asked of the incomplete gamma and beta routines.
double accuracy_tolerance() { return vlx_X02AJF_() * 100.0; }

// The tail code handed to the t, chi-square and F routines, with its length.
const char lower_tail[] = "L";
constexpr Word lower_tail_length{1};

// Each routine that takes a failure indicator gets a fresh one set to 1; the
// pass-through routine presets it again, and it is never looked at afterwards.
struct Indicator {
    int value = 1;
    Word word() { return word_of(&value); }
};

double normal_at(double z) {
    Indicator indicator;
    return vlx_S15ABF_(word_of(&z), indicator.word());
}

double uniform(const double* par, double x) { return (x - par[0]) / (par[1] - par[0]); }

double normal(const double* par, double x) {
    if (!(par[1] > variance_floor())) return 0.0;
    return normal_at((x - par[0]) / std::sqrt(par[1]));
}

struct GammaRatios {
    double lower = 0, upper = 0;
};

GammaRatios incomplete_gamma(double a, double y) {
    const double tol = accuracy_tolerance();
    GammaRatios ratios;
    Indicator indicator;
    vlx_S14BAF_(word_of(&a), word_of(&y), word_of(&tol), word_of(&ratios.lower),
                word_of(&ratios.upper), indicator.word());
    return ratios;
}

double gamma(const double* par, double x) { return incomplete_gamma(par[0], x / par[1]).lower; }

double beta(const double* par, double x) {
    double a = par[0], b = par[1];
    const double tol = accuracy_tolerance();
    double lower = 0, upper = 0, density = 0;
    Indicator indicator;
    vlx_G01EEF_(word_of(&x), word_of(&a), word_of(&b), word_of(&tol), word_of(&lower),
                word_of(&upper), word_of(&density), indicator.word());
    return lower;
}

double binomial(const double* par, double x) {
    int trials = nearest_integer(par[0]), successes = nearest_integer(x);
    double p = par[1];
    double at_most = 0, more = 0, exactly = 0;
    Indicator indicator;
    vlx_G01BJF_(word_of(&trials), word_of(&p), word_of(&successes), word_of(&at_most),
                word_of(&more), word_of(&exactly), indicator.word());
    return at_most;
}

double exponential(const double* par, double x) { return guarded_complement_of_exp(-par[0] * x); }

// Q(x + 1, lambda) is the probability of at most x events (x taken unrounded).
double poisson(const double* par, double x) { return incomplete_gamma(x + 1.0, par[0]).upper; }

double lognormal(const double* par, double x) {
    if (!(par[1] > variance_floor())) return 0.0;
    return normal_at((std::log(x) - par[0]) / std::sqrt(par[1]));
}

double weibull(const double* par, double x) {
    return guarded_complement_of_exp(-std::pow(par[0] * x, par[1]));
}

double student_t(const double* par, double x) {
    double df = par[0];
    Indicator indicator;
    return vlx_G01EBF_(word_of(lower_tail), word_of(&x), word_of(&df), indicator.word(),
                       lower_tail_length);
}

double chi_square(const double* par, double x) {
    double df = par[0];
    Indicator indicator;
    return vlx_G01ECF_(word_of(lower_tail), word_of(&x), word_of(&df), indicator.word(),
                       lower_tail_length);
}

double variance_ratio(const double* par, double x) {
    double df1 = par[0], df2 = par[1];
    Indicator indicator;
    return vlx_G01EDF_(word_of(lower_tail), word_of(&x), word_of(&df1), word_of(&df2),
                       indicator.word(), lower_tail_length);
}

using Evaluator = double (*)(const double* par, double x);
// Indexed by code - 1.
constexpr std::array<Evaluator, 12> evaluators{
    uniform, normal,  gamma,     beta,    binomial,  exponential,
    poisson, lognormal, weibull, student_t, chi_square, variance_ratio,
};

}  // namespace

double guarded_complement_of_exp(double s) {
    if (s < -100.0) return 1.0;
    if (s > 100.0) return 0.0;
    return 1.0 - std::exp(s);
}

int nearest_integer(double v) {
    if (v != v) return INT_MIN;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(std::lround(v));
}

}  // namespace vlx::goodness_of_fit

double vlx_CDFVAL_(const int* icode, const double* par, const double* x) {
    using vlx::goodness_of_fit::evaluators;
    const int code = *icode;
    if (code < 1 || code > static_cast<int>(evaluators.size()))
        return std::numeric_limits<double>::quiet_NaN();
    return evaluators[static_cast<size_t>(code - 1)](par, *x);
}
