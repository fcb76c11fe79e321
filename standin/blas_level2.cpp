// The Level 2 BLAS routines DGEMV and DTRSV with the standard's meaning, on Eigen's
// vectorised kernels: every option letter (upper or lower case), any increment (a
// negative one runs the vector from its far end), and the standard's argument checks.
// A rejected call changes nothing and writes one line naming the argument to the error
// unit. Vectors with an increment other than 1 are gathered into contiguous storage
// for the product and scattered back.
#include <Eigen/Dense>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "standin/standin.h"

namespace {

using Index = std::ptrdiff_t;
using ConstMatrix = Eigen::Map<const Eigen::MatrixXd, Eigen::Unaligned, Eigen::OuterStride<>>;
using Vector = Eigen::Map<Eigen::VectorXd>;
using ConstVector = Eigen::Map<const Eigen::VectorXd>;

char option(const standin::Call& call, int place, int length_place) {
    const std::string text = call.text(place, length_place);
    return text.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
}

void reject(const standin::Call& call, int argument) {
    standin::write_record(standin::error_unit(), std::string(" ** ") + call.name() + ": argument " +
                                                     std::to_string(argument) + " is not valid");
}

// A strided vector of the standard: element k (from 0) of x with increment inc is
// x[k * inc] for inc > 0 and x[(length - 1 - k) * -inc] for inc < 0.
class StridedVector {
public:
    StridedVector(double* x, Index length, Index increment)
        : x_(x), length_(length), increment_(increment) {
        if (increment_ == 1) return;
        copy_.resize(static_cast<size_t>(length_));
        for (Index k = 0; k < length_; ++k) copy_[static_cast<size_t>(k)] = x_[offset(k)];
    }
    double* data() { return increment_ == 1 ? x_ : copy_.data(); }
    // Writes a gathered copy back into the caller's vector.
    void scatter() {
        if (increment_ == 1) return;
        for (Index k = 0; k < length_; ++k) x_[offset(k)] = copy_[static_cast<size_t>(k)];
    }

private:
    Index offset(Index k) const {
        return increment_ > 0 ? k * increment_ : (length_ - 1 - k) * -increment_;
    }
    double* x_;
    Index length_, increment_;
    std::vector<double> copy_;
};

// Solves with the triangle of a: Plain names it as stored, Transposed as seen through
// the transpose (a lower triangle becomes an upper one).
template <int Plain, int Transposed>
void solve_triangle(const ConstMatrix& a, bool transposed, double* x) {
    Vector v(x, a.rows());
    if (transposed)
        a.transpose().template triangularView<Transposed>().solveInPlace(v);
    else
        a.template triangularView<Plain>().solveInPlace(v);
}

}  // namespace

// DGEMV(trans, m, n, alpha, a, lda, x, incx, beta, y, incy, length of trans):
// y := alpha op(A) x + beta y, op(A) = A or its transpose, A m x n.
STANDIN_ROUTINE(DGEMV) {
    const char trans = option(call, 1, 12);
    const Index m = call.integer(2), n = call.integer(3);
    const double alpha = call.real(4), beta = call.real(9);
    const Index lda = call.integer(6), incx = call.integer(8), incy = call.integer(11);
    int bad = 0;
    if (trans != 'N' && trans != 'T' && trans != 'C') bad = 1;
    else if (m < 0) bad = 2;
    else if (n < 0) bad = 3;
    else if (lda < std::max<Index>(1, m)) bad = 6;
    else if (incx == 0) bad = 8;
    else if (incy == 0) bad = 11;
    if (bad != 0) return reject(call, bad);
    if (m == 0 || n == 0 || (alpha == 0.0 && beta == 1.0)) return;

    const bool plain = trans == 'N';
    const Index length_x = plain ? n : m, length_y = plain ? m : n;
    StridedVector y(call.at<double>(10), length_y, incy);
    Vector yv(y.data(), length_y);
    if (beta == 0.0)
        yv.setZero();
    else if (beta != 1.0)
        yv *= beta;
    if (alpha != 0.0) {
        StridedVector x(call.at<double>(7), length_x, incx);
        const ConstVector xv(x.data(), length_x);
        const ConstMatrix a(call.at<const double>(5), m, n, Eigen::OuterStride<>(lda));
        if (plain)
            yv.noalias() += alpha * (a * xv);
        else
            yv.noalias() += alpha * (a.transpose() * xv);
    }
    y.scatter();
}

// DTRSV(uplo, trans, diag, n, a, lda, x, incx, three lengths): x := op(T)^-1 x for the
// upper or lower triangle T of A, with its stored diagonal or a unit one.
STANDIN_ROUTINE(DTRSV) {
    const char uplo = option(call, 1, 9), trans = option(call, 2, 10), diag = option(call, 3, 11);
    const Index n = call.integer(4), lda = call.integer(6), incx = call.integer(8);
    int bad = 0;
    if (uplo != 'U' && uplo != 'L') bad = 1;
    else if (trans != 'N' && trans != 'T' && trans != 'C') bad = 2;
    else if (diag != 'U' && diag != 'N') bad = 3;
    else if (n < 0) bad = 4;
    else if (lda < std::max<Index>(1, n)) bad = 6;
    else if (incx == 0) bad = 8;
    if (bad != 0) return reject(call, bad);
    if (n == 0) return;

    StridedVector x(call.at<double>(7), n, incx);
    const ConstMatrix a(call.at<const double>(5), n, n, Eigen::OuterStride<>(lda));
    const bool transposed = trans != 'N', unit = diag == 'U';
    if (uplo == 'L' && unit)
        solve_triangle<Eigen::UnitLower, Eigen::UnitUpper>(a, transposed, x.data());
    else if (uplo == 'L')
        solve_triangle<Eigen::Lower, Eigen::Upper>(a, transposed, x.data());
    else if (unit)
        solve_triangle<Eigen::UnitUpper, Eigen::UnitLower>(a, transposed, x.data());
    else
        solve_triangle<Eigen::Upper, Eigen::Lower>(a, transposed, x.data());
    x.scatter();
}
