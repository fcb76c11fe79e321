// Cost of the call frame: a pass-through routine against a direct call of the module
// routine it forwards to, both reached by exported name as the host reaches them.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "loaded_modules.h"

namespace {

using bench::modules;

using Word = std::int64_t;
using RealOfReal = double(const double*, int*);
using Eleven = void(Word, Word, Word, Word, Word, Word, Word, Word, Word, Word, Word);

void run_real(benchmark::State& state, RealOfReal* routine) {
    double x = 0.5;
    int ifail = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(routine(&x, &ifail));
        benchmark::ClobberMemory();
    }
}

void run_eleven(benchmark::State& state, Eleven* routine) {
    Word slots[11] = {};
    Word w[11];
    for (int k = 0; k < 11; ++k) w[k] = reinterpret_cast<Word>(&slots[k]);
    for (auto _ : state) {
        routine(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10]);
        benchmark::ClobberMemory();
    }
}

// S15ABF: a function of one real; the stand-in computes the normal probability.
void BM_S15ABF_module(benchmark::State& s) { run_real(s, modules().module.routine<RealOfReal>("S15ABF")); }
void BM_S15ABF_passthrough(benchmark::State& s) { run_real(s, modules().library.routine<RealOfReal>("S15ABF$")); }
// G02BAF: a subroutine of eleven arguments; the stand-in only records it.
void BM_G02BAF_module(benchmark::State& s) { run_eleven(s, modules().module.routine<Eleven>("G02BAF")); }
void BM_G02BAF_passthrough(benchmark::State& s) { run_eleven(s, modules().library.routine<Eleven>("G02BAF$")); }

BENCHMARK(BM_S15ABF_module);
BENCHMARK(BM_S15ABF_passthrough);
BENCHMARK(BM_G02BAF_module);
BENCHMARK(BM_G02BAF_passthrough);

}  // namespace

BENCHMARK_MAIN();
