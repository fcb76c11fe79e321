#pragma once
// The factorization and solve routines by exported name, and the matrices that their
// tests share.
#include <gtest/gtest.h>

#include <boost/multiprecision/cpp_int.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host_library.h"

namespace test {

// The module's routines that the factorizations call, with their character lengths.
using Length = std::int64_t;

using Dgemv = void(const char*, const int*, const int*, const double*, const double*, const int*,
                   const double*, const int*, const double*, double*, const int*, Length);
using Dtrsv = void(const char*, const char*, const char*, const int*, const double*, const int*,
                   double*, const int*, Length, Length, Length);
using X03aaf = void(const double*, const int*, const double*, const int*, const int*, const int*,
                    const int*, const double*, const double*, double*, double*, const int*, int*);

using F03AFF = void(const int* n, const double* tol, double* a, const int* lda, double* dmant,
                    int* iexp, double* piv, int* ifail);
using F03AAF = void(double* a, const int* lda, const int* n, double* det, double* piv, int* ifail);
using F04AJF = void(const int* n, const int* nrhs, const double* a, const int* lda,
                    const double* piv, double* b, const int* ldb);
using F03AEF = void(const int* n, double* a, const int* lda, double* rdiag, double* dmant,
                    int* iexp, int* ifail);
using F03ABF = void(double* a, const int* lda, const int* n, double* det, double* rdiag,
                    int* ifail);
using F04AGF = void(const int* n, const int* nrhs, double* a, const int* lda, double* rdiag,
                    const double* b, const int* ldb, double* x, const int* ldx);
using F04AFF = void(const int* n, const int* nrhs, double* a, const int* lda, double* rdiag,
                    const double* b, const int* ldb, const double* tol, double* x,
                    const int* ldx, double* r, const int* ldr, int* iter, int* ifail);

struct Routines {
    host::Library library{host::library_file};
    F03AFF* f03aff = library.routine<F03AFF>("F03AFF$");
    F03AAF* f03aaf = library.routine<F03AAF>("F03AAF$");
    F04AJF* f04ajf = library.routine<F04AJF>("F04AJF$");
    F04AJF* f04ajf_plain = library.routine<F04AJF>("F04AJF");
    F03AEF* f03aef = library.routine<F03AEF>("F03AEF$");
    F03ABF* f03abf = library.routine<F03ABF>("F03ABF$");
    F04AGF* f04agf = library.routine<F04AGF>("F04AGF$");
    F04AFF* f04aff = library.routine<F04AFF>("F04AFF$");
};

inline const Routines& routines() {
    static const Routines loaded;
    return loaded;
}

// A column-major matrix with a leading dimension of its own; indices count from 1.
struct Matrix {
    int rows, columns, leading;
    std::vector<double> data;
    Matrix(int r, int c, int ld, double fill = 0.0)
        : rows(r), columns(c), leading(ld), data(static_cast<size_t>(ld) * std::max(c, 1), fill) {}
    // From rows given in reading order.
    static Matrix from_rows(const std::vector<std::vector<double>>& values, int extra_rows = 0) {
        const int r = static_cast<int>(values.size()), c = r ? static_cast<int>(values[0].size()) : 0;
        Matrix m(r, c, std::max(1, r + extra_rows), -777.0);
        for (int i = 1; i <= r; ++i)
            for (int j = 1; j <= c; ++j) m(i, j) = values[i - 1][j - 1];
        return m;
    }
    double& operator()(int i, int j) { return data[(i - 1) + static_cast<size_t>(j - 1) * leading]; }
    double operator()(int i, int j) const {
        return data[(i - 1) + static_cast<size_t>(j - 1) * leading];
    }
    double* ptr() { return data.data(); }
};

inline double epsilon() { return std::ldexp(1.0, -53); }

// The exact value of a determinant pair, as log2 of its magnitude.
inline double log2_of_pair(double mantissa, int exponent) {
    return std::log2(std::fabs(mantissa)) + exponent;
}

// lcm(1..2n-1) times the Hilbert matrix of order n: integers, exact in doubles for n <= 11.
inline Matrix scaled_hilbert(int n, int extra_rows = 0) {
    std::int64_t scale = 1;
    for (std::int64_t k = 2; k <= 2 * n - 1; ++k) {
        std::int64_t a = scale, b = k;
        while (b != 0) a = std::exchange(b, a % b);
        scale = scale / a * k;
    }
    Matrix h(n, n, n + extra_rows, -777.0);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) h(i, j) = static_cast<double>(scale / (i + j - 1));
    return h;
}
inline double hilbert_scale(const Matrix& h) { return h(1, 1); }

// The exact inverse of the Hilbert matrix of order n by its closed form (Choi, "Tricks or
// treats with the Hilbert matrix", Amer. Math. Monthly 90, 1983):
// (-1)^(i+j) (i+j-1) C(n+i-1, n-j) C(n+j-1, n-i) C(i+j-2, i-1)^2, all integers.
inline boost::multiprecision::cpp_int hilbert_inverse(int n, int i, int j) {
    using boost::multiprecision::cpp_int;
    const auto choose = [](int top, int k) {
        cpp_int value = 1;
        for (int m = 1; m <= k; ++m) value = value * (top - k + m) / m;
        return value;
    };
    const cpp_int c = choose(i + j - 2, i - 1);
    cpp_int value = cpp_int(i + j - 1) * choose(n + i - 1, n - j) * choose(n + j - 1, n - i) * c * c;
    return (i + j) % 2 == 0 ? value : cpp_int(-value);
}

}  // namespace test
