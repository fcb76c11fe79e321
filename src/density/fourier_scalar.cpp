// Transform kernels on plain doubles, and on SSE2 registers where the target has them.
// The kernels keep each butterfly's points in small arrays that only full unrolling
// turns into registers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")
#endif
#include "cpu/lanes.h"
#include "density/fourier_kernels.h"

namespace vlx::density {

const FourierKernels scalar_fourier_kernels = kernels_of<cpu::ScalarLanes>();

#if defined(VLX_HAVE_SSE2)
static const FourierKernels sse2_kernels = kernels_of<cpu::Sse2Lanes>();
const FourierKernels* const sse2_fourier_kernels = &sse2_kernels;
#else
const FourierKernels* const sse2_fourier_kernels = nullptr;
#endif

}  // namespace vlx::density
