#pragma once
// A zero of the host's function in a bracketing interval, on the module's
// reverse-communication zero finder.
#include "frame/exports.h"

extern "C" {

// The host's function: f at the real behind its argument.
using HostRealFunction = double(double* x);

void vlx_C05ADF_(double* xa, double* xb, double* xtol, const double* ftol, HostRealFunction* fun,
                 double* x, int* ifail) VLX_EXPORTED_AS("C05ADF$");

}  // extern "C"

namespace vlx::roots_ode {

// The code that C05ADF$ reports for the zero finder's final code.
int root_finder_code(int zero_finder_code);

}  // namespace vlx::roots_ode
