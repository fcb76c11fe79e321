// The band recursion of a Poisson process for P(D(n) < d); see kolmogorov_band.h.
#include "goodness_of_fit/kolmogorov_band.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "goodness_of_fit/double_double.h"
#include "goodness_of_fit/kolmogorov_period.h"

namespace vlx::kolmogorov {
namespace {

using wide::DoubleDouble;

// A breakpoint at s = whole + fraction, 0 <= fraction < 1, with the bound it moves. Every
// breakpoint of a bound has the same fraction, which the breakpoints share (a call holds
// about n of them).
enum class Bound { lower, upper, middle };
struct Breakpoint {
    int whole;
    Bound bound;
    const DoubleDouble* fraction;
};

bool before(const Breakpoint& a, const Breakpoint& b) {
    if (a.whole != b.whole) return a.whole < b.whole;
    if (a.fraction->hi != b.fraction->hi) return a.fraction->hi < b.fraction->hi;
    return a.fraction->lo < b.fraction->lo;
}

// The Poisson kernel lambda^k / k! of one step as taps (offset, weight): the terms down to
// the tolerance, and the low halves of the first ones, so that the kernel is right to
// double-double where an error would repeat at every step alike.
struct Tap {
    int offset;
    double weight;
};
std::vector<Tap> kernel(const DoubleDouble& lambda, const BandSettings& settings) {
    std::vector<Tap> taps;
    std::vector<Tap> low_halves;
    DoubleDouble term(1.0);
    for (int k = 0;; ++k) {
        if (k > 0) term = term * lambda / DoubleDouble(k);
        if (term.hi < settings.kernel_tolerance || term.hi == 0.0) break;
        taps.push_back({k, term.hi});
        if (k >= 1 && k <= settings.corrected_terms && term.lo != 0.0)
            low_halves.push_back({k, term.lo});
    }
    // The small terms first: each sum is formed from its smallest parts up.
    std::reverse(taps.begin(), taps.end());
    taps.insert(taps.begin(), low_halves.begin(), low_halves.end());
    return taps;
}

// target[i] += weight source[i] for i < count, four at a time with every load ahead of
// its store, so that the compiler may pair them into vector operations.
void add_multiple(double* target, const double* source, double weight, int count) {
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const double s0 = source[i], s1 = source[i + 1], s2 = source[i + 2], s3 = source[i + 3];
        const double t0 = target[i], t1 = target[i + 1], t2 = target[i + 2], t3 = target[i + 3];
        target[i] = t0 + weight * s0;
        target[i + 1] = t1 + weight * s1;
        target[i + 2] = t2 + weight * s2;
        target[i + 3] = t3 + weight * s3;
    }
    for (; i < count; ++i) target[i] += weight * source[i];
}

// Powers of two that keep the counts within the exponent range.
constexpr int rescale_step = 512;
const double too_large = std::ldexp(1.0, rescale_step);
const double too_small = std::ldexp(1.0, -rescale_step);

}  // namespace

