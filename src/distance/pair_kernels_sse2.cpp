// The pair kernels on SSE2, which every x86-64 processor has: four lanes in two registers.
#include "cpu/lanes.h"
#include "distance/pair_kernels.h"

namespace vlx::distance {
#if defined(VLX_HAVE_SSE2)
namespace {
using SetLanes = cpu::Sse2Lanes;
constexpr int bray_curtis_blocks = 1;
#include "distance/pair_kernels.inc"
const PairKernels kernels{"sse2", bray_curtis_kernel, canberra_kernel};
}  // namespace
extern const PairKernels* const sse2_pair_kernels = &kernels;
#else
extern const PairKernels* const sse2_pair_kernels = nullptr;
#endif
}  // namespace vlx::distance
