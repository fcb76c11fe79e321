// Density estimation: a real Fourier transform, and one kernel density estimate from
// each entry point, the older one done in the library and the newer one by the module.
#include <cmath>
#include <cstdio>

#include "demo_sections.h"

namespace {

using RealTransform = void(double*, const int*);
using DensityRoutine = void(const int*, const double*, const double*, const double*, const double*,
                            const int*, double*, double*, const int*, double*, int*);

void show(const host::Library& library) {
    auto* forward = library.routine<RealTransform>("APS97");
    const int eight = 8;
    double x[8];
    for (int j = 0; j < 8; ++j) x[j] = 1 + std::cos(2 * 3.141592653589793 * j / 8);
    forward(x, &eight);
    std::printf("APS97 of 1 + cos(2 pi j / 8), j = 0..7:");
    for (double v : x) std::printf(" %.3g", std::fabs(v) < 1e-15 ? 0.0 : v);
    std::printf("\n");

    const double sample[] = {-1.2, -0.7, -0.4, 0.0, 0.1, 0.3, 0.9, 1.6, 2.2, 2.4};
    const int n = 10, ngrid = 64, reuse = 0;
    const double width = 0.6, glo = -4, ghi = 5;
    double dens_old[64], tgrid_old[64], ftran_old[64], dens_new[64], tgrid_new[64], ftran_new[64];
    int ifail_old = 0, ifail_new = 0;
    library.routine<DensityRoutine>("G10BAF$_OLD")(&n, sample, &width, &glo, &ghi, &ngrid, dens_old,
                                                   tgrid_old, &reuse, ftran_old, &ifail_old);
    library.routine<DensityRoutine>("G10BAF$")(&n, sample, &width, &glo, &ghi, &ngrid, dens_new,
                                               tgrid_new, &reuse, ftran_new, &ifail_new);
    std::printf("Kernel density of 10 values, window 0.6, 64 cells on [-4, 5]:"
                " G10BAF$_OLD IFAIL = %d, G10BAF$ IFAIL = %d\n", ifail_old, ifail_new);
    std::printf("      t    G10BAF$_OLD   G10BAF$\n");
    for (int j = 4; j < 64; j += 6)
        std::printf("  %6.3f   %10.6f  %10.6f\n", tgrid_old[j], dens_old[j], dens_new[j]);
}

const demo::AddSection section(demo::order_density, "Density estimation", show);

}  // namespace
