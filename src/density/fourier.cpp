// Twiddle tables, the choice of kernels and the transforms put together from them.
//
// The rotation recurrences run once per span (and per length for the untangling), in
// the order the plain algorithm runs them, and their values are kept in tables that
// live as long as the library: no transform then waits on the recurrence's chain of
// dependent multiplications. The tables are published with an atomic exchange, so the
// transforms stay safe to call from several threads at once.
// The kernels keep each butterfly's points in small arrays that only full unrolling
// turns into registers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")
#endif
#include "density/fourier.h"

#include "cpu/lanes.h"
#include "density/fourier_untangle_step.h"
#include "maths/maths.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <span>
#include <utility>

#if defined(_MSC_VER)
#define VLX_FOURIER_NOINLINE __declspec(noinline)
#elif defined(__GNUC__)
#define VLX_FOURIER_NOINLINE __attribute__((noinline))
#else
#define VLX_FOURIER_NOINLINE
#endif

namespace vlx::density {
namespace {

constexpr int max_table_log2 = 21;  // spans and lengths with cached tables

double pi() { return 4.0 * vlx::maths::atan(1.0); }

// The rotation by 2 pi / span: d = -2 sin^2(pi / span), e = sin(2 pi / span).
struct Rotation {
    double d, e;
};
Rotation rotation_of(double span) {
    const double half = vlx::maths::sin(pi() / span);
    return {-2.0 * half * half, vlx::maths::sin(2.0 * pi() / span)};
}

// The twiddle w of the radix-4 pass turned on by +2 pi / span.
void turn_forward(double& wc, double& ws, const Rotation& r) {
    const double c = wc + wc * r.d - ws * r.e;
    const double s = ws + wc * r.e + ws * r.d;
    const double f = 1.5 - 0.5 * (c * c + s * s);
    wc = c * f;
    ws = s * f;
}

// The rotation (c, s) of the untangling turned on by -2 pi / n.
void turn_backward(double& c, double& s, const Rotation& r) {
    const double c1 = c + c * r.d + s * r.e;
    const double s1 = s + s * r.d - c * r.e;
    const double f = 1.5 - 0.5 * (c1 * c1 + s1 * s1);
    c = c1 * f;
    s = s1 * f;
}

double* span_table_made(int log2_span) {
    const std::size_t k = std::size_t{1} << (log2_span - 2);
    const bool powered = log2_span <= max_powered_log2;
    double* table = new (std::nothrow) double[(powered ? 6 : 2) * k];
    if (table == nullptr) return nullptr;
    const Rotation r = rotation_of(static_cast<double>(std::size_t{1} << log2_span));
    double wc = 1.0, ws = 0.0;
    for (std::size_t j = 0; j < k; ++j) {
        table[j] = wc;
        table[k + j] = ws;
        if (powered) {  // w^2 and w^3 as the pass forms them
            const double c2 = wc * wc - ws * ws, s2 = 2.0 * wc * ws;
            table[2 * k + j] = c2;
            table[3 * k + j] = s2;
            table[4 * k + j] = c2 * wc - s2 * ws;
            table[5 * k + j] = ws * c2 + s2 * wc;
        }
        if (j + 1 < k) turn_forward(wc, ws, r);
    }
    return table;
}

double* tangle_table_made(int log2_length) {
    const std::size_t n = std::size_t{1} << log2_length, q = n / 4;
    double* table = new (std::nothrow) double[2 * q];
    if (table == nullptr) return nullptr;
    const Rotation r = rotation_of(static_cast<double>(n));
    double c = 1.0, s = 0.0;
    table[0] = c;
    table[q] = s;
    for (std::size_t j = 1; j < q; ++j) {
        turn_backward(c, s, r);
        table[j] = c;
        table[q + j] = s;
    }
    return table;
}

std::atomic<const double*> span_tables[max_table_log2 + 1];
std::atomic<const double*> tangle_tables[max_table_log2 + 1];

template <class Make>
const double* cached(std::atomic<const double*>& slot, Make make, int log2) {
    const double* table = slot.load(std::memory_order_acquire);
    if (table != nullptr) return table;
    double* made = make(log2);
    if (made == nullptr) return nullptr;
    const double* expected = nullptr;
    if (slot.compare_exchange_strong(expected, made, std::memory_order_acq_rel,
                                     std::memory_order_acquire))
        return made;
    delete[] made;  // another thread was first
    return expected;
}

// Fills spans[b] for every pass of a transform of 2^log2_length points that uses
// twiddles (spans of 8 and more, in steps of 4). False when memory is short.
bool spans_of(int log2_length, const double* spans[max_table_log2 + 1]) {
    for (int b = 0; b <= max_table_log2; ++b) spans[b] = nullptr;
    for (int b = log2_length; b >= 3; b -= 2) {
        spans[b] = cached(span_tables[b], span_table_made, b);
        if (spans[b] == nullptr) return false;
    }
    return true;
}

const double* tangle_table(int log2_length) {
    return cached(tangle_tables[log2_length], tangle_table_made, log2_length);
}

// Everything a transform of one length needs, found once.
struct Plan {
    const double* spans[max_table_log2 + 1];
    const double* cosines;  // of the untangling; real transforms only
    const double* sines;
    const FourierKernels* kernels;
};

const FourierKernels& fitting(const FourierKernels* preferred, int log2_length);

// Plan of the complex transform of 2^log2 points (real: the real transform of 2^log2).
Plan* plan_made(int log2, bool real) {
    Plan* plan = new (std::nothrow) Plan;
    if (plan == nullptr) return nullptr;
    const int log2_complex = real ? log2 - 1 : log2;
    plan->cosines = plan->sines = nullptr;
    if (real) {
        const double* tangle = tangle_table(log2);
        if (tangle != nullptr) plan->cosines = tangle, plan->sines = tangle + (std::size_t{1} << log2) / 4;
    }
    if ((real && plan->cosines == nullptr) || !spans_of(log2_complex, plan->spans)) {
        delete plan;
        return nullptr;
    }
    plan->kernels = &fitting(nullptr, log2_complex);
    if (real && log2 <= max_short_log2) {  // the widest set with an unrolled transform
        const FourierKernels* sets[max_kernel_sets];
        const int count = available_kernels(sets);
        for (int k = count - 1; k >= 0; --k)
            if (sets[k]->short_forward[log2] != nullptr) plan->kernels = sets[k];
    }
    return plan;
}

std::atomic<const Plan*> real_plans[max_table_log2 + 1];
std::atomic<const Plan*> complex_plans[max_table_log2 + 1];

// The real transforms of the short lengths once their plan exists: the kernels and a
// copy of every twiddle they read, at addresses known when linking, so that a call
// reaches its kernel and its twiddles without first loading the plan's pointers.
// Written once, by the thread that published the plan, before `ready`.
struct ShortPlan {
    std::atomic<bool> ready{false};
    FourierKernels::RealShort forward = nullptr, inverse = nullptr;
    const double* spans[max_short_log2] = {};  // those of the complex half
    // Each w, w^2, w^3 of K = span / 4 values, spans 8 .. 2^(max_short_log2 - 1).
    double span_values[6 * ((1 << (max_short_log2 - 2)) - 2)];
    double cosines[(1 << max_short_log2) / 4], sines[(1 << max_short_log2) / 4];
};
ShortPlan short_plans[max_short_log2 + 1];

void short_plan_filled(ShortPlan& short_plan, const Plan& plan, int log2) {
    const int q = (1 << log2) / 4;
    for (int j = 0; j < q; ++j) short_plan.cosines[j] = plan.cosines[j], short_plan.sines[j] = plan.sines[j];
    double* values = short_plan.span_values;
    for (int b = 3; b < max_short_log2; ++b) {
        const std::size_t count = 6 * (std::size_t{1} << (b - 2));
        if (plan.spans[b] != nullptr) {
            std::memcpy(values, plan.spans[b], count * sizeof(double));
            short_plan.spans[b] = values;
        }
        values += count;
    }
    short_plan.forward = plan.kernels->short_forward[log2];
    short_plan.inverse = plan.kernels->short_inverse[log2];
    // A set without the unrolled pair leaves this length to the general path.
    if (short_plan.forward != nullptr && short_plan.inverse != nullptr)
        short_plan.ready.store(true, std::memory_order_release);
}

const Plan* plan_published(int log2, bool real);

inline const Plan* plan_of(int log2, bool real) {
    const Plan* plan = (real ? real_plans : complex_plans)[log2].load(std::memory_order_acquire);
    return plan != nullptr ? plan : plan_published(log2, real);
}

// The first call of a length makes its plan.
const Plan* plan_published(int log2, bool real) {
    std::atomic<const Plan*>& slot = (real ? real_plans : complex_plans)[log2];
    Plan* made = plan_made(log2, real);
    if (made == nullptr) return nullptr;
    const Plan* expected = nullptr;
    if (slot.compare_exchange_strong(expected, made, std::memory_order_acq_rel,
                                     std::memory_order_acquire)) {
        if (real && log2 <= max_short_log2) short_plan_filled(short_plans[log2], *made, log2);
        return made;
    }
    delete made;
    return expected;
}

// The plan, with its kernels replaced by the widest that fits no wider than lanes.
bool plan_with(int log2, bool real, const FourierKernels* lanes, Plan& plan) {
    const Plan* cached_plan = plan_of(log2, real);
    if (cached_plan == nullptr) return false;
    plan = *cached_plan;
    if (lanes != nullptr) plan.kernels = &fitting(lanes, real ? log2 - 1 : log2);
    if (lanes != nullptr && real && log2 <= max_short_log2 && lanes->short_forward[log2] != nullptr)
        plan.kernels = lanes;
    return true;
}

// The widest set, no wider than preferred, whose closing tile fits the length. The
// 512-bit set is the default wherever it fits (real lengths from 2^7): on an AMD EPYC of
// family 1Ah (full-width 512-bit units) it took 0.74 to 0.90 of the AVX set's time
// forward and 0.75 to 0.93 inverse at every length from 2^7 to 2^21, and at no length
// did the AVX set win.
const FourierKernels& fitting(const FourierKernels* preferred, int log2_length) {
    const FourierKernels* sets[max_kernel_sets];
    const int count = available_kernels(sets);
    const int limit = preferred != nullptr ? preferred->width : sets[0]->width;
    for (int k = 0; k < count; ++k)
        if (sets[k]->width <= limit &&
            sets[k]->width * tile_points(log2_length) <= (1 << log2_length))
            return *sets[k];
    return scalar_fourier_kernels;
}

// One radix-4 pass of span `span` over all n points (stride apart), forming its
// twiddles as it goes.
void plain_pass(double* re, double* im, std::ptrdiff_t stride, std::ptrdiff_t n,
                std::ptrdiff_t span) {
    const std::ptrdiff_t k = span / 4;
    const Rotation r = rotation_of(static_cast<double>(span));
    double wc = 1.0, ws = 0.0;
    for (std::ptrdiff_t j = 0; j < k; ++j) {
        const double c2 = wc * wc - ws * ws, s2 = 2.0 * wc * ws;
        const double c3 = c2 * wc - s2 * ws, s3 = ws * c2 + s2 * wc;
        for (std::ptrdiff_t i = j; i < n; i += span) {
            double* pr[4];
            double* pi_[4];
            for (int m = 0; m < 4; ++m) {
                pr[m] = re + (i + m * k) * stride;
                pi_[m] = im + (i + m * k) * stride;
            }
            const double a0r = *pr[0] + *pr[2], a0i = *pi_[0] + *pi_[2];
            const double a1r = *pr[0] - *pr[2], a1i = *pi_[0] - *pi_[2];
            const double a2r = *pr[1] + *pr[3], a2i = *pi_[1] + *pi_[3];
            const double a3r = *pr[1] - *pr[3], a3i = *pi_[1] - *pi_[3];
            *pr[0] = a0r + a2r;
            *pi_[0] = a0i + a2i;
            const double r1 = a0r - a2r, q1 = a0i - a2i;
            const double r2 = a1r + a3i, q2 = a1i - a3r;
            const double r3 = a1r - a3i, q3 = a1i + a3r;
            if (j == 0) {
                *pr[1] = r1, *pi_[1] = q1;
                *pr[2] = r2, *pi_[2] = q2;
                *pr[3] = r3, *pi_[3] = q3;
            } else {
                *pr[1] = r1 * c2 + q1 * s2, *pi_[1] = q1 * c2 - r1 * s2;
                *pr[2] = r2 * wc + q2 * ws, *pi_[2] = q2 * wc - r2 * ws;
                *pr[3] = r3 * c3 + q3 * s3, *pi_[3] = q3 * c3 - r3 * s3;
            }
        }
        if (j + 1 < k) turn_forward(wc, ws, r);
    }
}

void negate(double* v, std::ptrdiff_t stride, std::ptrdiff_t n) {
    for (std::ptrdiff_t i = 0; i < n; ++i) v[i * stride] = -v[i * stride];
}

// All passes and the closing step of the complex transform, stride apart.
void plain_complex(double* re, double* im, std::ptrdiff_t stride, int log2_length,
                   int direction) {
    const std::ptrdiff_t n = std::ptrdiff_t{1} << log2_length;
    if (direction == 0) return;
    if (direction < 0) negate(im, stride, n);
    std::ptrdiff_t span = n;
    for (; span >= 4; span /= 4) plain_pass(re, im, stride, n, span);
    if (span == 2) {
        for (std::ptrdiff_t i = 0; i < n; i += 2) {
            double& r0 = re[i * stride];
            double& r1 = re[(i + 1) * stride];
            double& i0 = im[i * stride];
            double& i1 = im[(i + 1) * stride];
            const double sr = r0 + r1, si = i0 + i1, dr = r0 - r1, di = i0 - i1;
            r0 = sr, i0 = si, r1 = dr, i1 = di;
        }
    }
    if (direction < 0) {
        negate(im, stride, n);
    } else {
        const double scale = 1.0 / static_cast<double>(n);
        for (std::ptrdiff_t i = 0; i < n; ++i) {
            re[i * stride] *= scale;
            im[i * stride] *= scale;
        }
    }
}

// The values at 0, n/4, n/2 and 3n/4, which have no partner in the pairs loop.
void untangle_ends(double* x, int n) {
    const int h = n / 2, q = n / 4;
    const double first = x[0], middle = x[h];
    x[0] = 0.5 * (first + middle);
    x[h] = 0.5 * (first - middle);
    x[q] = 0.5 * x[q];
    x[q + h] = -0.5 * x[q + h];
}

void retangle_ends(double* x, int n) {
    const int h = n / 2, q = n / 4;
    const double first = x[0], middle = x[h];
    x[0] = first + middle;
    x[h] = first - middle;
    x[q] = 2.0 * x[q];
    x[q + h] = -2.0 * x[q + h];
}

unsigned reversed(unsigned v, int bits) {
    unsigned r = 0;
    for (int b = 0; b < bits; ++b, v >>= 1) r = (r << 1) | (v & 1u);
    return r;
}

// The 6-bit reversals, for the short arrays that are not worth tiles.
struct Reversals {
    unsigned char of[64];
    constexpr Reversals() : of() {
        for (unsigned i = 0; i < 64; ++i) {
            unsigned r = 0;
            for (unsigned b = 0, v = i; b < 6; ++b, v >>= 1) r = (r << 1) | (v & 1u);
            of[i] = static_cast<unsigned char>(r);
        }
    }
};
constexpr Reversals six_bit_reversals;

}  // namespace

static_assert(max_kernel_sets == cpu::kernel_set_count, "one transform kernel set per kernel set");

const FourierKernels* fourier_kernels_for(cpu::KernelSet set) {
    switch (set) {
        case cpu::KernelSet::scalar: return &scalar_fourier_kernels;
        case cpu::KernelSet::sse2: return sse2_fourier_kernels;
        case cpu::KernelSet::avx: return avx_fourier_kernels;
        case cpu::KernelSet::avx512: return avx512_fourier_kernels;
    }
    return nullptr;
}

int available_kernels(const FourierKernels* (&sets)[max_kernel_sets]) {
    struct Available {
        const FourierKernels* sets[max_kernel_sets];
        int count = 0;
        Available() {
            const std::span<const cpu::KernelSet> runnable = cpu::runnable_kernel_sets();
            for (auto set = runnable.rbegin(); set != runnable.rend(); ++set)
                if (const FourierKernels* kernels = fourier_kernels_for(*set)) sets[count++] = kernels;
        }
    };
    static const Available available;
    for (int k = 0; k < available.count; ++k) sets[k] = available.sets[k];
    return available.count;
}

namespace {

// out[a][c] = in[rev c][rev a] for a tile of T x T (rows stride apart), rev the reversal
// of log2 T bits. Rows i and i + T/2 of in land in neighbouring columns of out, and
// columns j and j + 1 of in (j even) in rows rev j and rev j + T/2: so each two pairs
// of neighbours in make two pairs of neighbours out.
template <int T>
void turn_tile(double* out, std::size_t out_stride, const double* in, std::size_t in_stride,
               const unsigned char* rev) {
    constexpr int half = T / 2;
    for (int i = 0; i < half; ++i) {
        const double* upper = in + i * in_stride;
        const double* lower = in + (i + half) * in_stride;
        const int column = rev[i];
        for (int j = 0; j < T; j += 2) {
            double* first = out + rev[j] * out_stride + column;
            double* second = out + (rev[j] + half) * out_stride + column;
#if defined(VLX_HAVE_SSE2)
            using L = cpu::Sse2Lanes;
            L::reg low, high;
            L::split_pair(L::load(upper + j), L::load(lower + j), low, high);
            L::store(first, low);
            L::store(second, high);
#else
            const double u0 = upper[j], u1 = upper[j + 1], v0 = lower[j], v1 = lower[j + 1];
            first[0] = u0, first[1] = v0;
            second[0] = u1, second[1] = v1;
#endif
        }
    }
}

// The tiles of 2^H x 2^H for an array of 2^bits, bits >= 2H. The rows of a tile lie
// 2^(bits - H) values apart; from 4 KiB apart on, all of them fall in the same set of
// the first-level cache, and written a pair of values at a time into every row they
// evicted one another (2^13 values took seven times as long as 2^12). So each tile is
// turned into a buffer of its own, reading its rows one after the other, and the buffer
// copied out row by row.
template <int H>
void reverse_by_tiles(double* x, int bits) {
    constexpr int T = 1 << H;
    const std::size_t stride = std::size_t{1} << (bits - H);
    const int middle_bits = bits - 2 * H;
    unsigned char turned[T];
    for (int i = 0; i < T; ++i) turned[i] = static_cast<unsigned char>(reversed(static_cast<unsigned>(i), H));
    double turned_a[T * T], turned_b[T * T];
    const std::size_t middles = std::size_t{1} << middle_bits;
    for (std::size_t m = 0; m < middles; ++m) {
        const std::size_t m2 = reversed(static_cast<unsigned>(m), middle_bits);
        if (m2 < m) continue;
        double* ta = x + m * T;
        double* tb = x + m2 * T;
        turn_tile<T>(turned_a, T, ta, stride, turned);
        if (m2 != m) turn_tile<T>(turned_b, T, tb, stride, turned);
        for (int row = 0; row < T; ++row) {
            std::memcpy(tb + row * stride, turned_a + row * T, sizeof(double) * T);
            if (m2 != m) std::memcpy(ta + row * stride, turned_b + row * T, sizeof(double) * T);
        }
    }
}

}  // namespace

// In place by tiles: with the index split into high, middle and low parts of h, b - 2h
// and h bits, the tile of middle part m (rows: high part, columns: low part) and the
// tile of the reversed middle part trade places, each transposed with its rows and
// columns in reversed order. Every row is a run of 2^h neighbours.
void bit_reverse(double* x, int bits) {
    if (bits <= 1) return;
    const std::size_t n = std::size_t{1} << bits;
    if (bits <= 6) {
        const int shift = 6 - bits;
        for (std::size_t i = 1; i + 1 < n; ++i) {
            const std::size_t r = six_bit_reversals.of[i] >> shift;
            if (i < r) std::swap(x[i], x[r]);
        }
        return;
    }
    // Tiles of 16 x 16 took 10 to 25 % less time than tiles of 32 x 32 at every length
    // from 2^10 to 2^21 on a processor with 48 KiB of first-level cache.
    if (bits >= 8)
        reverse_by_tiles<4>(x, bits);
    else
        reverse_by_tiles<3>(x, bits);
}

void plain_complex_transform(double* re, double* im, int log2_length, int direction) {
    plain_complex(re, im, 1, log2_length, direction);
}

void plain_real_forward(double* x, int m) {
    const int n = 1 << m, q = n / 4;
    plain_complex(x, x + 1, 2, m - 1, 1);  // even and odd samples as one complex sequence
    bit_reverse(x, m);
    untangle_ends(x, n);
    const Rotation r = rotation_of(static_cast<double>(n));
    double c = 1.0, s = 0.0;
    for (int j = 1; j < q; ++j) {
        turn_backward(c, s, r);
        untangle_step(x, j, n, c, s);
    }
}

void plain_real_inverse(double* x, int m) {
    const int n = 1 << m, h = n / 2, q = n / 4;
    retangle_ends(x, n);
    const Rotation r = rotation_of(static_cast<double>(n));
    double c = 1.0, s = 0.0;
    for (int j = 1; j < q; ++j) {
        turn_backward(c, s, r);
        retangle_step(x, j, n, c, s);
    }
    plain_complex(x, x + h, 1, m - 1, -1);
    bit_reverse(x, m);
}

namespace {

VLX_FOURIER_NOINLINE void planned_forward(double* x, int m, const FourierKernels* lanes) {
    const int n = 1 << m, h = n / 2;
    const Plan* plan = plan_of(m, true);
    Plan chosen;
    if (lanes != nullptr && plan != nullptr && plan_with(m, true, lanes, chosen)) plan = &chosen;
    if (plan == nullptr) return plain_real_forward(x, m);
    if (m <= max_short_log2 && plan->kernels->short_forward[m] != nullptr)
        return plan->kernels->short_forward[m](x, plan->spans, plan->cosines, plan->sines);
    plan->kernels->complex_interleaved(x, m - 1, 1.0 / h, plan->spans);
    bit_reverse(x, m);
    untangle_ends(x, n);
    plan->kernels->untangle(x, n, plan->cosines, plan->sines);
}

VLX_FOURIER_NOINLINE void planned_inverse(double* x, int m, const FourierKernels* lanes) {
    const int n = 1 << m, h = n / 2;
    const Plan* plan = plan_of(m, true);
    Plan chosen;
    if (lanes != nullptr && plan != nullptr && plan_with(m, true, lanes, chosen)) plan = &chosen;
    if (plan == nullptr) return plain_real_inverse(x, m);
    if (m <= max_short_log2 && plan->kernels->short_inverse[m] != nullptr)
        return plan->kernels->short_inverse[m](x, plan->spans, plan->cosines, plan->sines);
    retangle_ends(x, n);
    plan->kernels->retangle(x, n, plan->cosines, plan->sines);
    plan->kernels->complex_split(x, x + h, m - 1, input_negated_imaginary, output_negated_imaginary,
                                 0.0, plan->spans);
    bit_reverse(x, m);
}

// The short lengths first, without the frame of the general path. Null lanes: the
// widest kernels that run here.
void real_forward_with(double* x, int m, const FourierKernels* lanes) {
    if (m <= max_short_log2 && lanes == nullptr) {
        const ShortPlan& short_plan = short_plans[m];
        if (short_plan.ready.load(std::memory_order_acquire))
            return short_plan.forward(x, short_plan.spans, short_plan.cosines, short_plan.sines);
    }
    planned_forward(x, m, lanes);
}

void real_inverse_with(double* x, int m, const FourierKernels* lanes) {
    if (m <= max_short_log2 && lanes == nullptr) {
        const ShortPlan& short_plan = short_plans[m];
        if (short_plan.ready.load(std::memory_order_acquire))
            return short_plan.inverse(x, short_plan.spans, short_plan.cosines, short_plan.sines);
    }
    planned_inverse(x, m, lanes);
}

// Whether n is one of the short lengths 2^min_real_log2 .. 2^max_short_log2: one
// subtraction and compare for the range, since a power of two there is all it can be.
bool is_short_length(unsigned n) {
    constexpr unsigned shortest = 1u << min_real_log2, longest = 1u << max_short_log2;
    return n - shortest <= longest - shortest && (n & (n - 1)) == 0;
}

}  // namespace

// The exported routines come here straight from their length: a short length reaches its
// kernel with one test of its plan, without a call in between.
void real_forward_of_length(double* x, int n) {
    const unsigned length = static_cast<unsigned>(n);
    if (is_short_length(length)) {
        const int m = std::countr_zero(length);
        const ShortPlan& short_plan = short_plans[m];
        if (short_plan.ready.load(std::memory_order_acquire))
            return short_plan.forward(x, short_plan.spans, short_plan.cosines, short_plan.sines);
        return planned_forward(x, m, nullptr);
    }
    const int m = real_length_exponent(n);
    if (m != 0) planned_forward(x, m, nullptr);
}

void real_inverse_of_length(double* x, int n) {
    const unsigned length = static_cast<unsigned>(n);
    if (is_short_length(length)) {
        const int m = std::countr_zero(length);
        const ShortPlan& short_plan = short_plans[m];
        if (short_plan.ready.load(std::memory_order_acquire))
            return short_plan.inverse(x, short_plan.spans, short_plan.cosines, short_plan.sines);
        return planned_inverse(x, m, nullptr);
    }
    const int m = real_length_exponent(n);
    if (m != 0) planned_inverse(x, m, nullptr);
}

namespace {

void complex_transform_with(double* re, double* im, int log2_length, int direction,
                            const FourierKernels* lanes) {
    if (direction == 0) return;
    const std::ptrdiff_t n = std::ptrdiff_t{1} << log2_length;
    const int input = direction < 0 ? input_negated_imaginary : input_plain;
    const int output = direction < 0 ? output_negated_imaginary : output_scaled;
    const double scale = 1.0 / static_cast<double>(n);
    // Spans beyond the tables: those passes run plainly over the whole array, then the
    // kernels finish each block of the largest tabled span.
    int log2_block = log2_length;
    while (log2_block > max_table_log2) log2_block -= 2;
    const Plan* plan = plan_of(log2_block, false);
    Plan chosen;
    if (lanes != nullptr && plan != nullptr && plan_with(log2_block, false, lanes, chosen)) plan = &chosen;
    if (plan == nullptr) return plain_complex_transform(re, im, log2_length, direction);
    if (log2_block == log2_length) {
        plan->kernels->complex_split(re, im, log2_length, input, output, scale, plan->spans);
        return;
    }
    if (direction < 0) negate(im, 1, n);
    for (int b = log2_length; b > log2_block; b -= 2)
        plain_pass(re, im, 1, n, std::ptrdiff_t{1} << b);
    const std::ptrdiff_t block = std::ptrdiff_t{1} << log2_block;
    for (std::ptrdiff_t base = 0; base < n; base += block)
        plan->kernels->complex_split(re + base, im + base, log2_block, input_plain, output, scale,
                                     plan->spans);
}

// The widest kernels that run here and are no wider than set.
const FourierKernels* kernels_no_wider_than(cpu::KernelSet set) {
    const FourierKernels* sets[max_kernel_sets];
    const int count = available_kernels(sets);
    for (int k = 0; k < count; ++k)
        if (sets[k]->width <= cpu::lanes_of(set)) return sets[k];
    return &scalar_fourier_kernels;
}

}  // namespace

void real_forward(double* x, int log2_length) { real_forward_with(x, log2_length, nullptr); }
void real_inverse(double* x, int log2_length) { real_inverse_with(x, log2_length, nullptr); }
void complex_transform(double* re, double* im, int log2_length, int direction) {
    complex_transform_with(re, im, log2_length, direction, nullptr);
}

void real_forward(double* x, int log2_length, cpu::KernelSet set) {
    real_forward_with(x, log2_length, kernels_no_wider_than(set));
}
void real_inverse(double* x, int log2_length, cpu::KernelSet set) {
    real_inverse_with(x, log2_length, kernels_no_wider_than(set));
}
void complex_transform(double* re, double* im, int log2_length, int direction, cpu::KernelSet set) {
    complex_transform_with(re, im, log2_length, direction, kernels_no_wider_than(set));
}

}  // namespace vlx::density
