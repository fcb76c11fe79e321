#pragma once
// Shapiro-Wilk W test after Applied Statistics algorithm AS R94 (Royston, 1995):
// approximate coefficients for any sample size, W as a squared correlation, and a
// normalising transformation of its null distribution, with an adjustment for samples
// censored on the right. The exported routines (G01DDF$, G01DDF1, G01DDF2) check
// arguments and set failure codes; these kernels only compute.

namespace vlx::normality {

// Smallest usable range of the sample; also the tolerance of the order diagnostic and
// the significance reported beyond the small-sample bound.
inline constexpr double smallest_range = 1e-19;
// Largest proportion of censored observations, held in single precision as published.
inline constexpr double largest_censored_proportion = 0.8f;

// coef[0] + coef[1] t + ... + coef[count-1] t^(count-1) by Horner's rule; t is not
// looked at when count is 1.
double polynomial(const double* coef, int count, double t);

// The n/2 coefficients of a sample of size n >= 3 into a[0 .. n/2-1].
void shapiro_wilk_coefficients(int n, double* a);

// 1 - W for the n1 smallest of n observations, x[0 .. n1-1], with the coefficients a
// of size n; 3 <= n1 <= n, x[n1-1] - x[0] >= smallest_range. Writes the line
// " ANYTHING" to standard output for each neighbour pair that falls.
double shapiro_wilk_complement(const double* x, int n, int n1, const double* a);

// The significance (lower-tail probability of W under normality) of a statistic
// W = 1 - w1 from n observations of which n - n1 are censored.
double shapiro_wilk_significance(int n, int n1, double w, double w1);

}  // namespace vlx::normality
