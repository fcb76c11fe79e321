// The eigenvalue and inverse adapters through their exported names: what they hand the
// module (read back from the stand-in's call log), what they return, and the eigenpairs and
// inverses that come back from the stand-in's real routines, checked against their defining
// equations and against closed forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "host_library.h"
#include "support/standin_log.h"

namespace {

using Length = std::int64_t;
using F02AAF = void(double*, const int*, const int*, double*, double*, int*);
using F02AFF = void(double*, const int*, const int*, double*, double*, int*, int*);
using F02EBF = void(const char*, const int*, double*, const int*, double*, double*, double*,
                    const int*, double*, const int*, double*, const int*, int*, Length);
using F02FDF = void(const int*, const char*, const char*, const int*, double*, const int*,
                    double*, const int*, double*, double*, const int*, int*, Length, Length);
using F01ACF = void(const int*, double*, double*, const int*, double*, const int*, double*, int*,
                    int*);
using Complex = std::complex<double>;

constexpr double eps = 2.220446049250313e-16;
constexpr int work_array_unavailable = -999;

// A column-major matrix with a leading dimension, counting from 0.
struct Matrix {
    int rows, columns, ld;
    std::vector<double> data;
    Matrix(int rows_, int columns_, int ld_, double fill = 0.0)
        : rows(rows_), columns(columns_), ld(ld_), data(static_cast<size_t>(ld_) * columns_, fill) {}
    double& operator()(int i, int j) { return data[i + static_cast<size_t>(j) * ld]; }
    double operator()(int i, int j) const { return data[i + static_cast<size_t>(j) * ld]; }
    double norm() const {
        double sum = 0;
        for (int j = 0; j < columns; ++j)
            for (int i = 0; i < rows; ++i) sum += (*this)(i, j) * (*this)(i, j);
        return std::sqrt(sum);
    }
};

Matrix random_matrix(int n, int ld, std::mt19937_64& random, bool symmetric) {
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    Matrix a(n, n, ld, 1e30);  // rows past n are never read
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) a(i, j) = symmetric && i < j ? a(j, i) : value(random);
    return a;
}

// B = M M^T + n I: symmetric positive definite.
Matrix random_positive_definite(int n, int ld, std::mt19937_64& random) {
    const Matrix m = random_matrix(n, n, random, false);
    Matrix b(n, n, ld, 1e30);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            double sum = i == j ? n : 0.0;
            for (int p = 0; p < n; ++p) sum += m(i, p) * m(j, p);
            b(i, j) = sum;
        }
    return b;
}

Matrix product(const Matrix& x, const Matrix& y) {
    Matrix z(x.rows, y.columns, x.rows);
    for (int j = 0; j < y.columns; ++j)
        for (int i = 0; i < x.rows; ++i) {
            double sum = 0;
            for (int p = 0; p < x.columns; ++p) sum += x(i, p) * y(p, j);
            z(i, j) = sum;
        }
    return z;
}

std::vector<Complex> times(const Matrix& a, const std::vector<Complex>& v) {
    std::vector<Complex> result(a.rows);
    for (int i = 0; i < a.rows; ++i)
        for (int j = 0; j < a.columns; ++j) result[i] += a(i, j) * v[j];
    return result;
}

double norm(const std::vector<Complex>& v) {
    double sum = 0;
    for (const Complex& x : v) sum += std::norm(x);
    return std::sqrt(sum);
}

class EigenAdapters : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        library_ = new host::Library(host::library_file);
        // The first GETIFA of the process prepares the message file through the module's
        // X04 routines; get it done, so that no case's log holds those calls.
        int ifail = 0;
        library_->routine<void(int*)>("GETIFA")(&ifail);
    }
    static void TearDownTestSuite() { delete library_; }
    void SetUp() override { log_.clear(); }
    void TearDown() override { log_.clear_scripts(); }

    template <class F>
    static F* routine(const char* name) {
        return library_->routine<F>(name);
    }
    static inline host::Library* library_ = nullptr;
    test::StandinLog log_;
};

// --- The worked case and the eigenpairs ------------------------------------------------

