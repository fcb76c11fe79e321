// G03EAF$ on N = 2000 observations of M = 64 variables, single thread: the Bray-Curtis and
// Canberra routes by exported name, and each set of pair kernels alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "distance/pair_kernels.h"
#include "host_library.h"

namespace {

using DistanceMatrix = void(const char*, const char*, const char*, const int*, const int*,
                            const double*, const int*, const int*, double*, double*, int*,
                            std::int64_t, std::int64_t, std::int64_t);

constexpr int observations = 2000, variables = 64;

// Uniform on [0, 1), the same generator and seed as the peer script uses its own with.
const std::vector<double>& data() {
    static const std::vector<double> values = [] {
        std::vector<double> v(static_cast<std::size_t>(observations) * variables);
        std::mt19937_64 generator(20240611);
        std::uniform_real_distribution<double> uniform(0.0, 1.0);
        for (double& value : v) value = uniform(generator);
        return v;
    }();
    return values;
}

DistanceMatrix* library_routine() {
    static host::Library library(host::library_file);
    static DistanceMatrix* routine = library.routine<DistanceMatrix>("G03EAF$");
    return routine;
}

void run_routine(benchmark::State& state, const char* measure) {
    const int n = observations, m = variables;
    std::vector<int> incl(m, 1);
    std::vector<double> s(m), d(static_cast<std::size_t>(n) * (n - 1) / 2);
    int ifail = 0;
    DistanceMatrix* routine = library_routine();
    for (auto _ : state) {
        routine("I", measure, "U", &n, &m, data().data(), &n, incl.data(), s.data(), d.data(),
                &ifail, 1, 1, 1);
        benchmark::DoNotOptimize(d.data());
        benchmark::ClobberMemory();
    }
    if (ifail != 0) state.SkipWithError("IFAIL not 0");
    state.counters["pair_variables_per_s"] = benchmark::Counter(
        static_cast<double>(n) * (n - 1) / 2 * m, benchmark::Counter::kIsIterationInvariantRate);
}

// The kernels alone, on a panel packed once.
void run_kernels(benchmark::State& state, const vlx::distance::PairKernels& kernels, bool canberra) {
    using vlx::distance::PackedPanel;
    const int n = observations, m = variables;
    std::vector<double> storage(PackedPanel::size_for(n, m), 0.0);
    PackedPanel panel{storage.data(), n, m};
    std::vector<double> totals(n, 0.0);
    std::vector<std::uint64_t> bits(n, ~std::uint64_t{0});
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            panel.at(i, j) = data()[static_cast<std::size_t>(j) * n + i];
            totals[i] += panel.at(i, j);
        }
    const vlx::distance::PositiveSets positive{bits.data(), 1};
    std::vector<double> d(static_cast<std::size_t>(n) * (n - 1) / 2, 0.0);
    for (auto _ : state) {
        if (canberra)
            kernels.canberra(panel, positive, d.data(), n);
        else
            kernels.bray_curtis(panel, totals.data(), d.data(), n);
        benchmark::DoNotOptimize(d.data());
        benchmark::ClobberMemory();
    }
}

const bool registered = [] {
    benchmark::RegisterBenchmark("G03EAF$/bray_curtis/2000x64", run_routine, "B")
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("G03EAF$/canberra/2000x64", run_routine, "C")
        ->Unit(benchmark::kMillisecond);
    for (const vlx::distance::PairKernels* kernels : vlx::distance::available_pair_kernels()) {
        benchmark::RegisterBenchmark((std::string("kernels/") + kernels->name + "/bray_curtis").c_str(),
                                     run_kernels, *kernels, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("kernels/") + kernels->name + "/canberra").c_str(),
                                     run_kernels, *kernels, true)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
