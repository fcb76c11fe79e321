// FZ1CLF$, reached by exported name as the host reaches it, against OpenBLAS's dgemm doing
// the same product C := A B^T (column major, B transposed) on one thread.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "host_library.h"

#if defined(VLX_BENCH_OPENBLAS)
#include <cblas.h>
extern "C" void openblas_set_num_threads(int);
#endif

namespace {

using Product = void(double*, const double*, const double*, const int*, const int*, const int*,
                     int*);

struct Operands {
    std::vector<double> a, b, c;
    explicit Operands(int n) : a(static_cast<size_t>(n) * n), b(a.size()), c(a.size()) {
        std::mt19937_64 random(1);
        std::uniform_real_distribution<double> value(-1.0, 1.0);
        for (double& x : a) x = value(random);
        for (double& x : b) x = value(random);
    }
};

void BM_FZ1CLF(benchmark::State& state) {
    static const host::Library library(host::library_file);
    auto* fz1clf = library.routine<Product>("FZ1CLF$");
    const int n = static_cast<int>(state.range(0));
    Operands x(n);
    int ifail = 0;
    for (auto _ : state) {
        fz1clf(x.c.data(), x.a.data(), x.b.data(), &n, &n, &n, &ifail);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FZ1CLF)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

#if defined(VLX_BENCH_OPENBLAS)
void BM_dgemm(benchmark::State& state) {
    openblas_set_num_threads(1);
    const int n = static_cast<int>(state.range(0));
    Operands x(n);
    for (auto _ : state) {
        cblas_dgemm(CblasColMajor, CblasNoTrans, CblasTrans, n, n, n, 1.0, x.a.data(), n,
                    x.b.data(), n, 0.0, x.c.data(), n);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_dgemm)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