// A v = lambda v for every pair that F02EBF$ returns, with v = VR(:,i) + i VI(:,i); the pair
// layout of VR and VI; and rows of VR and VI past N left as they were.
void expect_eigenpairs(const Matrix& a, const std::vector<double>& wr,
                       const std::vector<double>& wi, const Matrix& vr, const Matrix& vi,
                       const std::string& name) {
    const int n = a.rows;
    const double tolerance = 16 * n * eps * std::max(a.norm(), 1e-300);
    for (int i = 0; i < n; ++i) {
        std::vector<Complex> v(n);
        for (int j = 0; j < n; ++j) v[j] = Complex(vr(j, i), vi(j, i));
        const Complex lambda(wr[i], wi[i]);
        std::vector<Complex> residual = times(a, v);
        for (int j = 0; j < n; ++j) residual[j] -= lambda * v[j];
        EXPECT_LE(norm(residual), tolerance * norm(v)) << name << ": pair " << i + 1;
        EXPECT_NEAR(norm(v), 1.0, 8 * n * eps) << name << ": pair " << i + 1;
        if (wi[i] == 0) {
            for (int j = 0; j < n; ++j) EXPECT_EQ(vi(j, i), 0.0) << name;
        }
        if (wi[i] > 0) {
            ASSERT_LT(i + 1, n) << name;
            EXPECT_EQ(wr[i + 1], wr[i]) << name;
            EXPECT_EQ(wi[i + 1], -wi[i]) << name;
            for (int j = 0; j < n; ++j) {
                EXPECT_EQ(vr(j, i + 1), vr(j, i)) << name;
                EXPECT_EQ(vi(j, i + 1), -vi(j, i)) << name;
            }
        }
        for (int j = n; j < vr.ld; ++j) EXPECT_EQ(vr(j, i), -5.0) << name;
        for (int j = n; j < vi.ld; ++j) EXPECT_EQ(vi(j, i), -5.0) << name;
    }
}

TEST_F(EigenAdapters, RotationMatrixHasEigenvaluesPlusAndMinusI) {
    auto* f02ebf = routine<F02EBF>("F02EBF$");
    const int n = 2, ld = 2, lwork = 1;
    Matrix a(2, 2, 2);
    a(0, 1) = -1.0;
    a(1, 0) = 1.0;
    const Matrix original = a;
    std::vector<double> wr(2, 9.0), wi(2, 9.0), work(3, 9.0);
    Matrix vr(2, 2, 2, -5.0), vi(2, 2, 2, -5.0);
    int ifail = 0;
    f02ebf("V", &n, a.data.data(), &ld, wr.data(), wi.data(), vr.data.data(), &ld, vi.data.data(),
           &ld, work.data(), &lwork, &ifail, 1);
    EXPECT_EQ(ifail, 0);
    EXPECT_EQ(work[0], 0.0);
    EXPECT_EQ(work[1], 9.0);
    EXPECT_EQ(wr, (std::vector<double>{0.0, 0.0}));
    EXPECT_NEAR(wi[0], 1.0, 4 * eps);
    EXPECT_EQ(wi[1], -wi[0]);
    // Two equal columns in VR, two opposite ones in VI.
    EXPECT_EQ(vr(0, 1), vr(0, 0));
    EXPECT_EQ(vr(1, 1), vr(1, 0));
    EXPECT_EQ(vi(0, 1), -vi(0, 0));
    EXPECT_EQ(vi(1, 1), -vi(1, 0));
    expect_eigenpairs(original, wr, wi, vr, vi, "rotation");
}

TEST_F(EigenAdapters, GeneralEigenpairsSatisfyTheirEquation) {
    auto* f02ebf = routine<F02EBF>("F02EBF$");
    struct Case {
        int n, lda, ldv;
        const char* job;
    };
    std::mt19937_64 random(11);
    for (const Case& test : {Case{1, 1, 1, "V"}, Case{3, 5, 4, "V"}, Case{8, 8, 8, "v"},
                             Case{25, 27, 26, "Vectors"}}) {
        const std::string name = "n = " + std::to_string(test.n) + " JOB " + test.job;
        Matrix a = random_matrix(test.n, test.lda, random, false);
        const Matrix original = a;
        std::vector<double> wr(test.n), wi(test.n), work(1);
        Matrix vr(test.n, test.n, test.ldv, -5.0), vi(test.n, test.n, test.ldv, -5.0);
        int ifail = 1, lwork = 0;
        f02ebf(test.job, &test.n, a.data.data(), &test.lda, wr.data(), wi.data(), vr.data.data(),
               &test.ldv, vi.data.data(), &test.ldv, work.data(), &lwork, &ifail, 7);
        ASSERT_EQ(ifail, 0) << name;
        expect_eigenpairs(original, wr, wi, vr, vi, name);
        if (test.n == 25) {
            EXPECT_TRUE(std::any_of(wi.begin(), wi.end(), [](double x) { return x > 0; }))
                << "a random matrix of order 25 with no complex pair tests less than meant";
        }
    }
}

