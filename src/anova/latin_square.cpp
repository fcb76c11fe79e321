// G04ADF$: the sums of squares of a Latin-square design.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "anova/anova.h"
#include "anova/sums_of_squares.h"
#include "maths/power_of_two_scale.h"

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

// Each treatment once in every row and every column. The treatment and column totals,
// zero on entry, hold the row (column) in which each treatment was last seen, plus 1;
// they are zero again on return.
bool is_latin_square(const CodeMatrix& trt, int n, double* seen_in_row, double* seen_in_column) {
    bool latin = true;
    for (int r = 0; r < n && latin; ++r)
        for (int c = 0; c < n && latin; ++c) {
            double& seen = seen_in_row[trt.at(r, c) - 1];
            latin = seen != r + 1;
            seen = r + 1;
        }
    for (int c = 0; c < n && latin; ++c)
        for (int r = 0; r < n && latin; ++r) {
            double& seen = seen_in_column[trt.at(r, c) - 1];
            latin = seen != c + 1;
            seen = c + 1;
        }
    for (int k = 0; k < n; ++k) seen_in_row[k] = seen_in_column[k] = 0;
    return latin;
}

// Sum over the n totals of (total - mean total)^2, divided by n, times 2^(2 scale) for
// totals of values scaled by 2^scale; equal totals give 0.
double spread_of_totals(const double* totals, int n, int scale) {
    const Spread spread = spread_about(totals, n, totals[0]);
    return std::ldexp(spread.squares / n, spread.exponent() - 2 * scale);
}

enum Source { rows, columns, treatments, residual, total };

// Adds each observation minus shift, times 2^scale, to its row, column and treatment
// total; the totals are zero on entry.
void add_totals(const double* y, int n, const CodeMatrix& trt, double shift, int scale,
                double* rowt, double* colt, double* trtt) {
    for (int r = 0, k = 0; r < n; ++r)
        for (int c = 0; c < n; ++c, ++k) {
            const double value = scale == 0 ? y[k] - shift : std::ldexp(y[k] - shift, scale);
            rowt[r] += value;
            colt[c] += value;
            trtt[trt.at(r, c) - 1] += value;
        }
}

// Sum of the squared residuals of the additive fit, y - row mean - column mean -
// treatment mean + 2 grand mean, from the totals of the same shifted and scaled values;
// never negative, where the difference of the other sums of squares cancels to
// rounding noise (-3.6e-14 for a residual sum of 4e-19). The totals become means.
double residual_squares(const double* y, int n, const CodeMatrix& trt, double shift, int scale,
                        double* rowt, double* colt, double* trtt) {
    double grand = 0;
    for (int k = 0; k < n; ++k) grand += rowt[k];
    const double grand_mean = grand / (static_cast<double>(n) * n);
    for (int k = 0; k < n; ++k) {
        rowt[k] /= n;
        colt[k] /= n;
        trtt[k] /= n;
    }
    double squares = 0;
    for (int r = 0, k = 0; r < n; ++r)
        for (int c = 0; c < n; ++c, ++k) {
            const double value = scale == 0 ? y[k] - shift : std::ldexp(y[k] - shift, scale);
            const double e = value - rowt[r] - colt[c] - trtt[trt.at(r, c) - 1] + 2 * grand_mean;
            squares += e * e;
        }
    return std::ldexp(squares, -2 * scale);
}

// Totals and sums of squares of a valid design; the outputs are zero on entry. The sums
// of squares come from totals of the observations less the first one, which leave them as
// they are but let a large common offset of the data cancel before the totals are rounded;
// the total sum of squares takes its deviations from the first observation too, so that
// equal observations give exactly 0 everywhere. Where the squares of those deviations
// would leave the range, they are scaled by a power of two first (the residuals, at most
// six times the largest deviation, are the largest values squared). In a Latin square the
// residual sum of squares is the sum of the squared residuals; for other codes it is, as
// defined, the total less the other three (it may then be negative). The totals returned
// are then the plain ones.
void latin_square(const double* y, int n, const CodeMatrix& trt, double* ss, double* rowt,
                  double* colt, double* trtt) {
    const double first = y[0];
    const bool latin = is_latin_square(trt, n, trtt, colt);
    double largest = 0;
    for (int k = 0; k < n * n; ++k) {
        const double size = std::fabs(y[k] - first);
        if (size > largest) largest = size;
    }
    const int scale = maths::power_of_two_scale(largest, 36.0 * n * n);
    add_totals(y, n, trt, first, scale, rowt, colt, trtt);
    ss[rows] = spread_of_totals(rowt, n, scale);
    ss[columns] = spread_of_totals(colt, n, scale);
    ss[treatments] = spread_of_totals(trtt, n, scale);
    ss[total] = spread_about(y, n * n, first).sum_of_squares();
    ss[residual] = latin ? residual_squares(y, n, trt, first, scale, rowt, colt, trtt)
                         : ss[total] - ss[treatments] - ss[columns] - ss[rows];
    for (int k = 0; k < n; ++k) rowt[k] = colt[k] = trtt[k] = 0;
    add_totals(y, n, trt, 0, 0, rowt, colt, trtt);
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
