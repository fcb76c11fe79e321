#pragma once
// The whole real transforms of the shortest lengths with every point in a local
// variable: the caller's array is read once and written once, the bit reversals are
// only a renaming of the variables, and no step waits on a store of the step before.
// Each butterfly does the operations of the plain algorithm in the same order.
//
// Every index is known when compiling, so that full unrolling turns the arrays into
// registers. Internal linkage and no standard library: see fourier_kernels_api.h.
#include "density/fourier_kernels_api.h"
#include "density/fourier_untangle_step.h"

#if defined(_MSC_VER)
#define VLX_REGISTER_INLINE __forceinline
#elif defined(__GNUC__)
#define VLX_REGISTER_INLINE inline __attribute__((always_inline))
#else
#define VLX_REGISTER_INLINE inline
#endif

#if defined(__GNUC__) && !defined(__clang__)
#define VLX_UNROLLED _Pragma("GCC unroll 64")
#elif defined(__clang__)
#define VLX_UNROLLED _Pragma("unroll")
#else
#define VLX_UNROLLED
#endif

namespace vlx::density {
namespace {

// The longest transform done so.
constexpr int max_register_log2 = 4;

constexpr int reversed_bits(int i, int bits) {
    int r = 0;
    for (int b = 0; b < bits; ++b) r |= ((i >> b) & 1) << (bits - 1 - b);
    return r;
}

// One radix-4 butterfly on points p, p + k, p + 2k, p + 3k; twiddled unless j = 0.
template <int K>
VLX_REGISTER_INLINE void register_butterfly(double* re, double* im, int p, int j, const double* table) {
    const double a0r = re[p] + re[p + 2 * K], a0i = im[p] + im[p + 2 * K];
    const double a1r = re[p] - re[p + 2 * K], a1i = im[p] - im[p + 2 * K];
    const double a2r = re[p + K] + re[p + 3 * K], a2i = im[p + K] + im[p + 3 * K];
    const double a3r = re[p + K] - re[p + 3 * K], a3i = im[p + K] - im[p + 3 * K];
    re[p] = a0r + a2r;
    im[p] = a0i + a2i;
    const double r1 = a0r - a2r, q1 = a0i - a2i;  // a0 - a2
    const double r2 = a1r + a3i, q2 = a1i - a3r;  // a1 - i a3
    const double r3 = a1r - a3i, q3 = a1i + a3r;  // a1 + i a3
    if (j == 0) {
        re[p + K] = r1, im[p + K] = q1;
        re[p + 2 * K] = r2, im[p + 2 * K] = q2;
        re[p + 3 * K] = r3, im[p + 3 * K] = q3;
        return;
    }
    // (r + i q) times the conjugates of w^2, w and w^3.
    const double c1 = table[j], s1 = table[K + j];
    const double c2 = table[2 * K + j], s2 = table[3 * K + j];
    const double c3 = table[4 * K + j], s3 = table[5 * K + j];
    re[p + K] = r1 * c2 + q1 * s2, im[p + K] = q1 * c2 - r1 * s2;
    re[p + 2 * K] = r2 * c1 + q2 * s1, im[p + 2 * K] = q2 * c1 - r2 * s1;
    re[p + 3 * K] = r3 * c3 + q3 * s3, im[p + 3 * K] = q3 * c3 - r3 * s3;
}

// The radix-4 passes of spans 2^Log2Span, 2^(Log2Span - 2), ... over 2^Log2 points,
// then the radix-2 pass when the number of bits is odd.
template <int Log2, int Log2Span>
VLX_REGISTER_INLINE void register_passes(double* re, double* im, SpanTables spans) {
    if constexpr (Log2Span >= 2) {
        constexpr int span = 1 << Log2Span, k = span / 4, n = 1 << Log2;
        const double* table = Log2Span >= 3 ? spans[Log2Span] : nullptr;
        VLX_UNROLLED
        for (int j = 0; j < k; ++j) {
            VLX_UNROLLED
            for (int p = j; p < n; p += span) register_butterfly<k>(re, im, p, j, table);
        }
        register_passes<Log2, Log2Span - 2>(re, im, spans);
    } else if constexpr (Log2Span == 1) {
        constexpr int n = 1 << Log2;
        VLX_UNROLLED
        for (int p = 0; p < n; p += 2) {
            const double sr = re[p] + re[p + 1], si = im[p] + im[p + 1];
            const double dr = re[p] - re[p + 1], di = im[p] - im[p + 1];
            re[p] = sr, im[p] = si, re[p + 1] = dr, im[p + 1] = di;
        }
    }
}

template <int M>
void register_forward(double* x, SpanTables spans, const double* c, const double* s) {
    constexpr int n = 1 << M, h = n / 2, q = n / 4;
    double re[h], im[h];  // the even and odd samples as one complex sequence
    VLX_UNROLLED
    for (int k = 0; k < h; ++k) re[k] = x[2 * k], im[k] = x[2 * k + 1];
    register_passes<M - 1, M - 1>(re, im, spans);
    const double scale = 1.0 / h;
    // The complex results are interleaved again and the whole array is bit reversed:
    // point i of the two half spectra is value rev(i) of the interleaved results.
    double y[n];
    VLX_UNROLLED
    for (int i = 0; i < n; ++i) {
        const int from = reversed_bits(i, M);
        y[i] = (from % 2 == 0 ? re[from / 2] : im[from / 2]) * scale;
    }
    const double first = y[0], middle = y[h];
    y[0] = 0.5 * (first + middle);
    y[h] = 0.5 * (first - middle);
    y[q] = 0.5 * y[q];
    y[q + h] = -0.5 * y[q + h];
    VLX_UNROLLED
    for (int j = 1; j < q; ++j) untangle_step(y, j, n, c[j], s[j]);
    VLX_UNROLLED
    for (int i = 0; i < n; ++i) x[i] = y[i];
}

template <int M>
void register_inverse(double* x, SpanTables spans, const double* c, const double* s) {
    constexpr int n = 1 << M, h = n / 2, q = n / 4;
    double y[n];
    VLX_UNROLLED
    for (int i = 0; i < n; ++i) y[i] = x[i];
    const double first = y[0], middle = y[h];
    y[0] = first + middle;
    y[h] = first - middle;
    y[q] = 2.0 * y[q];
    y[q + h] = -2.0 * y[q + h];
    VLX_UNROLLED
    for (int j = 1; j < q; ++j) retangle_step(y, j, n, c[j], s[j]);
    // The backward transform as the conjugate of the forward one.
    double re[h], im[h];
    VLX_UNROLLED
    for (int k = 0; k < h; ++k) re[k] = y[k], im[k] = -y[h + k];
    register_passes<M - 1, M - 1>(re, im, spans);
    VLX_UNROLLED
    for (int k = 0; k < h; ++k) y[k] = re[k], y[h + k] = -im[k];
    VLX_UNROLLED
    for (int i = 0; i < n; ++i) x[i] = y[reversed_bits(i, M)];
}

}  // namespace
}  // namespace vlx::density
