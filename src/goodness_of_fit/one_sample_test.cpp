// G08CBF$: route the module's codes on, test the others here.
#include "goodness_of_fit/one_sample_test.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/getifa.h"
#include "frame/word.h"
#include "goodness_of_fit/distribution_codes.h"
#include "goodness_of_fit/distribution_function.h"
#include "goodness_of_fit/kolmogorov.h"
#include "goodness_of_fit/sample_utilities.h"
#include "goodness_of_fit/weibull_fit.h"
#include "module_words.h"
#include "passthrough.h"
#include "maths/maths.h"

namespace vlx::goodness_of_fit {
namespace {

enum class ParameterMode { supplied, estimated, unknown };

ParameterMode parameter_mode(const char* pmode, std::int64_t length) {
    const char first = length > 0 ? pmode[0] : ' ';
    if (first == 'S' || first == 's') return ParameterMode::supplied;
    if (first == 'E' || first == 'e') return ParameterMode::estimated;
    return ParameterMode::unknown;
}

bool satisfies(ParameterRule rule, double value, double floor) {
    switch (rule) {
        case ParameterRule::unused: return true;
        case ParameterRule::finite: return std::isfinite(value);
        case ParameterRule::above_floor: return std::isfinite(value) && value > floor;
        case ParameterRule::at_least_one: return std::isfinite(value) && value >= 1.0;
    }
    return false;
}

// The sorted sample lies in the support. A value that is not a number lies in none, and
// would otherwise leave the order and the statistic meaningless.
bool inside_support(Support support, int n, const double* sorted, double floor) {
    if (std::any_of(sorted, sorted + n, [](double v) { return v != v; })) return false;
    switch (support) {
        case Support::whole_line: return true;
        case Support::nonnegative: return sorted[0] >= 0.0;
        case Support::above_floor: return sorted[0] > floor;
    }
    return false;
}

// The mean and variance of the logarithms of xsort[0..n) into estimate; xsort then holds
// the sample passed through ln and exp. None when the variance is not above the floor
// that supplied parameters must pass, or either is not finite (an infinite observation):
// then xsort is left as it was.
bool estimate_lognormal(int n, double* xsort, double floor, double* estimate) {
    std::vector<double> logarithms(xsort, xsort + n);
    for (double& v : logarithms) v = vlx::maths::log(v);
    double mean = 0, variance = 0;
    vlx_NXXBAR_(&n, logarithms.data(), &mean, &variance);
    if (!(std::isfinite(mean) && std::isfinite(variance) && variance > floor)) return false;
    estimate[0] = mean;
    estimate[1] = variance;
    for (int i = 0; i < n; ++i) xsort[i] = vlx::maths::exp(logarithms[static_cast<size_t>(i)]);
    return true;
}

// The test done here; returns the failure code, 0 on success.
int test_here(int n, const double* x, const char* dcode, std::int64_t dcode_length, double* par,
              const char* pmode, std::int64_t pmode_length, int ttype, double* dstat,
              double* pval, double* xsort) {
    if (n < 3) return too_few_observations;
    const DistributionCode* distribution = find_distribution(dcode, dcode_length);
    if (distribution == nullptr) return unknown_distribution;
    if (ttype < 1 || ttype > 3) return unknown_test_type;
    ParameterMode mode = ParameterMode::supplied;
    if (distribution->estimable) {
        mode = parameter_mode(pmode, pmode_length);
        if (mode == ParameterMode::unknown) return unknown_parameter_mode;
    }

    std::copy(x, x + n, xsort);
    vlx_NXSORT_(&n, xsort);
    const double floor = vlx_X02AMF_() * 1.0e9;
    if (!(xsort[n - 1] - xsort[0] > floor)) return data_out_of_range;
    if (mode == ParameterMode::supplied &&
        !(satisfies(distribution->first, par[0], floor) &&
          satisfies(distribution->second, par[1], floor)))
        return parameters_out_of_range;
    if (!inside_support(distribution->support, n, xsort, floor)) return data_out_of_range;

    // The parameters tested with: the supplied ones, or estimates that reach PAR only
    // once the test has succeeded.
    double used[2] = {par[0], par[1]};
    if (mode == ParameterMode::estimated) {
        if (distribution->code == lognormal_code) {
            if (!estimate_lognormal(n, xsort, floor, used)) return data_out_of_range;
        } else {
            const WeibullFit fit = weibull_maximum_likelihood(n, xsort);
            if (!fit.converged) return data_out_of_range;
            used[0] = fit.rate;
            used[1] = fit.shape;
        }
    }

    const int code = distribution->code;
    const Differences d = largest_differences(
        n, xsort, [&](double value) { return vlx_CDFVAL_(&code, used, &value); });
    if (d.undefined) return parameters_out_of_range;
    *dstat = ttype == 1 ? std::max(d.above, d.below) : ttype == 2 ? d.above : d.below;
    double critical_1 = 0, critical_5 = 0;
    vlx_PROBKS(&n, dstat, &critical_1, &critical_5, pval);
    if (ttype != 1) *pval /= 2.0;
    par[0] = used[0];
    par[1] = used[1];
    return 0;
}

}  // namespace
}  // namespace vlx::goodness_of_fit

void vlx_G08CBF_(const int* n, const double* x, const char* dcode, double* par, const char* pmode,
                 const int* ttype, double* dstat, double* zstat, double* pval, double* xsort,
                 int* ifail, std::int64_t dcode_length, std::int64_t pmode_length) {
    using namespace vlx::goodness_of_fit;
    using vlx::word_of;
    const DistributionCode* distribution = find_distribution(dcode, dcode_length);
    if (distribution != nullptr && distribution->tested == Tested::by_module) {
        vlx::preset_ifail(ifail);
        G08CBF(word_of(n), word_of(x), word_of(dcode), word_of(par), word_of(pmode),
               word_of(ttype), word_of(dstat), word_of(zstat), word_of(pval), word_of(xsort),
               word_of(ifail), Word{dcode_length}, Word{pmode_length});
        return;
    }
    *dstat = *zstat = *pval = 0.0;
    *ifail = test_here(*n, x, dcode, dcode_length, par, pmode, pmode_length, *ttype, dstat, pval,
                       xsort);
    if (*ifail != 0) return;
    *zstat = std::sqrt(static_cast<double>(*n)) * *dstat;
}
