// Cholesky factorization beside the intact matrix, solve and iterative refinement
// (F03AEF$, F03ABF$, F04AGF$, F04AFF$) through the exported names.
#include <gtest/gtest.h>

#include <boost/multiprecision/cpp_bin_float.hpp>
#include <boost/multiprecision/cpp_int.hpp>

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "linalg/factorizations_support.h"

namespace {

using test::epsilon;
using test::Matrix;
using test::routines;

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();
// The bound on the number of solves of the refinement, as documented.
constexpr int max_refinement_solves = 64;

struct Cholesky {
    Matrix a;
    std::vector<double> rdiag;
    double dmant = -99.0;
    int iexp = -99;
    int ifail = -99;
};

Cholesky factorize(const Matrix& matrix) {
    Cholesky c{matrix, std::vector<double>(static_cast<size_t>(std::max(matrix.rows, 1)), -5.0)};
    routines().f03aef(&c.a.rows, c.a.ptr(), &c.a.leading, c.rdiag.data(), &c.dmant, &c.iexp,
                      &c.ifail);
    return c;
}

// Upper triangle with the diagonal of a and b agree exactly.
void expect_same_upper(const Matrix& a, const Matrix& b) {
    for (int j = 1; j <= a.columns; ++j)
        for (int i = 1; i <= j; ++i) EXPECT_EQ(a(i, j), b(i, j)) << i << "," << j;
}

TEST(CholeskyFactorization, WorkedTwoByTwo) {
    const Matrix matrix = Matrix::from_rows({{4, 2}, {2, 3}}, 1);
    const Cholesky c = factorize(matrix);
    EXPECT_EQ(c.ifail, 0);
    EXPECT_EQ(c.a(1, 1), 4.0);
    EXPECT_EQ(c.a(1, 2), 2.0);
    EXPECT_EQ(c.a(2, 1), 1.0) << "L(2,1)";
    EXPECT_EQ(c.a(2, 2), 3.0);
    EXPECT_EQ(c.a(3, 1), -777.0) << "the row beyond N is not touched";
    EXPECT_EQ(c.rdiag, (std::vector<double>{0.5, 1.0 / std::sqrt(2.0)}));
    EXPECT_EQ(c.dmant, 0.5);
    EXPECT_EQ(c.iexp, 4);

    Matrix copy = matrix;
    std::vector<double> rdiag(2);
    double det = -99.0;
    int ifail = -99;
    routines().f03abf(copy.ptr(), &copy.leading, &copy.rows, &det, rdiag.data(), &ifail);
    EXPECT_EQ(ifail, 0);
    EXPECT_EQ(det, 8.0);

    // x = (1.25, 1.5) for b = (8, 7), into a separate X and in place; A comes back as it
    // was and RDIAG through two reciprocals.
    for (const bool in_place : {false, true}) {
        SCOPED_TRACE(in_place ? "B and X the same array" : "separate X");
        Cholesky factors = c;
        Matrix b = Matrix::from_rows({{8}, {7}}, 2), x(2, 1, 4, -777.0);
        Matrix& solution = in_place ? b : x;
        const int nrhs = 1;
        routines().f04agf(&factors.a.rows, &nrhs, factors.a.ptr(), &factors.a.leading,
                          factors.rdiag.data(), b.ptr(), &b.leading, solution.ptr(),
                          &solution.leading);
        EXPECT_NEAR(solution(1, 1), 1.25, 4 * epsilon());
        EXPECT_NEAR(solution(2, 1), 1.5, 4 * epsilon());
        EXPECT_EQ(solution(3, 1), -777.0);
        EXPECT_EQ(factors.a.data, c.a.data);
        for (int k = 0; k < 2; ++k) EXPECT_EQ(factors.rdiag[k], 1.0 / (1.0 / c.rdiag[k]));
    }
}

TEST(CholeskyFactorization, StrictLowerTriangleOnEntryIsIgnored) {
    Matrix tidy = test::scaled_hilbert(6, 2), messy = tidy;
    for (int j = 1; j <= 6; ++j)
        for (int i = j + 1; i <= 6; ++i) messy(i, j) = (i + j) % 2 ? nan : -1e300;
    const Cholesky a = factorize(tidy), b = factorize(messy);
    EXPECT_EQ(a.ifail, 0);
    EXPECT_EQ(b.ifail, 0);
    EXPECT_EQ(a.a.data, b.a.data);
    EXPECT_EQ(a.rdiag, b.rdiag);
    EXPECT_EQ(a.dmant, b.dmant);
    EXPECT_EQ(a.iexp, b.iexp);
    expect_same_upper(a.a, tidy);
}

// The failing column k: DMANT = 0, IEXP = 0, DET = 0, the matrix as supplied in the upper
// triangle and the diagonal, RDIAG(1..k-1) reciprocals of L's diagonal and RDIAG(k..N)
// the diagonal as supplied. An infinite element, which has no place in the pair, ends the
// same way. (A subnormal one does not: Determinants.PivotsBelowTheNormalRangeKeepAnExactPair.)
TEST(CholeskyFactorization, NotPositiveDefinite) {
    struct Case {
        const char* what;
        std::vector<std::vector<double>> rows;
        int failing_column;
    };
    const Case cases[] = {
        {"a negative first element", {{-1, 0}, {0, 1}}, 1},
        {"a zero element", {{1, 0, 0}, {0, 4, 0}, {0, 0, 0}}, 3},
        {"an updated element below zero", {{1, 2}, {2, 1}}, 2},
        {"a NaN", {{4, 0}, {0, nan}}, 2},
        {"an infinite element", {{4, 0}, {0, inf}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Matrix matrix = Matrix::from_rows(c.rows, 1);
        const Cholesky f = factorize(matrix);
        EXPECT_EQ(f.ifail, 1);
        EXPECT_EQ(f.dmant, 0.0);
        EXPECT_EQ(f.iexp, 0);
        for (int j = 1; j <= matrix.rows; ++j)
            for (int i = 1; i <= j; ++i) {
                const bool same = f.a(i, j) == matrix(i, j) ||
                                  (std::isnan(f.a(i, j)) && std::isnan(matrix(i, j)));
                EXPECT_TRUE(same) << i << "," << j;
            }
        for (int k = 1; k < c.failing_column; ++k)
            EXPECT_EQ(f.rdiag[k - 1], 1.0 / std::sqrt(matrix(k, k))) << k;  // diagonal matrices here
        for (int k = c.failing_column; k <= matrix.rows; ++k) {
            const bool same = f.rdiag[k - 1] == matrix(k, k) ||
                              (std::isnan(f.rdiag[k - 1]) && std::isnan(matrix(k, k)));
            EXPECT_TRUE(same) << k;
        }

        Matrix copy = matrix;
        std::vector<double> rdiag(copy.rows);
        double det = -99.0;
        int ifail = -99;
        routines().f03abf(copy.ptr(), &copy.leading, &copy.rows, &det, rdiag.data(), &ifail);
        EXPECT_EQ(ifail, 1);
        EXPECT_EQ(det, 0.0);
    }
}

TEST(CholeskyFactorization, BadSizesWriteNothingAndTheEmptyMatrixHasDeterminantOne) {
    struct Case {
        int n, lda, f03aef_ifail, f03abf_ifail;
    };
    const Case cases[] = {{-1, 1, 2, 4}, {0, 0, 2, 4}, {3, 2, 2, 4}, {0, 1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("N = " + std::to_string(c.n) + ", LDA = " + std::to_string(c.lda));
        Matrix a(4, 4, 4, 7.0);
        std::vector<double> rdiag(4, 9.0);
        double dmant = -99.0, det = -99.0;
        int iexp = -99, ifail = -99;
        routines().f03aef(&c.n, a.ptr(), &c.lda, rdiag.data(), &dmant, &iexp, &ifail);
        EXPECT_EQ(ifail, c.f03aef_ifail);
        EXPECT_EQ(dmant, c.f03aef_ifail == 0 ? 1.0 : -99.0) << "written only on success";
        EXPECT_EQ(iexp, c.f03aef_ifail == 0 ? 0 : -99);
        ifail = -99;
        routines().f03abf(a.ptr(), &c.lda, &c.n, &det, rdiag.data(), &ifail);
        EXPECT_EQ(ifail, c.f03abf_ifail);
        EXPECT_EQ(det, c.f03abf_ifail == 0 ? 1.0 : 0.0);
        EXPECT_EQ(a.data, Matrix(4, 4, 4, 7.0).data);
        EXPECT_EQ(rdiag, std::vector<double>(4, 9.0));
    }
}

// Checks R = B - A X for the matrix as supplied: within a rounding of the exact value,
// and of the additional precision (about 2^-100) of the terms summed.
void expect_residuals(const Matrix& r, const Matrix& a, const Matrix& b, const Matrix& x) {
    using Wide = boost::multiprecision::cpp_bin_float_100;
    for (int j = 1; j <= b.columns; ++j)
        for (int i = 1; i <= a.rows; ++i) {
            Wide sum = b(i, j);
            double magnitude = std::fabs(b(i, j));
            for (int m = 1; m <= a.rows; ++m) {
                sum -= Wide(a(i, m)) * Wide(x(m, j));
                magnitude += std::fabs(a(i, m) * x(m, j));
            }
            const double exact = static_cast<double>(sum);
            EXPECT_NEAR(r(i, j), exact, epsilon() * std::fabs(exact) + std::ldexp(magnitude, -100))
                << "residual " << i << "," << j;
        }
}

struct Refined {
    Matrix x, r;
    int iter = -99, ifail = -99;
};

Refined refine(const Cholesky& factors, const Matrix& b, double tol, const Matrix* upper = nullptr) {
    Cholesky c = factors;
    if (upper)
        for (int j = 1; j <= c.a.columns; ++j)
            for (int i = 1; i <= j; ++i) c.a(i, j) = (*upper)(i, j);
    Refined out{Matrix(b.rows, b.columns, b.rows + 1, -777.0), Matrix(b.rows, b.columns, b.rows + 2, -777.0)};
    routines().f04aff(&c.a.rows, &b.columns, c.a.ptr(), &c.a.leading, c.rdiag.data(), b.data.data(),
                      &b.leading, &tol, out.x.ptr(), &out.x.leading, out.r.ptr(), &out.r.leading,
                      &out.iter, &out.ifail);
    return out;
}

// The scaled Hilbert matrix of order 9 (integer entries, so the system is stored exactly)
// against its exact inverse: B = lcm times the identity, X = H^-1.
TEST(CholeskyRefinement, HilbertNineReachesTheExactSolution) {
    const int n = 9;
    const Matrix h = test::scaled_hilbert(n, 1);
    const Cholesky factors = factorize(h);
    ASSERT_EQ(factors.ifail, 0);
    Matrix b(n, n, n + 3, -777.0);
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) b(i, j) = i == j ? test::hilbert_scale(h) : 0.0;
    const auto relative_error = [&](const Matrix& x) {
        double error = 0.0, largest = 0.0;
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i) {
                const double exact = static_cast<double>(test::hilbert_inverse(n, i, j));
                error = std::max(error, std::fabs(x(i, j) - exact));
                largest = std::max(largest, std::fabs(exact));
            }
        return error / largest;
    };

    Cholesky plain_factors = factors;
    Matrix plain(n, n, n, 0.0);
    routines().f04agf(&plain_factors.a.rows, &n, plain_factors.a.ptr(), &plain_factors.a.leading,
                      plain_factors.rdiag.data(), b.ptr(), &b.leading, plain.ptr(), &plain.leading);
    const Refined refined = refine(factors, b, 1e-14);
    const double plain_error = relative_error(plain), refined_error = relative_error(refined.x);
    std::printf("Hilbert 9: relative error %.3g with F04AGF$, %.3g with F04AFF$ after %d solves\n",
                plain_error, refined_error, refined.iter);
    EXPECT_EQ(refined.ifail, 0);
    EXPECT_GT(refined.iter, 1);
    EXPECT_LT(refined_error, 1e-3 * plain_error);
    EXPECT_LT(refined_error, 16 * epsilon());
    expect_residuals(refined.r, h, b, refined.x);
    EXPECT_EQ(refined.x(n + 1, 1), -777.0);
    EXPECT_EQ(refined.r(n + 2, n), -777.0);
}

// A = L L^T with L = (2, 0, 0; 1, 4, 0; 3, 2, 1): factor, solves and residuals are exact,
// so the first solve gives x = (1, 2, 3) exactly and every later correction is zero.
TEST(CholeskyRefinement, StopsOnConvergenceOnCorrectionsThatDoNotHalveOrAtTheBound) {
    const Matrix matrix = Matrix::from_rows({{4, 2, 6}, {2, 17, 11}, {6, 11, 14}});
    const Cholesky factors = factorize(matrix);
    ASSERT_EQ(factors.ifail, 0);
    const Matrix b = Matrix::from_rows({{26, 0}, {69, 0}, {70, 0}}, 1);
    Matrix doubled = matrix;
    for (double& v : doubled.data) v *= 2;
    struct Case {
        const char* what;
        double tol;
        const Matrix* upper;  // residuals from another matrix than the factor's
        int ifail, iter;
        std::vector<double> x;
    };
    const Case cases[] = {
        {"converged at the second solve", 1e-15, nullptr, 0, 2, {1, 2, 3}},
        {"a tolerance of 0.5 or more stops after one solve", 0.5, nullptr, 0, 1, {1, 2, 3}},
        // The second correction is -x: the solution falls to 0 and the ratio does not halve.
        {"corrections that do not halve", 1e-15, &doubled, 1, 2, {0, 0, 0}},
        {"a negative tolerance ends at the bound", -1.0, nullptr, 1, max_refinement_solves, {1, 2, 3}},
        {"a NaN tolerance ends at the bound", nan, nullptr, 1, max_refinement_solves, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Refined out = refine(factors, b, c.tol, c.upper);
        EXPECT_EQ(out.ifail, c.ifail);
        EXPECT_EQ(out.iter, c.iter);
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(out.x(i, 1), c.x[i - 1]) << i;
            EXPECT_EQ(out.x(i, 2), 0.0) << "a zero right-hand side";
        }
        expect_residuals(out.r, c.upper ? *c.upper : matrix, b, out.x);
    }
}

// A NaN or an infinity in B makes the solution NaN, which passes none of the convergence
// tests: it is not converged (IFAIL = 1) after the first solve, whatever the other
// right-hand sides do, and so is a solution that overflows. X and R are those of that solve.
TEST(CholeskyRefinement, SolutionThatIsNotFiniteIsNotConverged) {
    const Matrix matrix = Matrix::from_rows({{4, 2, 6}, {2, 17, 11}, {6, 11, 14}});
    const Cholesky factors = factorize(matrix);
    ASSERT_EQ(factors.ifail, 0);
    struct Case {
        const char* what;
        double b1;  // the first element of the first right-hand side; the second is (26, 69, 70)
    };
    for (const Case& c : {Case{"a NaN", nan}, Case{"an infinity", inf}, Case{"minus infinity", -inf},
                          Case{"a solution that overflows", 1e308}}) {
        SCOPED_TRACE(c.what);
        const Matrix b = Matrix::from_rows({{c.b1, 26}, {69, 69}, {70, 70}});
        const Refined out = refine(factors, b, 1e-15);
        EXPECT_EQ(out.ifail, 1);
        EXPECT_EQ(out.iter, 1);
        bool all_finite = true;
        for (int i = 1; i <= 3; ++i)
            all_finite = all_finite && std::isfinite(out.x(i, 1)) && std::isfinite(out.r(i, 1));
        EXPECT_FALSE(all_finite);
        for (int i = 1; i <= 3; ++i) EXPECT_NEAR(out.x(i, 2), i, 1e-14) << "the finite column";
    }
}

// Leading dimensions below the order: F04AFF$ fails with IFAIL = 2 and ITER = 0, F04AGF$
// (which has no failure indicator) returns; neither writes anything else.
TEST(CholeskyRefinement, ShortLeadingDimensionsWriteNothingAndEmptyProblemsSucceed) {
    struct Case {
        const char* what;
        int n, nrhs, lda, ldb, ldx, ldr;
        double rhs;
        int ifail, iter;
    };
    const Case cases[] = {
        {"N = 0", 0, 2, 1, 1, 1, 1, 1.0, 0, 1},
        {"no right-hand sides", 2, 0, 2, 2, 2, 2, 1.0, 0, 1},
        {"every right-hand side zero", 2, 2, 2, 2, 2, 2, 0.0, 0, 1},
        {"LDA below N", 2, 1, 1, 2, 2, 2, 1.0, 2, 0},
        {"LDB below N", 2, 1, 2, 1, 2, 2, 1.0, 2, 0},
        {"LDX below N", 2, 1, 2, 2, 1, 2, 1.0, 2, 0},
        {"LDR below N", 2, 1, 2, 2, 2, 1, 1.0, 2, 0},
    };
    const Cholesky factors = factorize(Matrix::from_rows({{4, 2}, {2, 3}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Cholesky f = factors;
        std::vector<double> b(4, c.rhs), x(4, 5.0), r(4, 6.0);
        const double tol = 1e-12;
        int iter = -99, ifail = -99;
        routines().f04aff(&c.n, &c.nrhs, f.a.ptr(), &c.lda, f.rdiag.data(), b.data(), &c.ldb, &tol,
                          x.data(), &c.ldx, r.data(), &c.ldr, &iter, &ifail);
        EXPECT_EQ(ifail, c.ifail);
        EXPECT_EQ(iter, c.iter);
        if (c.rhs == 0.0) {
            EXPECT_EQ(x, std::vector<double>(4, 0.0));
        }
        if (c.ifail != 2) continue;
        EXPECT_EQ(x, std::vector<double>(4, 5.0));
        EXPECT_EQ(r, std::vector<double>(4, 6.0));
        if (c.ldr < c.n) continue;  // a fault of F04AFF$'s own argument only
        routines().f04agf(&c.n, &c.nrhs, f.a.ptr(), &c.lda, f.rdiag.data(), b.data(), &c.ldb,
                          x.data(), &c.ldx);
        EXPECT_EQ(x, std::vector<double>(4, 5.0));
        EXPECT_EQ(f.a.data, factors.a.data);
        EXPECT_EQ(f.rdiag, factors.rdiag);
    }
}

}  // namespace
