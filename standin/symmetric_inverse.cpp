// The module's inverse of a real symmetric positive-definite matrix, on Eigen. It does the
// job of LAPACK's DPOTRF followed by DPOTRI and, where nothing more is known of the module's
// routine, takes their checks and codes:
//
// F01ABF(A, LDA, N, B, LDB, Z, IFAIL)
// - A: the upper triangle of the matrix is read; A is left as it was.
// - B: the lower triangle of the inverse, its diagonal included, is written; the strict upper
//   triangle is left as it was.
// - Z: a work array of N reals; this stand-in needs none of it.
// - IFAIL: -2 for LDA < max(1, N), -3 for N < 0, -5 for LDB < max(1, N), in argument order;
//   i > 0 when the leading minor of order i is not positive definite (or not finite), B then
//   left as it was; N = 0 returns at once with 0.
#include <algorithm>
#include <cmath>

#include <Eigen/Dense>

#include "standin/standin.h"

namespace {

using Matrix = Eigen::MatrixXd;
using MatrixView = Eigen::Map<Matrix, 0, Eigen::OuterStride<>>;

void symmetric_inverse(standin::Call& call) {
    const int lda = call.integer(2), n = call.integer(3), ldb = call.integer(5);
    if (lda < std::max(1, n)) return call.fail(-2, "LDA < max(1, N)");
    if (n < 0) return call.fail(-3, "N < 0");
    if (ldb < std::max(1, n)) return call.fail(-5, "LDB < max(1, N)");
    if (n == 0) return call.succeed();

    const MatrixView a(call.at<double>(1), n, n, Eigen::OuterStride<>(lda));
    MatrixView b(call.at<double>(4), n, n, Eigen::OuterStride<>(ldb));
    // A = L L^T column by column, from the upper triangle (A(i,j) = A(j,i) for i > j).
    Matrix l = Matrix::Zero(n, n);
    for (Eigen::Index j = 0; j < n; ++j) {
        const double d = a(j, j) - l.row(j).head(j).squaredNorm();
        if (!(d > 0) || !std::isfinite(d))
            return call.fail(static_cast<int>(j + 1), "the matrix is not positive definite");
        l(j, j) = std::sqrt(d);
        for (Eigen::Index i = j + 1; i < n; ++i)
            l(i, j) = (a(j, i) - l.row(i).head(j).dot(l.row(j).head(j))) / l(j, j);
    }
    // A^-1 = L^-T L^-1.
    const Matrix l_inverse = l.triangularView<Eigen::Lower>().solve(Matrix::Identity(n, n));
    const Matrix inverse = l_inverse.transpose() * l_inverse;
    for (Eigen::Index j = 0; j < n; ++j)
        for (Eigen::Index i = j; i < n; ++i) b(i, j) = inverse(i, j);
    call.succeed();
}

}  // namespace

STANDIN_ROUTINE(F01ABF) { symmetric_inverse(call); }
