#pragma once
// The null distribution of the two-sided one-sample Kolmogorov-Smirnov statistic
// D(n) = sup |F_n(x) - F(x)| for n observations from a continuous distribution.
#include "frame/exports.h"

// P(D(n) < d), exact for 1 <= n <= 10^6: by the recursion on the sample size up to 281,
// correctly rounded (formed again with more digits next to a rounding midpoint); by the band recursion of a Poisson process above, within 1e-13
// relatively wherever P > 1e-300 up to 10^5 and 1e-12 beyond. Defined for every n: n below
// 1 gives 0 (no observations claim nothing); above 10^6 the limiting distribution of
// sqrt(n) D(n) with its first two corrections in 1/sqrt(n).
extern "C" double vlx_PKS2(const int* n, const double* d) VLX_EXPORTED_AS("PKS2");

// P(D(n) >= d), from PKS2 in the bands where the exact value is needed and from the
// limiting distribution of sqrt(n) D(n) elsewhere, and the two-sided critical values of
// D(n) at the 1% and 5% levels. n below 1 gives P = 1 and critical values 1 (nothing is
// significant without observations).
extern "C" void vlx_PROBKS(const int* n, const double* d, double* crit1, double* crit5,
                           double* p) VLX_EXPORTED_AS("PROBKS");

namespace vlx::kolmogorov {

// The largest sample size whose distribution is evaluated by the recursion on the sample
// size, and the largest evaluated exactly at all (the band recursion's storage grows as n,
// its error as n times long double's precision).
inline constexpr int largest_exact_size = 281;
inline constexpr int largest_band_size = 1000000;

// P(D(n) < d) for 1 <= n <= largest_exact_size, any d (not a number gives not a number).
double exact_distribution(int n, double d);

// P(D(n) < d) for n > largest_exact_size, any d, within 1e-13 relatively (not a number
// gives not a number); its work grows as n times n d.
double large_sample_distribution(int n, double d);

// P(D(n) < d) for n > largest_band_size by the expansion of Pelz and Good to the term in
// 1/n, whose absolute error falls as n^(-3/2).
double expanded_distribution(int n, double d);

// The limiting distribution of sqrt(n) D(n), Kolmogorov's K(x), to double precision.
double limiting_distribution(double x);

// K(x) as the upper-tail routine sums it: three or four terms, and 0 below x = 0.27 and
// 1 above x = 3.1.
double limiting_series(double x);

}  // namespace vlx::kolmogorov
