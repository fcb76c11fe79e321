// Which pair kernels this build holds, and which of them this machine runs.
#include "distance/pair_kernels.h"

namespace vlx::distance {

extern const PairKernels portable_pair_kernels;
// Null where the build has no such kernels.
extern const PairKernels* const sse2_pair_kernels;
extern const PairKernels* const avx_pair_kernels;

const PairKernels* pair_kernels_for(cpu::KernelSet set) {
    switch (set) {
        case cpu::KernelSet::scalar: return &portable_pair_kernels;
        case cpu::KernelSet::sse2: return sse2_pair_kernels;
        case cpu::KernelSet::avx: return avx_pair_kernels;
        case cpu::KernelSet::avx512: return nullptr;  // the AVX kernels are as fast
    }
    return nullptr;
}

std::span<const PairKernels* const> available_pair_kernels() {
    struct Available {
        const PairKernels* sets[cpu::kernel_set_count];
        std::size_t count = 0;
        Available() {
            for (cpu::KernelSet set : cpu::runnable_kernel_sets())
                if (const PairKernels* kernels = pair_kernels_for(set)) sets[count++] = kernels;
        }
    };
    static const Available available;
    return {available.sets, available.count};
}

const PairKernels& pair_kernels(cpu::KernelSet set) {
    const PairKernels* chosen = &portable_pair_kernels;
    for (cpu::KernelSet runnable : cpu::runnable_kernel_sets()) {
        if (runnable > set) break;
        if (const PairKernels* kernels = pair_kernels_for(runnable)) chosen = kernels;
    }
    return *chosen;
}

const PairKernels& best_pair_kernels() {
    static const PairKernels& best = pair_kernels(cpu::widest_kernel_set());
    return best;
}

}  // namespace vlx::distance
