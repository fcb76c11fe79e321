#pragma once
// Real discrete Fourier transform of lengths 2^3 .. 2^21 in a packed half-spectrum, and
// its complex transform and bit reversal. No failure indicator: a length that fails its
// test leaves the array as it was.
#include "frame/exports.h"

extern "C" {
// Forward: x(0..n-1) -> F(0), Re F(1..n/2-1), F(n/2), Im F(1..n/2-1), F(k) = mean of
// x(j) exp(-2 pi i jk/n).
void vlx_APS97(double* x, const int* n) VLX_EXPORTED_AS("APS97");
// Inverse of that layout, without scaling.
void vlx_APS97_1(double* x, const int* n) VLX_EXPORTED_AS("APS97_1");
// Complex transform of length n = 2^b, b >= 2: dirn > 0 forward with factor 1/n, dirn < 0
// backward, dirn = 0 nothing; output in bit-reversed order.
void vlx_APS97_2(double* xre, double* xim, const int* n, const int* dirn) VLX_EXPORTED_AS("APS97_2");
// Bit reversal of x(1..2^nbits), nbits 0 .. 21, when n holds that many values.
void vlx_APS97_3(double* x, const int* n, const int* nbits) VLX_EXPORTED_AS("APS97_3");
}
