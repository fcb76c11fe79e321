#pragma once
// The transform kernels, one set per lane width. Plain data only: this header is also
// read by the translation unit built for wider vector instructions, which must not
// define any shared inline function.
namespace vlx::density {

// What the first pass does to the points it loads, and the last pass to those it stores.
enum FourierInput { input_plain = 0, input_negated_imaginary = 1 };
enum FourierOutput { output_plain = 0, output_negated_imaginary = 1, output_scaled = 2 };

// Twiddles of the pass of span 2^b: spans[b] holds the cosines of J = 0 .. K-1 followed
// by the sines, K = 2^b / 4, as the rotation recurrence gives them; for spans up to
// 2^max_powered_log2 then also the cosines and sines of w^2 and of w^3, as the pass
// forms them (c2, s2, c3, s3, K each).
using SpanTables = const double* const*;
constexpr int max_powered_log2 = 14;

// The longest of the short lengths, whose whole transform is one unrolled kernel.
constexpr int max_short_log2 = 8;

struct FourierKernels {
    int width;  // lanes
    // Complex transform of 2^log2_length points, real parts in re, imaginary in im,
    // output in bit-reversed order. Needs 2^log2_length >= width * tile_points.
    void (*complex_split)(double* re, double* im, int log2_length, int input, int output,
                          double scale, SpanTables spans);
    // The same on 2^log2_length points stored interleaved (re, im, re, im, ...), the
    // results interleaved again in bit-reversed order and multiplied by scale.
    void (*complex_interleaved)(double* x, int log2_length, double scale, SpanTables spans);
    // The loop over k = 2 .. n/4 of the untangling after the forward transform and of
    // the re-tangling before the inverse one; c[j], s[j] are the rotations of j = k - 1.
    void (*untangle)(double* x, int n, const double* c, const double* s);
    void (*retangle)(double* x, int n, const double* c, const double* s);
    // The whole real transforms of the short lengths 2^3 .. 2^max_short_log2, unrolled:
    // short_forward[m], short_inverse[m]; null where this width does not fit.
    using RealShort = void (*)(double* x, SpanTables spans, const double* c, const double* s);
    RealShort short_forward[max_short_log2 + 1];
    RealShort short_inverse[max_short_log2 + 1];
};

// Points of the closing tile: the passes of span 4 (an even number of bits) or of span
// 8 and 2 (an odd number) run on tiles of width * tile_points(bits) points.
constexpr int tile_points(int log2_length) { return log2_length % 2 == 0 ? 4 : 8; }

extern const FourierKernels scalar_fourier_kernels;
// Null where the build has no such instructions.
extern const FourierKernels* const sse2_fourier_kernels;
extern const FourierKernels* const avx_fourier_kernels;
extern const FourierKernels* const avx512_fourier_kernels;

// Kernel sets that one processor can have: 512-bit, AVX, SSE2 and scalar.
constexpr int max_kernel_sets = 4;

}  // namespace vlx::density
