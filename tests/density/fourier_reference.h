#pragma once
// A plain transcription of the real Fourier transform routines, step by step as the
// algorithm is written, with the twiddle recurrences run inline. Kept as test data:
// the library's transforms must give the same bits.
namespace reference {

// Bit reversal of x[0 .. 2^bits) by the fixed loop nest (one level more than the
// original nest, so that 21 bits are covered).
void bit_reverse(double* x, int bits);
// Complex transform of length n (a power of two, at least 4), output bit-reversed.
void complex_transform(double* re, double* im, int n, int direction);
// Forward and inverse real transforms; a length outside 8 .. 2^21 leaves x alone.
void real_forward(double* x, int n);
void real_inverse(double* x, int n);

}  // namespace reference
