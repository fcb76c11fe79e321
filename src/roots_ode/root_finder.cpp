// C05ADF$: the older zero finder's interface on C05AZF, which asks for function values
// by reverse communication; the host's function is called here, always at one of the
// host's own variables XA, XB or X.
#include "roots_ode/root_finder.h"

#include <cmath>

#include "module_words.h"

namespace {

using vlx::word_of;

// A value small enough to be taken as a zero at once: within FTOL, or zero, or not a
// number (whose size is not greater than 0).
bool accepted_at_end(double f, double ftol) {
    return std::fabs(f) <= ftol || !(std::fabs(f) > 0.0);
}
bool accepted_in_loop(double f, double ftol) {
    return std::fabs(f) < ftol || !(std::fabs(f) > 0.0);
}

// C05AZF's final codes and the older routine's codes for them; others pass unchanged.
struct CodeMapping {
    int zero_finder, root_finder;
};
constexpr CodeMapping code_mappings[] = {{1, 4}, {2, 4}, {3, 4}, {4, 3}, {5, 2}};

constexpr int zero_finder_work = 17;

}  // namespace

namespace vlx::roots_ode {

int root_finder_code(int zero_finder_code) {
    for (const CodeMapping& mapping : code_mappings)
        if (mapping.zero_finder == zero_finder_code) return mapping.root_finder;
    return zero_finder_code;
}

}  // namespace vlx::roots_ode

extern "C" void vlx_C05ADF_(double* xa, double* xb, double* xtol, const double* ftol,
                            HostRealFunction* fun, double* x, int* ifail) {
    *ifail = 0;
    const double fa = fun(xa);
    if (accepted_at_end(fa, *ftol)) {
        *x = *xa;
        return;
    }
    const double fb = fun(xb);
    if (accepted_at_end(fb, *ftol)) {
        *x = *xb;
        return;
    }
    if (!(std::fabs(*xa - *xb) > 0.0) || !(*xtol > 0.0) || fa * fb > 0.0) {
        *ifail = 1;
        return;
    }

    double work[zero_finder_work] = {fa};
    double y = *xa;
    double fx = fb;
    int ir = 1;
    int ind = -1;
    *x = *xb;
    *ifail = 1;  // the zero finder is asked to fail quietly
    for (;;) {
        C05AZF(word_of(x), word_of(&y), word_of(&fx), word_of(xtol), word_of(&ir), word_of(work),
               word_of(&ind), word_of(ifail));
        if (ind == 0) break;
        fx = fun(x);
        if (accepted_in_loop(fx, *ftol)) {
            *ifail = 0;
            break;
        }
    }
    *ifail = vlx::roots_ode::root_finder_code(*ifail);
}
