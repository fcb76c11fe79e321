// The module's real eigenvalue routines, on Eigen. Each does the job of the LAPACK routine
// of the same purpose and, where nothing more is known of the module's routine, takes that
// routine's arguments, checks and codes:
//
// routine (LAPACK)  arguments                                       argument codes
// F08FAF (DSYEV)    JOBZ UPLO N A LDA W WORK LWORK INFO               -1 -2 -3 -5 -8
// F08NAF (DGEEV)    JOBVL JOBVR N A LDA WR WI VL LDVL VR LDVR         -1 -2 -3 -5 -9 -11 -13
//                   WORK LWORK INFO
// F08SAF (DSYGV)    ITYPE JOBZ UPLO N A LDA B LDB W WORK LWORK INFO   -1 -2 -3 -4 -6 -8 -11
//
// - Characters: only the first counts, in either case; each has its length behind INFO.
// - Leading dimensions at least max(1, N); VL and VR at least 1 when not wanted.
// - Work length at least max(1, 3N - 1) (F08FAF, F08SAF), max(1, 3N) for F08NAF without
//   vectors and max(1, 4N) with vectors. LWORK = -1 asks only for the length, returned in
//   WORK(1) as on every successful exit; this stand-in needs no more than that least length.
// - N = 0 returns at once with INFO = 0.
// - INFO > 0, failed convergence: F08FAF and F08SAF report max(1, N - 1) (no off-diagonal
//   element of the tridiagonal form is known to have converged), F08NAF reports N (no
//   eigenvalue is known to have converged). A matrix with an infinite or NaN element that
//   the routine reads fails in this way at once.
// - F08SAF with a B that is not positive definite: INFO = N + i, i the order of the first
//   leading minor that is not; B is then left as it was.
// - Results: eigenvalues in ascending order (F08FAF, F08SAF); for F08NAF in the order of the
//   real Schur form, a complex pair in consecutive places with the positive imaginary part
//   first. Eigenvectors: F08FAF orthonormal columns in A; F08SAF with Z^T B Z = I (types 1
//   and 2) or Z^T B^-1 Z = I (type 3) in A, and the Cholesky factor in B's triangle UPLO;
//   F08NAF each vector of Euclidean norm 1 with its largest component real, packed as a
//   real eigenvalue's vector in its column and a complex pair's real and imaginary parts of
//   the first member's vector in two consecutive columns, left vectors u with
//   u^H A = lambda u^H in VL in the same way.
// - Without vectors the matrix A is left as it was (LAPACK leaves its triangle undefined).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <complex>
#include <string>

#include <Eigen/Dense>

#include "maths/maths.h"
#include "standin/standin.h"

