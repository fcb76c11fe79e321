// The machine's kernel sets: the detection against the compiler's own check of the
// processor and the saved register state, and what naming a set runs in each subsystem
// that has kernels (the transforms, the distances, the product).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cpu/kernel_sets.h"
#include "density/fourier.h"
#include "distance/pair_kernels.h"
#include "linalg/matrix_utilities_product.h"

namespace {

using vlx::cpu::KernelSet;

// GCC's and clang's check reads CPUID and XGETBV on its own. Under Wine both run on the
// processor itself and XCR0 is what the Linux kernel enabled; on Windows it is what
// Windows enabled (AVX state from Windows 7 SP1, AVX-512 state from Windows 10), which
// this test reads the same way.
TEST(KernelSets, DetectionAgreesWithTheCompilersOwnCheck) {
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    EXPECT_TRUE(vlx::cpu::runs(KernelSet::scalar));
    EXPECT_EQ(vlx::cpu::runs(KernelSet::sse2), static_cast<bool>(__builtin_cpu_supports("sse2")));
    EXPECT_EQ(vlx::cpu::runs(KernelSet::avx), static_cast<bool>(__builtin_cpu_supports("avx")));
    EXPECT_EQ(vlx::cpu::runs(KernelSet::avx512), static_cast<bool>(__builtin_cpu_supports("avx512f")));
#else
    GTEST_SKIP() << "no compiler check of the processor to compare with";
#endif
    std::string names;
    for (KernelSet set : vlx::cpu::runnable_kernel_sets()) names += std::string(" ") + vlx::cpu::name_of(set);
    std::printf("kernel sets that run here:%s\n", names.c_str());
    // The runnable sets are every set up to the widest, and only those.
    for (KernelSet set : vlx::cpu::all_kernel_sets)
        EXPECT_EQ(vlx::cpu::runs(set), set <= vlx::cpu::widest_kernel_set()) << vlx::cpu::name_of(set);
    ASSERT_FALSE(vlx::cpu::runnable_kernel_sets().empty());
    EXPECT_EQ(vlx::cpu::runnable_kernel_sets().back(), vlx::cpu::widest_kernel_set());
}

// Naming a set that runs here runs that set's own kernels wherever the subsystem has
// them, else the widest narrower ones; and every set is in the library (a unit built
// without its instructions would hold none, and the narrower set would silently serve).
TEST(KernelSets, NamingASetRunsItsOwnKernelsInEverySubsystem) {
    struct Row {
        KernelSet set;
        int transform_lanes;
        const char* pair_kernels;
        KernelSet product;
    };
    const Row rows[] = {
        {KernelSet::scalar, 1, "portable", KernelSet::scalar},
        {KernelSet::sse2, 2, "sse2", KernelSet::sse2},
        {KernelSet::avx, 4, "avx", KernelSet::avx},
        {KernelSet::avx512, 8, "avx", KernelSet::avx},  // no 512-bit distances or product
    };
    for (const Row& row : rows) {
        const char* name = vlx::cpu::name_of(row.set);
#if defined(__x86_64__) && VLX_EXPECT_WIDE_KERNELS
        ASSERT_NE(vlx::density::fourier_kernels_for(row.set), nullptr) << name;
        EXPECT_EQ(vlx::density::fourier_kernels_for(row.set)->width, row.transform_lanes) << name;
#endif
        if (!vlx::cpu::runs(row.set)) {
            // Never run here: the widest that runs serves instead.
            EXPECT_EQ(&vlx::distance::pair_kernels(row.set), &vlx::distance::best_pair_kernels()) << name;
            EXPECT_LE(vlx::linalg::product_kernel_set(row.set), vlx::cpu::widest_kernel_set()) << name;
            continue;
        }
#if defined(__x86_64__) && VLX_EXPECT_WIDE_KERNELS
        EXPECT_STREQ(vlx::distance::pair_kernels(row.set).name, row.pair_kernels) << name;
        EXPECT_EQ(vlx::linalg::product_kernel_set(row.set), row.product) << name;
#endif
    }
    // Unnamed, the widest set that runs here.
    const vlx::density::FourierKernels* sets[vlx::density::max_kernel_sets];
    ASSERT_GE(vlx::density::available_kernels(sets), 1);
    EXPECT_EQ(sets[0], vlx::density::fourier_kernels_for(vlx::cpu::widest_kernel_set()));
    EXPECT_EQ(&vlx::distance::best_pair_kernels(), &vlx::distance::pair_kernels(vlx::cpu::widest_kernel_set()));
}

}  // namespace
