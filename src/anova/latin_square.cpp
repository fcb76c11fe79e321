// G04ADF$: the sums of squares of a Latin-square design.
#include <cstddef>
#include <cstdint>

#include "anova/anova.h"

namespace vlx::anova {
namespace {

// The treatment codes, column-major, indices from 0.
struct CodeMatrix {
    const int* codes;
    std::ptrdiff_t ld;
    int at(int r, int c) const { return codes[c * ld + r]; }
};

// Every code from 1 to n: a code outside would address a treatment total that is not there.
bool codes_in_range(const CodeMatrix& trt, int n) {
    for (int c = 0; c < n; ++c)
        for (int r = 0; r < n; ++r)
            if (trt.at(r, c) < 1 || trt.at(r, c) > n) return false;
    return true;
}

// Sum over the n totals of (total - mean total)^2, divided by n.
double spread_of_totals(const double* totals, int n) {
    double sum = 0;
    for (int k = 0; k < n; ++k) sum += totals[k];
    const double mean = sum / n;
    double squares = 0;
    for (int k = 0; k < n; ++k) squares += (totals[k] - mean) * (totals[k] - mean);
    return squares / n;
}

enum Source { rows, columns, treatments, residual, total };

// Totals and sums of squares of a valid design; the outputs are zero on entry.
void latin_square(const double* y, int n, const CodeMatrix& trt, double* ss, double* rowt,
                  double* colt, double* trtt) {
    double grand_total = 0;
    for (int r = 0, k = 0; r < n; ++r)
        for (int c = 0; c < n; ++c, ++k) {
            rowt[r] += y[k];
            colt[c] += y[k];
            trtt[trt.at(r, c) - 1] += y[k];
            grand_total += y[k];
        }
    const int observations = n * n;
    const double mean = grand_total / observations;
    ss[rows] = spread_of_totals(rowt, n);
    ss[columns] = spread_of_totals(colt, n);
    ss[treatments] = spread_of_totals(trtt, n);
    for (int k = 0; k < observations; ++k) ss[total] += (y[k] - mean) * (y[k] - mean);
    ss[residual] = ss[total] - ss[treatments] - ss[columns] - ss[rows];
}

}  // namespace
}  // namespace vlx::anova

extern "C" void vlx_G04ADF_(const double* y, double* ss, double* rowt, double* colt,
                            double* trtt, const int* trt, const int* ldtrt, const int* nord,
                            const int* nobs) {
    const int n = *nord;
    for (int k = 0; k < n; ++k) rowt[k] = colt[k] = trtt[k] = 0;
    for (int k = 0; k < 5; ++k) ss[k] = 0;
    if (n < 3 || *ldtrt < n || std::int64_t{n} * n != *nobs) return;
    const vlx::anova::CodeMatrix codes{trt, *ldtrt};
    if (!vlx::anova::codes_in_range(codes, n)) return;
    vlx::anova::latin_square(y, n, codes, ss, rowt, colt, trtt);
}
