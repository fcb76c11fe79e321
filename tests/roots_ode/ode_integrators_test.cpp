// The stand-in module's D02CJF and D02EJF called directly: accuracy against exact
// solutions under each error test, a stop at the zero of a root function, a stiff
// problem, and the failure codes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host_library.h"
#include "support/standin_log.h"

namespace {

using Word = std::intptr_t;
using Explicit = void(double* x, const double* xend, const int* n, double* y, Word fcn,
                      const double* tol, const char* relabs, Word output, Word g, double* w,
                      int* ifail, std::int64_t relabs_length);
using Stiff = void(double* x, const double* xend, const int* n, double* y, Word fcn, Word pederv,
                   const double* tol, const char* relabs, Word output, Word g, double* w,
                   const int* iw, int* ifail, std::int64_t relabs_length);

// The problem in hand, for the host procedures below.
struct Current {
    static inline std::function<void(double, const double*, double*)> f;
    static inline std::function<double(double, const double*)> g;
    static inline int derivative_calls = 0;
    static void fcn(double* x, double* y, double* out) {
        ++derivative_calls;
        f(*x, y, out);
    }
    static double root(double* x, double* y) { return g(*x, y); }
    static void stuck_output(double*, double*) {}  // never moves XSOL on
};

class OdeIntegrators : public ::testing::Test {
protected:
    host::Library module{host::module_file};
    Explicit* d02cjf = module.routine<Explicit>("D02CJF");
    Stiff* d02ejf = module.routine<Stiff>("D02EJF");
    Word none_g_cjf = reinterpret_cast<Word>(module.find("D02CJW"));
    Word none_g_ejf = reinterpret_cast<Word>(module.find("D02EJW"));
    Word none_jacobian = reinterpret_cast<Word>(module.find("D02EJY"));
    test::StandinLog log;

    struct Outcome {
        int ifail;
        double x;
        std::vector<double> y;
    };
    // By either routine; g and output 0 for the module's "none".
    Outcome integrate(bool stiff, double x, double xend, std::vector<double> y, double tol,
                      const std::string& relabs, Word g = 0, Word output = 0, int iw = -1) {
        const int n = int(y.size());
        if (iw < 0) iw = (12 + n) * n + 50;
        std::vector<double> w(std::size_t(28 + 21 * n) + std::size_t(iw));
        int ifail = 1;
        const Word fcn = reinterpret_cast<Word>(&Current::fcn);
        if (stiff)
            d02ejf(&x, &xend, &n, y.data(), fcn, none_jacobian, &tol, relabs.data(), output,
                   g ? g : none_g_ejf, w.data(), &iw, &ifail, std::int64_t(relabs.size()));
        else
            d02cjf(&x, &xend, &n, y.data(), fcn, &tol, relabs.data(), output, g ? g : none_g_cjf,
                   w.data(), &ifail, std::int64_t(relabs.size()));
        return {ifail, x, y};
    }
};

TEST_F(OdeIntegrators, ErrorTestsHoldTheirAccuracy) {
    // y' = -y from 1 over [0, 10] and back: the end value e^-10 is small, so a relative test
    // must keep its relative error small, an absolute one its absolute error.
    Current::f = [](double, const double* y, double* f) { f[0] = -y[0]; };
    const double end = std::exp(-10.0);
    const struct {
        const char* relabs;
        double tol;
        double allowed_absolute, allowed_relative;
    } rows[] = {{"A", 1e-7, 1e-6, 1.0}, {"R", 1e-7, 1.0, 1e-5}, {"M", 1e-7, 1e-6, 1.0},
                {"D", 1e-7, 1e-6, 1.0}, {"r", 1e-7, 1.0, 1e-5}, {"A  ", 1e-7, 1e-6, 1.0}};
    for (bool stiff : {false, true}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(stiff ? "D02EJF " : "D02CJF ") + row.relabs);
            const Outcome forward = integrate(stiff, 0.0, 10.0, {1.0}, row.tol, row.relabs);
            ASSERT_EQ(forward.ifail, 0);
            EXPECT_EQ(forward.x, 10.0);
            EXPECT_LE(std::fabs(forward.y[0] - end), row.allowed_absolute);
            EXPECT_LE(std::fabs(forward.y[0] - end) / end, row.allowed_relative);
        }
        const Outcome backward = integrate(stiff, 1.0, 0.0, {std::exp(-1.0)}, 1e-8, "M");
        EXPECT_EQ(backward.ifail, 0);
        EXPECT_NEAR(backward.y[0], 1.0, 1e-5);
    }
}

