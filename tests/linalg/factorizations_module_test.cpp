// The module routines under the factorizations: the stand-in's DGEMV, DTRSV and X03AAF
// against plain transcriptions of their definitions and exact arithmetic, and the calls
// that the library makes to them, from the stand-in's call log.
#include <gtest/gtest.h>

#include <boost/multiprecision/cpp_bin_float.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "host_library.h"
#include "linalg/factorizations_support.h"
#include "support/standin_log.h"

namespace {

using test::epsilon;
using test::Matrix;
using test::routines;
using test::Dgemv;
using test::Dtrsv;
using test::Length;
using test::X03aaf;

const host::Library& module() {
    static const host::Library loaded(host::module_file);
    return loaded;
}

const double nan = std::numeric_limits<double>::quiet_NaN();

// A reproducible stream of reals in [-1, 1).
struct Uniform {
    std::uint64_t state;
    double operator()() {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<double>(state >> 11) * 0x1p-53 * 2.0 - 1.0;
    }
};

// Element k (from 0) of a vector of the given length and increment, as the BLAS standard
// places it: from the far end for a negative increment.
size_t place(int k, int length, int increment) {
    return static_cast<size_t>(increment > 0 ? k * increment : (length - 1 - k) * -increment);
}

std::vector<double> strided(const std::vector<double>& values, int increment, double fill) {
    const int length = static_cast<int>(values.size());
    std::vector<double> out(length == 0 ? 1 : 1 + (length - 1) * std::abs(increment), fill);
    for (int k = 0; k < length; ++k) out[place(k, length, increment)] = values[k];
    return out;
}

std::vector<double> unstrided(const std::vector<double>& storage, int length, int increment) {
    std::vector<double> out(length);
    for (int k = 0; k < length; ++k) out[k] = storage[place(k, length, increment)];
    return out;
}

TEST(StandinBlas, DgemvEveryOptionAgainstItsDefinition) {
    auto* dgemv = module().routine<Dgemv>("DGEMV");
    Uniform uniform{7};
    const int sizes[] = {0, 1, 2, 3, 5, 8, 13, 33};
    struct Scalars {
        double alpha, beta;
    };
    const Scalars scalars[] = {{-1, 1}, {1.5, 0.5}, {0, 0.5}, {2, 0}};
    const int increments[][2] = {{1, 1}, {2, -2}, {-1, 3}};
    for (int m : sizes)
        for (int n : sizes)
            for (const char* trans : {"N", "t", "C"})
                for (const auto& inc : increments)
                    for (const Scalars& s : scalars) {
                        SCOPED_TRACE(std::string("trans ") + trans + " m " + std::to_string(m) +
                                     " n " + std::to_string(n) + " incx " + std::to_string(inc[0]) +
                                     " incy " + std::to_string(inc[1]) + " alpha " +
                                     std::to_string(s.alpha) + " beta " + std::to_string(s.beta));
                        const bool plain = trans[0] == 'N';
                        const int lx = plain ? n : m, ly = plain ? m : n, lda = m + 2;
                        Matrix a(m, n, lda, nan);  // the rows beyond m must not be read
                        for (int j = 1; j <= n; ++j)
                            for (int i = 1; i <= m; ++i) a(i, j) = uniform();
                        std::vector<double> x(lx), y(ly);
                        for (double& v : x) v = uniform();
                        for (double& v : y) v = s.beta == 0 ? nan : uniform();
                        std::vector<double> xs = strided(x, inc[0], nan), ys = strided(y, inc[1], -9.0);
                        dgemv(trans, &m, &n, &s.alpha, a.ptr(), &lda, xs.data(), &inc[0], &s.beta,
                              ys.data(), &inc[1], 1);
                        const std::vector<double> result = unstrided(ys, ly, inc[1]);
                        if (m == 0 || n == 0) {  // nothing to do: y as it was, even for beta 0
                            for (int r = 1; r <= ly; ++r)
                                EXPECT_EQ(std::isnan(result[r - 1]), std::isnan(y[r - 1])) << r;
                            continue;
                        }
                        for (int r = 1; r <= ly; ++r) {
                            double product = 0.0, magnitude = 0.0;
                            for (int c = 1; c <= lx; ++c) {
                                const double entry = plain ? a(r, c) : a(c, r);
                                product += entry * x[c - 1];
                                magnitude += std::fabs(entry * x[c - 1]);
                            }
                            double expected = s.alpha == 0 ? 0.0 : s.alpha * product;
                            if (s.beta != 0) expected += s.beta * y[r - 1];
                            EXPECT_NEAR(result[r - 1], expected,
                                        4 * (lx + 2) * epsilon() * (std::fabs(s.alpha) * magnitude + 1))
                                << "element " << r;
                        }
                        for (size_t k = 0; k < ys.size(); ++k) {
                            if (ly == 0 || k % std::abs(inc[1]) != 0) {
                                EXPECT_EQ(ys[k], -9.0);
                            }
                        }
                    }
}

TEST(StandinBlas, DtrsvEveryOptionAgainstSubstitution) {
    auto* dtrsv = module().routine<Dtrsv>("DTRSV");
    Uniform uniform{11};
    for (int n : {1, 2, 3, 7, 8, 9, 17, 40})
        for (const char* uplo : {"U", "l"})
            for (const char* trans : {"N", "T", "c"})
                for (const char* diag : {"N", "u"})
                    for (int incx : {1, -2, 3}) {
                        SCOPED_TRACE(std::string(uplo) + trans + diag + " n " + std::to_string(n) +
                                     " incx " + std::to_string(incx));
                        const bool lower = uplo[0] == 'l', unit = diag[0] == 'u';
                        const int lda = n + 1;
                        Matrix a(n, n, lda, nan);
                        for (int j = 1; j <= n; ++j)
                            for (int i = 1; i <= n; ++i) {
                                const bool inside = lower ? i > j : i < j;
                                if (inside) a(i, j) = uniform() / n;
                                if (i == j) a(i, j) = unit ? nan : 2.0 + uniform();
                            }
                        std::vector<double> b(n);
                        for (double& v : b) v = uniform();
                        std::vector<double> xs = strided(b, incx, -9.0);
                        dtrsv(uplo, trans, diag, &n, a.ptr(), &lda, xs.data(), &incx, 1, 1, 1);
                        const std::vector<double> x = unstrided(xs, n, incx);
                        // op(T) x = b, row by row: T's entry (r, c) or (c, r).
                        const bool upper_op = lower == (trans[0] != 'N');
                        const auto entry = [&](int r, int c) {
                            if (r == c) return unit ? 1.0 : a(r, r);
                            const bool stored = upper_op ? r < c : r > c;
                            if (!stored) return 0.0;
                            return trans[0] == 'N' ? a(r, c) : a(c, r);
                        };
                        for (int r = 1; r <= n; ++r) {
                            double sum = 0.0, magnitude = 0.0;
                            for (int c = 1; c <= n; ++c) {
                                sum += entry(r, c) * x[c - 1];
                                magnitude += std::fabs(entry(r, c) * x[c - 1]);
                            }
                            EXPECT_NEAR(sum, b[r - 1], 16 * n * epsilon() * (magnitude + 1)) << "row " << r;
                        }
                        for (size_t k = 0; k < xs.size(); ++k) {
                            if (k % std::abs(incx) != 0) {
                                EXPECT_EQ(xs[k], -9.0);
                            }
                        }
                    }
}

// Each invalid argument of the standard's list is rejected and nothing is written.
TEST(StandinBlas, InvalidArgumentsChangeNothing) {
    auto* dgemv = module().routine<Dgemv>("DGEMV");
    auto* dtrsv = module().routine<Dtrsv>("DTRSV");
    struct GemvCase {
        const char* trans;
        int m, n, lda, incx, incy;
    };
    const GemvCase gemv_cases[] = {
        {"X", 2, 2, 2, 1, 1}, {"N", -1, 2, 2, 1, 1}, {"N", 2, -1, 2, 1, 1},
        {"N", 2, 2, 1, 1, 1}, {"N", 2, 2, 2, 0, 1},  {"N", 2, 2, 2, 1, 0},
    };
    for (const GemvCase& c : gemv_cases) {
        std::vector<double> a(4, 1.0), x(2, 1.0), y(2, 5.0);
        const double alpha = 1.0, beta = 0.0;
        dgemv(c.trans, &c.m, &c.n, &alpha, a.data(), &c.lda, x.data(), &c.incx, &beta, y.data(),
              &c.incy, 1);
        EXPECT_EQ(y, std::vector<double>(2, 5.0)) << c.trans << c.m << c.n << c.lda << c.incx << c.incy;
    }
    struct TrsvCase {
        const char *uplo, *trans, *diag;
        int n, lda, incx;
    };
    const TrsvCase trsv_cases[] = {
        {"X", "N", "N", 2, 2, 1}, {"L", "X", "N", 2, 2, 1}, {"L", "N", "X", 2, 2, 1},
        {"L", "N", "N", -1, 2, 1}, {"L", "N", "N", 2, 1, 1}, {"L", "N", "N", 2, 2, 0},
    };
    for (const TrsvCase& c : trsv_cases) {
        std::vector<double> a(4, 2.0), x(2, 5.0);
        dtrsv(c.uplo, c.trans, c.diag, &c.n, a.data(), &c.lda, x.data(), &c.incx, 1, 1, 1);
        EXPECT_EQ(x, std::vector<double>(2, 5.0)) << c.uplo << c.trans << c.diag << c.n << c.lda << c.incx;
    }
}

using Exact = boost::multiprecision::cpp_bin_float_100;

struct Sum {
    double s = -99.0, c = -99.0;
    int ifail = -99;
};

Sum inner_product(const std::vector<double>& a, int size_a, const std::vector<double>& b,
                  int size_b, int n, int step_a, int step_b, double c1, double c2, int sw = 1) {
    Sum out;
    out.ifail = 1;  // quiet: a failure writes no message
    module().routine<X03aaf>("X03AAF")(a.data(), &size_a, b.data(), &size_b, &n, &step_a, &step_b,
                                       &c1, &c2, &out.s, &out.c, &sw, &out.ifail);
    return out;
}

TEST(StandinInnerProduct, ProductsAndConstantsAreSummedExactly) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::vector<double> a, b;
        double c1, c2, s, c;
    };
    const Case cases[] = {
        {"cancelling products", {1e16, 1, -1e16}, {1, 1, 1}, 0, 0, 1, 0},
        {"the constant terms alone", {}, {}, 1, 0x1p-70, 1, 0x1p-70},
        {"a remainder below the rounded sum", {1}, {1}, 0x1p-60, 0, 1, 0x1p-60},
        {"an exact product's low part", {1 + 0x1p-30}, {1 - 0x1p-30}, 0, 0, 1, -0x1p-60},
        {"factors beyond the splitting range", {0x1.8p1000}, {0x1.8p-1000}, -2.25, 0x1p-80, 0x1p-80, 0},
        {"an infinite product", {inf, 1}, {1, 1}, 0, 0, inf, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int n = static_cast<int>(c.a.size());
        const Sum out = inner_product(c.a, n, c.b, n, n, 1, 1, c.c1, c.c2);
        EXPECT_EQ(out.ifail, 0);
        EXPECT_EQ(out.s, c.s);
        EXPECT_EQ(out.c, c.c);
    }
    const Sum plain = inner_product({1e16, 1, -1e16}, 3, {1, 1, 1}, 3, 3, 1, 1, 0, 0, 0);
    EXPECT_EQ(plain.s, 0.0) << "in basic precision the 1 is lost";
    EXPECT_EQ(plain.c, 0.0);
}