// Without vectors, VR and VI are not touched, so one-element arrays with leading dimension 1
// do; with F02AFF$ the same eigenvalues come back.
TEST_F(EigenAdapters, EigenvaluesOfTheCyclicPermutationAreTheRootsOfUnity) {
    auto* f02ebf = routine<F02EBF>("F02EBF$");
    auto* f02aff = routine<F02AFF>("F02AFF$");
    const int n = 5, one = 1;
    const double pi = std::acos(-1.0);
    Matrix cyclic(n, n, n);
    for (int j = 0; j < n; ++j) cyclic((j + 1) % n, j) = 1.0;
    for (int road = 0; road < 2; ++road) {
        Matrix a = cyclic;
        std::vector<double> wr(n), wi(n), work = {7.0};
        double vr = -5.0, vi = -5.0;
        int ifail = 3, ispare[2] = {0, 0};
        if (road == 0)
            f02ebf("N", &n, a.data.data(), &n, wr.data(), wi.data(), &vr, &one, &vi, &one,
                   work.data(), &one, &ifail, 1);
        else
            f02aff(a.data.data(), &n, &n, wr.data(), wi.data(), ispare, &ifail);
        const std::string name = road == 0 ? "F02EBF$" : "F02AFF$";
        ASSERT_EQ(ifail, 0) << name;
        EXPECT_EQ(vr, -5.0) << name;
        EXPECT_EQ(vi, -5.0) << name;
        if (road == 0) {
            EXPECT_EQ(work[0], 0.0);
        } else {
            EXPECT_EQ(ispare[0], 1);
            EXPECT_EQ(ispare[1], 0);
        }
        std::vector<double> angles;
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(std::hypot(wr[i], wi[i]), 1.0, 16 * eps) << name;
            angles.push_back(std::atan2(wi[i], wr[i]));
        }
        std::sort(angles.begin(), angles.end());
        for (int k = 0; k < n; ++k)
            EXPECT_NEAR(angles[k], 2 * pi * (k - 2) / n, 16 * eps) << name << " root " << k;
    }
}

// The second difference matrix, 2 on the diagonal and -1 beside it, has the eigenvalues
// 2 - 2 cos(k pi / (n + 1)), k = 1..n.
TEST_F(EigenAdapters, SymmetricEigenvaluesOfTheSecondDifferenceMatrix) {
    auto* f02aaf = routine<F02AAF>("F02AAF$");
    const int n = 7, lda = 9;
    const double pi = std::acos(-1.0);
    Matrix a(n, n, lda, 1e30);  // the strict upper triangle and the rows past N are not read
    for (int j = 0; j < n; ++j)
        for (int i = j; i < n; ++i) a(i, j) = i == j ? 2.0 : i == j + 1 ? -1.0 : 0.0;
    std::vector<double> w(n), spare = {0.0, 4.0};
    int ifail = 0;
    f02aaf(a.data.data(), &lda, &n, w.data(), spare.data(), &ifail);
    ASSERT_EQ(ifail, 0);
    EXPECT_EQ(spare, (std::vector<double>{1.0, 4.0}));
    for (int k = 1; k <= n; ++k)
        EXPECT_NEAR(w[k - 1], 2 - 2 * std::cos(k * pi / (n + 1)), 16 * eps) << "eigenvalue " << k;
}