TEST_F(OdeIntegrators, StopsAtTheFirstZeroOfTheRootFunction) {
    // The oscillator from (0, 1): y1 = sin x reaches 0.5 first at pi/6.
    Current::f = [](double, const double* y, double* f) {
        f[0] = y[1];
        f[1] = -y[0];
    };
    Current::g = [](double, const double* y) { return y[0] - 0.5; };
    const double pi = 3.14159265358979323846;
    for (bool stiff : {false, true}) {
        SCOPED_TRACE(stiff ? "D02EJF" : "D02CJF");
        const Outcome stopped = integrate(stiff, 0.0, 3.0, {0.0, 1.0}, 1e-8, "M",
                                          reinterpret_cast<Word>(&Current::root));
        EXPECT_EQ(stopped.ifail, 0);
        EXPECT_NEAR(stopped.x, pi / 6, 1e-6);
        EXPECT_NEAR(stopped.y[0], 0.5, 1e-6);
        EXPECT_NEAR(stopped.y[1], std::cos(pi / 6), 1e-6);
        // The module's "none" root function runs to XEND and is never called.
        log.clear();
        const Outcome through = integrate(stiff, 0.0, 3.0, {0.0, 1.0}, 1e-8, "M");
        EXPECT_EQ(through.x, 3.0);
        EXPECT_NEAR(through.y[0], std::sin(3.0), 1e-5);
        EXPECT_EQ(log.calls().size(), 1u);
    }
}

TEST_F(OdeIntegrators, StiffIntegratorSolvesAStiffProblemInUnderHalfTheCalls) {
    // y' = -1000 (y - cos x) - sin x, y(0) = 1: the solution is cos x, the problem stiff.
    Current::f = [](double x, const double* y, double* f) {
        f[0] = -1000.0 * (y[0] - std::cos(x)) - std::sin(x);
    };
    int calls[2];
    for (bool stiff : {false, true}) {
        SCOPED_TRACE(stiff ? "D02EJF" : "D02CJF");
        Current::derivative_calls = 0;
        const Outcome end = integrate(stiff, 0.0, 10.0, {1.0}, 1e-6, "A");
        EXPECT_EQ(end.ifail, 0);
        EXPECT_NEAR(end.y[0], std::cos(10.0), 1e-5);
        calls[stiff] = Current::derivative_calls;
    }
    EXPECT_LT(calls[1], calls[0] / 2) << "the stiff integrator is not held back by stability";
}

TEST_F(OdeIntegrators, EachKindOfFailureGivesItsOwnCode) {
    Current::f = [](double, const double* y, double* f) { f[0] = y[0] * y[0]; };
    const Word stuck = reinterpret_cast<Word>(&Current::stuck_output);
    const struct {
        const char* what;
        double x, xend, tol;
        const char* relabs;
        Word output;
        int iw;  // D02EJF only; -1: enough
        int code;
    } rows[] = {
        {"TOL = 0", 0.0, 0.5, 0.0, "M", 0, -1, 1},
        {"TOL NaN", 0.0, 0.5, std::nan(""), "M", 0, -1, 1},
        {"RELABS X", 0.0, 0.5, 1e-6, "X", 0, -1, 1},
        {"RELABS MM", 0.0, 0.5, 1e-6, "MM", 0, -1, 1},
        {"RELABS blank", 0.0, 0.5, 1e-6, " ", 0, -1, 1},
        {"X = XEND", 0.5, 0.5, 1e-6, "M", 0, -1, 1},
        {"X infinite", -HUGE_VAL, 0.5, 1e-6, "M", 0, -1, 1},
        {"OUTPUT does not move XSOL on", 0.0, 0.5, 1e-6, "M", stuck, -1, 3},
        // y' = y^2 from 1 blows up at x = 1.
        {"solution blows up", 0.0, 2.0, 1e-6, "M", 0, -1, 2},
    };
    for (bool stiff : {false, true}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(stiff ? "D02EJF " : "D02CJF ") + row.what);
            const Outcome outcome = integrate(stiff, row.x, row.xend, {1.0}, row.tol, row.relabs, 0,
                                              row.output, row.iw);
            EXPECT_EQ(outcome.ifail, row.code);
            if (row.code == 2) {
                // X is the point reached, near the singularity.
                EXPECT_NEAR(outcome.x, 1.0, 0.01);
                EXPECT_GT(outcome.y[0], 1e6);
            }
        }
    }
    // N = 0 and IW too small, with the arguments built by hand.
    double x = 0.0, y[1] = {1.0}, w[100];
    const double xend = 0.5, tol = 1e-6;
    const int zero = 0, one = 1, short_iw = 62;
    int ifail = 1;
    d02cjf(&x, &xend, &zero, y, reinterpret_cast<Word>(&Current::fcn), &tol, "M", 0, none_g_cjf, w,
           &ifail, 1);
    EXPECT_EQ(ifail, 1);
    ifail = 1;
    d02ejf(&x, &xend, &one, y, reinterpret_cast<Word>(&Current::fcn), none_jacobian, &tol, "M", 0,
           none_g_ejf, w, &short_iw, &ifail, 1);
    EXPECT_EQ(ifail, 1) << "IW below (12 + N) N + 50";
}

}  // namespace
