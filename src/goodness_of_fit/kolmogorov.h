#pragma once
// The null distribution of the two-sided one-sample Kolmogorov-Smirnov statistic
// D(n) = sup |F_n(x) - F(x)| for n observations from a continuous distribution.
#include "frame/exports.h"

// P(D(n) < d), exact for 1 <= n <= 281. Defined for every n: n below 1 gives 0 (no
// observations claim nothing), n above 281 the limiting distribution of sqrt(n) D(n).
extern "C" double vlx_PKS2(const int* n, const double* d) VLX_EXPORTED_AS("PKS2");

// P(D(n) >= d), from PKS2 in the bands where the exact value is needed and from the
// limiting distribution of sqrt(n) D(n) elsewhere, and the two-sided critical values of
// D(n) at the 1% and 5% levels. n below 1 gives P = 1 and critical values 1 (nothing is
// significant without observations).
extern "C" void vlx_PROBKS(const int* n, const double* d, double* crit1, double* crit5,
                           double* p) VLX_EXPORTED_AS("PROBKS");

namespace vlx::kolmogorov {

// The largest sample size whose distribution is evaluated exactly.
inline constexpr int largest_exact_size = 281;

// P(D(n) < d) for 1 <= n <= largest_exact_size, any d (not a number gives not a number).
double exact_distribution(int n, double d);

// The limiting distribution of sqrt(n) D(n), Kolmogorov's K(x), to double precision.
double limiting_distribution(double x);

// K(x) as the upper-tail routine sums it: three or four terms, and 0 below x = 0.27 and
// 1 above x = 3.1.
double limiting_series(double x);

}  // namespace vlx::kolmogorov
