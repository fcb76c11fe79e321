#pragma once
// Exact power-of-two scaling for sums of squares whose terms would leave the range of
// the normal numbers: squares of deviations below about 1e-154 lose digits as they go
// subnormal (or vanish), sums of squares of deviations above about 1e154 overflow.
// Multiplying every value by the same power of two is exact (unless it makes a value
// subnormal) and commutes with the rounding of every sum, difference, product and
// quotient in the normal range, so a scaled computation gives the bits of the unscaled
// one wherever the unscaled one stays in range.
#include <cmath>
#include <limits>

namespace vlx::maths {

// The exponent k of the power of two 2^k that brings `largest` into [1, 2) where a sum of
// `count` squares of values up to `largest` in size would leave the normal range with
// room to spare (the square of `largest` below 2^-900, or `count` such squares above
// 2^1000); 0 where it would not, so that such data keep their bits. A `largest` that is 0,
// infinite or not a number gives 0: nothing to scale, or nothing that scaling would save.
inline int power_of_two_scale(double largest, double count) {
    if (!(largest > 0) || !(largest <= std::numeric_limits<double>::max())) return 0;
    if (largest >= 0x1p-450 && largest * std::sqrt(count) <= 0x1p500) return 0;
    return -std::ilogb(largest);
}

// The deviations v[i] - p of n values from a reference p, each formed as a double first
// and then multiplied by 2^scale, the scale chosen for a sum of n squares of deviations
// from the values' mean (at most twice those from p: 4n squares of the largest).
class ScaledDeviations {
public:
    ScaledDeviations(const double* v, int n, double p) : v_(v), p_(p) {
        double largest = 0;
        for (int i = 0; i < n; ++i) {
            const double size = std::fabs(v[i] - p);
            if (size > largest) largest = size;
        }
        scale_ = power_of_two_scale(largest, 4.0 * n);
    }
    int scale() const { return scale_; }
    double operator()(int i) const {
        return scale_ == 0 ? v_[i] - p_ : std::ldexp(v_[i] - p_, scale_);
    }

private:
    const double* v_;
    double p_;
    int scale_ = 0;
};

// A sum of terms each held as value * 2^exponent, as value * 2^exponent itself: the sum
// takes the exponent of its largest term, and terms of exponent 0 alone add exactly as
// plain doubles do.
struct ScaledSum {
    double value = 0;
    int exponent = 0;

    void add(double term, int term_exponent) {
        if (term == 0) return;
        if (value == 0) {
            value = term;
            exponent = term_exponent;
            return;
        }
        if (term_exponent > exponent) {
            value = std::ldexp(value, exponent - term_exponent);
            exponent = term_exponent;
        } else if (term_exponent < exponent) {
            term = std::ldexp(term, term_exponent - exponent);
        }
        value += term;
    }
    // The sum as one double: infinite where it overflows, rounded where it is subnormal.
    double real() const { return std::ldexp(value, exponent); }
};

}  // namespace vlx::maths
