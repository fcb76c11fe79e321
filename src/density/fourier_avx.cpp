// Transform kernels on AVX registers (four doubles), built for AVX whatever the rest of
// the library is built for, and chosen at run time only on processors that have it.
// Everything in this unit has internal linkage, so no function built here can stand in
// for one of the same name elsewhere.
//
// MinGW builds too: GCC there may keep a 32-byte vector in a stack slot that Windows
// aligns to 16 bytes only, and the build has the assembler write every aligned vector
// move as an unaligned one (-muse-unaligned-vector-move), which is as fast on aligned data.
// An assembler without that option leaves this set out (VLX_NO_AVX_TRANSFORMS).
#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(_MSC_VER)) && \
    !defined(VLX_NO_AVX_TRANSFORMS)
#define VLX_BUILD_AVX 1
#endif

#if defined(VLX_BUILD_AVX)
#include <immintrin.h>
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx"))), apply_to = function)
#elif defined(__GNUC__)
#pragma GCC push_options
#pragma GCC target("avx")
#pragma GCC optimize("O3")  // see fourier_scalar.cpp
#endif
#endif

#include "density/fourier_kernels_api.h"

#if defined(VLX_BUILD_AVX)
#include "density/fourier_kernels.h"

namespace vlx::density {
namespace {

struct AvxLanes {
    using reg = __m256d;
    static constexpr int width = 4;
    static reg load(const double* p) { return _mm256_loadu_pd(p); }
    static void store(double* p, reg v) { _mm256_storeu_pd(p, v); }
    static reg broadcast(double v) { return _mm256_set1_pd(v); }
    static reg add(reg a, reg b) { return _mm256_add_pd(a, b); }
    static reg sub(reg a, reg b) { return _mm256_sub_pd(a, b); }
    static reg mul(reg a, reg b) { return _mm256_mul_pd(a, b); }
    static reg negate(reg a) { return _mm256_xor_pd(a, _mm256_set1_pd(-0.0)); }
    static reg reverse(reg a) {
        return _mm256_permute_pd(_mm256_permute2f128_pd(a, a, 1), 0x5);
    }
    static void transpose(reg* v) {
        const reg t0 = _mm256_unpacklo_pd(v[0], v[1]), t1 = _mm256_unpackhi_pd(v[0], v[1]);
        const reg t2 = _mm256_unpacklo_pd(v[2], v[3]), t3 = _mm256_unpackhi_pd(v[2], v[3]);
        v[0] = _mm256_permute2f128_pd(t0, t2, 0x20);
        v[1] = _mm256_permute2f128_pd(t1, t3, 0x20);
        v[2] = _mm256_permute2f128_pd(t0, t2, 0x31);
        v[3] = _mm256_permute2f128_pd(t1, t3, 0x31);
    }
    static void split_pair(reg a, reg b, reg& re, reg& im) {
        const reg low = _mm256_permute2f128_pd(a, b, 0x20), high = _mm256_permute2f128_pd(a, b, 0x31);
        re = _mm256_unpacklo_pd(low, high);
        im = _mm256_unpackhi_pd(low, high);
    }
    static reg first_lane_from(reg twiddled, reg plain) {
        return _mm256_blend_pd(twiddled, plain, 0x1);
    }
    template <class F>
    static reg made(F value) { return _mm256_setr_pd(value(0), value(1), value(2), value(3)); }
};

const FourierKernels avx_kernels = kernels_of<AvxLanes>();

}  // namespace

const FourierKernels* const avx_fourier_kernels = &avx_kernels;

}  // namespace vlx::density

#if defined(__clang__)
#pragma clang attribute pop
#elif defined(__GNUC__)
#pragma GCC pop_options
#endif

#else
namespace vlx::density {
const FourierKernels* const avx_fourier_kernels = nullptr;
}
#endif
