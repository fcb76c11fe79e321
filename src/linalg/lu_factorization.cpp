// LU factorization by Crout's method with implicit row scaling and partial pivoting,
// the determinant as a pair, and the solve with the factors: F03AFF$, F03AAF$, F04AJF$.
//
// After the factorization A holds L (with its diagonal, the pivots) on and below the
// diagonal and the unit upper triangular U above it, for the row-permuted matrix; PIV(k)
// is the row exchanged with row k at step k. Column k+1 of the factors is formed by the
// module's DTRSV (its U part) and DGEMV (its L part), left-looking.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <utility>

#include "linalg/column_major.h"
#include "linalg/factorizations.h"
#include "linalg/factorizations_determinant.h"
#include "linalg/factorizations_module.h"

namespace vlx::linalg {
namespace {

// Rows whose norm is below this make the matrix singular before any elimination.
constexpr double row_norm_floor = 1.0e-300;
// A step fails when its scaled pivot is below this many tolerances.
constexpr double singularity_factor = 8.0;

enum class LuOutcome { factorized, singular };

struct ScaledNorm {
    double norm;
    double reciprocal;
};

// The norm of row i formed with scaling by its largest magnitude, for a row whose plain
// sum of squares has overflowed or underflowed. Nothing for a row holding an infinity,
// a NaN or only zeros: those keep the plain treatment.
std::optional<ScaledNorm> scaled_row_norm(Index n, MatrixView<const double> a, Index i) {
    double largest = 0.0;
    for (Index j = 1; j <= n; ++j) {
        const double magnitude = std::fabs(a(i, j));
        if (!(magnitude <= DBL_MAX)) return std::nullopt;
        largest = std::max(largest, magnitude);
    }
    if (largest == 0.0) return std::nullopt;
    double sum = 0.0;
    for (Index j = 1; j <= n; ++j) {
        const double scaled = a(i, j) / largest;
        sum += scaled * scaled;
    }
    const double root = std::sqrt(sum);
    // 1/largest stays finite for every row that passes the norm floor.
    return ScaledNorm{largest * root, (1.0 / largest) / root};
}

// The reciprocal row norms into piv; false (piv partly written) for a row that makes the
// matrix singular. The sums of squares go column by column, as plain products: a row
// whose sum comes out finite and positive is treated with that sum alone.
bool row_scale_factors(Index n, MatrixView<const double> a, VectorView<double> piv) {
    for (Index i = 1; i <= n; ++i) piv(i) = 0.0;
    for (Index j = 1; j <= n; ++j) {
        const double* column = a.column(j);
        for (Index i = 1; i <= n; ++i) piv(i) += column[i - 1] * column[i - 1];
    }
    for (Index i = 1; i <= n; ++i) {
        const double sum = piv(i);
        const bool plain = sum > 0.0 && sum <= DBL_MAX;
        if (const auto scaled = plain ? std::nullopt : scaled_row_norm(n, a, i)) {
            if (!(scaled->norm >= row_norm_floor)) return false;
            piv(i) = scaled->reciprocal;
            continue;
        }
        if (!(sum > 0.0)) return false;
        const double norm = std::sqrt(sum);
        if (!(norm >= row_norm_floor)) return false;
        piv(i) = 1.0 / norm;
    }
    return true;
}

Index pivot_row(const VectorView<const double>& piv, Index i) {
    return static_cast<Index>(piv(i));
}

// Applies the interchanges of steps 1..through to one column, in step order.
void apply_interchanges(double* column, VectorView<const double> piv, Index through) {
    for (Index i = 1; i <= through; ++i) {
        const Index p = pivot_row(piv, i);
        if (p != i) std::swap(column[i - 1], column[p - 1]);
    }
}

// The factorization proper. Each interchange is applied at once to the columns already
// formed; a column not yet formed receives all earlier interchanges just before it is
// formed (or, when the factorization stops, before returning), which leaves the same
// result as exchanging whole rows at every step, without sweeping the untouched part of
// the matrix row by row.
LuOutcome crout_factorize(int n, double tol, double* data, const int* lda, VectorView<double> piv,
                          DeterminantPair& det) {
    const MatrixView<double> a(data, *lda);
    const VectorView<const double> pivots(piv.address(1));
    det = DeterminantPair{};
    if (!row_scale_factors(n, MatrixView<const double>(data, *lda), piv)) return LuOutcome::singular;
    for (Index k = 1; k <= n; ++k) {
        double best = 0.0;
        Index l = k;
        for (Index i = k; i <= n; ++i) {
            const double t = std::fabs(piv(i) * a(i, k));
            if (t > best) {
                best = t;
                l = i;
            }
        }
        if (l != k) {
            det.mantissa = 0.0 - det.mantissa;
            a.swap_rows(k, l, 1, k);
            piv(l) = piv(k);
        }
        piv(k) = static_cast<double>(l);
        // A zero or non-finite pivot (a zero one passed by a tolerance of 0 or less, an
        // infinite one) has no place in the pair: singular as well. A failed step leaves
        // the mantissa times this pivot beside the exponent of the step before.
        DeterminantPair product = det;
        if (singularity_factor * tol > best || !multiply_by_pivot(product, a(k, k))) {
            det.mantissa = a(k, k) * det.mantissa;
            for (Index j = k + 1; j <= n; ++j) apply_interchanges(a.column(j), pivots, k);
            return LuOutcome::singular;
        }
        det = product;
        if (k < n) {
            double* next = a.column(k + 1);
            apply_interchanges(next, pivots, k);
            const int formed = static_cast<int>(k), below = static_cast<int>(n - k);
            module::dtrsv(module::lower, module::plain, module::stored_diagonal, &formed, data, lda,
                          next, &module::unit_increment);
            module::dgemv(module::plain, &below, &formed, &module::minus_one, a.address(k + 1, 1),
                          lda, next, &module::unit_increment, &module::one, a.address(k + 1, k + 1),
                          &module::unit_increment);
        }
    }
    return LuOutcome::factorized;
}

// The row that a pivot record entry names: the integer part of the entry + 0.5. An entry
// that names no row of the matrix (as the scale factors that a failed factorization
// leaves in the record) gives nothing.
std::optional<Index> recorded_row(double entry, int n) {
    const double rounded = entry + 0.5;
    if (!(rounded >= 1.0 && rounded < static_cast<double>(n) + 1.0)) return std::nullopt;
    return static_cast<Index>(rounded);
}

}  // namespace
}  // namespace vlx::linalg

