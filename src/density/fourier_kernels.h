#pragma once
// The passes of the complex transform as templates over a lane type. Every lane does
// exactly the operations of one butterfly of the plain algorithm, in the same order;
// what changes is which butterflies run together and when.
//
// The lane types are those of cpu/lanes.h; a lane type whose closing tiles work on runs
// shorter than its width (row_points) also provides the run operations described there.
//
// Everything here has internal linkage: each kernel unit gets its own copy, built for
// its own instructions. No standard library: see fourier_kernels_api.h.
#include "density/fourier_kernels_api.h"
#include "density/fourier_register_kernels.h"
#include "density/fourier_untangle_step.h"

#if defined(_MSC_VER)
#define VLX_KERNEL_INLINE __forceinline
#elif defined(__GNUC__)
#define VLX_KERNEL_INLINE inline __attribute__((always_inline))
#else
#define VLX_KERNEL_INLINE inline
#endif

namespace vlx::density {
namespace {

// Layouts of the points. Split: real parts and imaginary parts in two arrays. Blocked:
// for every W consecutive points (W the lane width) their W real parts, then their W
// imaginary parts; with W = 1 this is the interleaved order.
struct Split {
    double* re;
    double* im;
};
struct Blocked {
    double* x;
};

enum LoadMode { load_plain, load_negated, load_interleaved };
enum StoreMode { store_plain, store_negated, store_scaled, store_scaled_interleaved };

// Points of one run of a row of the closing tile: the width, unless the lane type
// names a shorter run.
template <class L>
constexpr int row_points() {
    if constexpr (requires { L::row_points; })
        return L::row_points;
    else
        return L::width;
}
template <class L>
constexpr bool in_runs() {
    return row_points<L>() < L::width;
}

// Transpose of the rows of a tile: W x W, or R x R within each run.
template <class L>
VLX_KERNEL_INLINE void transpose_rows(typename L::reg* v) {
    if constexpr (in_runs<L>())
        L::transpose_runs(v);
    else
        L::transpose(v);
}

template <class L>
struct Twiddle {
    typename L::reg c1, s1, c2, s2, c3, s3;
};

// w, w^2 and w^3 as the plain algorithm forms them.
template <class L>
VLX_KERNEL_INLINE Twiddle<L> powers(typename L::reg c, typename L::reg s) {
    Twiddle<L> w;
    w.c1 = c;
    w.s1 = s;
    w.c2 = L::sub(L::mul(c, c), L::mul(s, s));
    w.s2 = L::mul(L::mul(L::broadcast(2.0), c), s);
    w.c3 = L::sub(L::mul(w.c2, c), L::mul(w.s2, s));
    w.s3 = L::add(L::mul(s, w.c2), L::mul(w.s2, c));
    return w;
}

// (r + i q) times the conjugate of (c, s).
template <class L>
VLX_KERNEL_INLINE void rotate(typename L::reg& r, typename L::reg& q, typename L::reg c, typename L::reg s) {
    const typename L::reg nr = L::add(L::mul(r, c), L::mul(q, s));
    const typename L::reg nq = L::sub(L::mul(q, c), L::mul(r, s));
    r = nr;
    q = nq;
}

// One radix-4 butterfly per lane on points z0..z3 (real parts r, imaginary parts i).
// Mode 0: no twiddles (J = 1); 1: twiddled; 2: twiddled except lane 0, which is J = 1;
// 3: twiddled except lane 0 of each run (closing tiles in runs).
template <class L, int Mode>
VLX_KERNEL_INLINE void radix4(typename L::reg* r, typename L::reg* i, const Twiddle<L>& w) {
    using R = typename L::reg;
    const R a0r = L::add(r[0], r[2]), a0i = L::add(i[0], i[2]);
    const R a1r = L::sub(r[0], r[2]), a1i = L::sub(i[0], i[2]);
    const R a2r = L::add(r[1], r[3]), a2i = L::add(i[1], i[3]);
    const R a3r = L::sub(r[1], r[3]), a3i = L::sub(i[1], i[3]);
    r[0] = L::add(a0r, a2r);
    i[0] = L::add(a0i, a2i);
    const R r1 = L::sub(a0r, a2r), q1 = L::sub(a0i, a2i);  // a0 - a2
    const R r2 = L::add(a1r, a3i), q2 = L::sub(a1i, a3r);  // a1 - i a3
    const R r3 = L::sub(a1r, a3i), q3 = L::add(a1i, a3r);  // a1 + i a3
    if constexpr (Mode == 0) {
        r[1] = r1, i[1] = q1;
        r[2] = r2, i[2] = q2;
        r[3] = r3, i[3] = q3;
    } else {
        R t1r = r1, t1i = q1, t2r = r2, t2i = q2, t3r = r3, t3i = q3;
        rotate<L>(t1r, t1i, w.c2, w.s2);
        rotate<L>(t2r, t2i, w.c1, w.s1);
        rotate<L>(t3r, t3i, w.c3, w.s3);
        if constexpr (Mode == 2) {
            t1r = L::first_lane_from(t1r, r1), t1i = L::first_lane_from(t1i, q1);
            t2r = L::first_lane_from(t2r, r2), t2i = L::first_lane_from(t2i, q2);
            t3r = L::first_lane_from(t3r, r3), t3i = L::first_lane_from(t3i, q3);
        }
        if constexpr (Mode == 3) {
            t1r = L::run_starts_from(t1r, r1), t1i = L::run_starts_from(t1i, q1);
            t2r = L::run_starts_from(t2r, r2), t2i = L::run_starts_from(t2i, q2);
            t3r = L::run_starts_from(t3r, r3), t3i = L::run_starts_from(t3i, q3);
        }
        r[1] = t1r, i[1] = t1i;
        r[2] = t2r, i[2] = t2i;
        r[3] = t3r, i[3] = t3i;
    }
}

template <class L>
VLX_KERNEL_INLINE void radix2(typename L::reg& r0, typename L::reg& i0, typename L::reg& r1,
                   typename L::reg& i1) {
    const typename L::reg sr = L::add(r0, r1), si = L::add(i0, i1);
    const typename L::reg dr = L::sub(r0, r1), di = L::sub(i0, i1);
    r0 = sr, i0 = si, r1 = dr, i1 = di;
}

// Loads and stores of W points starting at p (a multiple of W).
template <class L, int Mode>
inline void load(const Split& a, int p, typename L::reg& r, typename L::reg& i) {
    r = L::load(a.re + p);
    i = L::load(a.im + p);
    if constexpr (Mode == load_negated) i = L::negate(i);
}
template <class L, int Mode>
inline void load(const Blocked& a, int p, typename L::reg& r, typename L::reg& i) {
    const typename L::reg first = L::load(a.x + 2 * p), second = L::load(a.x + 2 * p + L::width);
    if constexpr (Mode == load_interleaved) {
        L::split_pair(first, second, r, i);
    } else {
        r = first;
        i = second;
    }
}
template <class L>
inline void store(const Split& a, int p, typename L::reg r, typename L::reg i) {
    L::store(a.re + p, r);
    L::store(a.im + p, i);
}
template <class L>
inline void store(const Blocked& a, int p, typename L::reg r, typename L::reg i) {
    L::store(a.x + 2 * p, r);
    L::store(a.x + 2 * p + L::width, i);
}

// Loads and stores of one row of a closing tile: W points from p, or with runs, a run
// from p and the next one apart points further (p a multiple of the run). In the
// blocked layout a run lies inside one block of W points.
template <class L, int Mode, class Layout>
inline void load_row(const Layout& a, int p, int apart, typename L::reg& r, typename L::reg& i) {
    if constexpr (!in_runs<L>()) {
        load<L, Mode>(a, p, r, i);
    } else if constexpr (requires { a.re; }) {
        r = L::load_runs(a.re + p, apart);
        i = L::load_runs(a.im + p, apart);
        if constexpr (Mode == load_negated) i = L::negate(i);
    } else if constexpr (Mode == load_interleaved) {
        L::split_pair(L::load(a.x + 2 * p), L::load(a.x + 2 * (p + apart)), r, i);
    } else {
        const int at = 2 * p - p % L::width;
        r = L::load_runs(a.x + at, 2 * apart);
        i = L::load_runs(a.x + at + L::width, 2 * apart);
    }
}
template <class L, class Layout>
inline void store_row(const Layout& a, int p, int apart, typename L::reg r, typename L::reg i) {
    if constexpr (!in_runs<L>()) {
        store<L>(a, p, r, i);
    } else if constexpr (requires { a.re; }) {
        L::store_runs(a.re + p, apart, r);
        L::store_runs(a.im + p, apart, i);
    } else {
        const int at = 2 * p - p % L::width;
        L::store_runs(a.x + at, 2 * apart, r);
        L::store_runs(a.x + at + L::width, 2 * apart, i);
    }
}

// One radix-4 pass of span 4k over the points [begin, begin + length), k >= W.
// Twiddles are formed once per group of W values of J and serve every block.
template <class L, int Load, class Layout>
VLX_KERNEL_INLINE void radix4_pass(const Layout& a, int begin, int length, int k, const double* table) {
    using R = typename L::reg;
    const int span = 4 * k;
    const bool powered = span <= (1 << max_powered_log2);
    for (int j = 0; j < k; j += L::width) {
        Twiddle<L> w;
        if (powered) {
            w.c1 = L::load(table + j), w.s1 = L::load(table + k + j);
            w.c2 = L::load(table + 2 * k + j), w.s2 = L::load(table + 3 * k + j);
            w.c3 = L::load(table + 4 * k + j), w.s3 = L::load(table + 5 * k + j);
        } else {
            w = powers<L>(L::load(table + j), L::load(table + k + j));
        }
        for (int p = begin + j; p < begin + length; p += span) {
            R r[4], i[4];
            for (int m = 0; m < 4; ++m) load<L, Load>(a, p + m * k, r[m], i[m]);
            if (j == 0) {
                if constexpr (L::width == 1)
                    radix4<L, 0>(r, i, w);
                else
                    radix4<L, 2>(r, i, w);
            } else {
                radix4<L, 1>(r, i, w);
            }
            for (int m = 0; m < 4; ++m) store<L>(a, p + m * k, r[m], i[m]);
        }
    }
}

// Twiddles of the fused pass for the lanes of one run, the same in every run.
template <class L>
VLX_KERNEL_INLINE typename L::reg load_tile_twiddle(const double* p) {
    if constexpr (in_runs<L>())
        return L::load_runs(p, 0);
    else
        return L::load(p);
}

// Whether the closing tile also runs the pass of span R * E before its own (R the
// points of a run): for runs of 4 that span is always one of the transform's.
template <class L>
constexpr bool fused_tile() {
    return row_points<L>() == 4;
}
template <class L>
constexpr int tile_span(int E) {
    return fused_tile<L>() ? row_points<L>() * E : E;
}

// The closing passes on tiles of W * E points: E = 4 runs the pass of span 4, E = 8
// the pass of span 8 and then the radix-2 pass. In a tile, register u[k] lane t holds
// point E t + k, so that every closing butterfly is lane-wise. With runs shorter than
// W, a row holds one run of each of W / run tiles, run E points apart, and each of those
// tiles goes through the fused pass and the transposes as a tile of run lanes would.
template <class L, int E, int Load, int Store, class Layout>
VLX_KERNEL_INLINE void closing_tiles(const Layout& a, int begin, int length, double scale, SpanTables spans) {
    const double* span8 = spans[3];
    using R = typename L::reg;
    constexpr int W = L::width;
    constexpr int run = row_points<L>();
    constexpr int groups = E / run;  // rows of a run in one lane of the tile
    constexpr int apart = run * E;   // from one run of a row to the next
    Twiddle<L> w8{};
    if constexpr (E == 8) w8 = powers<L>(L::broadcast(span8[1]), L::broadcast(span8[2 + 1]));
    const R factor = L::broadcast(scale);
    // The fused pass: span run E, K = run E / 4; its quarter m, values J = v run ..
    // (v + 1) run - 1, are row m E/4 + v of the tile (in every run).
    constexpr int fused_k = run * E / 4, fused_vectors = E / 4;
    Twiddle<L> wf[fused_vectors > 0 ? fused_vectors : 1];
    if constexpr (fused_tile<L>()) {
        const double* table = spans[E == 4 ? 4 : 5];
        for (int v = 0; v < fused_vectors; ++v) {
            const int j = v * run;
            wf[v].c1 = load_tile_twiddle<L>(table + j), wf[v].s1 = load_tile_twiddle<L>(table + fused_k + j);
            wf[v].c2 = load_tile_twiddle<L>(table + 2 * fused_k + j), wf[v].s2 = load_tile_twiddle<L>(table + 3 * fused_k + j);
            wf[v].c3 = load_tile_twiddle<L>(table + 4 * fused_k + j), wf[v].s3 = load_tile_twiddle<L>(table + 5 * fused_k + j);
        }
    }
    for (int base = begin; base < begin + length; base += W * E) {
        R ur[E], ui[E];
        R rows_r[E], rows_i[E];
        for (int row = 0; row < E; ++row) load_row<L, Load>(a, base + run * row, apart, rows_r[row], rows_i[row]);
        if constexpr (fused_tile<L>()) {
            for (int v = 0; v < fused_vectors; ++v) {
                R r[4], i[4];
                for (int m = 0; m < 4; ++m) r[m] = rows_r[m * fused_vectors + v], i[m] = rows_i[m * fused_vectors + v];
                if (v != 0)
                    radix4<L, 1>(r, i, wf[v]);
                else if constexpr (in_runs<L>())
                    radix4<L, 3>(r, i, wf[v]);
                else
                    radix4<L, 2>(r, i, wf[v]);
                for (int m = 0; m < 4; ++m) rows_r[m * fused_vectors + v] = r[m], rows_i[m * fused_vectors + v] = i[m];
            }
        }
        for (int g = 0; g < groups; ++g) {
            R rr[run], ri[run];
            for (int t = 0; t < run; ++t) rr[t] = rows_r[groups * t + g], ri[t] = rows_i[groups * t + g];
            transpose_rows<L>(rr);
            transpose_rows<L>(ri);
            for (int c = 0; c < run; ++c) ur[g * run + c] = rr[c], ui[g * run + c] = ri[c];
        }
        if constexpr (E == 2) {
            radix2<L>(ur[0], ui[0], ur[1], ui[1]);
        } else if constexpr (E == 4) {
            radix4<L, 0>(ur, ui, w8);
        } else {
            R r[4], i[4];
            for (int m = 0; m < 4; ++m) r[m] = ur[2 * m], i[m] = ui[2 * m];
            radix4<L, 0>(r, i, w8);
            for (int m = 0; m < 4; ++m) ur[2 * m] = r[m], ui[2 * m] = i[m];
            for (int m = 0; m < 4; ++m) r[m] = ur[2 * m + 1], i[m] = ui[2 * m + 1];
            radix4<L, 1>(r, i, w8);
            for (int m = 0; m < 4; ++m) ur[2 * m + 1] = r[m], ui[2 * m + 1] = i[m];
            for (int m = 0; m < 8; m += 2) radix2<L>(ur[m], ui[m], ur[m + 1], ui[m + 1]);
        }
        for (int e = 0; e < E; ++e) {
            if constexpr (Store == store_negated) ui[e] = L::negate(ui[e]);
            if constexpr (Store == store_scaled || Store == store_scaled_interleaved) {
                ur[e] = L::mul(ur[e], factor);
                ui[e] = L::mul(ui[e], factor);
            }
        }
        if constexpr (Store == store_scaled_interleaved && W > 1) {
            // Lane t of the tile is the 2E doubles from 2 (base + E t), interleaved.
            constexpr int pairs = W / 2;  // points in one register of interleaved output
            for (int v = 0; v < 2 * E / W; ++v) {
                R rows[W];
                for (int c = 0; c < pairs; ++c) {
                    rows[2 * c] = ur[v * pairs + c];
                    rows[2 * c + 1] = ui[v * pairs + c];
                }
                L::transpose(rows);
                for (int t = 0; t < W; ++t) L::store(a.x + 2 * (base + E * t) + W * v, rows[t]);
            }
        } else {
            for (int g = 0; g < groups; ++g) {
                R rr[run], ri[run];
                for (int c = 0; c < run; ++c) rr[c] = ur[g * run + c], ri[c] = ui[g * run + c];
                transpose_rows<L>(rr);
                transpose_rows<L>(ri);
                for (int t = 0; t < run; ++t) store_row<L>(a, base + run * (groups * t + g), apart, rr[t], ri[t]);
            }
        }
    }
}

// Points that one block holds while all its remaining passes run on it.
constexpr int cache_block = 1 << 11;

template <class L, int Load, int Store, class Layout>
void transform_block(const Layout& a, int begin, int log2_length, int log2_total, double scale,
                     SpanTables spans, bool first) {
    constexpr int E_even = 4, E_odd = 8;
    const int E = log2_total % 2 == 0 ? E_even : E_odd;
    const int last = tile_span<L>(E);  // span of the first pass the tiles run
    const int length = 1 << log2_length;
    if (length <= cache_block || length / 4 <= last) {
        int span = length, log2_span = log2_length;
        if (span > last) {
            if (first)
                radix4_pass<L, Load>(a, begin, length, span / 4, spans[log2_span]);
            else
                radix4_pass<L, load_plain>(a, begin, length, span / 4, spans[log2_span]);
            span /= 4, log2_span -= 2;
            first = false;
        }
        for (; span > last; span /= 4, log2_span -= 2)
            radix4_pass<L, load_plain>(a, begin, length, span / 4, spans[log2_span]);
        if (E == E_even) {
            if (first)
                closing_tiles<L, E_even, Load, Store>(a, begin, length, scale, spans);
            else
                closing_tiles<L, E_even, load_plain, Store>(a, begin, length, scale, spans);
        } else {
            if (first)
                closing_tiles<L, E_odd, Load, Store>(a, begin, length, scale, spans);
            else
                closing_tiles<L, E_odd, load_plain, Store>(a, begin, length, scale, spans);
        }
        return;
    }
    if (first)
        radix4_pass<L, Load>(a, begin, length, length / 4, spans[log2_length]);
    else
        radix4_pass<L, load_plain>(a, begin, length, length / 4, spans[log2_length]);
    for (int q = 0; q < 4; ++q)
        transform_block<L, load_plain, Store>(a, begin + q * (length / 4), log2_length - 2,
                                              log2_total, scale, spans, false);
}

template <class L>
void complex_split(double* re, double* im, int log2_length, int input, int output, double scale,
                   SpanTables spans) {
    const Split a{re, im};
    const bool negate_in = input == input_negated_imaginary;
    switch (output) {
        case output_negated_imaginary:
            if (negate_in)
                transform_block<L, load_negated, store_negated>(a, 0, log2_length, log2_length, scale, spans, true);
            else
                transform_block<L, load_plain, store_negated>(a, 0, log2_length, log2_length, scale, spans, true);
            break;
        case output_scaled:
            if (negate_in)
                transform_block<L, load_negated, store_scaled>(a, 0, log2_length, log2_length, scale, spans, true);
            else
                transform_block<L, load_plain, store_scaled>(a, 0, log2_length, log2_length, scale, spans, true);
            break;
        default:
            if (negate_in)
                transform_block<L, load_negated, store_plain>(a, 0, log2_length, log2_length, scale, spans, true);
            else
                transform_block<L, load_plain, store_plain>(a, 0, log2_length, log2_length, scale, spans, true);
            break;
    }
}

template <class L>
void complex_interleaved(double* x, int log2_length, double scale, SpanTables spans) {
    const Blocked a{x};
    transform_block<L, load_interleaved, store_scaled_interleaved>(a, 0, log2_length, log2_length,
                                                                   scale, spans, true);
}

// Untangling of the two half-length spectra, k = 2 .. n/4 (j = k - 1), W values of j
// at a time; the partners h - j and n - j run backwards.
template <class L>
VLX_KERNEL_INLINE void untangle(double* x, int n, const double* cosines, const double* sines) {
    using R = typename L::reg;
    constexpr int W = L::width;
    const int h = n / 2, q = n / 4;
    const R quarter = L::broadcast(0.25);
    int j = 1;
    for (; j + W <= q; j += W) {
        const R c = L::load(cosines + j), s = L::load(sines + j);
        const R xa = L::load(x + j), xa2 = L::load(x + h + j);
        const R xb = L::reverse(L::load(x + h - j - W + 1));
        const R xb2 = L::reverse(L::load(x + n - j - W + 1));
        const R A = L::mul(L::add(xb, xa), quarter), B = L::mul(L::sub(xa2, xb2), quarter);
        const R C = L::mul(L::add(xb2, xa2), quarter), D = L::mul(L::sub(xb, xa), quarter);
        const R t1 = L::sub(L::mul(c, C), L::mul(s, D)), t2 = L::add(L::mul(c, D), L::mul(s, C));
        L::store(x + j, L::add(A, t1));
        L::store(x + h + j, L::add(t2, B));
        L::store(x + h - j - W + 1, L::reverse(L::sub(A, t1)));
        L::store(x + n - j - W + 1, L::reverse(L::sub(t2, B)));
    }
    for (; j < q; ++j) {
        const double c = cosines[j], s = sines[j];
        untangle_step(x, j, n, c, s);
    }
}

template <class L>
VLX_KERNEL_INLINE void retangle(double* x, int n, const double* cosines, const double* sines) {
    using R = typename L::reg;
    constexpr int W = L::width;
    const int h = n / 2, q = n / 4;
    int j = 1;
    for (; j + W <= q; j += W) {
        const R c = L::load(cosines + j), s = L::load(sines + j);
        const R xa = L::load(x + j), xa2 = L::load(x + h + j);
        const R xb = L::reverse(L::load(x + h - j - W + 1));
        const R xb2 = L::reverse(L::load(x + n - j - W + 1));
        const R A = L::add(xb, xa), B = L::sub(xa2, xb2);
        const R D = L::sub(xa, xb), C = L::add(xb2, xa2);
        const R t1 = L::add(L::mul(c, D), L::mul(s, C)), t2 = L::sub(L::mul(c, C), L::mul(s, D));
        L::store(x + j, L::sub(A, t2));
        L::store(x + h + j, L::add(t1, B));
        L::store(x + h - j - W + 1, L::reverse(L::add(t2, A)));
        L::store(x + n - j - W + 1, L::reverse(L::sub(t1, B)));
    }
    for (; j < q; ++j) {
        const double c = cosines[j], s = sines[j];
        retangle_step(x, j, n, c, s);
    }
}

// The exchanges of a bit reversal of 2^Bits values, worked out when compiling.
template <int Bits>
struct ShortSwaps {
    int count = 0;
    unsigned char first[128] = {}, second[128] = {};
    constexpr ShortSwaps() {
        for (int i = 1; i < (1 << Bits) - 1; ++i) {
            int r = 0;
            for (int b = 0; b < Bits; ++b) r |= ((i >> b) & 1) << (Bits - 1 - b);
            if (i < r) {
                first[count] = static_cast<unsigned char>(i);
                second[count] = static_cast<unsigned char>(r);
                ++count;
            }
        }
    }
};

template <int Bits>
VLX_KERNEL_INLINE void reverse_short(double* x) {
    static constexpr ShortSwaps<Bits> swaps{};
#if defined(__GNUC__)
#pragma GCC unroll 128
#endif
    for (int k = 0; k < swaps.count; ++k) {
        const double t = x[swaps.first[k]];
        x[swaps.first[k]] = x[swaps.second[k]];
        x[swaps.second[k]] = t;
    }
}

// The complex passes of a short transform, all of them in one sweep of known length.
template <class L, int Log2, int Load, int Store, class Layout>
VLX_KERNEL_INLINE void complex_short(const Layout& a, double scale, SpanTables spans) {
    constexpr int length = 1 << Log2, E = tile_points(Log2), last = tile_span<L>(E);
    if constexpr (L::width == 2 && Log2 == 3) {
        // Eight points on two lanes: the pass of span 8, then the radix-2 pass on
        // tiles of two rows.
        radix4_pass<L, Load>(a, 0, length, 2, spans[3]);
        closing_tiles<L, 2, load_plain, Store>(a, 0, length, scale, spans);
    } else if constexpr (length > last) {
        radix4_pass<L, Load>(a, 0, length, length / 4, spans[Log2]);
        if constexpr (length / 4 > last) radix4_pass<L, load_plain>(a, 0, length, length / 16, spans[Log2 - 2]);
        closing_tiles<L, E, load_plain, Store>(a, 0, length, scale, spans);
    } else {
        closing_tiles<L, E, Load, Store>(a, 0, length, scale, spans);
    }
}

// The bit reversal, the ends and the untangling of a short forward transform in one
// sweep: every value is read from its bit-reversed place into a register before any is
// written back, so that no load waits on the stores of the reversal. Lanes as in
// untangle, W values of j at a time, the rest one at a time.
template <class L, int M>
VLX_KERNEL_INLINE void untangle_reversed(double* x, const double* cosines, const double* sines) {
    using R = typename L::reg;
    constexpr int W = L::width, n = 1 << M, h = n / 2, q = n / 4;
    constexpr int vectors = (q - 1) / W, tail = 1 + vectors * W;
    // y(i), the value that the reversal would have put at i.
    auto y = [x](int i) { return x[reversed_bits(i, M)]; };
    R xa[vectors > 0 ? vectors : 1], xb[vectors > 0 ? vectors : 1];
    R xa2[vectors > 0 ? vectors : 1], xb2[vectors > 0 ? vectors : 1];
    VLX_UNROLLED
    for (int v = 0; v < vectors; ++v) {
        const int j = 1 + v * W;
        xa[v] = L::made([&](int t) { return y(j + t); });
        xa2[v] = L::made([&](int t) { return y(h + j + t); });
        xb[v] = L::made([&](int t) { return y(h - j - t); });
        xb2[v] = L::made([&](int t) { return y(n - j - t); });
    }
    double rest[4 * (q - tail > 0 ? q - tail : 1)];
    VLX_UNROLLED
    for (int j = tail; j < q; ++j) {
        const int k = 4 * (j - tail);
        rest[k] = y(j), rest[k + 1] = y(h - j), rest[k + 2] = y(h + j), rest[k + 3] = y(n - j);
    }
    const double first = y(0), middle = y(h), quarter_value = y(q), last_quarter = y(q + h);
    const R quarter = L::broadcast(0.25);
    R out_a[vectors > 0 ? vectors : 1], out_a2[vectors > 0 ? vectors : 1];
    R out_b[vectors > 0 ? vectors : 1], out_b2[vectors > 0 ? vectors : 1];
    VLX_UNROLLED
    for (int v = 0; v < vectors; ++v) {
        const int j = 1 + v * W;
        const R c = L::load(cosines + j), s = L::load(sines + j);
        const R A = L::mul(L::add(xb[v], xa[v]), quarter), B = L::mul(L::sub(xa2[v], xb2[v]), quarter);
        const R C = L::mul(L::add(xb2[v], xa2[v]), quarter), D = L::mul(L::sub(xb[v], xa[v]), quarter);
        const R t1 = L::sub(L::mul(c, C), L::mul(s, D)), t2 = L::add(L::mul(c, D), L::mul(s, C));
        out_a[v] = L::add(A, t1), out_a2[v] = L::add(t2, B);
        out_b[v] = L::reverse(L::sub(A, t1)), out_b2[v] = L::reverse(L::sub(t2, B));
    }
    VLX_UNROLLED
    for (int j = tail; j < q; ++j) {
        // untangle_step on the values held in rest
        double* z = rest + 4 * (j - tail);
        const double c = cosines[j], s = sines[j];
        const double A = (z[1] + z[0]) * 0.25, B = (z[2] - z[3]) * 0.25;
        const double C = (z[3] + z[2]) * 0.25, D = (z[1] - z[0]) * 0.25;
        const double t1 = c * C - s * D, t2 = c * D + s * C;
        z[0] = A + t1, z[2] = t2 + B, z[1] = A - t1, z[3] = t2 - B;
    }
    x[0] = 0.5 * (first + middle);
    x[h] = 0.5 * (first - middle);
    x[q] = 0.5 * quarter_value;
    x[q + h] = -0.5 * last_quarter;
    VLX_UNROLLED
    for (int v = 0; v < vectors; ++v) {
        const int j = 1 + v * W;
        L::store(x + j, out_a[v]);
        L::store(x + h + j, out_a2[v]);
        L::store(x + h - j - W + 1, out_b[v]);
        L::store(x + n - j - W + 1, out_b2[v]);
    }
    VLX_UNROLLED
    for (int j = tail; j < q; ++j) {
        const double* z = rest + 4 * (j - tail);
        x[j] = z[0], x[h - j] = z[1], x[h + j] = z[2], x[n - j] = z[3];
    }
}

template <class L, int M>
void short_forward(double* x, SpanTables spans, const double* c, const double* s) {
    constexpr int h = (1 << M) / 2;
    complex_short<L, M - 1, load_interleaved, store_scaled_interleaved>(Blocked{x}, 1.0 / h, spans);
    untangle_reversed<L, M>(x, c, s);
}

template <class L, int M>
void short_inverse(double* x, SpanTables spans, const double* c, const double* s) {
    constexpr int n = 1 << M, h = n / 2, q = n / 4;
    const double first = x[0], middle = x[h];
    x[0] = first + middle;
    x[h] = first - middle;
    x[q] = 2.0 * x[q];
    x[q + h] = -2.0 * x[q + h];
    retangle<L>(x, n, c, s);
    complex_short<L, M - 1, load_negated, store_negated>(Split{x, x + h}, 0.0, spans);
    reverse_short<M>(x);
}

// The forward transform of 16 points on two lanes with every point in a register: the
// pass of span 8 runs its butterflies J = 1 and J = 2 in the two lanes, the radix-2
// pass the pairs two at a time, and the untangling its steps k = 2 and 3 together and
// k = 4 alone. The bit reversals only decide which lane feeds which step. Needs the
// lane operations low and high (the value in lane 0 and lane 1).
template <class L>
void pair_forward16(double* x, SpanTables spans, const double* cosines, const double* sines) {
    static_assert(L::width == 2, "two lanes");
    using R = typename L::reg;
    const double* span8 = spans[3];
    const Twiddle<L> w{L::load(span8), L::load(span8 + 2), L::load(span8 + 4),
                       L::load(span8 + 6), L::load(span8 + 8), L::load(span8 + 10)};
    // Butterfly J = 1 + t in lane t: points 2m + t, m = 0 .. 3.
    R r[4], i[4];
    for (int m = 0; m < 4; ++m) L::split_pair(L::load(x + 4 * m), L::load(x + 4 * m + 2), r[m], i[m]);
    // The butterflies as radix4 does them in its mode 2, but the lane of J = 1 is taken
    // from the values before the rotation where the radix-2 pass reads it, rather than
    // blended back first: one step less between the loads and the stores.
    R plain_r[4], plain_i[4], turned_r[4], turned_i[4];
    {
        const R a0r = L::add(r[0], r[2]), a0i = L::add(i[0], i[2]);
        const R a1r = L::sub(r[0], r[2]), a1i = L::sub(i[0], i[2]);
        const R a2r = L::add(r[1], r[3]), a2i = L::add(i[1], i[3]);
        const R a3r = L::sub(r[1], r[3]), a3i = L::sub(i[1], i[3]);
        plain_r[0] = turned_r[0] = L::add(a0r, a2r);
        plain_i[0] = turned_i[0] = L::add(a0i, a2i);
        plain_r[1] = L::sub(a0r, a2r), plain_i[1] = L::sub(a0i, a2i);  // a0 - a2
        plain_r[2] = L::add(a1r, a3i), plain_i[2] = L::sub(a1i, a3r);  // a1 - i a3
        plain_r[3] = L::sub(a1r, a3i), plain_i[3] = L::add(a1i, a3r);  // a1 + i a3
        for (int m = 1; m < 4; ++m) turned_r[m] = plain_r[m], turned_i[m] = plain_i[m];
        rotate<L>(turned_r[1], turned_i[1], w.c2, w.s2);
        rotate<L>(turned_r[2], turned_i[2], w.c1, w.s1);
        rotate<L>(turned_r[3], turned_i[3], w.c3, w.s3);
    }
    // Point 2m + t of the butterflies is the pair (2m, 2m + 1) of the radix-2 pass when
    // t = 0 and 1. A group of two pairs (a, b) holds them in lanes 0 and 1, so that sum
    // lane l and difference lane l are those of its pair l. The groups are chosen so that
    // the untangling finds its operands already in their lanes: pair 1 is done twice,
    // with the same operations, and gives the same bits both times.
    struct Group {
        R sum_r, sum_i, difference_r, difference_i;
    };
    const R scale = L::broadcast(1.0 / 8);
    const auto group_of = [&](int a, int b) {
        Group g;
        R unused;
        L::split_pair(plain_r[a], plain_r[b], g.sum_r, unused);
        L::split_pair(turned_r[a], turned_r[b], unused, g.difference_r);
        L::split_pair(plain_i[a], plain_i[b], g.sum_i, unused);
        L::split_pair(turned_i[a], turned_i[b], unused, g.difference_i);
        radix2<L>(g.sum_r, g.sum_i, g.difference_r, g.difference_i);
        g.sum_r = L::mul(g.sum_r, scale), g.sum_i = L::mul(g.sum_i, scale);
        g.difference_r = L::mul(g.difference_r, scale), g.difference_i = L::mul(g.difference_i, scale);
        return g;
    };
    // S_m and D_m, the scaled sum and difference of pair m, as the untangling reads them.
    const Group g21 = group_of(2, 1), g31 = group_of(3, 1), g03 = group_of(0, 3);
    // After the whole-array reversal, value a of the half spectra (a < 8) is the real part
    // of point rev3(a) and value 8 + a its imaginary part.
    const double first = L::low(g03.sum_r), middle = L::low(g03.sum_i);
    const double x0 = 0.5 * (first + middle), x8 = 0.5 * (first - middle);
    const double x4 = 0.5 * L::low(g03.difference_r), x12 = -0.5 * L::low(g03.difference_i);
    // Steps j = 1, 2: a = (S_2, S_1), b = (D_3, D_1); a' and b' their imaginary parts.
    const R xa = g21.sum_r, xa2 = g21.sum_i, xb = g31.difference_r, xb2 = g31.difference_i;
    const R quarter = L::broadcast(0.25);
    const R c = L::load(cosines + 1), s = L::load(sines + 1);
    const R A = L::mul(L::add(xb, xa), quarter), B = L::mul(L::sub(xa2, xb2), quarter);
    const R C = L::mul(L::add(xb2, xa2), quarter), D = L::mul(L::sub(xb, xa), quarter);
    const R t1 = L::sub(L::mul(c, C), L::mul(s, D)), t2 = L::add(L::mul(c, D), L::mul(s, C));
    // Step j = 3: a = S_3, b = D_2 and their imaginary parts.
    const double a = L::low(g31.sum_r), b = L::low(g21.difference_r);
    const double a2 = L::low(g31.sum_i), b2 = L::low(g21.difference_i);
    const double c3 = cosines[3], s3 = sines[3];
    const double A3 = (b + a) * 0.25, B3 = (a2 - b2) * 0.25;
    const double C3 = (b2 + a2) * 0.25, D3 = (b - a) * 0.25;
    const double t13 = c3 * C3 - s3 * D3, t23 = c3 * D3 + s3 * C3;
    // Every store after the last load, which the compiler could not move past them.
    x[0] = x0, x[8] = x8, x[4] = x4, x[12] = x12;
    L::store(x + 1, L::add(A, t1));
    L::store(x + 9, L::add(t2, B));
    L::store(x + 6, L::reverse(L::sub(A, t1)));
    L::store(x + 14, L::reverse(L::sub(t2, B)));
    x[3] = A3 + t13;
    x[11] = t23 + B3;
    x[5] = A3 - t13;
    x[13] = t23 - B3;
}

// Short lengths that a width fits: its closing tile within the half length.
template <class L, int M>
constexpr bool short_fits() {
    return L::width * tile_points(M - 1) <= (1 << (M - 1)) || (L::width == 2 && M == 4);
}
// Whether L makes a register of single values, which the short forward transforms need;
// a lane type without it has no short transforms beyond the register kernels.
template <class L>
constexpr bool makes_registers = requires { L::made([](int) { return 0.0; }); };

// Up to 2^max_register_log2 points every set has the transform in local variables.
template <class L, int M>
constexpr FourierKernels::RealShort short_forward_of() {
    if constexpr (M == 4 && L::width == 2) return pair_forward16<L>;
    if constexpr (M == 4 && L::width > 2) return nullptr;  // the pair kernel is faster
    if constexpr (M <= max_register_log2) return register_forward<M>;
    if constexpr (short_fits<L, M>() && makes_registers<L>) return short_forward<L, M>;
    return nullptr;
}
template <class L, int M>
constexpr FourierKernels::RealShort short_inverse_of() {
    if constexpr (M <= max_register_log2) return register_inverse<M>;
    if constexpr (short_fits<L, M>() && makes_registers<L>) return short_inverse<L, M>;
    return nullptr;
}

template <class L>
constexpr FourierKernels kernels_of() {
    static_assert(max_short_log2 == 8, "one entry a short length");
    return FourierKernels{L::width, complex_split<L>, complex_interleaved<L>, untangle<L>, retangle<L>,
                          {nullptr, nullptr, nullptr, short_forward_of<L, 3>(), short_forward_of<L, 4>(),
                           short_forward_of<L, 5>(), short_forward_of<L, 6>(), short_forward_of<L, 7>(),
                           short_forward_of<L, 8>()},
                          {nullptr, nullptr, nullptr, short_inverse_of<L, 3>(), short_inverse_of<L, 4>(),
                           short_inverse_of<L, 5>(), short_inverse_of<L, 6>(), short_inverse_of<L, 7>(),
                           short_inverse_of<L, 8>()}};
}

}  // namespace
}  // namespace vlx::density
