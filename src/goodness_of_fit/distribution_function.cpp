// CDFVAL$: twelve distribution functions, most of them by the library's pass-through
// routines of chapters S, G01 and X, the exponential and Weibull forms here. Points
// outside a distribution's support are answered here (0 below, 1 above); parameters or
// a point that are not finite numbers, and values that the module refuses to compute,
// give not a number, which the one-sample test reads as a failure.
#include "goodness_of_fit/distribution_function.h"

#include <array>
#include <climits>
#include <cmath>
#include <limits>

#include "frame/word.h"
#include "passthrough.h"
#include "maths/maths.h"

namespace vlx::goodness_of_fit {
namespace {

// Variances not above this make the normal and lognormal forms degenerate.
double variance_floor() { return vlx_X02AMF_() * 1.0e9; }
// The accuracy asked of the incomplete gamma and beta routines.
double accuracy_tolerance() { return vlx_X02AJF_() * 100.0; }

// The tail code handed to the t, chi-square and F routines, with its length.
const char lower_tail[] = "L";
constexpr Word lower_tail_length{1};

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Each routine that takes a failure indicator gets a fresh one set to 1; the
// pass-through routine presets it again. A value that comes back with the indicator
// not 0 is one the module refused to compute, and is not passed on as a probability.
struct Indicator {
    int value = 1;
    Word word() { return word_of(&value); }
    double checked(double result) const { return value == 0 ? result : not_a_number; }
};

double normal_at(double z) {
    Indicator indicator;
    const double p = vlx_S15ABF_(word_of(&z), indicator.word());
    return indicator.checked(p);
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
    return {indicator.checked(ratios.lower), indicator.checked(ratios.upper)};
}

double gamma(const double* par, double x) { return incomplete_gamma(par[0], x / par[1]).lower; }

double beta(const double* par, double x) {
    double a = par[0], b = par[1];
    const double tol = accuracy_tolerance();
    double lower = 0, upper = 0, density = 0;
    Indicator indicator;
    vlx_G01EEF_(word_of(&x), word_of(&a), word_of(&b), word_of(&tol), word_of(&lower),
                word_of(&upper), word_of(&density), indicator.word());
    return indicator.checked(lower);
}

// The support is decided on the rounded counts; a negative count of trials has none
// and goes to the module, which refuses it.
double binomial(const double* par, double x) {
    int trials = nearest_integer(par[0]), successes = nearest_integer(x);
    if (trials >= 0 && successes < 0) return 0.0;
    if (trials >= 0 && successes > trials) return 1.0;
    double p = par[1];
    double at_most = 0, more = 0, exactly = 0;
    Indicator indicator;
    vlx_G01BJF_(word_of(&trials), word_of(&p), word_of(&successes), word_of(&at_most),
                word_of(&more), word_of(&exactly), indicator.word());
    return indicator.checked(at_most);
}

double exponential(const double* par, double x) { return guarded_complement_of_exp(-par[0] * x); }

// Q(x + 1, lambda) is the probability of at most x events (x taken unrounded).
double poisson(const double* par, double x) { return incomplete_gamma(x + 1.0, par[0]).upper; }

double lognormal(const double* par, double x) {
    if (!(par[1] > variance_floor())) return 0.0;
    return normal_at((vlx::maths::log(x) - par[0]) / std::sqrt(par[1]));
}

double weibull(const double* par, double x) {
    return guarded_complement_of_exp(-vlx::maths::pow(par[0] * x, par[1]));
}

double student_t(const double* par, double x) {
    double df = par[0];
    Indicator indicator;
    const double p = vlx_G01EBF_(word_of(lower_tail), word_of(&x), word_of(&df),
                                 indicator.word(), lower_tail_length);
    return indicator.checked(p);
}

double chi_square(const double* par, double x) {
    double df = par[0];
    Indicator indicator;
    const double p = vlx_G01ECF_(word_of(lower_tail), word_of(&x), word_of(&df),
                                 indicator.word(), lower_tail_length);
    return indicator.checked(p);
}

double variance_ratio(const double* par, double x) {
    double df1 = par[0], df2 = par[1];
    Indicator indicator;
    const double p = vlx_G01EDF_(word_of(lower_tail), word_of(&x), word_of(&df1),
                                 word_of(&df2), indicator.word(), lower_tail_length);
    return indicator.checked(p);
}

using Evaluator = double (*)(const double* par, double x);

// A distribution: its evaluator, how many of PAR(1), PAR(2) it reads, and its support,
// outside which F is 0 (x below lowest) or 1 (x above highest) whatever the form would
// give. The uniform form is deliberately not clamped; the binomial decides its support
// on the rounded counts itself. At the lowest point itself every continuous form here
// gives 0, and the Poisson form its probability of no event.
struct Form {
    Evaluator evaluate;
    int parameters;
    double lowest, highest;
};

// Indexed by code - 1.
constexpr std::array<Form, 12> forms{{
    {uniform, 2, -infinity, infinity},
    {normal, 2, -infinity, infinity},
    {gamma, 2, 0.0, infinity},
    {beta, 2, 0.0, 1.0},
    {binomial, 2, -infinity, infinity},
    {exponential, 1, 0.0, infinity},
    {poisson, 1, 0.0, infinity},
    {lognormal, 2, 0.0, infinity},
    {weibull, 2, 0.0, infinity},
    {student_t, 1, -infinity, infinity},
    {chi_square, 1, 0.0, infinity},
    {variance_ratio, 2, 0.0, infinity},
}};

}  // namespace

// 1 - exp(s) as -expm1(s), which keeps the digits of small |s| that the subtraction
// cancels (it gave 0 at s = -1e-17); 0 - expm1(s) makes s = +0 give +0, as 1 - exp did.
double guarded_complement_of_exp(double s) {
    if (s < -100.0) return 1.0;
    if (s > 100.0) return 0.0;
    return 0.0 - vlx::maths::expm1(s);
}

int nearest_integer(double v) {
    if (v != v) return INT_MIN;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(std::lround(v));
}

}  // namespace vlx::goodness_of_fit

double vlx_CDFVAL_(const int* icode, const double* par, const double* x) {
    using vlx::goodness_of_fit::forms;
    using vlx::goodness_of_fit::not_a_number;
    const int code = *icode;
    if (code < 1 || code > static_cast<int>(forms.size())) return not_a_number;
    const auto& form = forms[static_cast<size_t>(code - 1)];
    for (int k = 0; k < form.parameters; ++k)
        if (!std::isfinite(par[k])) return not_a_number;
    const double at = *x;
    if (at != at) return not_a_number;
    if (at < form.lowest) return 0.0;
    if (at > form.highest) return 1.0;
    return form.evaluate(par, at);
}
