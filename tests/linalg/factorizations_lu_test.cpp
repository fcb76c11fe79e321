// LU factorization, determinant pair and solve (F03AFF$, F03AAF$, F04AJF$, F04AJF)
// through the exported names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "linalg/factorizations_support.h"

namespace {

using test::epsilon;
using test::Matrix;
using test::routines;

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

struct Lu {
    Matrix a;
    std::vector<double> piv;
    double dmant = -99.0;
    int iexp = -99;
    int ifail = -99;
};

Lu factorize(const Matrix& matrix, double tol) {
    Lu lu{matrix, std::vector<double>(static_cast<size_t>(std::max(matrix.rows, 1)), -5.0)};
    routines().f03aff(&lu.a.rows, &tol, lu.a.ptr(), &lu.a.leading, &lu.dmant, &lu.iexp,
                      lu.piv.data(), &lu.ifail);
    return lu;
}

double determinant_of(Matrix matrix, int* ifail) {
    std::vector<double> piv(static_cast<size_t>(std::max(matrix.rows, 1)));
    double det = -99.0;
    routines().f03aaf(matrix.ptr(), &matrix.leading, &matrix.rows, &det, piv.data(), ifail);
    return det;
}

void expect_same_data(const Matrix& actual, const Matrix& expected, const char* what) {
    ASSERT_EQ(actual.data.size(), expected.data.size());
    for (size_t k = 0; k < actual.data.size(); ++k) {
        const bool same = actual.data[k] == expected.data[k] ||
                          (std::isnan(actual.data[k]) && std::isnan(expected.data[k]));
        EXPECT_TRUE(same) << what << ": element " << k << " is " << actual.data[k] << ", was "
                          << expected.data[k];
    }
}

TEST(LuFactorization, WorkedTwoByTwo) {
    const Matrix matrix = Matrix::from_rows({{1, 2}, {3, 4}}, 1);
    const Lu lu = factorize(matrix, epsilon());
    EXPECT_EQ(lu.ifail, 0);
    EXPECT_EQ(lu.piv, (std::vector<double>{2, 2}));
    EXPECT_NEAR(lu.dmant, -0.125, 0.125 * 4 * epsilon());
    EXPECT_EQ(lu.iexp, 4);
    EXPECT_EQ(lu.a(1, 1), 3.0);
    EXPECT_EQ(lu.a(2, 1), 1.0);
    EXPECT_DOUBLE_EQ(lu.a(1, 2), 4.0 / 3.0);
    EXPECT_DOUBLE_EQ(lu.a(2, 2), 2.0 / 3.0);
    EXPECT_EQ(lu.a(3, 1), -777.0) << "the row beyond N is not touched";

    int ifail = -99;
    EXPECT_NEAR(determinant_of(matrix, &ifail), -2.0, 8 * epsilon());
    EXPECT_EQ(ifail, 0);

    // Both names solve A x = (5, 11), x = (1, 2), and leave the factors as they were.
    for (auto* solve : {routines().f04ajf, routines().f04ajf_plain}) {
        Matrix b = Matrix::from_rows({{5}, {11}}, 2);
        Lu factors = lu;
        const int nrhs = 1;
        solve(&factors.a.rows, &nrhs, factors.a.ptr(), &factors.a.leading, factors.piv.data(),
              b.ptr(), &b.leading);
        EXPECT_NEAR(b(1, 1), 1.0, 8 * epsilon());
        EXPECT_NEAR(b(2, 1), 2.0, 8 * epsilon());
        EXPECT_EQ(b(3, 1), -777.0);
        expect_same_data(factors.a, lu.a, "factors after the solve");
        EXPECT_EQ(factors.piv, lu.piv);
    }
}

// The pivot is the candidate largest relative to its row's norm on entry; rows whose
// plain sum of squares leaves the range of reals are measured with scaling.
TEST(LuFactorization, PivotIsTheLargestRelativeToItsRowNorm) {
    struct Case {
        const char* what;
        std::vector<std::vector<double>> rows;
        int ifail;
        double first_pivot;
        double det;  // when ifail = 0: the determinant (for its sign and magnitude)
    };
    const Case cases[] = {
        {"scaled candidates choose, not magnitudes", {{10, 1000}, {1, 1}}, 0, 2, -990},
        {"equal scaled candidates go to the smaller index", {{1, 2}, {-1, 2}}, 0, 1, 4},
        {"a row whose sum of squares overflows", {{1e200, 1}, {1, 1}}, 0, 1, 1e200},
        {"a row whose sum of squares underflows", {{1e-200, 0}, {0, 1}}, 0, 1, 1e-200},
        {"a huge row is still no better candidate than it is", {{1, 1}, {1e200, 1e200 * 3}}, 0, 1, 2e200},
        {"a row truly below the norm floor", {{1e-301, 0}, {0, 1}}, 1, 0, 0},
        {"a row with an infinity never becomes the pivot", {{inf, 1}, {1, 1}}, 1, 2, 0},
        {"a column whose every candidate has scale 0", {{inf, 1}, {inf, 2}}, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Lu lu = factorize(Matrix::from_rows(c.rows), epsilon());
        EXPECT_EQ(lu.ifail, c.ifail);
        EXPECT_EQ(lu.piv[0], c.first_pivot);
        if (c.ifail != 0) continue;
        EXPECT_EQ(std::signbit(lu.dmant), std::signbit(c.det));
        EXPECT_NEAR(test::log2_of_pair(lu.dmant, lu.iexp), std::log2(std::fabs(c.det)), 1e-12);
        EXPECT_GE(std::fabs(lu.dmant), 0.0625);
        EXPECT_LT(std::fabs(lu.dmant), 1.0);
        EXPECT_EQ(lu.iexp % 4, 0);
    }
}

// A row that makes the matrix singular stops the factorization before any elimination:
// the matrix untouched, the reciprocal norms of the rows before it and the sums of
// squares from it on, and the pair (1, 0).
TEST(LuFactorization, SingularRowStopsBeforeElimination) {
    struct Case {
        const char* what;
        std::vector<std::vector<double>> rows;
        std::vector<double> piv;
    };
    const Case cases[] = {
        {"a zero row", {{3, 4, 0, 0}, {1e200, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 0}}, {0.2, 1e-200, 0, 3}},
        {"a row with a NaN", {{3, 4, 0}, {1, nan, 1}, {1, 1, 1}}, {0.2, nan, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Matrix matrix = Matrix::from_rows(c.rows, 1);
        const Lu lu = factorize(matrix, epsilon());
        EXPECT_EQ(lu.ifail, 1);
        EXPECT_EQ(lu.dmant, 1.0);
        EXPECT_EQ(lu.iexp, 0);
        expect_same_data(lu.a, matrix, "the matrix");
        ASSERT_EQ(lu.piv.size(), c.piv.size());
        for (size_t i = 0; i < c.piv.size(); ++i) {
            if (std::isnan(c.piv[i]))
                EXPECT_TRUE(std::isnan(lu.piv[i])) << i;
            else
                EXPECT_DOUBLE_EQ(lu.piv[i], c.piv[i]) << i;
        }
        int ifail = -99;
        EXPECT_EQ(determinant_of(matrix, &ifail), 1.0);
        EXPECT_EQ(ifail, 1);
    }
}

// A step that fails leaves the factors up to its column, every row exchange made so far
// applied to all columns, the pivot indices so far and the scale factors after them, and
// the unnormalised product of the pivots. A zero or non-finite product, which a tolerance
// of 0 or less or not a number lets through, ends the same way.
TEST(LuFactorization, FailedStepLeavesThePartialFactorization) {
    const std::vector<std::vector<double>> rank_one_step = {{1, 1, 5}, {2, 2, 7}, {3, 3, 1}};
    const Matrix after_step_two = Matrix::from_rows({{3, 1, 1}, {2, 0, 7}, {1, 0, 5}}, 1);
    struct Case {
        const char* what;
        std::vector<std::vector<double>> rows;
        double tol;
        double dmant;
        int iexp;
    };
    const Case cases[] = {
        {"a pivot below the tolerance", rank_one_step, epsilon(), -0.0, 4},
        {"a zero pivot under a zero tolerance", rank_one_step, 0.0, -0.0, 4},
        {"a zero pivot under a NaN tolerance", rank_one_step, nan, -0.0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Lu lu = factorize(Matrix::from_rows(c.rows, 1), c.tol);
        EXPECT_EQ(lu.ifail, 1);
        EXPECT_EQ(lu.dmant, c.dmant);
        EXPECT_EQ(lu.iexp, c.iexp);
        expect_same_data(lu.a, after_step_two, "the factors");
        EXPECT_EQ(lu.piv[0], 3.0);
        EXPECT_EQ(lu.piv[1], 2.0);
        EXPECT_DOUBLE_EQ(lu.piv[2], 1.0 / std::sqrt(27.0)) << "row 1's scale factor, moved to row 3";
    }
    // An infinite pivot passed by a negative tolerance: the product is infinite.
    const Lu lu = factorize(Matrix::from_rows({{inf, 0}, {0, 1}}), -1.0);
    EXPECT_EQ(lu.ifail, 1);
    EXPECT_EQ(lu.dmant, inf);
    EXPECT_EQ(lu.iexp, 0);
    EXPECT_EQ(lu.piv[0], 1.0);
}

TEST(LuFactorization, BadSizesGiveIfailTwoAndTheEmptyMatrixDeterminantOne) {
    struct Case {
        int n, lda, ifail;
    };
    const Case cases[] = {{-1, 1, 2}, {0, 0, 2}, {3, 2, 2}, {2, -4, 2}, {0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("N = " + std::to_string(c.n) + ", LDA = " + std::to_string(c.lda));
        Matrix a(4, 4, 4, 7.0);
        std::vector<double> piv(4, 9.0);
        double dmant = -99.0, det = -99.0;
        int iexp = -99, ifail = -99;
        const double tol = epsilon();
        routines().f03aff(&c.n, &tol, a.ptr(), &c.lda, &dmant, &iexp, piv.data(), &ifail);
        EXPECT_EQ(ifail, c.ifail);
        EXPECT_EQ(dmant, 1.0);
        EXPECT_EQ(iexp, 0);
        ifail = -99;
        routines().f03aaf(a.ptr(), &c.lda, &c.n, &det, piv.data(), &ifail);
        EXPECT_EQ(ifail, c.ifail);
        EXPECT_EQ(det, 1.0);
        expect_same_data(a, Matrix(4, 4, 4, 7.0), "the matrix");
        EXPECT_EQ(piv, std::vector<double>(4, 9.0));
    }
}

// A deterministic matrix with rows of very different norms: the factors reproduce the
// row-permuted matrix and the solve reproduces the right-hand sides.
TEST(LuFactorization, FactorsAndSolveOfALargerMatrix) {
    const int n = 40, nrhs = 3;
    Matrix matrix(n, n, n + 3, -777.0);
    std::uint64_t state = 12345;
    const auto uniform = [&] {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<double>(state >> 11) * std::ldexp(1.0, -53) * 2.0 - 1.0;
    };
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) matrix(i, j) = uniform() * std::pow(10.0, (i * 7) % 9 - 4);
    const Lu lu = factorize(matrix, epsilon());
    ASSERT_EQ(lu.ifail, 0);

    Matrix permuted = matrix;
    for (int k = 1; k <= n; ++k) {
        const int p = static_cast<int>(lu.piv[k - 1]);
        ASSERT_GE(p, k);
        for (int j = 1; j <= n; ++j) std::swap(permuted(k, j), permuted(p, j));
    }
    for (int i = 1; i <= n; ++i) {
        double row_norm = 0.0;
        for (int j = 1; j <= n; ++j) row_norm = std::max(row_norm, std::fabs(permuted(i, j)));
        for (int j = 1; j <= n; ++j) {
            double product = 0.0;  // (L U)(i,j), U with its unit diagonal
            for (int m = 1; m <= std::min(i, j); ++m)
                product += lu.a(i, m) * (m == j ? 1.0 : lu.a(m, j));
            EXPECT_NEAR(product, permuted(i, j), 64 * n * epsilon() * row_norm) << i << "," << j;
        }
    }

    Matrix b(n, nrhs, n + 5, -777.0);
    for (int j = 1; j <= nrhs; ++j)
        for (int i = 1; i <= n; ++i) b(i, j) = uniform();
    for (auto* solve : {routines().f04ajf, routines().f04ajf_plain}) {
        Matrix x = b;
        Lu factors = lu;
        solve(&factors.a.rows, &nrhs, factors.a.ptr(), &factors.a.leading, factors.piv.data(),
              x.ptr(), &x.leading);
        for (int j = 1; j <= nrhs; ++j) {
            double x_norm = 0.0;
            for (int i = 1; i <= n; ++i) x_norm = std::max(x_norm, std::fabs(x(i, j)));
            for (int i = 1; i <= n; ++i) {
                double ax = 0.0, row_norm = 0.0;
                for (int m = 1; m <= n; ++m) {
                    ax += matrix(i, m) * x(m, j);
                    row_norm += std::fabs(matrix(i, m));
                }
                EXPECT_NEAR(ax, b(i, j), 64 * n * epsilon() * row_norm * x_norm) << i << "," << j;
            }
            for (int i = n + 1; i <= x.leading; ++i) EXPECT_EQ(x(i, j), -777.0);
        }
    }
}

// The solve reads a pivot entry as the integer part of the entry + 0.5; an entry that
// names no row exchanges nothing, and leading dimensions below the order change nothing.
// With identity factors the solve only applies the interchanges.
TEST(LuFactorization, SolveReadsThePivotRecord) {
    struct Case {
        const char* what;
        std::vector<double> piv;
        int lda, ldb;
        std::vector<double> solution;
    };
    const Case cases[] = {
        {"entries within 0.5 of a row", {2.4, 2.6, 3.0}, 3, 3, {2, 3, 1}},
        {"entries naming no row", {0.3, nan, -5.0}, 3, 3, {1, 2, 3}},
        {"entries beyond the last row", {3.6, inf, 1e300}, 3, 3, {1, 2, 3}},
        {"a leading dimension of A below N", {2, 3, 3}, 2, 3, {1, 2, 3}},
        {"a leading dimension of B below N", {2, 3, 3}, 3, 2, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Matrix a(3, 3, 3, 0.0);
        for (int i = 1; i <= 3; ++i) a(i, i) = 1.0;
        Matrix b = Matrix::from_rows({{1}, {2}, {3}});
        const int n = 3, nrhs = 1;
        routines().f04ajf(&n, &nrhs, a.ptr(), &c.lda, c.piv.data(), b.ptr(), &c.ldb);
        EXPECT_EQ(b.data, c.solution);
    }
}

}  // namespace
