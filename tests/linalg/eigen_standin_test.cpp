// The stand-in module's eigenvalue and inverse routines, called directly by name: their
// argument checks, the work-length query and what the adapters never ask for (left
// eigenvectors, the upper triangle, vectors of the symmetric problem).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "host_library.h"

namespace {

using Length = std::int64_t;
using F08FAF = void(const char*, const char*, const int*, double*, const int*, double*, double*,
                    const int*, int*, Length, Length);
using F08NAF = void(const char*, const char*, const int*, double*, const int*, double*, double*,
                    double*, const int*, double*, const int*, double*, const int*, int*, Length,
                    Length);
using F08SAF = void(const int*, const char*, const char*, const int*, double*, const int*, double*,
                    const int*, double*, double*, const int*, int*, Length, Length);
using F01ABF = void(double*, const int*, const int*, double*, const int*, double*, int*);
using Complex = std::complex<double>;

constexpr double eps = 2.220446049250313e-16;

const host::Library& module() {
    static const host::Library loaded(host::module_file);
    return loaded;
}

// The arguments of one call, on a 3 x 3 problem unless a case changes them.
struct Arguments {
    int itype = 1;
    const char* job1 = "N";
    const char* job2 = "L";
    int n = 3, lda = 3, ldb = 3, ldvl = 3, ldvr = 3, lwork = 20;
};

struct Result {
    int info;
    double work1;
};

std::vector<double> spd(int n) {  // 3 on the diagonal, 1 elsewhere
    std::vector<double> a(static_cast<size_t>(n) * n, 1.0);
    for (int i = 0; i < n; ++i) a[i + i * n] = 3.0;
    return a;
}

Result call(const std::string& routine, const Arguments& x) {
    std::vector<double> a = spd(3), b = spd(3), w(3), wi(3), vl(9), vr(9), work(20, -1.0);
    int info = 77;
    if (routine == "F08FAF")
        module().routine<F08FAF>("F08FAF")(x.job1, x.job2, &x.n, a.data(), &x.lda, w.data(),
                                           work.data(), &x.lwork, &info, 1, 1);
    else if (routine == "F08NAF")
        module().routine<F08NAF>("F08NAF")(x.job1, x.job2, &x.n, a.data(), &x.lda, w.data(),
                                           wi.data(), vl.data(), &x.ldvl, vr.data(), &x.ldvr,
                                           work.data(), &x.lwork, &info, 1, 1);
    else if (routine == "F08SAF")
        module().routine<F08SAF>("F08SAF")(&x.itype, x.job1, x.job2, &x.n, a.data(), &x.lda,
                                           b.data(), &x.ldb, w.data(), work.data(), &x.lwork,
                                           &info, 1, 1);
    else
        module().routine<F01ABF>("F01ABF")(a.data(), &x.lda, &x.n, b.data(), &x.ldb, w.data(),
                                           &info);
    return {info, work[0]};
}

TEST(StandinEigen, EachBadArgumentGivesItsInfoAndGoodCallsTheirWorkLength) {
    struct Case {
        const char* routine;
        Arguments x;
        int info;
        double work1;  // WORK(1) after the call; -1 where it is left alone
    };
    const auto with = [](auto change) {
        Arguments x;
        change(x);
        return x;
    };
    const Case cases[] = {
        {"F08FAF", with([](Arguments&) {}), 0, 8},
        {"F08FAF", with([](Arguments& x) { x.job1 = "v", x.job2 = "u"; }), 0, 8},
        {"F08FAF", with([](Arguments& x) { x.job1 = "X"; }), -1, -1},
        {"F08FAF", with([](Arguments& x) { x.job2 = "X"; }), -2, -1},
        {"F08FAF", with([](Arguments& x) { x.n = -1; }), -3, -1},
        {"F08FAF", with([](Arguments& x) { x.lda = 2; }), -5, -1},
        {"F08FAF", with([](Arguments& x) { x.lwork = 7; }), -8, -1},
        {"F08FAF", with([](Arguments& x) { x.lwork = 8; }), 0, 8},
        {"F08FAF", with([](Arguments& x) { x.lwork = -1; }), 0, 8},
        {"F08FAF", with([](Arguments& x) { x.n = 0, x.lda = 1, x.lwork = 1; }), 0, 1},
        {"F08NAF", with([](Arguments& x) { x.job2 = "N"; }), 0, 9},
        {"F08NAF", with([](Arguments& x) { x.job1 = "X"; }), -1, -1},
        {"F08NAF", with([](Arguments& x) { x.job2 = "X"; }), -2, -1},
        {"F08NAF", with([](Arguments& x) { x.job2 = "N", x.n = -1; }), -3, -1},
        {"F08NAF", with([](Arguments& x) { x.job2 = "N", x.lda = 2; }), -5, -1},
        {"F08NAF", with([](Arguments& x) { x.job2 = "N", x.ldvl = 0; }), -9, -1},
        {"F08NAF", with([](Arguments& x) { x.job1 = "V", x.job2 = "N", x.ldvl = 2; }), -9, -1},
        {"F08NAF", with([](Arguments& x) { x.job2 = "N", x.ldvl = 1, x.ldvr = 1; }), 0, 9},
        {"F08NAF", with([](Arguments& x) { x.job2 = "N", x.ldvr = 0; }), -11, -1},
        {"F08NAF", with([](Arguments& x) { x.job2 = "V", x.ldvr = 2; }), -11, -1},
        {"F08NAF", with([](Arguments& x) { x.job2 = "N", x.lwork = 8; }), -13, -1},
        {"F08NAF", with([](Arguments& x) { x.job2 = "V", x.lwork = 11; }), -13, -1},
        {"F08NAF", with([](Arguments& x) { x.job2 = "V", x.lwork = 12; }), 0, 12},
        {"F08NAF", with([](Arguments& x) { x.job2 = "V", x.lwork = -1; }), 0, 12},
        {"F08NAF", with([](Arguments& x) { x.job2 = "N", x.n = 0, x.lda = 1, x.lwork = 1; }), 0, 1},
        {"F08SAF", with([](Arguments&) {}), 0, 8},
        {"F08SAF", with([](Arguments& x) { x.itype = 0; }), -1, -1},
        {"F08SAF", with([](Arguments& x) { x.itype = 4; }), -1, -1},
        {"F08SAF", with([](Arguments& x) { x.job1 = "X"; }), -2, -1},
        {"F08SAF", with([](Arguments& x) { x.job2 = "X"; }), -3, -1},
        {"F08SAF", with([](Arguments& x) { x.n = -1; }), -4, -1},
        {"F08SAF", with([](Arguments& x) { x.lda = 2; }), -6, -1},
        {"F08SAF", with([](Arguments& x) { x.ldb = 2; }), -8, -1},
        {"F08SAF", with([](Arguments& x) { x.lwork = 7; }), -11, -1},
        {"F08SAF", with([](Arguments& x) { x.lwork = -1; }), 0, 8},
        {"F01ABF", with([](Arguments&) {}), 0, -1},
        {"F01ABF", with([](Arguments& x) { x.lda = 2; }), -2, -1},
        {"F01ABF", with([](Arguments& x) { x.lda = 0, x.n = -1; }), -2, -1},
        {"F01ABF", with([](Arguments& x) { x.n = -1; }), -3, -1},
        {"F01ABF", with([](Arguments& x) { x.ldb = 2; }), -5, -1},
        {"F01ABF", with([](Arguments& x) { x.n = 0; }), 0, -1},
    };
    for (const Case& test : cases) {
        const Result result = call(test.routine, test.x);
        const std::string name = std::string(test.routine) + " " + test.x.job1 + test.x.job2 +
                                 " N " + std::to_string(test.x.n) + " LWORK " +
                                 std::to_string(test.x.lwork);
        EXPECT_EQ(result.info, test.info) << name;
        EXPECT_EQ(result.work1, test.work1) << name;
    }
}

// u^H A = lambda u^H for the left vectors, packed as the right ones are.
TEST(StandinEigen, LeftEigenvectorsSatisfyTheirEquation) {
    const int n = 7, lwork = 4 * n;
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> value(-1, 1);
    std::vector<double> a(n * n), wr(n), wi(n), vl(n * n), vr(n * n), work(lwork);
    for (double& x : a) x = value(random);
    std::vector<double> original = a;
    int info = 1;
    module().routine<F08NAF>("F08NAF")("V", "N", &n, a.data(), &n, wr.data(), wi.data(), vl.data(),
                                       &n, vr.data(), &n, work.data(), &lwork, &info, 1, 1);
    ASSERT_EQ(info, 0);
    bool complex_seen = false;
    for (int i = 0; i < n; ++i) {
        std::vector<Complex> u(n);
        const bool pair = wi[i] != 0;
        for (int j = 0; j < n; ++j) {
            const int real_column = pair && wi[i] < 0 ? i - 1 : i;
            const double im = pair ? vl[j + (real_column + 1) * n] : 0.0;
            u[j] = Complex(vl[j + real_column * n], wi[i] < 0 ? -im : im);
        }
        complex_seen |= pair;
        const Complex lambda(wr[i], wi[i]);
        double residual = 0, size = 0;
        for (int k = 0; k < n; ++k) {  // (u^H A)_k - lambda conj(u_k)
            Complex sum = 0;
            for (int j = 0; j < n; ++j) sum += std::conj(u[j]) * original[j + k * n];
            residual += std::norm(sum - lambda * std::conj(u[k]));
            size += std::norm(u[k]);
        }
        EXPECT_NEAR(std::sqrt(size), 1.0, 16 * eps) << "left vector " << i + 1;
        EXPECT_LE(std::sqrt(residual), 64 * n * eps) << "left vector " << i + 1;
    }
    EXPECT_TRUE(complex_seen) << "this matrix was meant to have a complex pair";
}

// The symmetric problem from the upper triangle, with vectors: A V = V diag(W), V^T V = I.
TEST(StandinEigen, SymmetricVectorsFromTheUpperTriangle) {
    const int n = 5, lwork = 3 * n - 1;
    std::vector<double> a(n * n, 1e30), w(n), work(lwork);
    std::vector<double> full(n * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= j; ++i) full[i + j * n] = full[j + i * n] = a[i + j * n] = 1.0 / (i + j + 1);
    int info = 1;
    module().routine<F08FAF>("F08FAF")("V", "U", &n, a.data(), &n, w.data(), work.data(), &lwork,
                                       &info, 1, 1);
    ASSERT_EQ(info, 0);
    for (int p = 0; p < n; ++p)
        for (int q = 0; q < n; ++q) {
            double dot = 0;
            for (int j = 0; j < n; ++j) dot += a[j + p * n] * a[j + q * n];
            EXPECT_NEAR(dot, p == q ? 1.0 : 0.0, 16 * eps) << p << "," << q;
            double av = 0;
            for (int j = 0; j < n; ++j) av += full[q + j * n] * a[j + p * n];
            EXPECT_NEAR(av, w[p] * a[q + p * n], 16 * eps) << "pair " << p + 1;
        }
    // The Hilbert matrix of order 5: the eigenvalues add up to its trace and multiply to its
    // determinant, 1/266716800000; the smallest, near 3.3e-6, is known to about 1e-16
    // absolutely, which bounds the product's relative error near 1e-10.
    double trace = 0, sum = 0, product = 1;
    for (int i = 0; i < n; ++i) trace += 1.0 / (2 * i + 1), sum += w[i], product *= w[i];
    EXPECT_NEAR(sum, trace, 8 * eps);
    EXPECT_NEAR(product * 266716800000.0, 1.0, 1e-9);
}

}  // namespace
