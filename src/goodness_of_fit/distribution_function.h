#pragma once
// CDFVAL$: the distribution function F(x) of one of twelve distributions, chosen by
// its internal code (1 uniform, 2 normal, 3 gamma, 4 beta, 5 binomial, 6 exponential,
// 7 Poisson, 8 lognormal, 9 Weibull, 10 Student's t, 11 chi-square, 12 F), with the
// parameters PAR(1) and PAR(2). Below the support it is 0, above it 1 (the uniform form
// alone is not clamped). A code outside 1 to 12, a parameter that the code reads or the
// point not a finite number, and a value that a module routine refused, give not a number.
#include "frame/exports.h"

extern "C" double vlx_CDFVAL_(const int* icode, const double* par, const double* x)
    VLX_EXPORTED_AS("CDFVAL$");

namespace vlx::goodness_of_fit {

// 1 - exp(s) without cancellation, taken as 1 below s = -100 and as 0 above s = 100
// (codes 6 and 9).
double guarded_complement_of_exp(double s);

// The nearest 32-bit integer to v, halves away from zero; values beyond the 32-bit
// range give its nearest end and not a number gives the most negative integer, which
// no count or number of successes can be (code 5).
int nearest_integer(double v);

}  // namespace vlx::goodness_of_fit
