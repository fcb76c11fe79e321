#pragma once
// The real and complex Fourier transforms inside the library. Lengths are given by
// their base-2 logarithm; the exported routines check the caller's lengths first.
#include <bit>

#include "cpu/kernel_sets.h"
#include "density/fourier_kernels_api.h"

namespace vlx::density {

// Lengths of the real transforms: 2^3 .. 2^21.
constexpr int min_real_log2 = 3;
constexpr int max_real_log2 = 21;
// The exponent m with n = 2^m, 3 <= m <= 21, as the real transforms test it; 0 otherwise.
// Inline, so that the exported routines test a length without a call.
inline int real_length_exponent(int n) {
    // The candidates 8, 16, ..., 2^21 are exactly the powers of two in that range.
    if (n < (1 << min_real_log2) || n > (1 << max_real_log2) || (n & (n - 1)) != 0) return 0;
    return std::countr_zero(static_cast<unsigned>(n));
}

// On the widest kernels that run here; with a set named, on the widest that run here and
// are no wider than it (tests name each set to hold it against the plain algorithm).
void real_forward(double* x, int log2_length);
void real_inverse(double* x, int log2_length);
void real_forward(double* x, int log2_length, cpu::KernelSet set);
void real_inverse(double* x, int log2_length, cpu::KernelSet set);
// The same for the length n itself, tested as real_length_exponent tests it: a length
// outside the range leaves x as it is.
void real_forward_of_length(double* x, int n);
void real_inverse_of_length(double* x, int n);
// Complex transform of 2^log2_length points (log2_length >= 2); direction > 0 forward
// with factor 1/n, < 0 backward, 0 nothing. Output in bit-reversed order.
void complex_transform(double* re, double* im, int log2_length, int direction);
void complex_transform(double* re, double* im, int log2_length, int direction, cpu::KernelSet set);
// Bit reversal of x[0 .. 2^bits), any bits from 0 to 30.
void bit_reverse(double* x, int bits);
// The plain algorithm with the rotations formed as it goes, for when the twiddle tables
// cannot be had.
void plain_real_forward(double* x, int log2_length);
void plain_real_inverse(double* x, int log2_length);
void plain_complex_transform(double* re, double* im, int log2_length, int direction);

// The kernel sets this build holds and this machine runs, widest first, ending with the
// scalar set. The array is taken by reference so that one of fewer places does not compile.
int available_kernels(const FourierKernels* (&sets)[max_kernel_sets]);
// The transform's kernels of one set; null where this build has none.
const FourierKernels* fourier_kernels_for(cpu::KernelSet set);

}  // namespace vlx::density
