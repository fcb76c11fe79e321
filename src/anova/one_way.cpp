// G04AEF$: one-way analysis of variance, with the F ratio's significance from G01EDF$.
#include <cstdint>

#include "anova/anova.h"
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

// Group means, grand mean and the three sums of squares, in one pass for each.
void one_way(const double* y, int ntot, int ngrp, const int* gsize, double* gmean,
             double* grand, double* ss) {
    double all = 0;
    for (int g = 0, k = 0; g < ngrp; ++g) {
        double sum = 0;
        for (int t = 0; t < gsize[g]; ++t, ++k) {
            sum += y[k];
            all += y[k];
        }
        gmean[g] = sum / gsize[g];
    }
    *grand = all / ntot;
    ss[between] = ss[within] = ss[total] = 0;
    for (int g = 0, k = 0; g < ngrp; ++g) {
        const double offset = gmean[g] - *grand;
        ss[between] += gsize[g] * (offset * offset);
        for (int t = 0; t < gsize[g]; ++t, ++k) {
            ss[within] += (y[k] - gmean[g]) * (y[k] - gmean[g]);
            ss[total] += (y[k] - *grand) * (y[k] - *grand);
        }
    }
}

// The upper tail of the F distribution through the pass-through routine, with a
// failure indicator of its own that is not read afterwards.
double upper_tail_significance(double* fratio, int df1, int df2) {
    static const char upper[] = "U";
    double numerator_df = df1, denominator_df = df2;
    int ifail = 1;
    return vlx_G01EDF_(word_of(upper), word_of(fratio), word_of(&numerator_df),
                       word_of(&denominator_df), word_of(&ifail), Word{1});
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
    one_way(y, *ntot, *ngrp, gsize, gmean, grand, ss);
    const double zero = vlx_X02AMF_();
    if (!(ss[total] > zero)) {
        *ifail = sizes_or_no_spread;
        return;
    }
    if (!(ss[within] > zero)) {
        *ifail = groups_constant;
        return;
    }
    df[between] = *ngrp - 1;
    df[within] = *ntot - *ngrp;
    df[total] = *ntot - 1;
    *fratio = (ss[between] / df[between]) / (ss[within] / df[within]);
    if (*fratio >= largest_f_ratio) {
        *fratio = largest_f_ratio;
        *fsig = 0;
        return;
    }
    *fsig = upper_tail_significance(fratio, df[between], df[within]);
}
