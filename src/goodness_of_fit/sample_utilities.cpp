// NXSORT$ and NXXBAR$.
#include "goodness_of_fit/sample_utilities.h"

#include <cstddef>

namespace vlx::goodness_of_fit {
namespace {

// Puts the value v, taken out of x[root], back into the heap x[root..size): the hole at
// root first moves down along the larger children to a leaf, one comparison a level,
// and v then rises from there to its place, which is seldom far (Floyd's bottom-up
// variant: about half the comparisons of the usual sift). Only the comparison a < b
// decides, so values that compare false both ways (not a number) leave every index in
// range and merely end up somewhere.
void sift_down(double* x, std::ptrdiff_t root, std::ptrdiff_t size, double v) {
    std::ptrdiff_t hole = root;
    std::ptrdiff_t child = 2 * hole + 1;
    for (; child + 1 < size; child = 2 * hole + 1) {
        child += x[child] < x[child + 1];  // no branch: the choice is a coin toss
        x[hole] = x[child];
        hole = child;
    }
    if (child < size) {  // a last parent with one child
        x[hole] = x[child];
        hole = child;
    }
    while (hole > root) {
        const std::ptrdiff_t parent = (hole - 1) / 2;
        if (!(x[parent] < v)) break;
        x[hole] = x[parent];
        hole = parent;
    }
    x[hole] = v;
}

}  // namespace

void heapsort(int n, double* x) {
    if (n < 2) return;
    for (std::ptrdiff_t root = n / 2 - 1; root >= 0; --root) sift_down(x, root, n, x[root]);
    for (std::ptrdiff_t end = n - 1; end > 0; --end) {
        const double v = x[end];
        x[end] = x[0];
        sift_down(x, 0, end, v);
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
