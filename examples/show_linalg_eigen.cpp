// Eigenvalues of small matrices through the older interfaces, and the product utility.
#include <cstdint>
#include <cstdio>

#include "demo_sections.h"

namespace {

using F02AAF = void(double*, const int*, const int*, double*, double*, int*);
using F02EBF = void(const char*, const int*, double*, const int*, double*, double*, double*,
                    const int*, double*, const int*, double*, const int*, int*, std::int64_t);
using FZ1CLF = void(double*, const double*, const double*, const int*, const int*, const int*,
                    int*);

void show(const host::Library& library) {
    // The second difference matrix of order 3: eigenvalues 2 - sqrt(2), 2, 2 + sqrt(2).
    const int n = 3;
    double a[9] = {2, -1, 0, -1, 2, -1, 0, -1, 2}, w[3], spare = 0;
    int ifail = 0;
    library.routine<F02AAF>("F02AAF$")(a, &n, &n, w, &spare, &ifail);
    std::printf("F02AAF$ [2 -1 0; -1 2 -1; 0 -1 2]: W = %.15f %.15f %.15f   IFAIL = %d\n", w[0],
                w[1], w[2], ifail);

    // A rotation by a quarter turn: eigenvalues +i and -i, vectors as real and imaginary parts.
    const int two = 2, lwork = 1;
    double r[4] = {0, 1, -1, 0}, wr[2], wi[2], vr[4], vi[4], work[1];
    library.routine<F02EBF>("F02EBF$")("V", &two, r, &two, wr, wi, vr, &two, vi, &two, work,
                                       &lwork, &ifail, 1);
    std::printf("F02EBF$ [0 -1; 1 0]: eigenvalues %g%+gi, %g%+gi   IFAIL = %d\n", wr[0], wi[0],
                wr[1], wi[1], ifail);
    for (int i = 0; i < 2; ++i)
        std::printf("  vector %d: (%.6f%+.6fi, %.6f%+.6fi)\n", i + 1, vr[2 * i], vi[2 * i] + 0.0,
                    vr[2 * i + 1], vi[2 * i + 1] + 0.0);

    // C = A A^T for A = [1 2; 3 4].
    const double m[4] = {1, 3, 2, 4};
    double c[4];
    library.routine<FZ1CLF>("FZ1CLF$")(c, m, m, &two, &two, &two, &ifail);
    std::printf("FZ1CLF$ A A^T for A = [1 2; 3 4]: [%g %g; %g %g]   IFAIL = %d\n", c[0], c[2], c[1],
                c[3], ifail);
}

const demo::AddSection section(demo::order_linalg, "Linear algebra: eigenvalues and the matrix product",
                               show);

}  // namespace
