// The pair kernels on AVX: four lanes in one register. Built for AVX (see
// cpu/kernel_sets.h), and used only on a processor that has it.
#include "cpu/lanes.h"
#include "distance/pair_kernels.h"

namespace vlx::distance {
#if defined(__AVX__)
namespace {
using SetLanes = cpu::AvxLanes;
constexpr int bray_curtis_blocks = 2;
#include "distance/pair_kernels.inc"
const PairKernels kernels{"avx", bray_curtis_kernel, canberra_kernel};
}  // namespace
extern const PairKernels* const avx_pair_kernels = &kernels;
#else
extern const PairKernels* const avx_pair_kernels = nullptr;
#endif
}  // namespace vlx::distance
