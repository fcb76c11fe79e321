// Cholesky factorization A = L L^T of a symmetric positive-definite matrix given by its
// upper triangle, the determinant as a pair, and the solve with the factor: F03AEF$,
// F03ABF$, F04AGF$.
//
// After the factorization the upper triangle and the diagonal still hold the matrix as
// supplied, the strict lower triangle holds L below its diagonal and RDIAG(k) = 1/L(k,k).
// Each column of L is scaled here; the module's DGEMV applies all earlier columns of L to
// the next column in one update (left-looking).
#include <algorithm>
#include <cmath>

#include "linalg/column_major.h"
#include "linalg/factorizations.h"
#include "linalg/factorizations_determinant.h"
#include "linalg/factorizations_module.h"

namespace vlx::linalg {
namespace {

enum class CholeskyOutcome { factorized, not_positive_definite };

// A(i,j) := A(j,i) for j <= i: the upper triangle with the diagonal copied into the lower.
// Square tiles keep both the rows read and the columns written in the cache.
void mirror_upper_triangle(Index n, MatrixView<double> a) {
    constexpr Index tile = 32;
    for (Index first_column = 1; first_column <= n; first_column += tile) {
        const Index last_column = std::min(n, first_column + tile - 1);
        for (Index first_row = first_column; first_row <= n; first_row += tile) {
            const Index last_row = std::min(n, first_row + tile - 1);
            for (Index j = first_column; j <= last_column; ++j)
                for (Index i = std::max(first_row, j); i <= last_row; ++i) a(i, j) = a(j, i);
        }
    }
}

CholeskyOutcome cholesky_factorize(Index n, double* data, const int* lda, VectorView<double> rdiag,
                                   DeterminantPair& det) {
    const MatrixView<double> a(data, *lda);
    mirror_upper_triangle(n, a);
    for (Index i = 1; i <= n; ++i) rdiag(i) = a(i, i);
    det = DeterminantPair{};
    for (Index k = 1; k <= n; ++k) {
        const double d = a(k, k);
        // An infinite element, which has no place in the pair, ends the factorization as a
        // non-positive one does.
        if (!(d > 0.0) || !multiply_by_pivot(det, d)) {
            det = DeterminantPair{0.0, 0};
            for (Index i = k; i <= n; ++i) a(i, i) = rdiag(i);
            return CholeskyOutcome::not_positive_definite;
        }
        const double s = 1.0 / std::sqrt(d);
        a(k, k) = rdiag(k);
        rdiag(k) = s;
        if (k < n) {
            for (Index i = k + 1; i <= n; ++i) a(i, k) = a(i, k) * s;
            const int below = static_cast<int>(n - k), formed = static_cast<int>(k);
            module::dgemv(module::plain, &below, &formed, &module::minus_one, a.address(k + 1, 1),
                          lda, a.address(k + 1, 1), lda, &module::one, a.address(k + 1, k + 1),
                          &module::unit_increment);
        }
    }
    return CholeskyOutcome::factorized;
}

// Exchanges the diagonal of A with RDIAG, each element through one reciprocal: between the
// factorization's form (A's diagonal as supplied, RDIAG = 1/L(k,k)) and the solve's form
// (A's diagonal = L(k,k), RDIAG the diagonal as supplied).
void diagonal_to_factor(Index n, MatrixView<double> a, VectorView<double> rdiag) {
    for (Index k = 1; k <= n; ++k) {
        const double t = 1.0 / rdiag(k);
        rdiag(k) = a(k, k);
        a(k, k) = t;
    }
}

void diagonal_to_matrix(Index n, MatrixView<double> a, VectorView<double> rdiag) {
    for (Index k = 1; k <= n; ++k) {
        const double t = rdiag(k);
        rdiag(k) = 1.0 / a(k, k);
        a(k, k) = t;
    }
}

}  // namespace
}  // namespace vlx::linalg

using namespace vlx;
using namespace vlx::linalg;

void vlx_F03AEF_(const int* n, double* a, const int* lda, double* rdiag, double* dmant, int* iexp,
                 int* ifail) {
    *ifail = 0;
    if (*n < 0 || !leading_dimension_fits(*lda, *n)) {
        *ifail = 2;
        return;
    }
    DeterminantPair det;
    const CholeskyOutcome outcome = cholesky_factorize(*n, a, lda, VectorView<double>(rdiag), det);
    *dmant = det.mantissa;
    *iexp = det.exponent;
    *ifail = outcome == CholeskyOutcome::factorized ? 0 : 1;
}

void vlx_F03ABF_(double* a, const int* lda, const int* n, double* det, double* rdiag, int* ifail) {
    *ifail = 0;
    *det = 0.0;
    if (*n < 0 || !leading_dimension_fits(*lda, *n)) {
        *ifail = 4;
        return;
    }
    double mantissa = 1.0;
    int exponent = 0;
    vlx_F03AEF_(n, a, lda, rdiag, &mantissa, &exponent, ifail);
    if (*ifail != 0) return;
    *det = determinant_value(mantissa, exponent);
}

// No failure indicator: arguments under which the arrays cannot be addressed (a leading
// dimension below the order) change nothing.
void vlx_F04AGF_(const int* n, const int* nrhs, double* a, const int* lda, double* rdiag,
                 const double* b, const int* ldb, double* x, const int* ldx) {
    const int order = *n, columns = *nrhs;
    if (order < 1 || *lda < order || (columns >= 1 && (*ldb < order || *ldx < order))) return;
    const MatrixView<double> factor(a, *lda);
    const VectorView<double> reciprocals(rdiag);
    const MatrixView<const double> rhs(b, *ldb);
    const MatrixView<double> solution(x, *ldx);
    diagonal_to_factor(order, factor, reciprocals);
    for (Index j = 1; j <= columns; ++j) {
        for (Index i = 1; i <= order; ++i) solution(i, j) = rhs(i, j);
        module::dtrsv(module::lower, module::plain, module::stored_diagonal, n, a, lda,
                      solution.column(j), &module::unit_increment);
        module::dtrsv(module::lower, module::transposed, module::stored_diagonal, n, a, lda,
                      solution.column(j), &module::unit_increment);
    }
    diagonal_to_matrix(order, factor, reciprocals);
}
