// The pair kernels on AVX. With GCC and clang only these functions are compiled for AVX
// (a function attribute, not a flag for the whole file), and the library uses them only
// on a processor that has it; the rest of the library stays at the baseline.
#include "distance/lanes.h"
#include "distance/pair_kernels.h"

#if defined(VLX_HAVE_AVX)
namespace vlx::distance {
namespace {
using Lanes = AvxLanes;
#define VLX_KERNEL_TARGET VLX_AVX_TARGET
#include "distance/pair_kernels.inc"
#undef VLX_KERNEL_TARGET
}  // namespace

extern const PairKernels avx_pair_kernels{"avx", bray_curtis_kernel, canberra_kernel};

}  // namespace vlx::distance
#endif
