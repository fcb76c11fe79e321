// C05ADF$ through its exported name: roots of known functions, the end-point tests and
// checks with the number of calls of the host's function, the loop's own test, and
// every code of the zero finder reached with real inputs and mapped.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "host_library.h"
#include "support/standin_log.h"

namespace {

using RootFinder = void(double* xa, double* xb, double* xtol, const double* ftol,
                        double (*fun)(double*), double* x, int* ifail);

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();
constexpr double untouched = -12345.0;

// The host's function: whatever `f` says, with every call and its address recorded.
struct HostFunction {
    static inline std::function<double(double*)> f;
    static inline std::vector<const double*> addresses;
    static inline std::vector<double> points;
    static double call(double* x) {
        addresses.push_back(x);
        points.push_back(*x);
        return f(x);
    }
    static void use(std::function<double(double*)> function) {
        f = std::move(function);
        addresses.clear();
        points.clear();
    }
    static int calls() { return int(points.size()); }
};

std::function<double(double*)> of_value(double (*g)(double)) {
    return [g](double* x) { return g(*x); };
}

class RootFinding : public ::testing::Test {
protected:
    host::Library library{host::library_file};
    RootFinder* c05adf = library.routine<RootFinder>("C05ADF$");
    test::StandinLog log;

    struct Outcome {
        double x;
        int ifail;
    };
    Outcome find(double xa, double xb, double xtol, double ftol, int host_ifail = 0) {
        x_ = untouched;
        xa_ = xa;
        xb_ = xb;
        xtol_ = xtol;
        ifail_ = host_ifail;
        log.clear();
        c05adf(&xa_, &xb_, &xtol_, &ftol, HostFunction::call, &x_, &ifail_);
        return {x_, ifail_};
    }
    int zero_finder_calls() const {
        int count = 0;
        for (const auto& call : log.calls()) count += call.routine == "C05AZF";
        return count;
    }
    double xa_ = 0, xb_ = 0, xtol_ = 0, x_ = 0;
    int ifail_ = 0;
};

TEST_F(RootFinding, FindsKnownRoots) {
    const struct {
        const char* what;
        double (*f)(double);
        double xa, xb, root;
    } rows[] = {
        // The fixed point of the cosine (the Dottie number) and the cube root of 2.
        {"cos x - x", [](double x) { return std::cos(x) - x; }, 0.0, 1.0, 0.73908513321516064166},
        {"cos x - x, ends swapped", [](double x) { return std::cos(x) - x; }, 1.0, 0.0,
         0.73908513321516064166},
        {"x^3 - 2", [](double x) { return x * x * x - 2.0; }, 0.0, 3.0, 1.2599210498948731648},
        {"x^3 - 2, ends swapped", [](double x) { return x * x * x - 2.0; }, 3.0, 0.0,
         1.2599210498948731648},
        // Values of opposite signs whose product underflows to -0.
        {"1e-200 (x^3 - 2)", [](double x) { return 1e-200 * (x * x * x - 2.0); }, 0.0, 3.0,
         1.2599210498948731648},
    };
    for (const auto& row : rows) {
        for (double xtol : {1e-12, 1e-6}) {
            for (int host_ifail : {0, -1, 1, 99}) {
                SCOPED_TRACE(std::string(row.what) + ", XTOL " + std::to_string(xtol) +
                             ", host IFAIL " + std::to_string(host_ifail));
                HostFunction::use(of_value(row.f));
                const Outcome found = find(row.xa, row.xb, xtol, 0.0, host_ifail);
                EXPECT_EQ(found.ifail, 0);
                EXPECT_LE(std::fabs(found.x - row.root), 2.0 * xtol) << found.x;
                for (const double* at : HostFunction::addresses)
                    EXPECT_TRUE(at == &xa_ || at == &xb_ || at == &x_) << "FUN called at a copy";

                const auto calls = log.calls();
                ASSERT_FALSE(calls.empty());
                EXPECT_EQ(HostFunction::calls(), 2 + int(calls.size()) - 1)
                    << "two end-points, then one value for each call that did not finish";
                for (std::size_t k = 0; k < calls.size(); ++k) {
                    const auto& words = calls[k].words;
                    ASSERT_EQ(calls[k].routine, "C05AZF");
                    EXPECT_EQ(words[0], reinterpret_cast<std::intptr_t>(&x_));
                    EXPECT_NE(words[1], reinterpret_cast<std::intptr_t>(&xa_)) << "Y is a copy";
                    EXPECT_EQ(words[3], reinterpret_cast<std::intptr_t>(&xtol_));
                    EXPECT_EQ(words[7], reinterpret_cast<std::intptr_t>(&ifail_));
                    for (int place : {2, 3, 5, 6, 7})
                        EXPECT_EQ(words[place - 1], calls[0].words[place - 1]);
                }
                EXPECT_EQ(calls[0].ifail_on_entry, 1) << "the zero finder starts with IFAIL = 1";
            }
        }
    }
}

// Accepted at an end-point or refused by the checks: where X comes from, the code and
// how often the host's function runs.
TEST_F(RootFinding, EndPointWithinFtolIsAcceptedAndBadIntervalsAreRefused) {
    const auto linear = [](double slope, double offset) {
        return [=](double* x) { return slope * *x + offset; };
    };
    const struct {
        const char* what;
        std::function<double(double*)> f;
        double xa, xb, xtol, ftol;
        double x;  // untouched: not written
        int ifail, calls;
    } rows[] = {
        {"f(XA) = 0 with FTOL < 0", linear(1, -2), 2.0, 5.0, 1e-8, -1.0, 2.0, 0, 1},
        {"|f(XA)| = FTOL", linear(1, 0), 0.5, 5.0, 1e-8, 0.5, 0.5, 0, 1},
        {"|f(XB)| = FTOL", linear(1, 0), -3.0, 0.25, 1e-8, 0.25, 0.25, 0, 2},
        // Not a number from the host's function, or at an end-point: no bracket.
        {"f(XA) NaN", [](double*) { return nan; }, 1.0, 2.0, 1e-8, 0.0, untouched, 1, 1},
        {"f(XB) NaN", [](double* x) { return *x < 1.5 ? -1.0 : nan; }, 1.0, 2.0, 1e-8, 0.0,
         untouched, 1, 2},
        {"f(XA) NaN with FTOL NaN", [](double*) { return nan; }, 1.0, 2.0, 1e-8, nan, untouched,
         1, 1},
        // An infinite value (a host's log(0) or 1/0) is a failed evaluation too, even
        // where FTOL is infinite and would accept it.
        {"f(XA) = +inf", [](double* x) { return *x == 0 ? inf : -1.0; }, 0.0, 1.0, 1e-8, 0.0,
         untouched, 1, 1},
        {"f(XB) = -inf", [](double* x) { return *x == 1 ? -inf : 1.0; }, 0.0, 1.0, 1e-8, 0.0,
         untouched, 1, 2},
        {"f(XA) = -inf with FTOL = +inf", [](double*) { return -inf; }, 0.0, 1.0, 1e-8, inf,
         untouched, 1, 1},
        {"XA NaN", linear(1, 0), nan, 2.0, 1e-8, 0.0, untouched, 1, 0},
        {"XB NaN", linear(1, 0), -1.0, nan, 1e-8, 0.0, untouched, 1, 0},
        {"XA = XB, |f| above FTOL", linear(1, 0), 3.0, 3.0, 1e-8, 1.0, untouched, 1, 2},
        {"XA = XB, |f| within FTOL", linear(1, 0), 3.0, 3.0, 1e-8, 3.0, 3.0, 0, 1},
        {"XTOL = 0", linear(1, -1), 0.0, 2.0, 0.0, 0.0, untouched, 1, 2},
        {"XTOL < 0", linear(1, -1), 0.0, 2.0, -1e-8, 0.0, untouched, 1, 2},
        {"XTOL NaN", linear(1, -1), 0.0, 2.0, nan, 0.0, untouched, 1, 2},
        {"same sign", linear(1, 5), 0.0, 2.0, 1e-8, 0.0, untouched, 1, 2},
        {"same sign, both negative", linear(-1, -5), 0.0, 2.0, 1e-8, 1.0, untouched, 1, 2},
        // The signs are compared, not the product, which underflows to 0.
        {"same sign, product underflows", [](double* x) { return 1e-200 * (1.0 + *x * *x); },
         -1.0, 2.0, 1e-8, 0.0, untouched, 1, 2},
        {"same sign, subnormal values", [](double*) { return -4.9e-324; }, 0.0, 1.0, 1e-8, 0.0,
         untouched, 1, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        HostFunction::use(row.f);
        const Outcome found = find(row.xa, row.xb, row.xtol, row.ftol, 77);
        EXPECT_EQ(found.ifail, row.ifail);
        EXPECT_EQ(found.x, row.x);
        EXPECT_EQ(HostFunction::calls(), row.calls);
        EXPECT_EQ(zero_finder_calls(), 0);
    }
}

// Inside the loop only a value strictly below FTOL (or zero) ends the search.
TEST_F(RootFinding, LoopTestIsStrict) {
    const double ftol = 0.25;
    for (double third : {0.25, std::nextafter(0.25, 0.0), -0.25, 0.0, -0.0}) {
        SCOPED_TRACE("third value " + std::to_string(third));
        HostFunction::use([third](double*) {
            switch (HostFunction::calls()) {
                case 1: return -1.0;
                case 2: return 1.0;
                case 3: return third;
                default: return 0.0;
            }
        });
        const Outcome found = find(0.0, 1.0, 1e-10, ftol);
        const bool stops = !(std::fabs(third) >= ftol);
        EXPECT_EQ(found.ifail, 0);
        EXPECT_EQ(HostFunction::calls(), stops ? 3 : 4);
        EXPECT_EQ(found.x, HostFunction::points.back());
    }
}

// A value that is not finite (NaN, +inf, -inf) from the host's function inside the
// interval ends the search with IFAIL = 3, the code of a sign change that is not a zero,
// X the point where it came; the zero finder is not called again.
TEST_F(RootFinding, ValueThatIsNotFiniteInsideTheIntervalFails) {
    const struct {
        const char* what;
        std::function<double(double*)> f;
        double xa, xb;
    } rows[] = {
        {"third value NaN, the rest a line",
         [](double* x) { return HostFunction::calls() == 3 ? nan : *x - 0.7; }, 0.0, 1.0},
        // x^2 - 1/2 with no value on (0.45, 0.55): the search's first point is 0.5.
        {"x^2 - 1/2, undefined around the midpoint",
         [](double* x) { return std::fabs(*x - 0.5) < 0.05 ? nan : *x * *x - 0.5; }, 0.0, 1.0},
        // Infinite on (0.3, 0.9), x - 0.5 elsewhere: the search met the pole and took
        // 0.3 (f = -0.2) for a root.
        {"+inf on (0.3, 0.9)",
         [](double* x) { return *x > 0.3 && *x < 0.9 ? inf : *x - 0.5; }, 0.0, 1.0},
        {"-inf on (0.2, 0.6), 1 - 2x elsewhere",
         [](double* x) { return *x > 0.2 && *x < 0.6 ? -inf : 1 - 2 * *x; }, 0.0, 1.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        HostFunction::use(row.f);
        const Outcome found = find(row.xa, row.xb, 1e-10, 0.0, 0);
        EXPECT_EQ(found.ifail, 3);
        ASSERT_GE(HostFunction::calls(), 3);
        EXPECT_FALSE(std::isfinite(row.f(&x_))) << "X = " << found.x << ", where f is not finite";
        EXPECT_EQ(found.x, HostFunction::points.back());
        EXPECT_EQ(zero_finder_calls(), HostFunction::calls() - 2);
    }
}

// Each final code of the zero finder that real inputs reach through this routine (the
// zero finder's own test shows the same inputs giving these codes), and the code that
// the host sees. Its code 2, values of one sign, cannot come: the signs are checked
// first (the mapping itself is RootFinderCode.MappedOrPassedOn).
TEST_F(RootFinding, ZeroFinderCodesAreMapped) {
    const struct {
        const char* what;
        std::function<double(double*)> f;
        double xa, xb, xtol;
        int zero_finder_code, ifail;
    } rows[] = {
        // An infinite end-point passes the library's checks, not the zero finder's.
        {"end-point at infinity", [](double* x) { return std::isinf(*x) ? -1.0 : 1.0; }, inf, 0.0,
         1e-8, 1, 4},
        // A host function that moves the point it is asked about.
        {"X moved by the host",
         [](double* x) {
             if (HostFunction::calls() > 2) *x += 1e-3;
             return *x - 0.3;
         },
         0.0, 1.0, 1e-8, 3, 4},
        {"pole", [](double* x) { return 1.0 / (*x - 0.3); }, 0.0, 1.0, 1e-10, 4, 3},
        {"more accuracy than doubles hold", [](double* x) { return *x * *x - 2.0; }, 1.0, 2.0,
         1e-300, 5, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        HostFunction::use(row.f);
        const Outcome found = find(row.xa, row.xb, row.xtol, 0.0);
        EXPECT_EQ(found.ifail, row.ifail) << "for the zero finder's code " << row.zero_finder_code;
        EXPECT_GT(zero_finder_calls(), 0);
    }
}

}  // namespace
