// The elementary functions of src/maths against the platform's own (glibc's on Linux, the
// C runtime's on Windows), on the same 1024 arguments a call, drawn over each function's
// usual range. BM_<function> is ours, BM_<function>_platform the peer; the time is of one
// batch of 1024 calls.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "maths/maths.h"

namespace {

constexpr int batch = 1024;

// A fixed sequence of uniform draws in [low, high) (a 64-bit linear congruential generator).
std::vector<double> arguments(double low, double high, std::uint64_t seed) {
    std::vector<double> v(batch);
    for (double& x : v) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        x = low + (high - low) * static_cast<double>(seed >> 11) * 0x1p-53;
    }
    return v;
}

template <class F>
void one_argument(benchmark::State& state, F f, double low, double high) {
    const std::vector<double> x = arguments(low, high, 1);
    for (auto _ : state) {
        double sum = 0;
        for (double v : x) sum += f(v);
        benchmark::DoNotOptimize(sum);
    }
}

template <class F>
void two_arguments(benchmark::State& state, F f, double low, double high, double low2, double high2) {
    const std::vector<double> x = arguments(low, high, 1), y = arguments(low2, high2, 2);
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < batch; ++i) sum += f(x[i], y[i]);
        benchmark::DoNotOptimize(sum);
    }
}

// log: exponents spread over 2^-30 .. 2^30.
std::vector<double> spread_arguments() {
    std::vector<double> v = arguments(-30, 30, 3);
    for (double& x : v) x = std::ldexp(1.0 + (x - std::floor(x)), static_cast<int>(std::floor(x)));
    return v;
}

template <class F>
void log_spread(benchmark::State& state, F f) {
    const std::vector<double> x = spread_arguments();
    for (auto _ : state) {
        double sum = 0;
        for (double v : x) sum += f(v);
        benchmark::DoNotOptimize(sum);
    }
}

#define VLX_ONE(name, low, high)                                                                        \
    void BM_##name(benchmark::State& s) { one_argument(s, [](double x) { return vlx::maths::name(x); }, low, high); } \
    void BM_##name##_platform(benchmark::State& s) { one_argument(s, [](double x) { return std::name(x); }, low, high); }

VLX_ONE(exp, -700.0, 700.0)
VLX_ONE(expm1, -2.0, 2.0)
VLX_ONE(log1p, -0.5, 2.0)
VLX_ONE(sin, -10.0, 10.0)
VLX_ONE(cos, -10.0, 10.0)
VLX_ONE(tan, -1.5, 1.5)
VLX_ONE(atan, -10.0, 10.0)
VLX_ONE(asin, -1.0, 1.0)
VLX_ONE(lgamma, 0.5, 200.0)
VLX_ONE(erf, -4.0, 4.0)
VLX_ONE(erfc, -4.0, 10.0)
#undef VLX_ONE
// One registration a line (the timing loop of bench/harness names them by line).
BENCHMARK(BM_exp);
BENCHMARK(BM_exp_platform);
BENCHMARK(BM_expm1);
BENCHMARK(BM_expm1_platform);
BENCHMARK(BM_log1p);
BENCHMARK(BM_log1p_platform);
BENCHMARK(BM_sin);
BENCHMARK(BM_sin_platform);
BENCHMARK(BM_cos);
BENCHMARK(BM_cos_platform);
BENCHMARK(BM_tan);
BENCHMARK(BM_tan_platform);
BENCHMARK(BM_atan);
BENCHMARK(BM_atan_platform);
BENCHMARK(BM_asin);
BENCHMARK(BM_asin_platform);
BENCHMARK(BM_lgamma);
BENCHMARK(BM_lgamma_platform);
BENCHMARK(BM_erf);
BENCHMARK(BM_erf_platform);
BENCHMARK(BM_erfc);
BENCHMARK(BM_erfc_platform);

void BM_log(benchmark::State& s) { log_spread(s, [](double x) { return vlx::maths::log(x); }); }
void BM_log_platform(benchmark::State& s) { log_spread(s, [](double x) { return std::log(x); }); }
BENCHMARK(BM_log);
BENCHMARK(BM_log_platform);
void BM_pow(benchmark::State& s) { two_arguments(s, [](double x, double y) { return vlx::maths::pow(x, y); }, 0.1, 10.0, -30.0, 30.0); }
void BM_pow_platform(benchmark::State& s) { two_arguments(s, [](double x, double y) { return std::pow(x, y); }, 0.1, 10.0, -30.0, 30.0); }
BENCHMARK(BM_pow);
BENCHMARK(BM_pow_platform);
void BM_hypot(benchmark::State& s) { two_arguments(s, [](double x, double y) { return vlx::maths::hypot(x, y); }, -1e3, 1e3, -1e3, 1e3); }
void BM_hypot_platform(benchmark::State& s) { two_arguments(s, [](double x, double y) { return std::hypot(x, y); }, -1e3, 1e3, -1e3, 1e3); }
BENCHMARK(BM_hypot);
BENCHMARK(BM_hypot_platform);

}  // namespace
BENCHMARK_MAIN();
