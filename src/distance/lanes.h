#pragma once
// Four doubles side by side, one lane per distance: the pair kernels add, subtract and
// divide lane by lane, so each lane rounds exactly as a plain loop over one pair does.
// Three kinds: plain C++ (always), SSE2 (two registers, the x86-64 baseline) and AVX
// (one register). Each operation is exactly the IEEE operation of its scalar form.
#include <cmath>
#include <cstddef>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define VLX_HAVE_SSE2 1
#include <emmintrin.h>
#endif

// AVX: compiled in everywhere the compiler can emit it for single functions (GCC and
// clang on x86, chosen at run time), or when the whole build targets AVX (MSVC /arch:AVX).
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define VLX_HAVE_AVX 1
#define VLX_AVX_TARGET __attribute__((target("avx")))
#define VLX_AVX_INLINE __attribute__((target("avx"), always_inline)) inline
#define VLX_AVX_CHOSEN_AT_RUN_TIME 1
#include <immintrin.h>
#elif defined(__AVX__)
#define VLX_HAVE_AVX 1
#define VLX_AVX_TARGET
#define VLX_AVX_INLINE inline
#include <immintrin.h>
#endif

// Fully unrolls a loop of constant count, so that the accumulators stay in registers.
#if defined(__clang__)
#define VLX_UNROLL _Pragma("unroll")
#elif defined(__GNUC__)
#define VLX_UNROLL _Pragma("GCC unroll 8")
#else
#define VLX_UNROLL
#endif

namespace vlx::distance {

constexpr int lane_count = 4;

struct PortableLanes {
    struct V {
        double lane[lane_count];
    };
    // Column blocks that one Bray-Curtis step takes: four rows of accumulators for each
    // must fit the registers (sixteen on x86-64).
    static constexpr int blocks_per_step = 2;
    static V zero() { return {{0, 0, 0, 0}}; }
    static V load(const double* p) { return {{p[0], p[1], p[2], p[3]}}; }
    static V broadcast(const double* p) { return {{*p, *p, *p, *p}}; }
    static void store(double* p, V a) {
        for (int k = 0; k < lane_count; ++k) p[k] = a.lane[k];
    }
    static V add(V a, V b) {
        for (int k = 0; k < lane_count; ++k) a.lane[k] += b.lane[k];
        return a;
    }
    static V div(V a, V b) {
        for (int k = 0; k < lane_count; ++k) a.lane[k] /= b.lane[k];
        return a;
    }
    // |a - b|
    static V distance(V a, V b) {
        for (int k = 0; k < lane_count; ++k) a.lane[k] = std::fabs(a.lane[k] - b.lane[k]);
        return a;
    }
};

#if defined(VLX_HAVE_SSE2)
struct Sse2Lanes {
    struct V {
        __m128d low, high;
    };
    static constexpr int blocks_per_step = 1;
    static V zero() { return {_mm_setzero_pd(), _mm_setzero_pd()}; }
    static V load(const double* p) { return {_mm_loadu_pd(p), _mm_loadu_pd(p + 2)}; }
    static V broadcast(const double* p) {
        const __m128d value = _mm_set1_pd(*p);
        return {value, value};
    }
    static void store(double* p, V a) {
        _mm_storeu_pd(p, a.low);
        _mm_storeu_pd(p + 2, a.high);
    }
    static V add(V a, V b) { return {_mm_add_pd(a.low, b.low), _mm_add_pd(a.high, b.high)}; }
    static V div(V a, V b) { return {_mm_div_pd(a.low, b.low), _mm_div_pd(a.high, b.high)}; }
    static V distance(V a, V b) {
        const __m128d sign = _mm_set1_pd(-0.0);
        return {_mm_andnot_pd(sign, _mm_sub_pd(a.low, b.low)),
                _mm_andnot_pd(sign, _mm_sub_pd(a.high, b.high))};
    }
};
#endif

#if defined(VLX_HAVE_AVX)
struct AvxLanes {
    using V = __m256d;
    static constexpr int blocks_per_step = 2;
    static VLX_AVX_INLINE V zero() { return _mm256_setzero_pd(); }
    static VLX_AVX_INLINE V load(const double* p) { return _mm256_loadu_pd(p); }
    static VLX_AVX_INLINE V broadcast(const double* p) { return _mm256_broadcast_sd(p); }
    static VLX_AVX_INLINE void store(double* p, V a) { _mm256_storeu_pd(p, a); }
    static VLX_AVX_INLINE V add(V a, V b) { return _mm256_add_pd(a, b); }
    static VLX_AVX_INLINE V div(V a, V b) { return _mm256_div_pd(a, b); }
    static VLX_AVX_INLINE V distance(V a, V b) {
        return _mm256_andnot_pd(_mm256_set1_pd(-0.0), _mm256_sub_pd(a, b));
    }
};
#endif

}  // namespace vlx::distance
