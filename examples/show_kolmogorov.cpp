// The Kolmogorov-Smirnov distribution: PKS2's exact values and PROBKS on both sides of a
// band edge, where it changes from the exact value to the limiting series.
#include <cstdio>

#include "demo_sections.h"

namespace {

using Pks2 = double(const int*, const double*);
using Probks = void(const int*, const double*, double*, double*, double*);

void show(const host::Library& library) {
    Pks2* pks2 = library.routine<Pks2>("PKS2");
    Probks* probks = library.routine<Probks>("PROBKS");

    std::printf("PKS2, the exact P(D(n) < d):\n");
    const struct { int n; double d; } exact[] = {{25, 0.144}, {100, 0.1}, {140, 0.1}, {281, 0.2}};
    for (const auto& c : exact)
        std::printf("  PKS2(%3d, %.3f) = %.16f\n", c.n, c.d, pks2(&c.n, &c.d));

    std::printf("PROBKS at the band edge d = 0.1 (n = 140 exact, n = 141 limiting series):\n");
    for (int n : {140, 141}) {
        const double d = 0.1;
        double crit1 = 0.0, crit5 = 0.0, p = 0.0;
        probks(&n, &d, &crit1, &crit5, &p);
        std::printf("  n = %d: P(D >= %.1f) = %.16f, critical values 1%% %.6f, 5%% %.6f\n", n, d,
                    p, crit1, crit5);
    }
    const int n = 141;
    const double d = 0.1;
    std::printf("  exact tail for n = 141 from PKS2, for comparison: %.16f\n", 1.0 - pks2(&n, &d));
}

const demo::AddSection section(demo::order_goodness_of_fit, "Kolmogorov-Smirnov distribution", show);

}  // namespace