using namespace vlx;
using namespace vlx::linalg;

void vlx_F03AFF_(const int* n, const double* tol, double* a, const int* lda, double* dmant,
                 int* iexp, double* piv, int* ifail) {
    *dmant = 1.0;
    *iexp = 0;
    *ifail = 1;
    if (*n < 0 || !leading_dimension_fits(*lda, *n)) {
        *ifail = 2;
        return;
    }
    DeterminantPair det;
    const LuOutcome outcome = crout_factorize(*n, *tol, a, lda, VectorView<double>(piv), det);
    *dmant = det.mantissa;
    *iexp = det.exponent;
    *ifail = outcome == LuOutcome::factorized ? 0 : 1;
}

void vlx_F03AAF_(double* a, const int* lda, const int* n, double* det, double* piv, int* ifail) {
    const double tol = X02AJF();
    double mantissa = 1.0;
    int exponent = 0;
    vlx_F03AFF_(n, &tol, a, lda, &mantissa, &exponent, piv, ifail);
    *det = determinant_value(mantissa, exponent);
}

// No failure indicator: arguments under which the arrays cannot be addressed (a leading
// dimension below the order) leave B as it is.
void vlx_F04AJF_(const int* n, const int* nrhs, const double* a, const int* lda,
                 const double* piv, double* b, const int* ldb) {
    const int order = *n, columns = *nrhs;
    if (order < 1 || columns < 1 || *lda < order || *ldb < order) return;
    const MatrixView<double> rhs(b, *ldb);
    const VectorView<const double> pivots(piv);
    for (Index i = 1; i <= order; ++i) {
        const std::optional<Index> p = recorded_row(pivots(i), order);
        if (p && *p != i) rhs.swap_rows(i, *p, 1, columns);
    }
    for (Index j = 1; j <= columns; ++j) {
        module::dtrsv(module::lower, module::plain, module::stored_diagonal, n, a, lda,
                      rhs.column(j), &module::unit_increment);
        module::dtrsv(module::upper, module::plain, module::unit_diagonal, n, a, lda,
                      rhs.column(j), &module::unit_increment);
    }
}

void vlx_F04AJF(const int* n, const int* nrhs, const double* a, const int* lda, const double* piv,
                double* b, const int* ldb) {
    vlx_F04AJF_(n, nrhs, a, lda, piv, b, ldb);
}
