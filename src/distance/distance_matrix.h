#pragma once
// G03EAF$: the distances between all pairs of observations of a data matrix, packed as
// the strictly lower triangle by rows. Bray-Curtis and Canberra are done here; every other
// measure goes to the module's G03EAF. The character lengths that the host passes behind
// IFAIL are not read.
#include <cstdint>

#include "frame/exports.h"

extern "C" void vlx_G03EAF_(const char* mode, const char* measure, const char* scaling,
                            const int* n, const int* m, const double* x, const int* ldx,
                            const int* incl, double* s, double* d, int* ifail)
    VLX_EXPORTED_AS("G03EAF$");

namespace vlx::distance {

// Failure codes of the Bray-Curtis and Canberra route.
enum Failure : int {
    succeeded = 0,
    bad_argument = 1,          // MODE or SCALING code, N, LDX, M
    bad_inclusion_or_scale = 2,
    bray_curtis_update = 3,
    bad_data = 4,              // negative value, empty row total, Canberra pair of zeros
    no_work_array = 5,
};

// The largest N whose element count N(N-1)/2 has N(N-1) below 2^31, as the host forms it.
constexpr int largest_observation_count = 46341;

// The Canberra pair loop straight from X, one pair at a time with the inclusion test and
// the division by the scale in the loop: what the route does when it cannot have the
// packed panel, when a zero substitute is 0 or infinite, or when a scaled value is above
// half the largest real (a term whose a + b overflows is formed from the halves of a and
// b). Adds each mean term to d; bad_data at the first pair with no variable positive in
// either observation (the pairs before it done). unscaled: s is not read.
Failure canberra_without_panel(int n, int m, const double* x, std::int64_t ldx,
                               const int* incl, const double* s, bool unscaled,
                               double zero_substitute, double* d);

}  // namespace vlx::distance
