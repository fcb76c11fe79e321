// The Shapiro-Wilk test on a published sample of 20 values: W = 0.900473 and a
// significance of 0.042090, then the same sample again with the coefficients kept.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "demo_sections.h"

namespace {

using ShapiroWilk = void(const double* x, const int* n, const int* calca, double* a, double* w,
                         double* pw, int* ifail);

void show(const host::Library& library) {
    auto* shapiro_wilk = library.routine<ShapiroWilk>("G01DDF$");
    std::vector<double> x = {0.11, 7.87, 4.61, 10.14, 7.95, 3.14, 0.46, 4.43, 0.21, 4.75,
                             0.71, 1.52, 3.24, 0.93, 0.42, 4.97, 9.53, 4.55, 0.47, 6.66};
    std::sort(x.begin(), x.end());  // G01DDF$ takes the sample in increasing order
    const int n = static_cast<int>(x.size());
    std::vector<double> a(n / 2);
    double w = 0, pw = 0;
    int ifail = 0;

    int calca = 1;
    shapiro_wilk(x.data(), &n, &calca, a.data(), &w, &pw, &ifail);
    std::printf("G01DDF$(20 values, CALCA = 1)  W = %.6f  PW = %.6f  IFAIL = %d\n", w, pw, ifail);
    std::printf("  coefficients A(1..3) = %.6f %.6f %.6f ...\n", a[0], a[1], a[2]);

    calca = 0;
    shapiro_wilk(x.data(), &n, &calca, a.data(), &w, &pw, &ifail);
    std::printf("G01DDF$(same, CALCA = 0)       W = %.6f  PW = %.6f  IFAIL = %d\n", w, pw, ifail);

    std::reverse(x.begin(), x.end());
    shapiro_wilk(x.data(), &n, &calca, a.data(), &w, &pw, &ifail);
    std::printf("G01DDF$(decreasing order)      IFAIL = %d (sample not sorted)\n", ifail);
}

const demo::AddSection section(demo::order_normality, "Normality test: Shapiro-Wilk W (G01DDF$)",
                               show);

}  // namespace