TEST_F(EigenAdapters, GeneralizedEigenpairsOfEveryType) {
    auto* f02fdf = routine<F02FDF>("F02FDF$");
    std::mt19937_64 random(5);
    for (int itype = 1; itype <= 3; ++itype)
        for (const char* uplo : {"U", "L"}) {
            const int n = 6, lda = 8, ldb = 7, lwork = 64 * n;
            const std::string name = "type " + std::to_string(itype) + " UPLO " + uplo;
            Matrix a = random_matrix(n, lda, random, true), b = random_positive_definite(n, ldb, random);
            Matrix sa(n, n, n), sb(n, n, n);
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) sa(i, j) = a(i, j), sb(i, j) = b(i, j);
            std::vector<double> w(n), work(lwork);
            int ifail = 0;
            f02fdf(&itype, "V", uplo, &n, a.data.data(), &lda, b.data.data(), &ldb, w.data(),
                   work.data(), &lwork, &ifail, 1, 1);
            ASSERT_EQ(ifail, 0) << name;
            EXPECT_TRUE(std::is_sorted(w.begin(), w.end())) << name;
            Matrix z(n, n, n);
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) z(i, j) = a(i, j);
            // Type 1: A z = w B z; type 2: A B z = w z; type 3: B A z = w z.
            const Matrix left = itype == 1 ? product(sa, z)
                                : itype == 2 ? product(sa, product(sb, z))
                                             : product(sb, product(sa, z));
            const Matrix right = itype == 1 ? product(sb, z) : z;
            const double scale = sa.norm() * (itype == 1 ? 1.0 : sb.norm()) +
                                 std::abs(w[n - 1]) * (itype == 1 ? sb.norm() : 1.0);
            for (int k = 0; k < n; ++k) {
                double residual = 0, size = 0;
                for (int i = 0; i < n; ++i) {
                    residual += std::pow(left(i, k) - w[k] * right(i, k), 2);
                    size += z(i, k) * z(i, k);
                }
                EXPECT_LE(std::sqrt(residual), 64 * n * eps * scale * std::sqrt(size))
                    << name << ": pair " << k + 1;
            }
            // Z^T B Z = I for types 1 and 2; B^-1 Z = Y is orthonormal-weighted for type 3:
            // Z^T B^-1 Z = I, checked as (B^-1 Z)^T Z with B^-1 Z solved through B Y = Z.
            Matrix gram(n, n, n);
            if (itype != 3) {
                const Matrix bz = product(sb, z);
                for (int j = 0; j < n; ++j)
                    for (int i = 0; i < n; ++i)
                        for (int p = 0; p < n; ++p) gram(i, j) += z(p, i) * bz(p, j);
            } else {
                // Solve B Y = Z by Gaussian elimination (B is well conditioned here).
                Matrix m = sb, y = z;
                for (int c = 0; c < n; ++c)
                    for (int r = c + 1; r < n; ++r) {
                        const double f = m(r, c) / m(c, c);
                        for (int q = c; q < n; ++q) m(r, q) -= f * m(c, q);
                        for (int q = 0; q < n; ++q) y(r, q) -= f * y(c, q);
                    }
                for (int c = n - 1; c >= 0; --c)
                    for (int q = 0; q < n; ++q) {
                        for (int p = c + 1; p < n; ++p) y(c, q) -= m(c, p) * y(p, q);
                        y(c, q) /= m(c, c);
                    }
                for (int j = 0; j < n; ++j)
                    for (int i = 0; i < n; ++i)
                        for (int p = 0; p < n; ++p) gram(i, j) += z(p, i) * y(p, j);
            }
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i)
                    EXPECT_NEAR(gram(i, j), i == j ? 1.0 : 0.0, 256 * eps) << name;
        }
}

// The inverse of the second difference matrix of order n is min(i,j) (n+1-max(i,j)) / (n+1)
// (indices from 1).
TEST_F(EigenAdapters, InverseOfTheSecondDifferenceMatrix) {
    auto* f01acf = routine<F01ACF>("F01ACF$");
    const int n = 6, lda = 7, ldb = 8;
    Matrix a(n, n, lda, 1e30), b(n, n, ldb, -5.0);  // A's strict lower triangle is not read
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= j; ++i) a(i, j) = i == j ? 2.0 : i + 1 == j ? -1.0 : 0.0;
    const Matrix original = a;
    std::vector<double> z(n);
    double rspare = 3.0;
    int ispare = 3, ifail = 0;
    f01acf(&n, &rspare, a.data.data(), &lda, b.data.data(), &ldb, z.data(), &ispare, &ifail);
    ASSERT_EQ(ifail, 0);
    EXPECT_EQ(rspare, 0.0);
    EXPECT_EQ(ispare, 0);
    EXPECT_EQ(a.data, original.data);
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) {
            const double exact = double(std::min(i, j)) * (n + 1 - std::max(i, j)) / (n + 1);
            if (i >= j)
                EXPECT_NEAR(b(i - 1, j - 1), exact, 32 * eps) << i << "," << j;
            else
                EXPECT_EQ(b(i - 1, j - 1), -5.0) << i << "," << j;
        }
}

// --- What passes to the module ----------------------------------------------------------

std::string text_at(std::int64_t word) { return std::string(reinterpret_cast<const char*>(word), 1); }
template <class T>
std::int64_t word(const T* address) {
    return reinterpret_cast<std::int64_t>(address);
}

