// A root of a host function by C05ADF$, and a small system integrated through D02WGB by
// both method names.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "demo_sections.h"

namespace {

using Word = std::intptr_t;
using RootFinder = void(double*, double*, double*, const double*, double (*)(double*), double*,
                        int*);
using Dispatcher = void(const char*, double*, const double*, const int*, double*, Word, Word,
                        const double*, const char*, Word, double*, const int*, int*, std::int64_t,
                        std::int64_t);

int function_calls = 0;
double cosine_less_x(double* x) {
    ++function_calls;
    return std::cos(*x) - *x;
}

// y1' = y2, y2' = -y1: from (0, 1) the solution is (sin x, cos x).
void oscillator(double*, double* y, double* f) {
    f[0] = y[1];
    f[1] = -y[0];
}
void print_point(double* xsol, double* y) {
    std::printf("    x = %4.2f   y = (%9.6f, %9.6f)   sin x = %9.6f\n", *xsol, y[0], y[1],
                std::sin(*xsol));
    *xsol += 0.5;
}

void show(const host::Library& library) {
    auto* c05adf = library.routine<RootFinder>("C05ADF$");
    double xa = 0.0, xb = 1.0, xtol = 1e-12, x = 0.0;
    const double ftol = 0.0;
    int ifail = -1;
    c05adf(&xa, &xb, &xtol, &ftol, cosine_less_x, &x, &ifail);
    std::printf("C05ADF$: cos x = x on [0, 1]: x = %.15f, IFAIL = %d, %d calls of the function\n",
                x, ifail, function_calls);
    xb = 0.5;
    c05adf(&xa, &xb, &xtol, &ftol, cosine_less_x, &x, &ifail);
    std::printf("C05ADF$: on [0, 0.5], no sign change: IFAIL = %d\n", ifail);

    auto* d02wgb = library.routine<Dispatcher>("D02WGB");
    for (const char* method : {"D02CJF", "D02EJF_FINITE"}) {
        double start = 0.0, y[2] = {0.0, 1.0}, w[200];
        const double xend = 2.0, tol = 1e-8;
        const int n = 2, iw = 200;
        std::printf("D02WGB(\"%s\"): y1' = y2, y2' = -y1 from (0, 1) to x = 2\n", method);
        d02wgb(method, &start, &xend, &n, y, reinterpret_cast<Word>(&oscillator), 0, &tol, "M",
               reinterpret_cast<Word>(&print_point), w, &iw, &ifail,
               std::int64_t(std::strlen(method)), 1);
        std::printf("    IFAIL = %d, ended at x = %g with y = (%.8f, %.8f)\n", ifail, start, y[0],
                    y[1]);
    }
}

const demo::AddSection section(demo::order_roots_ode, "Root finding and differential equations",
                               show);

}  // namespace
