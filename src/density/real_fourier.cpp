// The exported real Fourier transform routines: length checks, then the transforms.
#include "density/real_fourier.h"

#include "density/fourier.h"

void vlx_APS97(double* x, const int* n) { vlx::density::real_forward_of_length(x, *n); }

void vlx_APS97_1(double* x, const int* n) { vlx::density::real_inverse_of_length(x, *n); }

namespace {

// b with n = 2^b, or -1.
int exponent_of_power_of_two(int n) {
    if (n <= 0 || (n & (n - 1)) != 0) return -1;
    int b = 0;
    while ((1 << b) < n) ++b;
    return b;
}

}  // namespace

void vlx_APS97_2(double* xre, double* xim, const int* n, const int* dirn) {
    const int b = exponent_of_power_of_two(*n);
    if (b < 2 || *dirn == 0) return;
    vlx::density::complex_transform(xre, xim, b, *dirn);
}

void vlx_APS97_3(double* x, const int* n, const int* nbits) {
    if (*nbits < 0 || *nbits > vlx::density::max_real_log2) return;
    if (*n < (1 << *nbits)) return;  // the permutation would run past the array
    vlx::density::bit_reverse(x, *nbits);
}
