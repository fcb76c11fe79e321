// Transform kernels on 512-bit registers (eight doubles). Built for AVX-512F (see
// kernel_sets.h), and chosen at run time only where the processor has the instructions
// and the system saves the registers. The closing tiles work on runs of four points
// (Avx512Lanes::row_points): a register holds two runs, each of which goes through the
// four-lane tile of the AVX set.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")  // see fourier_scalar.cpp
#endif
#include "cpu/lanes.h"
#include "density/fourier_kernels_api.h"

#if defined(__AVX512F__)
#include "density/fourier_kernels.h"

namespace vlx::density {
namespace {
const FourierKernels avx512_kernels = kernels_of<cpu::Avx512Lanes>();
}  // namespace
const FourierKernels* const avx512_fourier_kernels = &avx512_kernels;
}  // namespace vlx::density
#else
namespace vlx::density {
const FourierKernels* const avx512_fourier_kernels = nullptr;
}
#endif
