// The pair kernels on SSE2, which every x86-64 processor has.
#include "distance/lanes.h"
#include "distance/pair_kernels.h"

#if defined(VLX_HAVE_SSE2)
namespace vlx::distance {
namespace {
using Lanes = Sse2Lanes;
#define VLX_KERNEL_TARGET
#include "distance/pair_kernels.inc"
#undef VLX_KERNEL_TARGET
}  // namespace

extern const PairKernels sse2_pair_kernels{"sse2", bray_curtis_kernel, canberra_kernel};

}  // namespace vlx::distance
#endif
