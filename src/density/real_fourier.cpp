// The exported real Fourier transform routines: length checks, then the transforms.
#include "density/real_fourier.h"

#include "density/fourier.h"

namespace {

// F(n/4) = conj(Z(n/4))/2, where Z is the half-length transform of the even samples as
// real parts and the odd ones as imaginary parts: its real part comes from the even
// samples alone and its imaginary part from the odd ones. Every other F(k) mixes both
// parts of its Z values, so a NaN anywhere in x reaches every value but one of these
// two. F(n/4) is one complex value that depends on every x(j) all the same: a NaN in
// either part makes both NaN. The same holds for the inverse's input.
void spread_not_a_number_at_quarter(double* x, int n) {
    if (vlx::density::real_length_exponent(n) == 0) return;
    double& re = x[n / 4];
    double& im = x[n / 4 + n / 2];
    if (re != re) im = re;
    else if (im != im) re = im;
}

}  // namespace

void vlx_APS97(double* x, const int* n) {
    vlx::density::real_forward_of_length(x, *n);
    spread_not_a_number_at_quarter(x, *n);
}

void vlx_APS97_1(double* x, const int* n) {
    spread_not_a_number_at_quarter(x, *n);
    vlx::density::real_inverse_of_length(x, *n);
}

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
