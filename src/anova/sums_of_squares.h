#pragma once
// Sums of squared deviations for the analyses of variance, free of the two ways a mean
// formed as sum/size spoils them: constant data whose value is not exact in binary leave
// deviations of a few units in the last place (a "spread" far above the zero threshold),
// and a large common part of the data (1e12 + one-decimal values) leaves few digits to
// the deviations after it is rounded into the mean. Deviations whose squares would leave
// the range (data of size 1e-160 or 1e160) are scaled by a power of two first.
#include <cmath>

#include "maths/power_of_two_scale.h"

namespace vlx::anova {

struct Spread {
    double scaled_mean;  // mean of the values minus the provisional value, times 2^scale
    double squares;      // sum of squared deviations about their mean, times 4^scale
    int scale;           // 0 unless the squares would have left the range

    double mean() const { return std::ldexp(scaled_mean, -scale); }
    int exponent() const { return -2 * scale; }  // squares * 2^exponent is the sum
    double sum_of_squares() const { return std::ldexp(squares, exponent()); }
};

// The n values v[0 .. n-1] taken as deviations from the provisional value p
// before anything is summed: values equal to p give exactly 0, and the common part of
// data close to p cancels exactly. The second pass subtracts the square of the
// deviations' sum over n, what the rounding of the mean added (corrected two-pass).
// The deviations are scaled by 2^scale where their squares would leave the range; each
// is formed first and then scaled, so the scaled sums are those of the exact deviations.
inline Spread spread_about(const double* v, int n, double p) {
    const maths::ScaledDeviations deviation_from_p(v, n, p);
    const int scale = deviation_from_p.scale();
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += deviation_from_p(i);
    const double mean = sum / n;
    double squares = 0, residual = 0;
    for (int i = 0; i < n; ++i) {
        const double deviation = deviation_from_p(i) - mean;
        squares += deviation * deviation;
        residual += deviation;
    }
    return {mean, squares - residual * residual / n, scale};
}

}  // namespace vlx::anova
