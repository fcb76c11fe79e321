// Iterative refinement of the solution of A X = B with the Cholesky factor: F04AFF$.
// Each iteration solves for the corrections with F04AGF$, adds them, and forms the new
// residuals B - A X from the matrix as supplied (the upper triangle and the diagonal),
// each element by two inner products of the module's X03AAF in additional precision.
#include <cmath>
#include <cstdint>

#include "linalg/column_major.h"
#include "linalg/factorizations.h"
#include "linalg/factorizations_module.h"

namespace vlx::linalg {
namespace {

// A column has converged when its largest correction is at most this many tolerances
// times its largest solution component.
constexpr double convergence_factor = 2.0;
// From the second solve on, the largest relative correction must shrink by this factor.
constexpr double required_shrinkage = 0.5;
// The largest relative correction starts at 1 and at least halves at every later solve,
// so any tolerance above about 1e-19 ends the iteration well before this many solves.
// A tolerance that can never be met (negative, not a number) with corrections that have
// become exactly zero would shrink nothing yet fail no test: this bound ends it.
constexpr int max_refinement_solves = 64;

enum class RefinementOutcome { converged, not_converged };

struct Refinement {
    int n;
    int nrhs;
    double* a;
    const int* lda;
    double* rdiag;
    const double* b;
    const int* ldb;
    double tol;
    double* x;
    const int* ldx;
    double* r;
    const int* ldr;
};

// The residual B(i,j) - (A X)(i,j) from the upper triangle: the column of A above the
// diagonal against X(1:i-1,j), then the row of A from the diagonal on against X(i:n,j).
double residual(const Refinement& p, Index i, Index j, int* local_ifail) {
    const MatrixView<const double> a(p.a, *p.lda), b(p.b, *p.ldb), x(p.x, *p.ldx);
    const std::int64_t n = p.n, rows_left = n - i + 1;
    const std::int64_t available_a = rows_left * *p.lda;
    const std::int64_t available_x = (std::int64_t{p.nrhs} - j + 1) * *p.ldx;
    double sum = 0.0, carry = 0.0;
    const module::InnerProduct above{a.address(1, i), saturated_integer(available_a),
                                     x.address(1, j), saturated_integer(available_x),
                                     static_cast<int>(i - 1), 1, 1, -b(i, j), 0.0};
    module::x03aaf(above, &sum, &carry, local_ifail);
    const module::InnerProduct along{a.address(i, i), saturated_integer(available_a - i + 1),
                                     x.address(i, j), saturated_integer(available_x - i + 1),
                                     static_cast<int>(rows_left), *p.lda, 1, sum, carry};
    module::x03aaf(along, &sum, &carry, local_ifail);
    return -sum;
}

RefinementOutcome refine(const Refinement& p, int& iter) {
    const MatrixView<const double> b(p.b, *p.ldb);
    const MatrixView<double> x(p.x, *p.ldx), r(p.r, *p.ldr);
    for (Index j = 1; j <= p.nrhs; ++j)
        for (Index i = 1; i <= p.n; ++i) {
            x(i, j) = 0.0;
            r(i, j) = b(i, j);
        }
    iter = 0;
    double previous_ratio = 0.0;
    for (;;) {
        vlx_F04AGF_(&p.n, &p.nrhs, p.a, p.lda, p.rdiag, p.r, p.ldr, p.r, p.ldr);
        ++iter;
        bool not_converged = false;
        double ratio = 0.0;
        for (Index j = 1; j <= p.nrhs; ++j)
            for (Index i = 1; i <= p.n; ++i) x(i, j) = r(i, j) + x(i, j);
        int local_ifail = 0;  // never examined
        // A NaN passes none of the tests below (an infinity in B or in A X gives NaNs
        // at the next solve), so a solution or residual that is not finite would count
        // as converged: it ends the refinement as a failure instead.
        bool all_finite = true;
        for (Index j = 1; j <= p.nrhs; ++j) {
            double xmax = 0.0, dmax = 0.0;
            for (Index i = 1; i <= p.n; ++i) {
                if (std::fabs(x(i, j)) > xmax) xmax = std::fabs(x(i, j));
                if (std::fabs(r(i, j)) > dmax) dmax = std::fabs(r(i, j));  // still the correction
                r(i, j) = residual(p, i, j, &local_ifail);
                all_finite = all_finite && std::isfinite(x(i, j)) && std::isfinite(r(i, j));
            }
            if (!(xmax * ratio >= dmax)) ratio = dmax / xmax;
            if (!(p.tol * xmax * convergence_factor >= dmax)) not_converged = true;
        }
        if (!all_finite) return RefinementOutcome::not_converged;
        if (!(previous_ratio * required_shrinkage >= ratio) && iter != 1)
            return RefinementOutcome::not_converged;
        previous_ratio = ratio;
        if (!not_converged) return RefinementOutcome::converged;
        if (iter >= max_refinement_solves) return RefinementOutcome::not_converged;
    }
}

}  // namespace
}  // namespace vlx::linalg

using namespace vlx;
using namespace vlx::linalg;

// Leading dimensions below the order, under which the arrays cannot be addressed, give
// IFAIL = 2 with nothing else written but ITER = 0.
void vlx_F04AFF_(const int* n, const int* nrhs, double* a, const int* lda, double* rdiag,
                 const double* b, const int* ldb, const double* tol, double* x, const int* ldx,
                 double* r, const int* ldr, int* iter, int* ifail) {
    *ifail = 0;
    const int order = *n, columns = *nrhs;
    if (order >= 1 &&
        (*lda < order || (columns >= 1 && (*ldb < order || *ldx < order || *ldr < order)))) {
        *iter = 0;
        *ifail = 2;
        return;
    }
    const Refinement problem{order, columns, a, lda, rdiag, b, ldb, *tol, x, ldx, r, ldr};
    int solves = 0;
    const RefinementOutcome outcome = refine(problem, solves);
    *iter = solves;
    *ifail = outcome == RefinementOutcome::converged ? 0 : 1;
}
