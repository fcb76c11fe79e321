// F03AFF$ and F03AEF$ at n = 1000, reached by exported name as the host reaches them,
// against LAPACK's dgetrf and dpotrf from OpenBLAS on one thread.
//
// The program defines DGEMV and DTRSV itself and exports them: the library's calls of the
// module routines land here first (the program's symbols come first in the lookup), are
// timed and go on to the module's own. The time outside them is the library's own work.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host_library.h"

#if defined(VLX_BENCH_OPENBLAS)
extern "C" {
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info, std::size_t length);
void openblas_set_num_threads(int threads);
}
#endif

namespace {

using F03AFF = void(const int*, const double*, double*, const int*, double*, int*, double*, int*);
using F03AEF = void(const int*, double*, const int*, double*, double*, int*, int*);

struct Modules {
    host::Library library{host::library_file};
    host::Library module{host::module_file};
    F03AFF* f03aff = library.routine<F03AFF>("F03AFF$");
    F03AEF* f03aef = library.routine<F03AEF>("F03AEF$");
    Modules() {
        module.routine<void(int)>("standin_log_enable")(0);  // time the work, not the log
#if defined(VLX_BENCH_OPENBLAS)
        openblas_set_num_threads(1);
#endif
    }
};
Modules& modules() {
    static Modules loaded;
    return loaded;
}

using Word = std::intptr_t;
using Twelve = void(Word, Word, Word, Word, Word, Word, Word, Word, Word, Word, Word, Word);
using Eleven = void(Word, Word, Word, Word, Word, Word, Word, Word, Word, Word, Word);
std::chrono::steady_clock::duration time_in_module{};

template <class Function>
Function* module_routine(const char* name) {
    return reinterpret_cast<Function*>(modules().module.find(name));
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

extern "C" __attribute__((visibility("default"))) void DGEMV(Word w1, Word w2, Word w3, Word w4,
                                                             Word w5, Word w6, Word w7, Word w8,
                                                             Word w9, Word w10, Word w11, Word w12) {
    static Twelve* const routine = module_routine<Twelve>("DGEMV");
    const auto start = std::chrono::steady_clock::now();
    routine(w1, w2, w3, w4, w5, w6, w7, w8, w9, w10, w11, w12);
    time_in_module += std::chrono::steady_clock::now() - start;
}

extern "C" __attribute__((visibility("default"))) void DTRSV(Word w1, Word w2, Word w3, Word w4,
                                                             Word w5, Word w6, Word w7, Word w8,
                                                             Word w9, Word w10, Word w11) {
    static Eleven* const routine = module_routine<Eleven>("DTRSV");
    const auto start = std::chrono::steady_clock::now();
    routine(w1, w2, w3, w4, w5, w6, w7, w8, w9, w10, w11);
    time_in_module += std::chrono::steady_clock::now() - start;
}

namespace {

std::vector<double> general_matrix(int n) {
    std::vector<double> a(static_cast<size_t>(n) * n);
    std::uint64_t state = 2024;
    for (double& v : a) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        v = static_cast<double>(state >> 11) * 0x1p-53 * 2.0 - 1.0;
    }
    return a;
}

// Symmetric and diagonally dominant, hence positive definite.
std::vector<double> definite_matrix(int n) {
    std::vector<double> a = general_matrix(n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < j; ++i) a[i + static_cast<size_t>(j) * n] = a[j + static_cast<size_t>(i) * n];
    for (int i = 0; i < n; ++i) a[i + static_cast<size_t>(i) * n] += n;
    return a;
}

// Times routine(a) on a fresh copy of matrix each iteration; the copy is not timed. For
// the library's routines, module_bytes is what their module calls must read of the
// matrix; the counters own_share (the part of the time spent outside the module
// routines) and module_GBps (the rate at which the module calls get through the matrix)
// follow from it.
template <class Routine>
void time_on_copies(benchmark::State& state, const std::vector<double>& matrix, Routine routine,
                    double module_bytes = 0) {
    std::vector<double> a(matrix.size());
    std::chrono::steady_clock::duration total{}, in_module{};
    for (auto _ : state) {
        state.PauseTiming();
        a = matrix;
        time_in_module = {};
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        routine(a.data());
        total += std::chrono::steady_clock::now() - start;
        in_module += time_in_module;
        benchmark::ClobberMemory();
    }
    if (module_bytes == 0 || state.iterations() == 0) return;
    state.counters["own_share"] = seconds(total - in_module) / seconds(total);
    state.counters["module_GBps"] =
        module_bytes * static_cast<double>(state.iterations()) / seconds(in_module) * 1e-9;
}

// Elements of the matrix that step k's calls read: the k x k triangle (DTRSV, LU only)
// and the (n - k) x k block below it (DGEMV).
double bytes_read(int n, bool with_triangle) {
    double elements = 0;
    for (double k = 1; k < n; ++k) elements += (with_triangle ? k * (k + 1) / 2 : 0) + (n - k) * k;
    return elements * sizeof(double);
}

void BM_F03AFF(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const double tol = 0x1p-53;
    std::vector<double> piv(n);
    double dmant;
    int iexp, ifail = 0;
    time_on_copies(state, general_matrix(n), [&](double* a) {
        modules().f03aff(&n, &tol, a, &n, &dmant, &iexp, piv.data(), &ifail);
    }, bytes_read(n, true));
    if (ifail != 0) state.SkipWithError("F03AFF$ failed");
}

void BM_F03AEF(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<double> rdiag(n);
    double dmant;
    int iexp, ifail = 0;
    time_on_copies(state, definite_matrix(n), [&](double* a) {
        modules().f03aef(&n, a, &n, rdiag.data(), &dmant, &iexp, &ifail);
    }, bytes_read(n, false));
    if (ifail != 0) state.SkipWithError("F03AEF$ failed");
}

#if defined(VLX_BENCH_OPENBLAS)
void BM_dgetrf(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<int> ipiv(n);
    int info = 0;
    modules();
    time_on_copies(state, general_matrix(n), [&](double* a) { dgetrf_(&n, &n, a, &n, ipiv.data(), &info); });
}

void BM_dpotrf(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    int info = 0;
    modules();
    time_on_copies(state, definite_matrix(n), [&](double* a) { dpotrf_("L", &n, a, &n, &info, 1); });
    if (info != 0) state.SkipWithError("dpotrf failed");
}
BENCHMARK(BM_dgetrf)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_dpotrf)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

BENCHMARK(BM_F03AFF)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_F03AEF)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
