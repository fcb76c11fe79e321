// What the processor and the operating system offer, read once with CPUID and XGETBV.
#include "cpu/kernel_sets.h"

#include <cstddef>

#if defined(_MSC_VER) && defined(_M_X64)
#include <intrin.h>
#define VLX_CPUID_MSVC 1
#elif defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <cpuid.h>
#define VLX_CPUID_GNU 1
#endif

namespace vlx::cpu {
namespace {

// CPUID leaf 1, ECX: OSXSAVE (the system has enabled XGETBV) and AVX.
constexpr unsigned osxsave_bit = 1u << 27, avx_bit = 1u << 28;
// CPUID leaf 7, sub-leaf 0, EBX: AVX-512F.
constexpr unsigned avx512f_bit = 1u << 16;
// XCR0: the system saves the SSE and AVX state (bits 1, 2), and also the opmask and both
// halves of the 512-bit state of all 32 registers (bits 5, 6, 7).
constexpr unsigned avx_state = 0x6u, avx512_state = 0xE6u;

struct Features {
    bool sse2 = false, avx = false, avx512 = false;
};

Features features_detected() {
    Features f;
#if defined(VLX_CPUID_MSVC) || defined(VLX_CPUID_GNU)
    unsigned leaf1_ecx = 0, leaf7_ebx = 0, xcr0 = 0;
    bool has_leaf7 = false;
#if defined(VLX_CPUID_MSVC)
    int info[4];
    __cpuid(info, 0);
    has_leaf7 = info[0] >= 7;
    __cpuid(info, 1);
    leaf1_ecx = static_cast<unsigned>(info[2]);
    if (has_leaf7) {
        __cpuidex(info, 7, 0);
        leaf7_ebx = static_cast<unsigned>(info[1]);
    }
    if ((leaf1_ecx & osxsave_bit) != 0) xcr0 = static_cast<unsigned>(_xgetbv(0));
#else
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) != 0) leaf1_ecx = c;
    // __get_cpuid_count checks the highest leaf itself.
    has_leaf7 = __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0;
    if (has_leaf7) leaf7_ebx = b;
    if ((leaf1_ecx & osxsave_bit) != 0) {
        unsigned low = 0, high = 0;
        __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        xcr0 = low;
    }
#endif
    f.sse2 = true;  // the x86-64 baseline
    f.avx = (leaf1_ecx & avx_bit) != 0 && (xcr0 & avx_state) == avx_state;
    f.avx512 = f.avx && (leaf7_ebx & avx512f_bit) != 0 && (xcr0 & avx512_state) == avx512_state;
#endif
    return f;
}

const Features& features() {
    static const Features detected = features_detected();
    return detected;
}

}  // namespace

bool runs(KernelSet set) {
    switch (set) {
        case KernelSet::scalar: return true;
        case KernelSet::sse2: return features().sse2;
        case KernelSet::avx: return features().avx;
        case KernelSet::avx512: return features().avx512;
    }
    return false;
}

KernelSet widest_kernel_set() {
    static const KernelSet widest = [] {
        KernelSet found = KernelSet::scalar;
        for (KernelSet set : all_kernel_sets) {
            if (!runs(set)) break;
            found = set;
        }
        return found;
    }();
    return widest;
}

std::span<const KernelSet> runnable_kernel_sets() {
    return {all_kernel_sets, static_cast<std::size_t>(widest_kernel_set()) + 1};
}

const char* name_of(KernelSet set) {
    switch (set) {
        case KernelSet::scalar: return "scalar";
        case KernelSet::sse2: return "sse2";
        case KernelSet::avx: return "avx";
        case KernelSet::avx512: return "avx512";
    }
    return "unknown";
}

}  // namespace vlx::cpu
