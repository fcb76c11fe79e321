// The one-sample Kolmogorov-Smirnov test G08CBF$ as the host calls it, on Weibull samples:
// the Weibull code with supplied and with estimated parameters (tested in the library),
// and the normal code on the same data (forwarded to the module, here the stand-in).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "loaded_modules.h"

namespace {

using Length = std::int64_t;
using OneSampleTest = void(const int*, const double*, const char*, double*, const char*,
                           const int*, double*, double*, double*, double*, int*, Length, Length);
OneSampleTest* const one_sample_test =
    bench::modules().library.routine<OneSampleTest>("G08CBF$");

// Weibull variates of rate 1.3 and shape 1.7 from a 32-bit linear congruential generator,
// unsorted: the same samples as the peer's script times.
constexpr double rate = 1.3, shape = 1.7;
std::vector<double> weibull_sample(int n) {
    std::uint32_t k = 2024;
    std::vector<double> x(static_cast<size_t>(n));
    for (double& value : x) {
        k = 1664525u * k + 1013904223u;
        const double u = (k + 0.5) / 4294967296.0;
        value = std::pow(-std::log(1 - u), 1 / shape) / rate;
    }
    return x;
}

void run(benchmark::State& state, const char* dcode, const char* pmode, double par1, double par2) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<double> x = weibull_sample(n);
    std::vector<double> xsort(x.size());
    const int ttype = 1;
    double dstat = 0, zstat = 0, pval = 0;
    int ifail = 0;
    for (auto _ : state) {
        double par[2] = {par1, par2};
        one_sample_test(&n, x.data(), dcode, par, pmode, &ttype, &dstat, &zstat, &pval,
                       xsort.data(), &ifail, 1, 1);
        benchmark::DoNotOptimize(pval);
        benchmark::ClobberMemory();
    }
    if (ifail != 0) state.SkipWithError("G08CBF$ failed");
    state.counters["p"] = pval;
}

void BM_G08CBF_weibull(benchmark::State& s) { run(s, "W", "S", rate, shape); }
void BM_G08CBF_weibull_estimated(benchmark::State& s) { run(s, "W", "E", 0, 0); }
void BM_G08CBF_normal_forwarded(benchmark::State& s) { run(s, "N", "E", 0, 0); }

}  // namespace

BENCHMARK(BM_G08CBF_weibull)->Arg(100)->Arg(10000);
BENCHMARK(BM_G08CBF_weibull_estimated)->Arg(100)->Arg(10000);
BENCHMARK(BM_G08CBF_normal_forwarded)->Arg(100)->Arg(10000);
BENCHMARK_MAIN();
