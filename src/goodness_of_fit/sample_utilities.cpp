// NXSORT$ and NXXBAR$.
#include "goodness_of_fit/sample_utilities.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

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

// The doubles' bit patterns as unsigned keys in the doubles' order: negative values with
// every bit flipped, the others with the sign bit set (-0 then sorts just below +0).
std::uint64_t ordering_key(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b ^ (b >> 63 ? ~std::uint64_t{0} : std::uint64_t{1} << 63);
}

double from_ordering_key(std::uint64_t k) {
    const std::uint64_t b = k ^ (k >> 63 ? std::uint64_t{1} << 63 : ~std::uint64_t{0});
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// True when every ascending order of x is one sequence of bits: no value that compares
// with nothing (not a number), and zeros of one sign only (-0 and +0 compare equal, so
// that where both occur each sort may leave them in its own order).
bool order_is_unique(int n, const double* x) {
    bool negative_zero = false, positive_zero = false;
    for (int i = 0; i < n; ++i) {
        if (x[i] != x[i]) return false;
        if (x[i] == 0) (std::signbit(x[i]) ? negative_zero : positive_zero) = true;
    }
    return !(negative_zero && positive_zero);
}

// Least significant digit first, a byte a pass, over the ordering keys (work holds 2n
// keys); a pass whose byte is the same in every key is skipped.
void radix_sort(int n, double* x, std::uint64_t* work) {
    std::uint64_t* from = work;
    std::uint64_t* to = work + n;
    std::uint32_t counts[8][256] = {};
    for (int i = 0; i < n; ++i) {
        const std::uint64_t k = ordering_key(x[i]);
        from[i] = k;
        for (int d = 0; d < 8; ++d) ++counts[d][(k >> (8 * d)) & 0xff];
    }
    for (int d = 0; d < 8; ++d) {
        std::uint32_t* start = counts[d];
        if (start[(from[0] >> (8 * d)) & 0xff] == static_cast<std::uint32_t>(n)) continue;
        std::uint32_t sum = 0;
        for (int j = 0; j < 256; ++j) {
            const std::uint32_t c = start[j];
            start[j] = sum;
            sum += c;
        }
        for (int i = 0; i < n; ++i) to[start[(from[i] >> (8 * d)) & 0xff]++] = from[i];
        std::swap(from, to);
    }
    for (int i = 0; i < n; ++i) x[i] = from_ordering_key(from[i]);
}

// From this size on the radix sort takes about a fifth of the heapsort's time (10^4
// values: 92 against 478 us); below, the heapsort's lack of a work array wins.
constexpr int radix_sort_from = 1024;

}  // namespace

void sort_ascending(int n, double* x) {
    if (n >= radix_sort_from && order_is_unique(n, x)) {
        const std::unique_ptr<std::uint64_t[]> work(new (std::nothrow) std::uint64_t[2 * std::size_t(n)]);
        if (work) {
            radix_sort(n, x, work.get());
            return;
        }
    }
    heapsort(n, x);
}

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

void vlx_NXSORT_(const int* n, double* x) { vlx::goodness_of_fit::sort_ascending(*n, x); }

void vlx_NXXBAR_(const int* n, const double* x, double* xbar, double* xvar) {
    const auto result = vlx::goodness_of_fit::mean_and_variance(*n, x);
    *xbar = result.mean;
    *xvar = result.variance;
}