TEST_F(EigenAdapters, CallsHandTheModuleTheirArguments) {
    const int n = 3, ld = 4, lwork = 10, itype = 2;
    Matrix a(n, n, ld), b(n, n, ld);
    for (int i = 0; i < n; ++i) a(i, i) = b(i, i) = i + 1.0;
    std::vector<double> wr(n), wi(n), work(lwork), z(n);
    Matrix vr(n, n, ld), vi(n, n, ld);
    double spare[1], rspare;
    int ispare[1], ifail;

    ifail = 12;  // not preset: F02AAF$ hands the host's value on
    routine<F02AAF>("F02AAF$")(a.data.data(), &ld, &n, wr.data(), spare, &ifail);
    ifail = 12;
    const char job[] = "V";
    routine<F02EBF>("F02EBF$")(job, &n, a.data.data(), &ld, wr.data(), wi.data(), vr.data.data(),
                               &ld, vi.data.data(), &ld, work.data(), &lwork, &ifail, 1);
    routine<F02AFF>("F02AFF$")(a.data.data(), &ld, &n, wr.data(), wi.data(), ispare, &ifail);
    routine<F02FDF>("F02FDF$")(&itype, "V", "U", &n, a.data.data(), &ld, b.data.data(), &ld,
                               wr.data(), work.data(), &lwork, &ifail, 0, 200);
    routine<F01ACF>("F01ACF$")(&n, &rspare, a.data.data(), &ld, b.data.data(), &ld, z.data(),
                               ispare, &ifail);
    const auto calls = log_.calls();
    std::vector<std::string> routines;
    for (const auto& call : calls) routines.push_back(call.routine);
    ASSERT_EQ(routines, (std::vector<std::string>{"F08FAF", "F08NAF", "F08NAF", "F08SAF", "F01ABF"}));
    std::vector<test::LoggedCall> module_calls;
    for (const auto& call : calls)
        if (call.routine[0] == 'F') module_calls.push_back(call);

    const auto& faf = module_calls[0].words;
    ASSERT_EQ(faf.size(), 11u);
    EXPECT_EQ(text_at(faf[0]), "N");
    EXPECT_EQ(text_at(faf[1]), "L");
    EXPECT_EQ(faf[2], word(&n));
    EXPECT_EQ(faf[3], word(a.data.data()));
    EXPECT_EQ(faf[4], word(&ld));
    EXPECT_EQ(faf[5], word(wr.data()));
    EXPECT_EQ(faf[8], word(&ifail));
    EXPECT_EQ(faf[9], 1);
    EXPECT_EQ(faf[10], 1);
    EXPECT_EQ(module_calls[0].ifail_on_entry, 12);

    for (int k : {1, 2}) {
        SCOPED_TRACE(k == 1 ? "F02EBF$" : "F02AFF$");
        const auto& naf = module_calls[k].words;
        ASSERT_EQ(naf.size(), 16u);
        EXPECT_EQ(text_at(naf[0]), "N");
        if (k == 1) {
            EXPECT_EQ(naf[1], word(job));  // the caller's JOB itself
        }
        EXPECT_EQ(text_at(naf[1]), k == 1 ? "V" : "N");
        EXPECT_EQ(naf[2], word(&n));
        EXPECT_EQ(naf[3], word(a.data.data()));
        EXPECT_EQ(naf[4], word(&ld));
        EXPECT_EQ(naf[5], word(wr.data()));
        EXPECT_EQ(naf[6], word(wi.data()));
        // The left and packed right vector arrays are the adapter's own, with leading
        // dimension N: the caller's N itself.
        EXPECT_NE(naf[7], naf[9]);
        EXPECT_EQ(naf[8], word(&n));
        EXPECT_EQ(naf[10], word(&n));
        EXPECT_NE(naf[11], word(work.data()));
        EXPECT_EQ(naf[13], word(&ifail));
        EXPECT_EQ(naf[14], 1);
        EXPECT_EQ(naf[15], 1);
        EXPECT_EQ(module_calls[k].ifail_on_entry, -1);
    }

    const auto& saf = module_calls[3].words;
    ASSERT_EQ(saf.size(), 14u);
    const std::int64_t expected_saf[] = {word(&itype), 0, 0, word(&n), word(a.data.data()),
                                         word(&ld), word(b.data.data()), word(&ld),
                                         word(wr.data()), word(work.data()), word(&lwork),
                                         word(&ifail), 1, 1};
    for (int place : {0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13})
        EXPECT_EQ(saf[place], expected_saf[place]) << "word " << place + 1;
    EXPECT_EQ(text_at(saf[1]), "V");
    EXPECT_EQ(text_at(saf[2]), "U");
    EXPECT_EQ(module_calls[3].ifail_on_entry, -1);

    const auto& abf = module_calls[4].words;
    const std::vector<std::int64_t> expected_abf = {word(a.data.data()), word(&ld), word(&n),
                                                    word(b.data.data()), word(&ld), word(z.data()),
                                                    word(&ifail)};
    EXPECT_EQ(abf, expected_abf);
    EXPECT_EQ(module_calls[4].ifail_on_entry, -1);
}

// --- Failure indicators -------------------------------------------------------------------

// Each routine run on a 3 x 3 problem with its spare outputs set to 9 beforehand.
struct Outcome {
    int ifail;
    double spare;  // SPARE(1), ISPARE(1), RSPARE + ISPARE or WORK(1), as the routine has it
    int module_calls;
};

struct Problem {
    int n = 3, lda = 3, ldb = 3, ldv = 3;
    int itype = 1;
    const char* job = "V";
    Length job_length = 1;
};

