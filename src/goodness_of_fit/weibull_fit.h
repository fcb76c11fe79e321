#pragma once
// Maximum-likelihood estimates of the Weibull distribution F(x) = 1 - exp(-(rate x)^shape).

namespace vlx::goodness_of_fit {

struct WeibullFit {
    double rate = 0, shape = 0;
    bool converged = false;
};

// The estimates from x[0..n), n >= 2, values not all equal. The shape is the root of
// the score of the profile likelihood, found by Newton's method kept inside a bracket
// of the root; the rate follows from it. A sample with a zero, an infinite or a
// not-a-number value has no estimate and gives converged = false, as does an iteration
// that fails to settle.
WeibullFit weibull_maximum_likelihood(int n, const double* x);

}  // namespace vlx::goodness_of_fit
