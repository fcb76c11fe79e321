// Weibull maximum likelihood. With u = ln x - ln max(x), the profile score of the shape k,
//     h(k) = sum(u e^(k u)) / sum(e^(k u)) - 1/k - mean(u),
// rises strictly from minus infinity (k -> 0) to -mean(u) > 0 (k -> infinity), so it has
// exactly one root; its slope is the weighted variance of u plus 1/k^2. Shifting the
// logarithms by the largest keeps every e^(k u) within (0, 1].
#include "goodness_of_fit/weibull_fit.h"
#include "maths/maths.h"

#include <cmath>
#include <limits>
#include <vector>

namespace vlx::goodness_of_fit {
namespace {

constexpr int most_iterations = 200;
// Newton steps this small (relative to the shape) have reached the root's neighbourhood
// of quadratic convergence; the step is taken and the iteration stops.
constexpr double settled_step = 1e-12;

struct Score {
    double value, slope, weight_sum;
};

Score profile_score(const std::vector<double>& u, double mean_u, double k) {
    double s0 = 0, s1 = 0, s2 = 0;
    for (double v : u) {
        const double w = vlx::maths::exp(k * v);
        s0 += w;
        s1 += w * v;
        s2 += w * v * v;
    }
    const double weighted_mean = s1 / s0;
    return {weighted_mean - 1.0 / k - mean_u,
            s2 / s0 - weighted_mean * weighted_mean + 1.0 / (k * k), s0};
}

}  // namespace

WeibullFit weibull_maximum_likelihood(int n, const double* x) {
    WeibullFit fit;
    if (n < 2) return fit;
    double largest = x[0];
    for (int i = 1; i < n; ++i) largest = x[i] > largest ? x[i] : largest;
    const double log_largest = vlx::maths::log(largest);
    std::vector<double> u(static_cast<size_t>(n));
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        u[static_cast<size_t>(i)] = vlx::maths::log(x[i]) - log_largest;
        sum += u[static_cast<size_t>(i)];
    }
    const double mean_u = sum / n;
    if (!std::isfinite(mean_u) || !std::isfinite(log_largest) || !(mean_u < 0)) return fit;

    // Start from the moment estimate: the logarithm of a Weibull variable has the
    // standard deviation pi / (k sqrt 6).
    double squares = 0;
    for (double v : u) squares += (v - mean_u) * (v - mean_u);
    const double spread = std::sqrt(squares / (n - 1));
    double k = 1.2825498301618641 / spread;
    if (!(k > 0) || !std::isfinite(k)) k = 1;

    double below = 0, above = std::numeric_limits<double>::infinity();
    for (int iteration = 0; iteration < most_iterations; ++iteration) {
        const Score score = profile_score(u, mean_u, k);
        if (!std::isfinite(score.value) || !std::isfinite(score.slope)) return fit;
        if (score.value == 0) below = above = k;
        if (score.value < 0) below = k;
        if (score.value > 0) above = k;
        double next = k - score.value / score.slope;
        if (!(next > below && next < above))
            next = std::isfinite(above) ? 0.5 * (below + above) : 2 * k;
        const bool settled = std::fabs(next - k) <= settled_step * k || below == above;
        k = below == above ? k : next;
        if (settled) {
            const Score at_root = profile_score(u, mean_u, k);
            fit.shape = k;
            fit.rate = vlx::maths::pow(n / at_root.weight_sum, 1.0 / k) / largest;
            fit.converged = std::isfinite(fit.rate) && fit.rate > 0;
            return fit;
        }
    }
    return fit;
}

}  // namespace vlx::goodness_of_fit
