#pragma once
// The exact distribution of D(n) for large n by the band recursion of a Poisson process.
//
// With N a Poisson process of rate n on [0, 1], P(D(n) < d) = P(band, N(1) = n) /
// P(N(1) = n), where "band" is the event n t - n d < N(t) < n t + n d for every t. In the
// time s = n t the band's bounds step at s = c + i (below, N must have reached i + 1) and at
// s = j - c (above, N must not exceed j - 1), c = n d: about 2n breakpoints, one step at
// most 1 apart. Between breakpoints the counts evolve by the Poisson kernel lambda^k / k!,
// every term positive, so double precision suffices where the recursion on the sample size
// needs hundreds of bits; the exponent is kept apart by powers of two. The process reversed
// in time, n - N(1 - t), is the same bridge in the same band, so only the first half is run
// and the halves are joined at s = n / 2.
namespace vlx::kolmogorov {

// The work of one evaluation, for callers that tune the method: the terms of the Poisson
// kernel kept (those below kernel_tolerance relatively are dropped) and how many of the
// first terms carry the low half of their double-double value as a second term.
struct BandSettings {
    double kernel_tolerance = 1e-20;
    int corrected_terms = 4;
    // Whether the periods that repeat are passed at once (kolmogorov_period.h) where that
    // costs less than stepping through them.
    bool advance_periods = true;
};

// P(D(n) < d) for n >= 2 and 1/(2n) < d < 1, to about 1e-14 relatively (5e-14 at
// n = 3 10^5). Stepping through the breakpoints costs n times n d; where the periods are
// passed at once, the work is n plus about n d times the square of the slow modes' count,
// which grows with sqrt(n) d only (22 at sqrt(n) d = 2.9). Storage grows as n.
double band_distribution(int n, double d, const BandSettings& settings = {});

}  // namespace vlx::kolmogorov