// Ill-conditioned sums with strides, against exact arithmetic: s is the exact value
// rounded, and s + c is within the double-double accuracy of it. The same sum split over
// two calls, the first's s and c passed on as the second's constant terms, gives the
// same result.
TEST(StandinInnerProduct, IllConditionedSumsAgainstExactArithmetic) {
    Uniform uniform{3};
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const int half = 1 + trial % 17, n = 2 * half, step_a = 1 + trial % 3, step_b = 1 + trial % 2;
        std::vector<double> a(static_cast<size_t>(step_a * n), nan), b(static_cast<size_t>(step_b * n), nan);
        const int spread = trial % 4 == 3 ? 1000 : 40;  // now and then beyond the splitting range
        for (int k = 0; k < half; ++k) {
            const int e = static_cast<int>(uniform() * spread);
            const double x = std::ldexp(uniform(), e), y = std::ldexp(uniform(), -e);
            a[k * step_a] = x;
            b[k * step_b] = y;
            // a near-opposite partner: the terms cancel down to their low bits
            a[(k + half) * step_a] = -x * (1 + uniform() * 0x1p-30);
            b[(k + half) * step_b] = y;
        }
        const double c1 = uniform() * 0x1p-40, c2 = uniform() * 0x1p-100;
        Exact exact = Exact(c1) + Exact(c2), magnitude = abs(Exact(c1)) + abs(Exact(c2));
        for (int k = 0; k < n; ++k) {
            exact += Exact(a[k * step_a]) * Exact(b[k * step_b]);
            magnitude += abs(Exact(a[k * step_a]) * Exact(b[k * step_b]));
        }
        const int size_a = static_cast<int>(a.size()) - (step_a - 1), size_b = static_cast<int>(b.size()) - (step_b - 1);
        const Sum whole = inner_product(a, size_a, b, size_b, n, step_a, step_b, c1, c2);
        ASSERT_EQ(whole.ifail, 0);
        EXPECT_EQ(whole.s, static_cast<double>(exact));
        const double pair_error = static_cast<double>(abs(Exact(whole.s) + Exact(whole.c) - exact));
        EXPECT_LE(pair_error, std::ldexp(static_cast<double>(magnitude), -100) * n);

        const Sum first = inner_product(a, size_a, b, size_b, half, step_a, step_b, c1, c2);
        std::vector<double> a_rest(a.begin() + half * step_a, a.end()), b_rest(b.begin() + half * step_b, b.end());
        const Sum second = inner_product(a_rest, size_a - half * step_a, b_rest, size_b - half * step_b,
                                         half, step_a, step_b, first.s, first.c);
        EXPECT_EQ(second.s, whole.s);
    }
}

