// C05ADF$: the older zero finder's interface on C05AZF, which asks for function values
// by reverse communication; the host's function is called here, always at one of the
// host's own variables XA, XB or X.
#include "roots_ode/root_finder.h"

#include <cmath>

#include "module_words.h"

namespace {

using vlx::word_of;

// A value small enough to be taken as a zero at once: within FTOL, or zero. Values that
// are not finite (NaN, or the infinity of a host's log(0) or 1/0) never get here: the
// host's function failed at that point.
bool accepted_at_end(double f, double ftol) { return std::fabs(f) <= ftol || f == 0.0; }
bool accepted_in_loop(double f, double ftol) { return std::fabs(f) < ftol || f == 0.0; }

// The code for bad input, X not written: an end-point not a number, its function value
// not finite, XA = XB, XTOL not positive, or no sign change between the end-points.
constexpr int bad_input = 1;
// The code for a sign change that is not a zero (the zero finder's suspected pole): the
// host's function gave no finite value at the point X.
constexpr int no_value_inside = 3;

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
    if (std::isnan(*xa) || std::isnan(*xb)) {
        *ifail = bad_input;
        return;
    }
    const double fa = fun(xa);
    if (!std::isfinite(fa)) {
        *ifail = bad_input;
        return;
    }
    if (accepted_at_end(fa, *ftol)) {
        *x = *xa;
        return;
    }
    const double fb = fun(xb);
    if (!std::isfinite(fb)) {
        *ifail = bad_input;
        return;
    }
    if (accepted_at_end(fb, *ftol)) {
        *x = *xb;
        return;
    }
    // The signs themselves: the product FA * FB underflows to 0 when both are tiny (below
    // about 1e-162 in size). Neither value is 0 or not finite here.
    if (!(std::fabs(*xa - *xb) > 0.0) || !(*xtol > 0.0) || std::signbit(fa) == std::signbit(fb)) {
        *ifail = bad_input;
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
        if (!std::isfinite(fx)) {
            *ifail = no_value_inside;
            return;
        }
        if (accepted_in_loop(fx, *ftol)) {
            *ifail = 0;
            break;
        }
    }
    *ifail = vlx::roots_ode::root_finder_code(*ifail);
}
