// The pair kernels in plain C++: the reference that every instruction set must equal.
#include "cpu/lanes.h"
#include "distance/pair_kernels.h"

namespace vlx::distance {
namespace {
using SetLanes = cpu::ScalarLanes;
constexpr int bray_curtis_blocks = 2;
#include "distance/pair_kernels.inc"
}  // namespace

extern const PairKernels portable_pair_kernels{"portable", bray_curtis_kernel, canberra_kernel};

}  // namespace vlx::distance
