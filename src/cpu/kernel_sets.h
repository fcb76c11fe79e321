#pragma once
// The kernel sets: which instructions the library's vector kernels are built for, and
// which of them this machine runs. The one place that asks the processor; every
// subsystem with kernels of its own asks here.
//
// The library as a whole is built for the x86-64 baseline (SSE2); the kernels of a wider
// set live in units of their own, built for that set (`*_avx.cpp`, `*_avx512.cpp`, see
// CMakeLists.txt) and called only where runs() says so.
#include <span>

namespace vlx::cpu {

// Narrowest first: each set's processors also run every narrower one.
enum class KernelSet { scalar, sse2, avx, avx512 };
constexpr int kernel_set_count = 4;
constexpr KernelSet all_kernel_sets[kernel_set_count] = {KernelSet::scalar, KernelSet::sse2,
                                                         KernelSet::avx, KernelSet::avx512};

// Whether this processor has the set's instructions and its operating system saves the
// registers they use (XCR0 as XGETBV reads it). Asked once per process.
bool runs(KernelSet set);

// The widest set that runs here: what the routines use unless a caller names another.
KernelSet widest_kernel_set();

// Every set that runs here, narrowest first: the scalar set up to widest_kernel_set().
// Tests hand each of them to the kernels' callers to hold every set to the same bits.
std::span<const KernelSet> runnable_kernel_sets();

// Doubles in one register of the set.
constexpr int lanes_of(KernelSet set) { return 1 << static_cast<int>(set); }

// "scalar", "sse2", "avx", "avx512": for messages and benchmark names.
const char* name_of(KernelSet set);

}  // namespace vlx::cpu
