// Linear algebra: a small system solved from its LU factors, the determinant as a pair and
// as one real, and the Cholesky route with iterative refinement.
#include <cstdio>

#include "demo_sections.h"

namespace {

using F03AFF = void(const int*, const double*, double*, const int*, double*, int*, double*, int*);
using F03AAF = void(double*, const int*, const int*, double*, double*, int*);
using F04AJF = void(const int*, const int*, const double*, const int*, const double*, double*,
                    const int*);
using F03AEF = void(const int*, double*, const int*, double*, double*, int*, int*);
using F04AFF = void(const int*, const int*, double*, const int*, double*, const double*,
                    const int*, const double*, double*, const int*, double*, const int*, int*, int*);

void show_factorizations(const host::Library& library) {
    auto* f03aff = library.routine<F03AFF>("F03AFF$");
    auto* f03aaf = library.routine<F03AAF>("F03AAF$");
    auto* f04ajf = library.routine<F04AJF>("F04AJF$");
    auto* f03aef = library.routine<F03AEF>("F03AEF$");
    auto* f04aff = library.routine<F04AFF>("F04AFF$");

    // A = (4 -6 0; 2 1 1; -2 7 2), column by column; A x = (-2, 5, 9) has x = (1, 1, 2).
    // Scaled by its norm, row 2 holds the best first pivot.
    const int n = 3, nrhs = 1;
    double a[9] = {4, 2, -2, -6, 1, 7, 0, 1, 2};
    double b[3] = {-2, 5, 9};
    double piv[3], dmant = 0;
    int iexp = 0, ifail = 0;
    const double tol = 1.1102230246251565e-16;
    f03aff(&n, &tol, a, &n, &dmant, &iexp, piv, &ifail);
    std::printf("F03AFF$ (4 -6 0; 2 1 1; -2 7 2): IFAIL = %d, DMANT = %.17g, IEXP = %d"
                "  (det = DMANT x 2^IEXP)\n", ifail, dmant, iexp);
    std::printf("        pivot record PIV = (%g, %g, %g)\n", piv[0], piv[1], piv[2]);
    f04ajf(&n, &nrhs, a, &n, piv, b, &n);
    std::printf("F04AJF$ A x = (-2, 5, 9): x = (%.17g, %.17g, %.17g)\n", b[0], b[1], b[2]);

    // diag(2^510, 2^510): the pair (1/16, 1024) and the real 2^1020, beyond 2^1024 alone.
    double big[4] = {0x1p510, 0, 0, 0x1p510}, det = 0, piv2[2];
    const int two = 2;
    f03aaf(big, &two, &two, &det, piv2, &ifail);
    std::printf("F03AAF$ diag(2^510, 2^510): IFAIL = %d, DET = %.17g (= 2^1020)\n", ifail, det);

    // The Hilbert matrix of order 4 times 420 (integer entries) by Cholesky and refinement;
    // with B = 420 e1 the exact solution is H4's first inverse column (16, -120, 240, -140).
    const int order = 4;
    double h[16], rdiag[4], rhs[4] = {420, 0, 0, 0}, x[4], r[4];
    for (int j = 0; j < order; ++j)
        for (int i = 0; i < order; ++i) h[i + j * order] = 420.0 / (i + j + 1);
    f03aef(&order, h, &order, rdiag, &dmant, &iexp, &ifail);
    std::printf("F03AEF$ 420 H4: IFAIL = %d, DMANT = %.17g, IEXP = %d\n", ifail, dmant, iexp);
    const double accuracy = 1e-15;
    int iter = 0;
    f04aff(&order, &nrhs, h, &order, rdiag, rhs, &order, &accuracy, x, &order, r, &order, &iter, &ifail);
    std::printf("F04AFF$ refined in %d solves, IFAIL = %d: x = (%.17g, %.17g, %.17g, %.17g)\n",
                iter, ifail, x[0], x[1], x[2], x[3]);
    std::printf("        residuals B - A x = (%.3g, %.3g, %.3g, %.3g)\n", r[0], r[1], r[2], r[3]);
}

const demo::AddSection section(demo::order_linalg, "Linear algebra: factorizations, determinants and solves",
                               show_factorizations);

}  // namespace
