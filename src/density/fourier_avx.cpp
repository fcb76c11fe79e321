// Transform kernels on AVX registers (four doubles). Built for AVX (see kernel_sets.h),
// and chosen at run time only on processors that have it.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")  // see fourier_scalar.cpp
#endif
#include "cpu/lanes.h"
#include "density/fourier_kernels_api.h"

#if defined(__AVX__)
#include "density/fourier_kernels.h"

namespace vlx::density {
namespace {
const FourierKernels avx_kernels = kernels_of<cpu::AvxLanes>();
}  // namespace
const FourierKernels* const avx_fourier_kernels = &avx_kernels;
}  // namespace vlx::density
#else
namespace vlx::density {
const FourierKernels* const avx_fourier_kernels = nullptr;
}
#endif