Outcome run(const host::Library& library, const test::StandinLog& log, const std::string& name,
            const Problem& p) {
    const int n_alloc = std::max(p.n, 1) > 64 ? 1 : std::max(p.n, 1);
    std::mt19937_64 random(3);
    // Orders that fit no array here go with a one-element A, whatever LDA claims.
    Matrix a = random_matrix(n_alloc, p.n > 64 ? 1 : std::max(p.lda, n_alloc), random, true);
    Matrix b = random_positive_definite(n_alloc, std::max(p.ldb, n_alloc), random);
    Matrix vr(n_alloc, n_alloc, std::max(p.ldv, n_alloc), -5.0), vi = vr;
    std::vector<double> w(n_alloc, -5.0), wi(n_alloc, 0.0), work(512, 9.0), z(n_alloc);
    double spare = 9.0;
    int ispare = 9, ifail = 0;
    const int lwork = 512;
    log.clear();
    if (name == "F02AAF$") {
        library.routine<F02AAF>("F02AAF$")(a.data.data(), &p.lda, &p.n, w.data(), &spare, &ifail);
    } else if (name == "F02AFF$") {
        library.routine<F02AFF>("F02AFF$")(a.data.data(), &p.lda, &p.n, w.data(), wi.data(),
                                            &ispare, &ifail);
        spare = ispare;
    } else if (name == "F02EBF$") {
        library.routine<F02EBF>("F02EBF$")(p.job, &p.n, a.data.data(), &p.lda, w.data(), wi.data(),
                                            vr.data.data(), &p.ldv, vi.data.data(), &p.ldv,
                                            work.data(), &lwork, &ifail, p.job_length);
        spare = work[0];
    } else if (name == "F02FDF$") {
        library.routine<F02FDF>("F02FDF$")(&p.itype, p.job, "L", &p.n, a.data.data(), &p.lda,
                                            b.data.data(), &p.ldb, w.data(), work.data(), &lwork,
                                            &ifail, 1, 1);
        spare = 0.0;
    } else if (name == "F01ACF$") {
        library.routine<F01ACF>("F01ACF$")(&p.n, &spare, a.data.data(), &p.lda, b.data.data(),
                                            &p.ldb, z.data(), &ispare, &ifail);
        spare += ispare;
    }
    int module_calls = 0;
    for (const auto& call : log.calls()) module_calls += call.routine[0] == 'F';
    return {ifail, spare, module_calls};
}

// What SPARE(1), ISPARE(1), RSPARE + ISPARE and WORK(1) hold after every call.
double spare_after(const std::string& name) {
    return name == "F02AAF$" ? 1.0 : name == "F02AFF$" ? 1.0 : 0.0;
}

const char* const all_routines[] = {"F02AAF$", "F02AFF$", "F02EBF$", "F02FDF$", "F01ACF$"};

TEST_F(EigenAdapters, ModuleFailureComesBackUnchanged) {
    const std::string modules[] = {"F08FAF", "F08NAF", "F08NAF", "F08SAF", "F01ABF"};
    for (int r = 0; r < 5; ++r) {
        log_.clear_scripts();
        log_.script(modules[r].c_str(), 4 + r, 0);
        const Outcome outcome = run(*library_, log_, all_routines[r], Problem{});
        EXPECT_EQ(outcome.ifail, 4 + r) << all_routines[r];
        EXPECT_EQ(outcome.spare, spare_after(all_routines[r])) << all_routines[r];
        EXPECT_EQ(outcome.module_calls, 1) << all_routines[r];
    }
}

// F02EBF$ unpacks whatever the module reports: after a failure that wrote nothing, VR and VI
// hold the zeros of the adapter's own packed array, never what was in memory.
TEST_F(EigenAdapters, EigenvectorsAreUnpackedAfterAFailureToo) {
    log_.script("F08NAF", 2, 0);
    const int n = 3, lwork = 1;
    Matrix a(n, n, n, 1.0), vr(n, n, n, -5.0), vi(n, n, n, -5.0);
    std::vector<double> wr(n, 0.0), wi = {0.0, 0.5, -0.5}, work(1);
    int ifail = 0;
    routine<F02EBF>("F02EBF$")("V", &n, a.data.data(), &n, wr.data(), wi.data(), vr.data.data(), &n,
                               vi.data.data(), &n, work.data(), &lwork, &ifail, 1);
    EXPECT_EQ(ifail, 2);
    for (double x : vr.data) EXPECT_EQ(x, 0.0);
    for (double x : vi.data) EXPECT_EQ(x, 0.0);
}