TEST(StandinInnerProduct, StridesAndAvailableLengthsAreChecked) {
    struct Case {
        const char* what;
        int size_a, size_b, n, step_a, step_b, ifail;
    };
    const Case cases[] = {
        {"lengths just enough", 5, 3, 3, 2, 1, 0},
        {"the first vector one short", 4, 3, 3, 2, 1, 2},
        {"the second vector one short", 5, 2, 3, 2, 1, 2},
        {"a zero stride", 5, 3, 3, 0, 1, 1},
        {"a negative stride", 5, 3, 3, 1, -1, 1},
        {"no terms: nothing is checked", 0, 0, 0, 0, 0, 0},
    };
    const std::vector<double> a{1, nan, 2, nan, 3}, b{4, 5, 6};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Sum out = inner_product(a, c.size_a, b, c.size_b, c.n, c.step_a, c.step_b, 0.5, 0);
        EXPECT_EQ(out.ifail, c.ifail);
        EXPECT_EQ(out.s, c.ifail != 0 ? -99.0 : c.n == 0 ? 0.5 : 32.5);
        EXPECT_EQ(out.c, c.ifail != 0 ? -99.0 : 0.0);
    }
}

// The library's calls into the module, from the call log: routines, order, character
// lengths of 1, and the array positions that each call starts from.
class ModuleCalls : public ::testing::Test {
protected:
    void SetUp() override { log_.clear(); }
    std::vector<test::LoggedCall> calls() const {
        auto result = log_.calls();
        log_.clear();
        return result;
    }
    static std::int64_t address(const double* p) { return reinterpret_cast<std::int64_t>(p); }
    test::StandinLog log_;
};

