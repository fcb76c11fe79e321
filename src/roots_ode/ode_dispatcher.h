#pragma once
// D02WGB: one call integrates a system of ordinary differential equations by the
// integrator that its first argument names.
#include <cstdint>
#include <string_view>

#include "frame/exports.h"
#include "frame/word.h"

extern "C" void vlx_D02WGB(const char* method, Word x, Word xend, Word n, Word y, Word fcn,
                           Word pederv, const double* tol, Word relabs, Word output, Word w,
                           Word iw, int* ifail, std::int64_t method_length,
                           std::int64_t relabs_length) VLX_EXPORTED_AS("D02WGB");

namespace vlx::roots_ode {

// Fortran's comparison of blank-padded texts: the shorter counts as padded with blanks
// to the length of the longer. A negative length counts as 0.
bool same_padded_text(const char* text, std::int64_t length, std::string_view name);

}  // namespace vlx::roots_ode