double band_distribution(int n, double d, const BandSettings& settings) {
    const DoubleDouble c = wide::exact_product(n, d);
    const int m = wide::floor_to_int(c);
    const DoubleDouble f = wide::detail::two_sum(c.hi - double(m), c.lo);  // frac(c), exact
    // The upper bound steps at j - c = (j - m - 1) + (1 - f); with f = 0 at whole numbers.
    const bool whole_c = (f.hi == 0.0 && f.lo == 0.0);
    const DoubleDouble g = whole_c ? DoubleDouble(0.0) : DoubleDouble(1.0) - f;

    // The breakpoints of the first half, in order, ending at s = n / 2.
    const int half_whole = n / 2;
    const DoubleDouble half_fraction(n % 2 == 0 ? 0.0 : 0.5);
    const Breakpoint middle{half_whole, Bound::middle, &half_fraction};
    // Where the periods are passed at once, the lower bound's breakpoints begin at s = f,
    // before it binds (at s = c, k = m): the steps then repeat from the start.
    std::vector<Breakpoint> points;
    points.reserve(2 * std::size_t(half_whole) + 4);
    // The two sequences merged in order; at the same place a lower breakpoint comes first.
    int next_lower = settings.advance_periods ? 0 : m, next_upper = whole_c ? 1 : 0;
    for (;;) {
        const Breakpoint lower{next_lower, Bound::lower, &f}, upper{next_upper, Bound::upper, &g};
        const bool lower_left = next_lower <= half_whole && !before(middle, lower);
        const bool upper_left = next_upper <= half_whole && !before(middle, upper);
        if (lower_left && (!upper_left || !before(upper, lower))) {
            points.push_back(lower);
            ++next_lower;
        } else if (upper_left) {
            points.push_back(upper);
            ++next_upper;
        } else {
            break;
        }
    }
    points.push_back(middle);

    // counts[j]: the process in the band so far with N = j, times e^s (the kernel leaves
    // out e^(-lambda)) and 2^-exponent. N lies in [low, high]: at least the number of
    // lower steps passed, at most m plus the number of upper steps passed (it must still
    // pass the next upper step, so the bound is taken at once).
    // N never exceeds half_whole + m + 1 in the first half, and the join reads no further.
    const std::size_t room = std::size_t(std::min(n, half_whole + m + 1)) + 2;
    std::vector<double> counts(room, 0.0), next(room, 0.0);
    int low = 0, high = std::min(m, n);
    counts[0] = 1.0;
    long exponent = 0;

    // The steps alternate between two lengths (and a few others at the ends): the kernels
    // of the last two lengths are kept.
    struct CachedKernel {
        DoubleDouble lambda{-1.0};
        std::vector<Tap> taps;
    };
    CachedKernel cache[2];
    int oldest = 0;
    int previous_whole = 0;
    DoubleDouble previous_fraction(0.0);
    auto distance = [](const Breakpoint& from, const Breakpoint& to) {
        return DoubleDouble(double(to.whole - from.whole)) + (*to.fraction - *from.fraction);
    };

    // From the first lower breakpoint on, the periods (an upper breakpoint, then a lower
    // one) repeat until the middle: they may be passed all at once.
    std::size_t periodic_start = points.size();
    long periods = 0;
    PeriodKernels period_kernels;
    if (settings.advance_periods) {
        // The first lower breakpoint that an upper one follows (with n d whole, the first
        // two lower ones come together, at s = 0 and 1, before the first upper one).
        for (std::size_t i = 0; i + 1 < points.size(); ++i)
            if (points[i].bound == Bound::lower && points[i + 1].bound == Bound::upper) {
                periodic_start = i;
                break;
            }
        while (periodic_start + 2 * periods + 2 < points.size() &&
               points[periodic_start + 2 * periods + 1].bound == Bound::upper &&
               points[periodic_start + 2 * periods + 2].bound == Bound::lower &&
               points[periodic_start + 2 * periods + 1].whole + (whole_c ? m : m + 1) < n)
            ++periods;
        if (periods > 0) {
            auto terms = [&](const DoubleDouble& lambda) {
                std::vector<DoubleDouble> t;
                if (!(lambda.hi > 0.0)) return t;  // a step of length 0
                DoubleDouble term(1.0);
                for (int k = 0;; ++k) {
                    if (k > 0) term = term * lambda / DoubleDouble(k);
                    if (term.hi < settings.kernel_tolerance || term.hi == 0.0) break;
                    t.push_back(term);
                }
                return t;
            };
            period_kernels.first = terms(distance(points[periodic_start], points[periodic_start + 1]));
            period_kernels.second =
                terms(distance(points[periodic_start + 1], points[periodic_start + 2]));
        }
    }

    for (std::size_t index = 0; index < points.size(); ++index) {
        const Breakpoint& p = points[index];
        if (index == periodic_start + 1 && periods > 0) {
            // The band just after that lower breakpoint starts here, below the counts while
            // the bound does not yet bind; the window moves by one a period.
            const int band_low = points[periodic_start].whole - m + 1;
            const int width = high - band_low + 1;
            const int taps = int(period_kernels.first.size() + period_kernels.second.size());
            if (band_low + periods >= low && periods_worth_advancing(periods, width, taps)) {
                std::vector<double> window(std::size_t(width), 0.0);
                for (int j = low; j <= high; ++j) window[std::size_t(j - band_low)] = counts[j];
                if (advance_periods(period_kernels, periods, wide::to_double(c), window.data(), width,
                                    exponent)) {
                    std::fill(counts.begin() + low, counts.begin() + high + 1, 0.0);
                    low = band_low + int(periods);
                    high += int(periods);
                    std::copy(window.begin(), window.end(), counts.begin() + low);
                    index = periodic_start + 2 * periods;
                    previous_whole = points[index].whole;
                    previous_fraction = *points[index].fraction;
                    continue;
                }
            }
        }
        const DoubleDouble lambda =
            DoubleDouble(double(p.whole - previous_whole)) + (*p.fraction - previous_fraction);
        previous_whole = p.whole;
        previous_fraction = *p.fraction;
        int new_low = low, new_high = high;
        if (p.bound == Bound::lower) new_low = std::max(low, p.whole - m + 1);
        if (p.bound == Bound::upper) new_high = std::min(n, p.whole + (whole_c ? m : m + 1));
        // The step to this breakpoint ends in [new_low, high]: an upper step holds here
        // and raises the bound only for the time after it.
        if (lambda.hi > 0.0) {
            const CachedKernel* found = nullptr;
            for (const CachedKernel& cached : cache)
                if (cached.lambda == lambda) found = &cached;
            if (!found) {
                cache[oldest] = {lambda, kernel(lambda, settings)};
                found = &cache[oldest];
                oldest = 1 - oldest;
            }
            const std::vector<Tap>& taps = found->taps;
            for (int j = new_low; j <= high; ++j) next[j] = 0.0;
            for (const Tap& tap : taps) {
                // next[j] += w counts[j - offset] for j - offset in [low, high].
                const int first = std::max(new_low, low + tap.offset);
                const int last = high;
                add_multiple(next.data() + first, counts.data() + first - tap.offset, tap.weight,
                             last - first + 1);
            }
            counts.swap(next);
        }
        for (int j = high + 1; j <= new_high; ++j) counts[j] = 0.0;
        low = new_low;
        high = new_high;
        double largest = 0.0;
        for (int j = low; j <= high; ++j) largest = std::max(largest, counts[j]);
        if (largest == 0.0) return 0.0;
        if (largest > too_large || largest < too_small) {
            int shift = 0;
            std::frexp(largest, &shift);
            for (int j = low; j <= high; ++j) counts[j] = std::ldexp(counts[j], -shift);
            exponent += shift;
        }
    }

    // Largest count near 1, so that the products below stay in range.
    {
        double largest = 0.0;
        for (int j = low; j <= high; ++j) largest = std::max(largest, counts[j]);
        int shift = 0;
        std::frexp(largest, &shift);
        for (int j = low; j <= high; ++j) counts[j] = std::ldexp(counts[j], -shift);
        exponent += shift;
    }

    // The second half is the first reversed: P(band, N(n) = n) e^n = sum_j x(j) x(n - j).
    double joined = 0.0;
    for (int j = std::max(low, n - high); j <= std::min(high, n - low); ++j)
        joined += counts[j] * counts[n - j];
    if (joined == 0.0) return 0.0;

    // P = joined e^(-n) / P(N(n) = n) = joined n! / n^n: n! and n^n in double-double,
    // their exponents kept apart. Each factor of n! is a whole number below 2^27, so its
    // products with the two halves of the upper part (26 bits each) are exact.
    DoubleDouble factorial(1.0);
    long factorial_exponent = 0;
    for (int i = 2; i <= n; ++i) {
        double upper = 0.0, lower = 0.0;
        wide::detail::split(factorial.hi, upper, lower);
        const DoubleDouble product = wide::detail::two_sum(upper * i, lower * i);
        factorial = wide::detail::quick_two_sum(product.hi, product.lo + factorial.lo * i);
        if (factorial.hi > 0x1p500) {
            factorial = DoubleDouble(std::ldexp(factorial.hi, -500), std::ldexp(factorial.lo, -500));
            factorial_exponent += 500;
        }
    }
    DoubleDouble power(1.0);
    DoubleDouble base{double(n)};
    long power_exponent = 0, base_exponent = 0;
    for (int e = n; e > 0; e >>= 1) {
        if (e & 1) {
            power = power * base;
            power_exponent += base_exponent;
            int shift = 0;
            std::frexp(power.hi, &shift);
            power = DoubleDouble(std::ldexp(power.hi, -shift), std::ldexp(power.lo, -shift));
            power_exponent += shift;
        }
        if (e > 1) {
            base = base * base;
            base_exponent *= 2;
            int shift = 0;
            std::frexp(base.hi, &shift);
            base = DoubleDouble(std::ldexp(base.hi, -shift), std::ldexp(base.lo, -shift));
            base_exponent += shift;
        }
    }
    DoubleDouble ratio = factorial / power;
    int ratio_shift = 0;
    std::frexp(ratio.hi, &ratio_shift);
    ratio = DoubleDouble(std::ldexp(ratio.hi, -ratio_shift), std::ldexp(ratio.lo, -ratio_shift));
    const long ratio_exponent = factorial_exponent - power_exponent + ratio_shift;
    int joined_shift = 0;
    const double joined_fraction = std::frexp(joined, &joined_shift);
    const long total = 2 * exponent + ratio_exponent + joined_shift;
    const double mantissa = joined_fraction * ratio.hi;
    if (total > 1100) return 1.0;
    if (total < -1200) return 0.0;
    return std::clamp(std::ldexp(mantissa, int(total)), 0.0, 1.0);
}

}  // namespace vlx::kolmogorov
