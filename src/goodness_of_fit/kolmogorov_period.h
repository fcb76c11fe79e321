#pragma once
// Many periods of the band recursion at once (see kolmogorov_band.h).
//
// Once the lower bound has begun to bind, every unit of time holds one upper and one lower
// breakpoint at the same fractions, so in the frame that moves with the band the counts
// pass through the same linear map T at every period: a Poisson step, the upper bound, a
// second Poisson step, the lower bound, a shift by one. After N periods only the slowest
// modes of T are left (the band's eigenvalues fall as e (1 - pi^2 j^2 / (8 (n d)^2))), so
// T^N counts lies in a space of a few dozen dimensions: two Krylov spaces of the inverse
// of (e - T), built from the counts and from their reverse (the same band run backwards),
// span its right and left modes. T is projected onto them and raised to the N-th power by
// squaring, the last few dozen periods applied to the vector one by one.
//
// The power multiplies every error in the projected eigenvalues by N (up to 5 10^5), so the
// projection and the power are formed in the 64-bit significand of long double; the spaces
// themselves need only double, since an error there is not raised to the power, and so do
// the low halves of the long doubles' double-double split, a share of 2^-53 of each sum.
// Nothing is done where long double is no wider than double.
// The projection is of T itself, not of the small e - T: the spaces carry fast modes too,
// whose share of (e - T) Q is of the order of Q, so (e - T) Q in double would lose as much.
#include <vector>

#include "goodness_of_fit/double_double.h"

namespace vlx::kolmogorov {

// The Poisson kernels lambda^k / k! (without e^-lambda) of the two steps of one period,
// the first ending at the upper breakpoint, the second at the lower one; an empty kernel
// is a step of length 0.
struct PeriodKernels {
    std::vector<wide::DoubleDouble> first, second;
};

// counts[0..width) <- T^periods counts[0..width) times 2^-shift, with shift added to
// exponent. False, with counts unchanged, where the projection does not settle to 1e-14
// (the caller then steps through the periods one by one).
bool advance_periods(const PeriodKernels& kernels, long periods, double band_half_width,
                     double* counts, int width, long& exponent);

// Whether advance_periods is worth its set-up for this band and count of periods.
bool periods_worth_advancing(long periods, int width, int taps_per_period);

}  // namespace vlx::kolmogorov
