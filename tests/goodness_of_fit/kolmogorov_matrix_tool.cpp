// Writes kolmogorov_matrix_values.txt, P(D(n) < d) from n = 282 to 2 10^6 by a method apart
// from the library's band recursion: the power of the (2k-1) x (2k-1) matrix, k = ceil(n d),
// in double-double arithmetic (about 32 digits, of which the matrix's few cancellations
// cost some), the power formed by squaring and its scale kept apart as a power of two.
// About an hour, most of it the body at n = 10^5 to 2 10^6; the sizes may be given
// on the command line and the outputs joined:
//   build/linux/kolmogorov_matrix_tool > tests/goodness_of_fit/kolmogorov_matrix_values.txt
// With h = k - n d:
//   H(i, j) = 1/(i-j+1)! for i - j + 1 >= 0, less h^(i+1)/(i+1)! in the first column and
//   h^(m-j)/(m-j)! in the last row, plus max(0, 2h-1)^m / m! in the corner, and
//   P = n!/n^n (H^n)(k, k).
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "goodness_of_fit/double_double.h"

namespace {

using vlx::wide::DoubleDouble;

std::uint64_t bits_of(double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

struct Matrix {
    int size;
    std::vector<DoubleDouble> entry;
    long exponent = 0;  // the value is entry 2^exponent
    explicit Matrix(int m) : size(m), entry(std::size_t(m) * m, DoubleDouble(0.0)) {}
    DoubleDouble& at(int i, int j) { return entry[std::size_t(i) * size + j]; }
    const DoubleDouble& at(int i, int j) const { return entry[std::size_t(i) * size + j]; }
};

DoubleDouble scaled(const DoubleDouble& x, int shift) {
    return DoubleDouble(std::ldexp(x.hi, shift), std::ldexp(x.lo, shift));
}

Matrix product(const Matrix& a, const Matrix& b) {
    const int m = a.size;
    Matrix c(m);
    for (int i = 0; i < m; ++i)
        for (int l = 0; l < m; ++l) {
            const DoubleDouble a_il = a.at(i, l);
            if (a_il.hi == 0.0) continue;
            for (int j = 0; j < m; ++j) c.at(i, j) += a_il * b.at(l, j);
        }
    c.exponent = a.exponent + b.exponent;
    double largest = 0.0;
    for (const DoubleDouble& x : c.entry) largest = std::fmax(largest, std::fabs(x.hi));
    int shift = 0;
    std::frexp(largest, &shift);
    for (DoubleDouble& x : c.entry) x = scaled(x, -shift);
    c.exponent += shift;
    return c;
}

Matrix power(const Matrix& a, int n) {
    if (n == 1) return a;
    const Matrix half = power(a, n / 2);
    Matrix result = product(half, half);
    if (n % 2 == 1) result = product(a, result);
    return result;
}

// P(D(n) < d) as a double, for 1/(2n) < d < 1.
double matrix_distribution(int n, double d) {
    const DoubleDouble t = vlx::wide::exact_product(n, d);
    int k = vlx::wide::floor_to_int(t);
    if (!(DoubleDouble(k) == t)) k += 1;
    const DoubleDouble h = DoubleDouble(k) - t;
    const int m = 2 * k - 1;
    std::vector<DoubleDouble> reciprocal_factorial(m + 2, DoubleDouble(1.0));
    for (int i = 1; i <= m + 1; ++i)
        reciprocal_factorial[i] = reciprocal_factorial[i - 1] / DoubleDouble(i);
    std::vector<DoubleDouble> h_power(m + 2, DoubleDouble(1.0));
    for (int i = 1; i <= m + 1; ++i) h_power[i] = h_power[i - 1] * h;
    Matrix hm(m);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j <= std::min(i + 1, m - 1); ++j) hm.at(i, j) = reciprocal_factorial[i - j + 1];
    for (int i = 0; i < m; ++i) {
        hm.at(i, 0) -= h_power[i + 1] * reciprocal_factorial[i + 1];
        hm.at(m - 1, i) -= h_power[m - i] * reciprocal_factorial[m - i];
    }
    const DoubleDouble corner = h + h - DoubleDouble(1.0);
    if (corner.hi > 0.0) {
        DoubleDouble c(1.0);
        for (int i = 0; i < m; ++i) c = c * corner;
        hm.at(m - 1, 0) += c * reciprocal_factorial[m];
    }
    const Matrix q = power(hm, n);
    // n!/n^n with its exponent kept apart.
    DoubleDouble ratio = q.at(k - 1, k - 1);
    long exponent = q.exponent;
    for (int i = 1; i <= n; ++i) {
        ratio = ratio * DoubleDouble(i) / DoubleDouble(n);
        int shift = 0;
        std::frexp(ratio.hi, &shift);
        ratio = scaled(ratio, -shift);
        exponent += shift;
    }
    return std::ldexp(ratio.hi + ratio.lo, int(exponent));
}

}  // namespace

