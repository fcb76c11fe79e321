// The real Fourier transform APS97 against FFTW's real-to-complex transform and its
// in-place halfcomplex transform (FFTW_MEASURE, one thread), and APS176 on a million
// observations. All routines are reached by exported name, as the host reaches them.
//
// The in-place transforms change their input, and transforming the result again and
// again would soon run into subnormal numbers, so every timed call of every transform,
// FFTW's included, starts by copying the same input into place (copy_into_place, below);
// BM_copy times that copy alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <immintrin.h>
#include <new>
#include <random>
#include <vector>

#include "host_library.h"

#if defined(VLX_HAVE_FFTW)
#include <fftw3.h>
#endif

namespace {

using RealTransform = void(double*, const int*);
using Estimator = void(const double*, const int*, const double*, const double*, const double*,
                       double*, double*, const int*, const int*, int*);

const host::Library& library() {
    static const host::Library loaded(host::library_file);
    return loaded;
}

// Buffers aligned to 64 bytes for every transform, as fftw_alloc_real aligns FFTW's.
struct Aligned {
    double* data;
    explicit Aligned(int n)
        : data(static_cast<double*>(::operator new(n * sizeof(double), alignment))) {}
    ~Aligned() { ::operator delete(data, alignment); }
    static constexpr std::align_val_t alignment{64};
    Aligned(const Aligned&) = delete;
    Aligned& operator=(const Aligned&) = delete;
};

std::vector<double> input_of(int n) {
    std::mt19937_64 generator(n);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<double> v(n);
    for (double& x : v) x = uniform(generator);
    return v;
}

// The copy is the benchmark's own, the same instructions in the Linux and the Windows
// program, so that the two builds' rows differ only by the library. The C runtime's
// memcpy would not do: under Wine it is three times glibc's for the small sizes, and it
// stores in narrower pieces than the transform then loads, so that the loads wait for
// the stores to drain instead of being served from the store buffer (together a third of
// APS97's time at n = 32). Stores as wide as the widest vectors that the processor has
// serve every transform's loads, as glibc's memcpy does.
using Copy = void(double*, const double*, int);
__attribute__((target("avx512f"))) void copy_in_64_bytes(double* to, const double* from, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) _mm512_storeu_pd(to + i, _mm512_loadu_pd(from + i));
    for (; i < n; ++i) to[i] = from[i];
}
__attribute__((target("avx"))) void copy_in_32_bytes(double* to, const double* from, int n) {
    int i = 0;
    for (; i + 4 <= n; i += 4) _mm256_storeu_pd(to + i, _mm256_loadu_pd(from + i));
    for (; i < n; ++i) to[i] = from[i];
}
void copy_in_16_bytes(double* to, const double* from, int n) {
    int i = 0;
    for (; i + 2 <= n; i += 2) _mm_storeu_pd(to + i, _mm_loadu_pd(from + i));
    for (; i < n; ++i) to[i] = from[i];
}
Copy* const copy_into_place = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f")) return &copy_in_64_bytes;
    if (__builtin_cpu_supports("avx")) return &copy_in_32_bytes;
    return &copy_in_16_bytes;
}();

void BM_copy(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<double> input = input_of(n);
    Aligned x(n);
    for (auto _ : state) {
        copy_into_place(x.data, input.data(), n);
        benchmark::ClobberMemory();
    }
}

void BM_APS97(benchmark::State& state) {
    auto* forward = library().routine<RealTransform>("APS97");
    const int n = static_cast<int>(state.range(0));
    const std::vector<double> input = input_of(n);
    Aligned x(n);
    std::memcpy(x.data, input.data(), n * sizeof(double));
    forward(x.data, &n);  // tables made before timing
    for (auto _ : state) {
        copy_into_place(x.data, input.data(), n);
        forward(x.data, &n);
        benchmark::ClobberMemory();
    }
}

#if defined(VLX_HAVE_FFTW)
void BM_FFTW_r2c(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<double> input = input_of(n);
    double* in = fftw_alloc_real(n);
    fftw_complex* out = fftw_alloc_complex(n / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    for (auto _ : state) {
        copy_into_place(in, input.data(), n);
        fftw_execute(plan);
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(plan);
    fftw_free(out);
    fftw_free(in);
}

void BM_FFTW_R2HC(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<double> input = input_of(n);
    double* x = fftw_alloc_real(n);
    fftw_plan plan = fftw_plan_r2r_1d(n, x, x, FFTW_R2HC, FFTW_MEASURE);
    for (auto _ : state) {
        copy_into_place(x, input.data(), n);
        fftw_execute(plan);
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(plan);
    fftw_free(x);
}
BENCHMARK(BM_FFTW_r2c)->RangeMultiplier(2)->Range(8, 1 << 21);
BENCHMARK(BM_FFTW_R2HC)->RangeMultiplier(2)->Range(8, 1 << 21);
#endif

BENCHMARK(BM_copy)->RangeMultiplier(2)->Range(8, 1 << 21);
BENCHMARK(BM_APS97)->RangeMultiplier(2)->Range(8, 1 << 21);

// A million standard normal observations on 2^14 cells of [-6, 6], window 0.05.
void BM_APS176(benchmark::State& state) {
    auto* estimator = library().routine<Estimator>("APS176");
    const int n = static_cast<int>(state.range(0)), ngrid = static_cast<int>(state.range(1));
    std::mt19937_64 generator(176);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<double> x(n);
    for (double& v : x) v = std::clamp(normal(generator), -5.5, 5.5);
    std::vector<double> ftran(ngrid), dens(ngrid);
    const double glo = -6, ghi = 6, width = 0.05;
    const int reuse = 0;
    int fault = 0;
    for (auto _ : state) {
        estimator(x.data(), &n, &glo, &ghi, &width, ftran.data(), dens.data(), &ngrid, &reuse, &fault);
        benchmark::ClobberMemory();
    }
    if (fault != 0) state.SkipWithError("APS176 failed");
}
BENCHMARK(BM_APS176)->Args({1000000, 1 << 14})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
