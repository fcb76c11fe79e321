// Transform kernels on 512-bit registers (eight doubles), built for AVX-512F whatever the
// rest of the library is built for, and chosen at run time only where the processor has
// the instructions and the system saves the registers (see fourier.cpp). Only AVX-512F
// instructions: the sign flip is an integer exclusive or, since the floating-point one
// would need AVX-512DQ. Everything here has internal linkage, as in fourier_avx.cpp.
//
// MinGW builds too: a 64-byte vector that GCC keeps in a stack slot is no better aligned
// there than a 32-byte one, and the same assembler option (-muse-unaligned-vector-move)
// writes the EVEX aligned moves as unaligned ones; without it this set is left out
// (VLX_NO_AVX_TRANSFORMS), like the AVX set.
#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(_MSC_VER)) && \
    !defined(VLX_NO_AVX_TRANSFORMS)
#define VLX_BUILD_AVX512 1
#endif

#if defined(VLX_BUILD_AVX512)
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12 takes the self-initialisation in _mm512_undefined_pd, which the shuffles and
// inserts use for the lanes they leave undefined, for a read of an unset value (named
// as certain once the short transforms inline them).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f"))), apply_to = function)
#elif defined(__GNUC__)
#pragma GCC push_options
#pragma GCC target("avx512f")
#pragma GCC optimize("O3")  // see fourier_scalar.cpp
#endif
#endif

#include "density/fourier_kernels_api.h"

#if defined(VLX_BUILD_AVX512)
#include "density/fourier_kernels.h"

namespace vlx::density {
namespace {

// The closing tiles work on runs of four points (row_points): a register holds two runs,
// each of which goes through the four-lane tile of the AVX set.
struct Avx512Lanes {
    using reg = __m512d;
    static constexpr int width = 8;
    static constexpr int row_points = 4;
    static reg load(const double* p) { return _mm512_loadu_pd(p); }
    static void store(double* p, reg v) { _mm512_storeu_pd(p, v); }
    static reg broadcast(double v) { return _mm512_set1_pd(v); }
    static reg add(reg a, reg b) { return _mm512_add_pd(a, b); }
    static reg sub(reg a, reg b) { return _mm512_sub_pd(a, b); }
    static reg mul(reg a, reg b) { return _mm512_mul_pd(a, b); }
    static reg negate(reg a) {
        const __m512i sign = _mm512_set1_epi64(static_cast<long long>(0x8000000000000000ull));
        return _mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(a), sign));
    }
    static reg reverse(reg a) { return _mm512_permutexvar_pd(_mm512_set_epi64(0, 1, 2, 3, 4, 5, 6, 7), a); }
    // Lanes 2m, 2m + 1 of the first register and of the second, m = 0 .. 3, interleaved
    // in pairs (the first step of both transposes below).
    static reg pairs_low(reg a, reg b) {
        return _mm512_permutex2var_pd(a, _mm512_set_epi64(13, 12, 5, 4, 9, 8, 1, 0), b);
    }
    static reg pairs_high(reg a, reg b) {
        return _mm512_permutex2var_pd(a, _mm512_set_epi64(15, 14, 7, 6, 11, 10, 3, 2), b);
    }
    // 8 x 8: lane c of v[t] becomes lane t of v[c].
    static void transpose(reg* v) {
        reg t[8], s[8];
        for (int k = 0; k < 4; ++k) {
            t[2 * k] = _mm512_unpacklo_pd(v[2 * k], v[2 * k + 1]);
            t[2 * k + 1] = _mm512_unpackhi_pd(v[2 * k], v[2 * k + 1]);
        }
        for (int k = 0; k < 8; k += 4) {
            s[k] = pairs_low(t[k], t[k + 2]);
            s[k + 2] = pairs_high(t[k], t[k + 2]);
            s[k + 1] = pairs_low(t[k + 1], t[k + 3]);
            s[k + 3] = pairs_high(t[k + 1], t[k + 3]);
        }
        for (int k = 0; k < 4; ++k) {
            v[k] = _mm512_shuffle_f64x2(s[k], s[k + 4], 0x44);
            v[k + 4] = _mm512_shuffle_f64x2(s[k], s[k + 4], 0xEE);
        }
    }
    // 4 x 4 in each run: lane c of run h of v[t] becomes lane t of run h of v[c].
    static void transpose_runs(reg* v) {
        const reg t0 = _mm512_unpacklo_pd(v[0], v[1]), t1 = _mm512_unpackhi_pd(v[0], v[1]);
        const reg t2 = _mm512_unpacklo_pd(v[2], v[3]), t3 = _mm512_unpackhi_pd(v[2], v[3]);
        v[0] = pairs_low(t0, t2);
        v[1] = pairs_low(t1, t3);
        v[2] = pairs_high(t0, t2);
        v[3] = pairs_high(t1, t3);
    }
    // Run 0 from p, run 1 from p + apart.
    static reg load_runs(const double* p, int apart) {
        return _mm512_insertf64x4(_mm512_zextpd256_pd512(_mm256_loadu_pd(p)), _mm256_loadu_pd(p + apart), 1);
    }
    static void store_runs(double* p, int apart, reg v) {
        _mm256_storeu_pd(p, _mm512_castpd512_pd256(v));
        _mm256_storeu_pd(p + apart, _mm512_extractf64x4_pd(v, 1));
    }
    // a: points 0 .. 3 interleaved (re, im, ...), b: points 4 .. 7.
    static void split_pair(reg a, reg b, reg& re, reg& im) {
        re = _mm512_permutex2var_pd(a, _mm512_set_epi64(14, 12, 10, 8, 6, 4, 2, 0), b);
        im = _mm512_permutex2var_pd(a, _mm512_set_epi64(15, 13, 11, 9, 7, 5, 3, 1), b);
    }
    static reg first_lane_from(reg twiddled, reg plain) { return _mm512_mask_blend_pd(0x01, twiddled, plain); }
    // Lane 0 of each run from plain.
    static reg run_starts_from(reg twiddled, reg plain) { return _mm512_mask_blend_pd(0x11, twiddled, plain); }
    // A register of single values, which the unrolled short transforms build.
    template <class F>
    static reg made(F value) {
        return _mm512_setr_pd(value(0), value(1), value(2), value(3), value(4), value(5), value(6), value(7));
    }
};

const FourierKernels avx512_kernels = kernels_of<Avx512Lanes>();

}  // namespace

const FourierKernels* const avx512_fourier_kernels = &avx512_kernels;

}  // namespace vlx::density

#if defined(__clang__)
#pragma clang attribute pop
#elif defined(__GNUC__)
#pragma GCC pop_options
#endif

#else
namespace vlx::density {
const FourierKernels* const avx512_fourier_kernels = nullptr;
}
#endif