int main(int argc, char** argv) {
    // The sizes, and single points n:x (d = x / sqrt(n)) where the whole set would be slow;
    // "sweep" for 120 points drawn at random, n from 282 to 4000 and x from 0.05 to 4.4
    // (to 3 above n = 2000), by a generator written out here so that they are the same
    // everywhere.
    std::vector<int> sizes{1000, 2000, 3000, 5000, 7000, 10000, 10001, 20000};
    // (and the far lower tail, P near 1e-275, at the largest sizes, and the upper tail either
    // side of sqrt(n) d = 3.03, where the one-sided tail takes over from the band recursion)
    std::vector<std::pair<int, double>> single_points{
        {100000, 0.5}, {100000, 1.0}, {10000, 0.0425}, {7000, 0.043}, {5000, 0.0445}, {3000, 0.046},
        {10000, 3.02}, {10000, 3.05}, {10000, 3.6}, {4000, 3.02}, {4000, 3.04}, {1000, 3.02},
        {1000, 3.04},
        // the lower tail and the body either side of 10^4 and up to and beyond 10^5, where the
        // band recursion took over from the expansion in 1/sqrt(n)
        {10001, 0.1}, {10001, 0.5}, {10000, 0.06}, {10000, 0.1}, {10000, 0.5}, {100001, 0.045},
        {100001, 0.06}, {100001, 0.12}, {200000, 0.05}, {200000, 0.1}, {300000, 0.06},
        {100000, 0.25}, {50000, 0.06}, {50000, 0.25}, {50000, 2.0}, {100000, 2.0},
        {100001, 0.5}, {100001, 0.8}, {100001, 1.0}, {120000, 1.36}, {600000, 0.3},
        {600000, 0.5}, {500000, 0.06}, {500000, 1.0}, {20000, 2.72}, {50000, 2.8},
        {1000000, 0.3}, {1000000, 0.5}, {2000000, 0.3}};
    auto add_sweep = [&] {
        std::uint64_t state = 7;
        auto uniform = [&] {
            state = state * 6364136223846793005u + 1442695040888963407u;
            return double(state >> 11) * 0x1p-53;
        };
        for (int i = 0; i < 120; ++i) {
            const int n = 282 + int(uniform() * 3719.0);
            const double x = 0.05 + uniform() * ((n > 2000 ? 3.0 : 4.4) - 0.05);
            single_points.push_back({n, x});
        }
    };
    if (argc > 1) {
        sizes.clear();
        single_points.clear();
        for (int i = 1; i < argc; ++i) {
            const char* colon = std::strchr(argv[i], ':');
            if (std::strcmp(argv[i], "sweep") == 0) add_sweep();
            else if (colon) single_points.push_back({std::atoi(argv[i]), std::atof(colon + 1)});
            else sizes.push_back(std::atoi(argv[i]));
        }
    } else {
        add_sweep();
        std::printf(
            "# P(D(n) < d) for the two-sided one-sample Kolmogorov-Smirnov statistic D(n) by the\n"
            "# matrix power in double-double arithmetic, kolmogorov_matrix_tool.cpp.\n"
            "# Columns: n, the bits of d (hexadecimal), d (17 digits), P (20 significant digits).\n");
    }
    for (int n : sizes) {
        const double root = std::sqrt(double(n));
        std::vector<double> points;
        for (double x : {0.045, 0.06, 0.12, 0.25, 0.45, 0.8, 1.0, 1.36, 1.8}) points.push_back(x / root);
        if (n <= 5000) points.push_back(2.4 / root);
        const int j = int(std::lround(root));
        points.push_back(double(j) / n);
        points.push_back(std::nextafter((2.0 * j + 1.0) / (2.0 * n), 0.0));
        for (double d : points) {
            std::printf("%d %016" PRIx64 " %.17g %.20e\n", n, bits_of(d), d, matrix_distribution(n, d));
            std::fflush(stdout);
        }
    }
    for (const auto& [n, x] : single_points) {
        const double d = x / std::sqrt(double(n));
        std::printf("%d %016" PRIx64 " %.17g %.20e\n", n, bits_of(d), d, matrix_distribution(n, d));
        std::fflush(stdout);
    }
}
