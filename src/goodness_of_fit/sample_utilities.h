#pragma once
// NXSORT$ and NXXBAR$: ascending sort in place and the mean and sample variance of n
// reals, the one-sample test's helpers, also exported for the host.
#include "frame/exports.h"

// Sorts X(1..n) into ascending order: the heapsort's result, bit for bit; nothing for n < 2.
extern "C" void vlx_NXSORT_(const int* n, double* x) VLX_EXPORTED_AS("NXSORT$");

// XBAR = the mean of X(1..n) summed in index order, XVAR = the sum of squared
// deviations from it over n - 1. Both 0 for n < 2, except XBAR = X(1) for n = 1.
extern "C" void vlx_NXXBAR_(const int* n, const double* x, double* xbar, double* xvar)
    VLX_EXPORTED_AS("NXXBAR$");

namespace vlx::goodness_of_fit {

// The heapsort's result, by a radix sort on the bit patterns where that gives the same bits
// (large samples with no NaN and zeros of one sign), by the heapsort itself elsewhere.
void sort_ascending(int n, double* x);
void heapsort(int n, double* x);

struct MeanAndVariance {
    double mean, variance;
};
MeanAndVariance mean_and_variance(int n, const double* x);

}  // namespace vlx::goodness_of_fit
