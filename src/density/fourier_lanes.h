#pragma once
// Lane types for the transform kernels: plain doubles, and two doubles in an SSE2
// register. Each operation is the IEEE operation of the scalar code, lane by lane.
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VLX_HAVE_SSE2 1
#endif

namespace vlx::density {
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
    static reg negate(reg a) { return -a; }
    static reg reverse(reg a) { return a; }
    static void transpose(reg*) {}
    static void split_pair(reg a, reg b, reg& re, reg& im) { re = a, im = b; }
    static reg first_lane_from(reg, reg plain) { return plain; }
    // Lane t from value(t).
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
    static reg negate(reg a) { return _mm_xor_pd(a, _mm_set1_pd(-0.0)); }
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

}  // namespace
}  // namespace vlx::density