TEST_F(EigenAdapters, EachBadArgumentGivesItsIfail) {
    struct Case {
        const char* routine;
        Problem problem;
        int ifail;
        int module_calls;
    };
    const auto with = [](auto change) {
        Problem p;
        change(p);
        return p;
    };
    const Case cases[] = {
        // Order zero: an empty problem is a success. F02EBF$ (and F02AFF$ through it) returns
        // at once, as the module itself would with leading dimensions of at least 1.
        {"F02AAF$", with([](Problem& p) { p.n = 0; }), 0, 1},
        {"F02AFF$", with([](Problem& p) { p.n = 0; }), 0, 0},
        {"F02EBF$", with([](Problem& p) { p.n = 0; }), 0, 0},
        {"F02EBF$", with([](Problem& p) { p.n = 0, p.job = "N"; }), 0, 0},
        {"F02EBF$", with([](Problem& p) { p.n = 0, p.ldv = 0; }), 0, 0},
        {"F02EBF$", with([](Problem& p) { p.n = 0, p.lda = 0; }), -5, 0},
        {"F02FDF$", with([](Problem& p) { p.n = 0; }), 0, 1},
        {"F01ACF$", with([](Problem& p) { p.n = 0; }), 0, 1},
        // Negative orders and short leading dimensions: the module judges those it sees.
        {"F02AAF$", with([](Problem& p) { p.n = -1; }), -3, 1},
        {"F02EBF$", with([](Problem& p) { p.n = -1; }), -3, 1},
        {"F02AAF$", with([](Problem& p) { p.lda = 2; }), -5, 1},
        // F02EBF$ and F02AFF$ judge LDA themselves, before any work array, with the module's
        // code for it; the first bad argument in argument order is the one reported, and an
        // option or order that the module refuses comes before LDA.
        {"F02AFF$", with([](Problem& p) { p.lda = 2; }), -5, 0},
        {"F02EBF$", with([](Problem& p) { p.lda = 2; }), -5, 0},
        {"F02EBF$", with([](Problem& p) { p.lda = 2, p.ldv = 2; }), -5, 0},
        {"F02AFF$", with([](Problem& p) { p.n = 30000000, p.lda = 1; }), -5, 0},
        {"F02EBF$", with([](Problem& p) { p.n = 30000000, p.lda = 1; }), -5, 0},
        {"F02EBF$", with([](Problem& p) { p.lda = 2, p.job = "X"; }), -2, 1},
        {"F02EBF$", with([](Problem& p) { p.n = -1, p.lda = 0; }), -3, 1},
        {"F02FDF$", with([](Problem& p) { p.ldb = 2; }), -8, 1},
        {"F02FDF$", with([](Problem& p) { p.itype = 4; }), -1, 1},
        {"F01ACF$", with([](Problem& p) { p.lda = 2; }), -2, 1},
        {"F01ACF$", with([](Problem& p) { p.ldb = 2; }), -5, 1},
        // VR and VI are the adapter's: too few rows for the vectors stop it before the module.
        {"F02EBF$", with([](Problem& p) { p.ldv = 2; }), -8, 0},
        {"F02EBF$", with([](Problem& p) { p.ldv = 2, p.job = "N"; }), 0, 1},
        // Work arrays that cannot be had: lengths past the 32-bit range (64 N + 1 already for
        // N = 40000000) and, with them, N x N arrays past what can be addressed.
        {"F02AAF$", with([](Problem& p) { p.n = INT_MAX; }), work_array_unavailable, 0},
        {"F02AFF$", with([](Problem& p) { p.n = INT_MAX, p.lda = INT_MAX; }),
         work_array_unavailable, 0},
        {"F02EBF$", with([](Problem& p) { p.n = INT_MAX, p.lda = INT_MAX, p.job = "N"; }),
         work_array_unavailable, 0},
        {"F02AAF$", with([](Problem& p) { p.n = 40000000; }), work_array_unavailable, 0},
    };
    for (const Case& test : cases) {
        const Outcome outcome = run(*library_, log_, test.routine, test.problem);
        const std::string name = std::string(test.routine) + " N " + std::to_string(test.problem.n) +
                                 " LDA " + std::to_string(test.problem.lda) + " LDB " +
                                 std::to_string(test.problem.ldb) + " LDV " +
                                 std::to_string(test.problem.ldv) + " JOB " + test.problem.job;
        EXPECT_EQ(outcome.ifail, test.ifail) << name;
        EXPECT_EQ(outcome.module_calls, test.module_calls) << name;
        EXPECT_EQ(outcome.spare, spare_after(test.routine)) << name;
    }
}

// A separate leading dimension for VI: its own check, after that of VR.
TEST_F(EigenAdapters, ShortViIsCaughtAfterVr) {
    const int n = 3, ld = 3, short_ld = 2, lwork = 1;
    Matrix a(n, n, n, 1.0), vr(n, n, n), vi(n, n, n);
    std::vector<double> wr(n), wi(n), work(1);
    int ifail = 0;
    auto* f02ebf = routine<F02EBF>("F02EBF$");
    f02ebf("V", &n, a.data.data(), &n, wr.data(), wi.data(), vr.data.data(), &ld, vi.data.data(),
           &short_ld, work.data(), &lwork, &ifail, 1);
    EXPECT_EQ(ifail, -10);
    f02ebf("V", &n, a.data.data(), &n, wr.data(), wi.data(), vr.data.data(), &short_ld,
           vi.data.data(), &short_ld, work.data(), &lwork, &ifail, 1);
    EXPECT_EQ(ifail, -8);
}

