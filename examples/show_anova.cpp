// Analysis of variance: a one-way table from G04AEF$ (NIST's SiRstv data set) and a
// Latin-square table from G04ADF$ (a 5 x 5 design of propellant formulations).
#include <cstdio>

#include "demo_sections.h"

namespace {

using OneWay = void(const double*, const int*, const int*, const int*, double*, double*, double*,
                    int*, double*, double*, int*);
using LatinSquare = void(const double*, double*, double*, double*, double*, const int*, const int*,
                         const int*, const int*);

void one_way(const host::Library& library) {
    const double y[25] = {196.3052, 196.1240, 196.1890, 196.2569, 196.3403,
                          196.3042, 196.3825, 196.1669, 196.3257, 196.0422,
                          196.1303, 196.2005, 196.2889, 196.0343, 196.1811,
                          196.2795, 196.1748, 196.1494, 196.1485, 195.9885,
                          196.2119, 196.1051, 196.1850, 196.0052, 196.2090};
    const int ntot = 25, ngrp = 5, gsize[5] = {5, 5, 5, 5, 5};
    double gmean[5], grand, ss[3], fratio, fsig;
    int df[3], ifail = 0;
    library.routine<OneWay>("G04AEF$")(y, &ntot, &ngrp, gsize, gmean, &grand, ss, df, &fratio, &fsig, &ifail);
    std::printf("G04AEF$: five instruments, five readings each   IFAIL = %d   grand mean %.6f\n", ifail, grand);
    std::printf("  %-10s %16s %4s %16s %10s %10s\n", "source", "sum of squares", "df", "mean square", "F", "signif.");
    std::printf("  %-10s %16.10f %4d %16.10f %10.6f %10.6f\n", "between", ss[0], df[0], ss[0] / df[0], fratio, fsig);
    std::printf("  %-10s %16.10f %4d %16.10f\n", "within", ss[1], df[1], ss[1] / df[1]);
    std::printf("  %-10s %16.10f %4d\n", "total", ss[2], df[2]);
}

void latin_square(const host::Library& library) {
    const char* letters[5] = {"ABCDE", "BCDEA", "CDEAB", "DEABC", "EABCD"};
    const double y[25] = {24, 20, 19, 24, 24, 17, 24, 30, 27, 36, 18, 38, 26, 27, 21,
                          26, 31, 26, 23, 22, 22, 30, 20, 29, 31};
    int trt[25];  // column-major, leading dimension 5
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) trt[c * 5 + r] = letters[r][c] - 'A' + 1;
    const int n = 5, ld = 5, nobs = 25;
    double ss[5], rowt[5], colt[5], trtt[5];
    library.routine<LatinSquare>("G04ADF$")(y, ss, rowt, colt, trtt, trt, &ld, &n, &nobs);
    std::printf("G04ADF$: 5 x 5 Latin square (rows: batches, columns: operators, letters: formulations)\n");
    const char* sources[5] = {"rows", "columns", "treatments", "residual", "total"};
    const int df[5] = {n - 1, n - 1, n - 1, (n - 1) * (n - 2), n * n - 1};
    std::printf("  %-10s %16s %4s %12s %8s\n", "source", "sum of squares", "df", "mean square", "F");
    const double residual_ms = ss[3] / df[3];
    for (int k = 0; k < 5; ++k) {
        std::printf("  %-10s %16.6f %4d", sources[k], ss[k], df[k]);
        if (k < 4) std::printf(" %12.4f", ss[k] / df[k]);
        if (k < 3) std::printf(" %8.4f", ss[k] / df[k] / residual_ms);
        std::printf("\n");
    }
    std::printf("  treatment totals:");
    for (double t : trtt) std::printf(" %g", t);
    std::printf("\n");
}

const demo::AddSection section(demo::order_anova, "Analysis of variance", [](const host::Library& library) {
    one_way(library);
    latin_square(library);
});

}  // namespace