namespace {

using Matrix = Eigen::MatrixXd;
using Length = long long;  // work lengths, formed without overflow for any 32-bit order
using Stride = Eigen::OuterStride<>;
using MatrixView = Eigen::Map<Matrix, 0, Stride>;

char option(const standin::Call& call, int place, int length_place) {
    const std::string text = call.text(place, length_place);
    return text.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
}

bool yes_or_no(char c) { return c == 'V' || c == 'N'; }
bool triangle(char c) { return c == 'U' || c == 'L'; }

MatrixView view(const standin::Call& call, int place, int n, int ld) {
    return MatrixView(call.at<double>(place), n, n, Stride(ld));
}

// The symmetric matrix whose triangle `uplo` is stored in x; false if that triangle holds
// an infinity or a NaN.
bool symmetric_from(const MatrixView& x, char uplo, Matrix& full) {
    const Eigen::Index n = x.rows();
    full.resize(n, n);
    for (Eigen::Index j = 0; j < n; ++j)
        for (Eigen::Index i = 0; i < n; ++i) {
            const bool stored = uplo == 'L' ? i >= j : i <= j;
            full(i, j) = stored ? x(i, j) : x(j, i);
        }
    return full.allFinite();
}

// Lower Cholesky factor of a symmetric s; 0 on success, else the order of the first leading
// minor that is not positive definite (a NaN counts as not positive).
int cholesky(const Matrix& s, Matrix& l) {
    const Eigen::Index n = s.rows();
    l = Matrix::Zero(n, n);
    for (Eigen::Index j = 0; j < n; ++j) {
        const double d = s(j, j) - l.row(j).head(j).squaredNorm();
        if (!(d > 0) || !std::isfinite(d)) return static_cast<int>(j + 1);
        l(j, j) = std::sqrt(d);
        for (Eigen::Index i = j + 1; i < n; ++i)
            l(i, j) = (s(i, j) - l.row(i).head(j).dot(l.row(j).head(j))) / l(j, j);
    }
    return 0;
}

int convergence_failure_symmetric(int n) { return std::max(1, n - 1); }

// F08FAF(JOBZ, UPLO, N, A, LDA, W, WORK, LWORK, INFO, lengths): symmetric eigenproblem.
void symmetric_eigenproblem(standin::Call& call) {
    const char jobz = option(call, 1, 10), uplo = option(call, 2, 11);
    const int n = call.integer(3), lda = call.integer(5), lwork = call.integer(8);
    const Length least_work = std::max<Length>(1, 3 * Length{n} - 1);
    if (!yes_or_no(jobz)) return call.fail(-1, "JOBZ is neither N nor V");
    if (!triangle(uplo)) return call.fail(-2, "UPLO is neither U nor L");
    if (n < 0) return call.fail(-3, "N < 0");
    if (lda < std::max(1, n)) return call.fail(-5, "LDA < max(1, N)");
    if (lwork < least_work && lwork != -1) return call.fail(-8, "LWORK too small");
    double* work = call.at<double>(7);
    work[0] = static_cast<double>(least_work);
    if (lwork == -1 || n == 0) return call.succeed();

    MatrixView a = view(call, 4, n, lda);
    Matrix full;
    if (!symmetric_from(a, uplo, full))
        return call.fail(convergence_failure_symmetric(n), "no convergence");
    const Eigen::SelfAdjointEigenSolver<Matrix> solver(
        full, jobz == 'V' ? Eigen::ComputeEigenvectors : Eigen::EigenvaluesOnly);
    if (solver.info() != Eigen::Success)
        return call.fail(convergence_failure_symmetric(n), "no convergence");
    Eigen::Map<Eigen::VectorXd>(call.at<double>(6), n) = solver.eigenvalues();
    if (jobz == 'V') a = solver.eigenvectors();
    call.succeed();
}

// Norm 1 and, for a complex vector x + i y, its largest component made real.
void normalise_real(Eigen::Ref<Eigen::VectorXd> x) { x /= x.norm(); }

void normalise_complex(Eigen::Ref<Eigen::VectorXd> x, Eigen::Ref<Eigen::VectorXd> y) {
    const double norm = vlx::maths::hypot(x.norm(), y.norm());
    Eigen::Index largest = 0;
    (x.array().square() + y.array().square()).maxCoeff(&largest);
    const std::complex<double> phase = std::polar(1.0, -std::arg(std::complex<double>(
                                                           x(largest), y(largest))));
    for (Eigen::Index j = 0; j < x.size(); ++j) {
        const std::complex<double> v = std::complex<double>(x(j), y(j)) * phase / norm;
        x(j) = v.real();
        y(j) = v.imag();
    }
    y(largest) = 0.0;
}

// Eigen's real pseudo-eigenvectors hold the packed layout already: column i for a real
// eigenvalue, columns i and i+1 for the real and imaginary parts of a pair's first member.
void normalise_packed(Matrix& packed, const Eigen::VectorXd& wi) {
    const Eigen::Index n = packed.cols();
    for (Eigen::Index i = 0; i < n; ++i) {
        if (wi(i) != 0.0 && i + 1 < n) {
            normalise_complex(packed.col(i), packed.col(i + 1));
            ++i;
        } else {
            normalise_real(packed.col(i));
        }
    }
}

// F08NAF(JOBVL, JOBVR, N, A, LDA, WR, WI, VL, LDVL, VR, LDVR, WORK, LWORK, INFO, lengths):
// general eigenproblem.
void general_eigenproblem(standin::Call& call) {
    const char jobvl = option(call, 1, 15), jobvr = option(call, 2, 16);
    const int n = call.integer(3), lda = call.integer(5), ldvl = call.integer(9),
              ldvr = call.integer(11), lwork = call.integer(13);
    const bool left = jobvl == 'V', right = jobvr == 'V';
    const Length least_work = std::max<Length>(1, (left || right ? 4 : 3) * Length{n});
    if (!yes_or_no(jobvl)) return call.fail(-1, "JOBVL is neither N nor V");
    if (!yes_or_no(jobvr)) return call.fail(-2, "JOBVR is neither N nor V");
    if (n < 0) return call.fail(-3, "N < 0");
    if (lda < std::max(1, n)) return call.fail(-5, "LDA < max(1, N)");
    if (ldvl < 1 || (left && ldvl < n)) return call.fail(-9, "LDVL too small");
    if (ldvr < 1 || (right && ldvr < n)) return call.fail(-11, "LDVR too small");
    if (lwork < least_work && lwork != -1) return call.fail(-13, "LWORK too small");
    double* work = call.at<double>(12);
    work[0] = static_cast<double>(least_work);
    if (lwork == -1 || n == 0) return call.succeed();

    const Matrix a = view(call, 4, n, lda);
    if (!a.allFinite()) return call.fail(n, "no convergence");
    const Eigen::EigenSolver<Matrix> solver(a, left || right);
    if (solver.info() != Eigen::Success) return call.fail(n, "no convergence");
    const Eigen::VectorXd wr = solver.eigenvalues().real(), wi = solver.eigenvalues().imag();
    Eigen::Map<Eigen::VectorXd>(call.at<double>(6), n) = wr;
    Eigen::Map<Eigen::VectorXd>(call.at<double>(7), n) = wi;
    if (left || right) {
        Matrix packed = solver.pseudoEigenvectors();
        if (left) {
            // With A P = P D (D real block diagonal), the rows of P^-1 W satisfy W A = D W:
            // a real eigenvalue's row is its left vector, and for a pair in places i, i+1
            // the first member's left vector is row i + i * row i+1.
            Matrix rows = packed.fullPivLu().inverse();
            Matrix packed_left = rows.transpose();
            normalise_packed(packed_left, wi);
            view(call, 8, n, ldvl) = packed_left;
        }
        if (right) {
            normalise_packed(packed, wi);
            view(call, 10, n, ldvr) = packed;
        }
    }
    call.succeed();
}

// F08SAF(ITYPE, JOBZ, UPLO, N, A, LDA, B, LDB, W, WORK, LWORK, INFO, lengths): the
// generalized symmetric-definite eigenproblem of type 1 (A x = lambda B x), 2 (A B x =
// lambda x) or 3 (B A x = lambda x), through the Cholesky factor B = L L^T.
void generalized_eigenproblem(standin::Call& call) {
    const int itype = call.integer(1);
    const char jobz = option(call, 2, 13), uplo = option(call, 3, 14);
    const int n = call.integer(4), lda = call.integer(6), ldb = call.integer(8),
              lwork = call.integer(11);
    const Length least_work = std::max<Length>(1, 3 * Length{n} - 1);
    if (itype < 1 || itype > 3) return call.fail(-1, "ITYPE is not 1, 2 or 3");
    if (!yes_or_no(jobz)) return call.fail(-2, "JOBZ is neither N nor V");
    if (!triangle(uplo)) return call.fail(-3, "UPLO is neither U nor L");
    if (n < 0) return call.fail(-4, "N < 0");
    if (lda < std::max(1, n)) return call.fail(-6, "LDA < max(1, N)");
    if (ldb < std::max(1, n)) return call.fail(-8, "LDB < max(1, N)");
    if (lwork < least_work && lwork != -1) return call.fail(-11, "LWORK too small");
    double* work = call.at<double>(10);
    work[0] = static_cast<double>(least_work);
    if (lwork == -1 || n == 0) return call.succeed();

    MatrixView a = view(call, 5, n, lda), b = view(call, 7, n, ldb);
    Matrix sa, sb, l;
    symmetric_from(b, uplo, sb);
    if (const int minor = cholesky(sb, l); minor != 0)
        return call.fail(n + minor, "B is not positive definite");
    if (!symmetric_from(a, uplo, sa))
        return call.fail(convergence_failure_symmetric(n), "no convergence");
    const auto lower = l.triangularView<Eigen::Lower>();
    Matrix c;
    if (itype == 1) {
        const Matrix half = lower.solve(sa);                  // L^-1 A
        c = lower.solve(half.transpose()).transpose();        // L^-1 A L^-T
    } else {
        c = l.transpose() * sa * l;                           // L^T A L
    }
    const Eigen::SelfAdjointEigenSolver<Matrix> solver(
        c, jobz == 'V' ? Eigen::ComputeEigenvectors : Eigen::EigenvaluesOnly);
    if (solver.info() != Eigen::Success)
        return call.fail(convergence_failure_symmetric(n), "no convergence");
    Eigen::Map<Eigen::VectorXd>(call.at<double>(9), n) = solver.eigenvalues();
    if (jobz == 'V') {
        if (itype == 3)
            a = l * solver.eigenvectors();                                   // x = L y
        else
            a = l.transpose().triangularView<Eigen::Upper>().solve(solver.eigenvectors());
    }
    for (Eigen::Index j = 0; j < n; ++j)
        for (Eigen::Index i = 0; i < n; ++i) {
            if (uplo == 'L' && i >= j) b(i, j) = l(i, j);
            if (uplo == 'U' && i <= j) b(i, j) = l(j, i);
        }
    call.succeed();
}

}  // namespace

STANDIN_ROUTINE(F08FAF) { symmetric_eigenproblem(call); }
STANDIN_ROUTINE(F08NAF) { general_eigenproblem(call); }
STANDIN_ROUTINE(F08SAF) { generalized_eigenproblem(call); }