// JOB is read within the length received. Here its one character is "V" each time, so
// that a read past an empty text would ask for vectors: an empty text (or a negative
// length) asks for none, and the module then gets a text of the library's own, never the
// host's address.
TEST_F(EigenAdapters, JobIsReadWithinItsReceivedLength) {
    const int n = 2, ld = 2, lwork = 1;
    const char job[] = {'V', 'N'};  // no terminating NUL
    struct Case {
        const char* text;
        Length length;
        bool vectors;
    };
    for (const Case& test : {Case{job, 0, false}, Case{job, -1, false}, Case{job, INT64_MIN, false},
                             Case{job, 1, true}, Case{job, 2, true}, Case{job + 1, 1, false}}) {
        const std::string name = "JOB \"" + std::string(test.text, test.length > 0 ? 1 : 0) +
                                 "\" length " + std::to_string(test.length);
        Matrix a(n, n, ld);
        a(0, 1) = -1.0;
        a(1, 0) = 1.0;
        std::vector<double> wr(n), wi(n), work(1);
        Matrix vr(n, n, ld, -5.0), vi(n, n, ld, -5.0);
        int ifail = 1;
        log_.clear();
        routine<F02EBF>("F02EBF$")(test.text, &n, a.data.data(), &ld, wr.data(), wi.data(),
                                   vr.data.data(), &ld, vi.data.data(), &ld, work.data(), &lwork,
                                   &ifail, test.length);
        EXPECT_EQ(ifail, 0) << name;
        EXPECT_NEAR(wi[0], 1.0, 4 * eps) << name;
        EXPECT_EQ(vr(0, 0) != -5.0, test.vectors) << name;
        EXPECT_EQ(vi(1, 1) != -5.0, test.vectors) << name;
        std::vector<test::LoggedCall> naf;
        for (const auto& call : log_.calls())
            if (call.routine == "F08NAF") naf.push_back(call);
        ASSERT_EQ(naf.size(), 1u) << name;
        EXPECT_EQ(naf[0].words[1] == word(test.text), test.length > 0) << name;
        EXPECT_EQ(text_at(naf[0].words[1]), test.vectors ? "V" : "N") << name;
        EXPECT_EQ(naf[0].words[15], 1) << name;
    }
}

TEST_F(EigenAdapters, NonConvergenceAndIndefiniteMatricesGiveTheirIfail) {
    const double nan = std::nan("");
    // A NaN in the matrix: no convergence. A B or A that is not positive definite: the order
    // of its first leading minor that is not (plus N for F08SAF).
    {
        const int n = 3, lda = 3;
        Matrix a(n, n, n, 1.0);
        a(2, 1) = nan;
        std::vector<double> w(n);
        double spare = 0;
        int ifail = 0;
        routine<F02AAF>("F02AAF$")(a.data.data(), &lda, &n, w.data(), &spare, &ifail);
        EXPECT_GT(ifail, 0);
        EXPECT_EQ(spare, 1.0);
    }
    {
        const int n = 2, itype = 1, lwork = 10;
        Matrix a(n, n, n, 1.0), b(n, n, n, 2.0);  // B = [1 2; 2 1]: the minor of order 2 is -3
        b(0, 0) = b(1, 1) = 1.0;
        std::vector<double> w(n), work(lwork);
        int ifail = 0;
        routine<F02FDF>("F02FDF$")(&itype, "N", "U", &n, a.data.data(), &n, b.data.data(), &n,
                                   w.data(), work.data(), &lwork, &ifail, 1, 1);
        EXPECT_EQ(ifail, n + 2);
    }
    {
        const int n = 2;
        Matrix a(n, n, n), b(n, n, n, -5.0);
        a(0, 0) = a(1, 1) = 1.0, a(0, 1) = 2.0;  // rows (1, 2) and (2, 1)
        std::vector<double> z(n);
        double rspare = 1;
        int ispare = 1, ifail = 0;
        routine<F01ACF>("F01ACF$")(&n, &rspare, a.data.data(), &n, b.data.data(), &n, z.data(),
                                   &ispare, &ifail);
        EXPECT_EQ(ifail, 2);
        EXPECT_EQ(rspare, 0.0);
        EXPECT_EQ(ispare, 0);
    }
}

}  // namespace
