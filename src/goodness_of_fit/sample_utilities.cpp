// NXSORT$ and NXXBAR$.
#include "goodness_of_fit/sample_utilities.h"

#include <cstddef>
#include <utility>

namespace vlx::goodness_of_fit {
namespace {

// Moves x[root] down the heap x[0..size) until neither child is larger. Only the
// comparison a < b decides, so values that compare false both ways (not a number)
// leave every index in range and merely end up somewhere.
void sift_down(double* x, std::ptrdiff_t root, std::ptrdiff_t size) {
    for (;;) {
        std::ptrdiff_t child = 2 * root + 1;
        if (child >= size) return;
        if (child + 1 < size && x[child] < x[child + 1]) ++child;
        if (!(x[root] < x[child])) return;
        std::swap(x[root], x[child]);
        root = child;
    }
}

}  // namespace

void heapsort(int n, double* x) {
    if (n < 2) return;
    for (int root = n / 2 - 1; root >= 0; --root) sift_down(x, root, n);
    for (int end = n - 1; end > 0; --end) {
        std::swap(x[0], x[end]);
        sift_down(x, 0, end);
    }
}

MeanAndVariance mean_and_variance(int n, const double* x) {
    if (n < 1) return {0.0, 0.0};
    if (n == 1) return {x[0], 0.0};
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += x[i];
    const double mean = sum / n;
    double squares = 0.0;
    for (int i = 0; i < n; ++i) squares += (x[i] - mean) * (x[i] - mean);
    return {mean, squares / (n - 1)};
}

}  // namespace vlx::goodness_of_fit

void vlx_NXSORT_(const int* n, double* x) { vlx::goodness_of_fit::heapsort(*n, x); }

void vlx_NXXBAR_(const int* n, const double* x, double* xbar, double* xvar) {
    const auto result = vlx::goodness_of_fit::mean_and_variance(*n, x);
    *xbar = result.mean;
    *xvar = result.variance;
}
