#pragma once
// Lane types: the registers of one kernel set as the kernels see them. Every operation is
// the IEEE operation of the scalar code, lane by lane (or a move of lanes), so a kernel
// written once over a lane type gives the same bits on every set.
//
// A lane type L provides:
//   reg, width                       the register and its doubles
//   load, store                      width doubles, any alignment
//   broadcast                        one value in every lane
//   add, sub, mul, div, negate, abs  lane by lane
//   reverse                          the lanes in reverse order
//   transpose                        width x width registers: lane c of v[t] to lane t of v[c]
//   split_pair                       width interleaved (re, im) pairs in two registers to
//                                    a register of the real parts and one of the imaginary
//   first_lane_from                  lane 0 from the second argument, the others from the first
//   made                             lane t from value(t)
// and, with two lanes, low and high (the value in lane 0, in lane 1). The 512-bit type,
// whose transform tiles work on runs of four points, also provides row_points (the points
// of a run), load_runs / store_runs (one run, then the next the given distance further),
// transpose_runs (4 x 4 within each run) and run_starts_from (lane 0 of each run from the
// second argument).
//
// A type is defined where the unit including this header is built for its instructions:
// SSE2 everywhere on x86-64, AVX and AVX-512F only in the units built for them. All of it
// has internal linkage, so that no function built for a wider set can stand in for one of
// the same name in a unit built for the baseline.
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#define VLX_HAVE_SSE2 1
#include <emmintrin.h>
#endif
#if defined(__AVX__)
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
#endif

namespace vlx::cpu {
namespace {

struct ScalarLanes {
    using reg = double;
    static constexpr int width = 1;
    static reg load(const double* p) { return *p; }
    static void store(double* p, reg v) { *p = v; }
    static reg broadcast(double v) { return v; }
    static reg add(reg a, reg b) { return a + b; }
    static reg sub(reg a, reg b) { return a - b; }
    static reg mul(reg a, reg b) { return a * b; }
    static reg div(reg a, reg b) { return a / b; }
    static reg negate(reg a) { return -a; }
    static reg abs(reg a) { return std::fabs(a); }
    static reg reverse(reg a) { return a; }
    static void transpose(reg*) {}
    static void split_pair(reg a, reg b, reg& re, reg& im) { re = a, im = b; }
    static reg first_lane_from(reg, reg plain) { return plain; }
    template <class F>
    static reg made(F value) { return value(0); }
};

#if defined(VLX_HAVE_SSE2)
struct Sse2Lanes {
    using reg = __m128d;
    static constexpr int width = 2;
    static reg load(const double* p) { return _mm_loadu_pd(p); }
    static void store(double* p, reg v) { _mm_storeu_pd(p, v); }
    static reg broadcast(double v) { return _mm_set1_pd(v); }
    static reg add(reg a, reg b) { return _mm_add_pd(a, b); }
    static reg sub(reg a, reg b) { return _mm_sub_pd(a, b); }
    static reg mul(reg a, reg b) { return _mm_mul_pd(a, b); }
    static reg div(reg a, reg b) { return _mm_div_pd(a, b); }
    static reg negate(reg a) { return _mm_xor_pd(a, _mm_set1_pd(-0.0)); }
    static reg abs(reg a) { return _mm_andnot_pd(_mm_set1_pd(-0.0), a); }
    static reg reverse(reg a) { return _mm_shuffle_pd(a, a, 1); }
    static void transpose(reg* v) {
        const reg lo = _mm_unpacklo_pd(v[0], v[1]), hi = _mm_unpackhi_pd(v[0], v[1]);
        v[0] = lo, v[1] = hi;
    }
    static void split_pair(reg a, reg b, reg& re, reg& im) {
        re = _mm_unpacklo_pd(a, b);
        im = _mm_unpackhi_pd(a, b);
    }
    static reg first_lane_from(reg twiddled, reg plain) { return _mm_move_sd(twiddled, plain); }
    template <class F>
    static reg made(F value) { return _mm_setr_pd(value(0), value(1)); }
    static double low(reg a) { return _mm_cvtsd_f64(a); }
    static double high(reg a) { return _mm_cvtsd_f64(_mm_unpackhi_pd(a, a)); }
};
#endif

#if defined(__AVX__)
struct AvxLanes {
    using reg = __m256d;
    static constexpr int width = 4;
    static reg load(const double* p) { return _mm256_loadu_pd(p); }
    static void store(double* p, reg v) { _mm256_storeu_pd(p, v); }
    static reg broadcast(double v) { return _mm256_set1_pd(v); }
    static reg add(reg a, reg b) { return _mm256_add_pd(a, b); }
    static reg sub(reg a, reg b) { return _mm256_sub_pd(a, b); }
    static reg mul(reg a, reg b) { return _mm256_mul_pd(a, b); }
    static reg div(reg a, reg b) { return _mm256_div_pd(a, b); }
    static reg negate(reg a) { return _mm256_xor_pd(a, _mm256_set1_pd(-0.0)); }
    static reg abs(reg a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
    static reg reverse(reg a) { return _mm256_permute_pd(_mm256_permute2f128_pd(a, a, 1), 0x5); }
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
    static reg first_lane_from(reg twiddled, reg plain) { return _mm256_blend_pd(twiddled, plain, 0x1); }
    template <class F>
    static reg made(F value) { return _mm256_setr_pd(value(0), value(1), value(2), value(3)); }
};
#endif

#if defined(__AVX512F__)
// Only AVX-512F instructions: the sign operations are integer ones, since the
// floating-point ones would need AVX-512DQ.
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
    static reg div(reg a, reg b) { return _mm512_div_pd(a, b); }
    static __m512i sign_bits() { return _mm512_set1_epi64(static_cast<long long>(0x8000000000000000ull)); }
    static reg negate(reg a) { return _mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(a), sign_bits())); }
    static reg abs(reg a) { return _mm512_castsi512_pd(_mm512_andnot_si512(sign_bits(), _mm512_castpd_si512(a))); }
    static reg reverse(reg a) { return _mm512_permutexvar_pd(_mm512_set_epi64(0, 1, 2, 3, 4, 5, 6, 7), a); }
    // Lanes 2m, 2m + 1 of the first register and of the second, m = 0 .. 3, interleaved
    // in pairs (the first step of both transposes below).
    static reg pairs_low(reg a, reg b) {
        return _mm512_permutex2var_pd(a, _mm512_set_epi64(13, 12, 5, 4, 9, 8, 1, 0), b);
    }
    static reg pairs_high(reg a, reg b) {
        return _mm512_permutex2var_pd(a, _mm512_set_epi64(15, 14, 7, 6, 11, 10, 3, 2), b);
    }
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
    static void transpose_runs(reg* v) {
        const reg t0 = _mm512_unpacklo_pd(v[0], v[1]), t1 = _mm512_unpackhi_pd(v[0], v[1]);
        const reg t2 = _mm512_unpacklo_pd(v[2], v[3]), t3 = _mm512_unpackhi_pd(v[2], v[3]);
        v[0] = pairs_low(t0, t2);
        v[1] = pairs_low(t1, t3);
        v[2] = pairs_high(t0, t2);
        v[3] = pairs_high(t1, t3);
    }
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
    static reg run_starts_from(reg twiddled, reg plain) { return _mm512_mask_blend_pd(0x11, twiddled, plain); }
    template <class F>
    static reg made(F value) {
        return _mm512_setr_pd(value(0), value(1), value(2), value(3), value(4), value(5), value(6), value(7));
    }
};
#endif

}  // namespace
}  // namespace vlx::cpu