TEST_F(ModuleCalls, LuFactorizationAndSolve) {
    Matrix a = Matrix::from_rows({{2, 1, 1}, {1, 3, 1}, {1, 1, 4}}, 2);
    std::vector<double> piv(3);
    const int n = 3;
    const double tol = epsilon();
    double dmant = 0;
    int iexp = 0, ifail = -99;
    routines().f03aff(&n, &tol, a.ptr(), &a.leading, &dmant, &iexp, piv.data(), &ifail);
    ASSERT_EQ(ifail, 0);
    auto log = calls();
    ASSERT_EQ(log.size(), 4u);
    for (int k = 1; k <= 2; ++k) {
        const auto& trsv = log[2 * (k - 1)];
        const auto& gemv = log[2 * (k - 1) + 1];
        EXPECT_EQ(trsv.routine, "DTRSV");
        ASSERT_EQ(trsv.words.size(), 11u);
        EXPECT_EQ(trsv.words[4], address(a.ptr()));
        EXPECT_EQ(trsv.words[6], address(&a(1, k + 1)));
        for (int w = 8; w < 11; ++w) EXPECT_EQ(trsv.words[w], 1) << "length " << w + 1;
        EXPECT_EQ(gemv.routine, "DGEMV");
        ASSERT_EQ(gemv.words.size(), 12u);
        EXPECT_EQ(gemv.words[4], address(&a(k + 1, 1)));
        EXPECT_EQ(gemv.words[6], address(&a(1, k + 1)));
        EXPECT_EQ(gemv.words[9], address(&a(k + 1, k + 1)));
        EXPECT_EQ(gemv.words[11], 1);
    }

    Matrix b(3, 2, 4, 1.0);
    const int nrhs = 2;
    routines().f04ajf(&n, &nrhs, a.ptr(), &a.leading, piv.data(), b.ptr(), &b.leading);
    log = calls();
    ASSERT_EQ(log.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(log[k].routine, "DTRSV");
        EXPECT_EQ(log[k].words[4], address(a.ptr()));
        EXPECT_EQ(log[k].words[6], address(&b(1, 1 + static_cast<int>(k) / 2)));
        EXPECT_EQ(*reinterpret_cast<const char*>(log[k].words[0]), k % 2 ? 'U' : 'L');
        EXPECT_EQ(*reinterpret_cast<const char*>(log[k].words[2]), k % 2 ? 'U' : 'N');
    }

    std::vector<double> det(1);
    Matrix again = Matrix::from_rows({{2, 1}, {1, 3}});
    const int two = 2;
    routines().f03aaf(again.ptr(), &again.leading, &two, det.data(), piv.data(), &ifail);
    log = calls();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].routine, "X02AJF");
}

