// The Shapiro-Wilk test G01DDF$ as the host calls it, on sorted samples of near-normal
// values: with the coefficients computed on every call and with them reused.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "loaded_modules.h"

namespace {

using ShapiroWilk = void(const double* x, const int* n, const int* calca, double* a, double* w,
                         double* pw, int* ifail);
ShapiroWilk* const shapiro_wilk = bench::modules().library.routine<ShapiroWilk>("G01DDF$");

// Sums of four uniform draws of a 32-bit linear congruential generator, sorted: the
// same samples as the peers' script times.
std::vector<double> near_normal_sample(int n) {
    std::uint32_t k = 12345;
    auto draw = [&k] {
        k = 1664525u * k + 1013904223u;
        return k / 4294967296.0;
    };
    std::vector<double> x(n);
    for (double& value : x) {
        const double u1 = draw(), u2 = draw(), u3 = draw(), u4 = draw();
        value = ((u1 + u2) + u3) + u4;
    }
    std::sort(x.begin(), x.end());
    return x;
}

void run(benchmark::State& state, int calca) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<double> x = near_normal_sample(n);
    std::vector<double> a(n / 2);
    double w = 0, pw = 0;
    int ifail = 0, compute = 1;
    shapiro_wilk(x.data(), &n, &compute, a.data(), &w, &pw, &ifail);
    if (ifail != 0) state.SkipWithError("G01DDF$ failed");
    for (auto _ : state) {
        shapiro_wilk(x.data(), &n, &calca, a.data(), &w, &pw, &ifail);
        benchmark::DoNotOptimize(pw);
        benchmark::ClobberMemory();
    }
}

void BM_G01DDF(benchmark::State& state) { run(state, 1); }
void BM_G01DDF_reused(benchmark::State& state) { run(state, 0); }

BENCHMARK(BM_G01DDF)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_G01DDF_reused)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
