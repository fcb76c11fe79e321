// G04AEF$: one-way analysis of variance, with the F ratio's significance from G01EDF$.
#include <cmath>
#include <cstdint>

#include "anova/anova.h"
#include "anova/sums_of_squares.h"
#include "frame/word.h"
#include "passthrough.h"

namespace vlx::anova {
namespace {

enum Failure : int {
    succeeded = 0,
    too_few_groups = 1,
    empty_group = 2,
    sizes_or_no_spread = 3,  // sizes not summing to NTOT, or all observations equal
    groups_constant = 4,
    not_finite = 5,       // an observation, or a sum of squares, not finite
    no_significance = 6,  // the probability routine refused the F ratio's degrees of freedom
};

enum Source { between, within, total };

// An F ratio this large is reported as it, with significance 0.
constexpr double largest_f_ratio = 9999;

Failure check_design(int ntot, int ngrp, const int* gsize) {
    if (ngrp < 2) return too_few_groups;
    std::int64_t observations = 0;
    for (int g = 0; g < ngrp; ++g) {
        if (gsize[g] < 1) return empty_group;
        observations += gsize[g];
    }
    return observations == ntot ? succeeded : sizes_or_no_spread;
}

// The three sums of squares, each as value * 2^exponent: data of size 1e-160 or 1e160
// have squares beyond the range of the reals, though their F ratio is an ordinary number.
struct SumsOfSquares {
    maths::ScaledSum of[3];
};

// Group means, grand mean and the three sums of squares. Each group's deviations are
// taken from its first observation, and the group means enter the between-groups and
// total sums as offsets from the first observation of all: constant groups give a
// within-groups sum of exactly 0, equal observations a total of exactly 0, and a large
// common offset of the data cancels before anything is squared. Each group's squares,
// the total's and each between-groups term are scaled by their own power of two where
// they would leave the range (a group of tiny spread beside one of huge spread keeps
// its digits); the offsets are formed in the total's scale.
SumsOfSquares one_way(const double* y, int ntot, int ngrp, const int* gsize, double* gmean,
                      double* grand) {
    SumsOfSquares sums;
    const double first = y[0];
    const Spread all = spread_about(y, ntot, first);
    *grand = first + all.mean();
    sums.of[total].add(all.squares, all.exponent());
    for (int g = 0, k = 0; g < ngrp; k += gsize[g], ++g) {
        const Spread group = spread_about(y + k, gsize[g], y[k]);
        gmean[g] = y[k] + group.mean();
        sums.of[within].add(group.squares, group.exponent());
        const double scaled_start = all.scale == 0 ? y[k] - first : std::ldexp(y[k] - first, all.scale);
        const double group_mean = all.scale == group.scale
                                      ? group.scaled_mean
                                      : std::ldexp(group.scaled_mean, all.scale - group.scale);
        double offset = (scaled_start + group_mean) - all.scaled_mean;
        const int scale = maths::power_of_two_scale(std::fabs(offset), ntot);
        if (scale != 0) offset = std::ldexp(offset, scale);
        sums.of[between].add(gsize[g] * (offset * offset), -2 * (all.scale + scale));
    }
    return sums;
}

// The upper tail of the F distribution through the pass-through routine; false when the
// routine refuses (degrees of freedom beyond what it evaluates, for one).
bool upper_tail_significance(double* fratio, int df1, int df2, double* significance) {
    static const char upper[] = "U";
    double numerator_df = df1, denominator_df = df2;
    int ifail = 1;
    const double p = vlx_G01EDF_(word_of(upper), word_of(fratio), word_of(&numerator_df),
                                 word_of(&denominator_df), word_of(&ifail), Word{1});
    if (ifail != 0) return false;
    *significance = p;
    return true;
}

bool finite(const double* ss, double grand) {
    return std::isfinite(ss[between]) && std::isfinite(ss[within]) && std::isfinite(ss[total]) &&
           std::isfinite(grand);
}

}  // namespace
}  // namespace vlx::anova

extern "C" void vlx_G04AEF_(const double* y, const int* ntot, const int* ngrp, const int* gsize,
                            double* gmean, double* grand, double* ss, int* df, double* fratio,
                            double* fsig, int* ifail) {
    using namespace vlx::anova;
    *ifail = succeeded;
    if (const Failure failure = check_design(*ntot, *ngrp, gsize)) {
        *ifail = failure;
        return;
    }
    const SumsOfSquares sums = one_way(y, *ntot, *ngrp, gsize, gmean, grand);
    for (int k = 0; k < 3; ++k) ss[k] = sums.of[k].real();
    // Not a number or infinite data, or sums of squares beyond the largest real: no analysis.
    if (!finite(ss, *grand)) {
        *ifail = not_finite;
        return;
    }
    // The threshold is held against the scaled sums: a sum scaled up from data of size
    // 1e-160 is of order 1 unless every deviation is 0; unscaled sums are as they were.
    const double zero = vlx_X02AMF_();
    if (!(sums.of[total].value > zero)) {
        *ifail = sizes_or_no_spread;
        return;
    }
    if (!(sums.of[within].value > zero)) {
        *ifail = groups_constant;
        return;
    }
    df[between] = *ngrp - 1;
    df[within] = *ntot - *ngrp;
    df[total] = *ntot - 1;
    const vlx::maths::ScaledSum& b = sums.of[between];
    const vlx::maths::ScaledSum& w = sums.of[within];
    *fratio = std::ldexp((b.value / df[between]) / (w.value / df[within]), b.exponent - w.exponent);
    if (*fratio >= largest_f_ratio) {
        *fratio = largest_f_ratio;
        *fsig = 0;
        return;
    }
    if (!upper_tail_significance(fratio, df[between], df[within], fsig)) *ifail = no_significance;
}
