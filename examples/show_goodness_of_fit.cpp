// The one-sample Kolmogorov-Smirnov test on both of its roads: the Weibull code, tested in
// the library, with supplied and with estimated parameters; the normal code, forwarded to
// the module's G08CBF; and a Weibull of shape 1 beside the module's exponential test of the
// same sample, which must agree.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "demo_sections.h"

namespace {

using Length = std::int64_t;
using OneSampleTest = void(const int*, const double*, const char*, double*, const char*,
                           const int*, double*, double*, double*, double*, int*, Length, Length);

struct Result {
    double par[2];
    double dstat = 0, zstat = 0, pval = 0;
    int ifail = 0;
};

Result run(OneSampleTest* test, const std::vector<double>& x, const char* dcode,
           const char* pmode, double par1, double par2) {
    Result r{{par1, par2}};
    const int n = static_cast<int>(x.size()), ttype = 1;
    std::vector<double> xsort(x.size());
    test(&n, x.data(), dcode, r.par, pmode, &ttype, &r.dstat, &r.zstat, &r.pval, xsort.data(),
         &r.ifail, 1, 1);
    return r;
}

void print(const char* what, const Result& r) {
    std::printf("  %-34s PAR = (%.6f, %.6f)  D = %.6f  Z = %.6f  P = %.6f  IFAIL = %d\n", what,
                r.par[0], r.par[1], r.dstat, r.zstat, r.pval, r.ifail);
}

void show(const host::Library& library) {
    auto* test = library.routine<OneSampleTest>("G08CBF$");
    const std::vector<double> wind = {4.2, 7.9, 5.6, 11.3, 3.1, 6.4, 8.8, 5.1,
                                      9.7, 2.4, 6.9, 4.8, 7.2, 13.5, 5.9};
    std::printf("G08CBF$ on 15 wind speeds, two-sided statistic:\n");
    print("\"W\" supplied (0.15, 2.2), here", run(test, wind, "W", "S", 0.15, 2.2));
    print("\"W\" estimated, here", run(test, wind, "W", "E", 0, 0));
    print("\"L\" estimated, here", run(test, wind, "L", "E", 0, 0));
    print("\"N\" estimated, to the module", run(test, wind, "N", "E", 0, 0));

    const std::vector<double> tied = {0.5, 1, 1, 2};
    std::printf("G08CBF$ on 0.5, 1, 1, 2 (a tied pair): the same test by both roads\n");
    print("\"W\" supplied (1, 1), here", run(test, tied, "W", "S", 1, 1));
    print("\"E\" supplied (1), to the module", run(test, tied, "E", "S", 1, 0));
    std::printf("  (D = 1 - exp(-0.5) = 0.393469; P = 1 - PKS2(4, D))\n");
    print("\"W\" with test type 4", [&] {
        Result r{{1, 1}};
        const int n = 4, ttype = 4;
        double xsort[4];
        test(&n, tied.data(), "W", r.par, "S", &ttype, &r.dstat, &r.zstat, &r.pval, xsort,
             &r.ifail, 1, 1);
        return r;
    }());
}

const demo::AddSection section(demo::order_goodness_of_fit,
                               "Goodness of fit: the one-sample test (G08CBF$)", show);

}  // namespace
