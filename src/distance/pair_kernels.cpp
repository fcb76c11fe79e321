// Which pair kernels this build holds, and which of them this processor runs.
#include "distance/lanes.h"
#include "distance/pair_kernels.h"

namespace vlx::distance {

extern const PairKernels portable_pair_kernels;
#if defined(VLX_HAVE_SSE2)
extern const PairKernels sse2_pair_kernels;
#endif
#if defined(VLX_HAVE_AVX)
extern const PairKernels avx_pair_kernels;
#endif

namespace {

bool processor_runs_avx() {
#if defined(VLX_AVX_CHOSEN_AT_RUN_TIME)
    // Also checks that the operating system saves the AVX registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
#else
    return true;  // the whole build targets AVX
#endif
}

// In order of speed; constant data, so no initialisation at run time.
const PairKernels* const built_sets[] = {
    &portable_pair_kernels,
#if defined(VLX_HAVE_SSE2)
    &sse2_pair_kernels,
#endif
#if defined(VLX_HAVE_AVX)
    &avx_pair_kernels,
#endif
};
constexpr std::size_t built_count = sizeof built_sets / sizeof built_sets[0];

}  // namespace

std::span<const PairKernels* const> available_pair_kernels() {
#if defined(VLX_HAVE_AVX)
    if (!processor_runs_avx()) return {built_sets, built_count - 1};
#endif
    return {built_sets, built_count};
}

const PairKernels& best_pair_kernels() { return *available_pair_kernels().back(); }

}  // namespace vlx::distance