TEST_F(ModuleCalls, CholeskyFactorizationSolveAndRefinement) {
    Matrix a = Matrix::from_rows({{4, 2, 6}, {2, 17, 11}, {6, 11, 14}}, 1);
    std::vector<double> rdiag(3);
    const int n = 3;
    double dmant = 0;
    int iexp = 0, ifail = -99;
    routines().f03aef(&n, a.ptr(), &a.leading, rdiag.data(), &dmant, &iexp, &ifail);
    ASSERT_EQ(ifail, 0);
    auto log = calls();
    ASSERT_EQ(log.size(), 2u);
    for (int k = 1; k <= 2; ++k) {
        const auto& gemv = log[k - 1];
        EXPECT_EQ(gemv.routine, "DGEMV");
        EXPECT_EQ(gemv.words[4], address(&a(k + 1, 1)));
        EXPECT_EQ(gemv.words[6], address(&a(k + 1, 1))) << "the row of L, along the row";
        EXPECT_EQ(gemv.words[9], address(&a(k + 1, k + 1)));
        EXPECT_EQ(gemv.words[11], 1);
    }

    Matrix b = Matrix::from_rows({{26}, {69}, {70}}), x(3, 1, 3), r(3, 1, 3);
    const int nrhs = 1;
    routines().f04agf(&n, &nrhs, a.ptr(), &a.leading, rdiag.data(), b.ptr(), &b.leading, x.ptr(),
                      &x.leading);
    log = calls();
    ASSERT_EQ(log.size(), 2u);
    for (const auto& call : log) {
        EXPECT_EQ(call.routine, "DTRSV");
        EXPECT_EQ(call.words[6], address(x.ptr()));
        EXPECT_EQ(*reinterpret_cast<const char*>(call.words[0]), 'L');
    }
    EXPECT_EQ(*reinterpret_cast<const char*>(log[0].words[1]), 'N');
    EXPECT_EQ(*reinterpret_cast<const char*>(log[1].words[1]), 'T');

    const double tol = 1e-15;
    int iter = 0;
    routines().f04aff(&n, &nrhs, a.ptr(), &a.leading, rdiag.data(), b.ptr(), &b.leading, &tol,
                      x.ptr(), &x.leading, r.ptr(), &r.leading, &iter, &ifail);
    ASSERT_EQ(ifail, 0);
    ASSERT_EQ(iter, 2);
    log = calls();
    ASSERT_EQ(log.size(), static_cast<size_t>(iter * (2 + 2 * n)));
    for (int solve = 0; solve < iter; ++solve) {
        const size_t first = static_cast<size_t>(solve * (2 + 2 * n));
        EXPECT_EQ(log[first].routine, "DTRSV");
        EXPECT_EQ(log[first].words[6], address(r.ptr())) << "the corrections replace R";
        for (int i = 1; i <= n; ++i) {
            const auto& above = log[first + 2 * i];
            const auto& along = log[first + 2 * i + 1];
            for (const auto* call : {&above, &along}) {
                EXPECT_EQ(call->routine, "X03AAF");
                ASSERT_EQ(call->words.size(), 13u);
                EXPECT_EQ(call->ifail_on_entry, 0);
            }
            EXPECT_EQ(above.words[0], address(&a(1, i)));
            EXPECT_EQ(above.words[2], address(&x(1, 1)));
            EXPECT_EQ(along.words[0], address(&a(i, i)));
            EXPECT_EQ(along.words[2], address(&x(i, 1)));
        }
    }
}

}  // namespace
