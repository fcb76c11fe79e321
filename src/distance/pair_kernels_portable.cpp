// The pair kernels in plain C++: the reference that every instruction set must equal.
#include "distance/lanes.h"
#include "distance/pair_kernels.h"

namespace vlx::distance {
namespace {
using Lanes = PortableLanes;
#define VLX_KERNEL_TARGET
#include "distance/pair_kernels.inc"
#undef VLX_KERNEL_TARGET
}  // namespace

extern const PairKernels portable_pair_kernels{"portable", bray_curtis_kernel, canberra_kernel};

}  // namespace vlx::distance
