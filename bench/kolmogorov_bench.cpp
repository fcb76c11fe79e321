// PKS2 and PROBKS, reached by exported name as the host reaches them, and the peer: the
// well-known exact matrix method for P(D(n) < d), evaluated in double precision here (for
// n = 1000 and 10000 the peer is scipy.stats.kstwo, timed by kolmogorov_peer.py).
// Arguments: n and d in thousandths.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "host_library.h"

namespace {

using Pks2 = double(const int*, const double*);
using Probks = void(const int*, const double*, double*, double*, double*);

struct Routines {
    host::Library library{host::library_file};
    Pks2* pks2 = library.routine<Pks2>("PKS2");
    Probks* probks = library.routine<Probks>("PROBKS");
};
const Routines& routines() {
    static const Routines loaded;
    return loaded;
}

// P(D(n) < d) = n!/n^n (H^n)(k, k) with k = floor(n d) + 1, h = k - n d, m = 2k - 1 and the
// m x m matrix H(i, j) = 1/(i-j+1)! for i - j + 1 >= 0, less h^(i+1)/(i+1)! in its first
// column and h^(m-j)/(m-j)! in its last row, plus max(0, 2h-1)^m/m! in the corner. The
// power is formed by squaring, its scale kept apart as a power of ten so that nothing
// overflows.
class MatrixPower {
public:
    double distribution(int n, double d) {
        const int k = int(n * d) + 1;
        const int m = 2 * k - 1;
        const double h = k - n * d;
        std::vector<double> hm(std::size_t(m) * m, 0.0);
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < m; ++j)
                if (i - j + 1 >= 0) {
                    double v = 1.0;
                    for (int g = 1; g <= i - j + 1; ++g) v /= g;
                    hm[at(m, i, j)] = v;
                }
        for (int i = 0; i < m; ++i) {
            double first = 1.0, last = 1.0;
            for (int g = 1; g <= i + 1; ++g) first *= h / g;
            for (int g = 1; g <= m - i; ++g) last *= h / g;
            hm[at(m, i, 0)] -= first;
            hm[at(m, m - 1, i)] -= last;
        }
        if (2.0 * h - 1.0 > 0.0) {
            double corner = 1.0;
            for (int g = 1; g <= m; ++g) corner *= (2.0 * h - 1.0) / g;
            hm[at(m, m - 1, 0)] += corner;
        }
        int scale = 0;
        std::vector<double> q = power(hm, m, n, scale);
        double s = q[at(m, k - 1, k - 1)];
        for (int i = 1; i <= n; ++i) {
            s = s * i / n;
            if (s < 1e-140) {
                s *= 1e140;
                scale -= 140;
            }
        }
        return s * std::pow(10.0, scale);
    }

private:
    static std::size_t at(int m, int i, int j) { return std::size_t(i) * m + j; }

    static std::vector<double> multiply(const std::vector<double>& a, const std::vector<double>& b,
                                        int m) {
        std::vector<double> c(std::size_t(m) * m, 0.0);
        for (int i = 0; i < m; ++i)
            for (int l = 0; l < m; ++l) {
                const double a_il = a[at(m, i, l)];
                for (int j = 0; j < m; ++j) c[at(m, i, j)] += a_il * b[at(m, l, j)];
            }
        return c;
    }

    static std::vector<double> power(const std::vector<double>& a, int m, int n, int& scale) {
        if (n == 1) {
            scale = 0;
            return a;
        }
        std::vector<double> half = power(a, m, n / 2, scale);
        std::vector<double> result = multiply(half, half, m);
        scale *= 2;
        if (n % 2 == 1) result = multiply(a, result, m);
        const int centre = m / 2;
        if (result[at(m, centre, centre)] > 1e140) {
            for (double& v : result) v *= 1e-140;
            scale += 140;
        }
        return result;
    }
};

double d_of(const benchmark::State& state) { return double(state.range(1)) / 1000.0; }

void BM_PKS2(benchmark::State& state) {
    const int n = int(state.range(0));
    const double d = d_of(state);
    for (auto _ : state) benchmark::DoNotOptimize(routines().pks2(&n, &d));
}

// The same with d in millionths, for the largest sizes.
void BM_PKS2_Millionths(benchmark::State& state) {
    const int n = int(state.range(0));
    const double d = double(state.range(1)) / 1e6;
    for (auto _ : state) benchmark::DoNotOptimize(routines().pks2(&n, &d));
}

void BM_PROBKS(benchmark::State& state) {
    const int n = int(state.range(0));
    const double d = d_of(state);
    double crit1, crit5, p;
    for (auto _ : state) {
        routines().probks(&n, &d, &crit1, &crit5, &p);
        benchmark::DoNotOptimize(p);
    }
}

void BM_MatrixPower(benchmark::State& state) {
    const int n = int(state.range(0));
    const double d = d_of(state);
    MatrixPower peer;
    for (auto _ : state) benchmark::DoNotOptimize(peer.distribution(n, d));
}

void distribution_sizes(benchmark::internal::Benchmark* b) {
    for (int n : {140, 281})
        for (int d : {20, 50, 100, 200, 250, 300, 370, 450, 500, 600, 800, 950}) b->Args({n, d});
}
// Beyond 281, the band recursion: its work grows with n d up to sqrt(n) d = 3.03 (0.095 at
// n = 1000, 0.030 at n = 10000), where the one-sided tail takes over.
void large_distribution_sizes(benchmark::internal::Benchmark* b) {
    for (int d : {10, 30, 60, 95, 139}) b->Args({1000, d});
    for (int d : {3, 10, 20, 30, 44}) b->Args({10000, d});
}
// From 10^4 to 10^5, d at sqrt(n) d = 0.06 (P near 1e-140), 0.5, 1, 2 and 2.75 (where the
// band recursion costs most, just short of the one-sided tail), in millionths; and 3 10^5.
void largest_distribution_sizes(benchmark::internal::Benchmark* b) {
    for (int n : {10000, 50000, 100000, 300000})
        for (double x : {0.06, 0.5, 1.0, 2.0, 2.75})
            b->Args({n, std::lround(x / std::sqrt(n) * 1e6)});
}
void upper_tail_sizes(benchmark::internal::Benchmark* b) {
    for (int n : {10, 50, 100, 140, 141, 1000})
        for (int d : {50, 100, 200, 500}) b->Args({n, d});
}
// The peer for the same cases, less those timed above already and those whose matrix
// (2 n d + 1 rows) would take seconds.
void upper_tail_peer_sizes(benchmark::internal::Benchmark* b) {
    for (int n : {10, 50, 100, 141})
        for (int d : {50, 100, 200, 500}) b->Args({n, d});
    for (int d : {50, 100}) b->Args({1000, d});
}

BENCHMARK(BM_PKS2)->Apply(distribution_sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PKS2)->Apply(large_distribution_sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PKS2_Millionths)->Apply(largest_distribution_sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatrixPower)->Apply(distribution_sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PROBKS)->Apply(upper_tail_sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MatrixPower)->Apply(upper_tail_peer_sizes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
