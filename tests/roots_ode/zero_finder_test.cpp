// The stand-in module's C05AZF driven by hand through its reverse communication:
// accuracy under each error test, the number of values it asks for, and each failure
// code with the inputs that give it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "host_library.h"

namespace {

using ZeroFinder = void(double* x, double* y, double* fx, const double* tolx, const int* ir,
                        double* c, int* ind, int* ifail);

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

struct Outcome {
    int ifail;
    double x, y;
    int values;  // function values asked for after the start
};

// Between two calls `meddle` may change what the caller hands back.
Outcome drive(ZeroFinder* c05azf, const std::function<double(double)>& f, double x, double y,
          double tolx, int ir, int ind = -1,
          const std::function<void(int, double*, double*, double*)>& meddle = {}) {
    double fx = f(x), c[17] = {f(y)};
    int ifail = 1, values = 0;
    for (;;) {
        c05azf(&x, &y, &fx, &tolx, &ir, c, &ind, &ifail);
        if (ind == 0 || values > 100000) break;
        fx = f(x);
        ++values;
        if (meddle) meddle(values, &x, &fx, c);
    }
    return {ifail, x, y, values};
}

class ZeroFinding : public ::testing::Test {
protected:
    host::Library module{host::module_file};
    ZeroFinder* c05azf = module.routine<ZeroFinder>("C05AZF");
};

TEST_F(ZeroFinding, MeetsEachErrorTest) {
    const auto square_less_two = [](double x) { return x * x - 2.0; };
    const double root = 1.4142135623730950488;
    const struct {
        int ir;
        double tolx;
        double allowed;  // |x - root| at most
    } rows[] = {
        {0, 1e-10, 2e-10 * root}, {1, 1e-10, 2e-10}, {2, 1e-10, 2e-10 * root},
        {0, 1e-3, 2e-3 * root},   {1, 0.1, 0.2},     {2, 1e-15, 2e-15 * root},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("IR " + std::to_string(row.ir) + ", TOLX " + std::to_string(row.tolx));
        const Outcome run = drive(c05azf, square_less_two, 2.0, 1.0, row.tolx, row.ir);
        EXPECT_EQ(run.ifail, 0);
        EXPECT_LE(std::fabs(run.x - root), row.allowed) << run.x;
        EXPECT_LE(run.values, 12) << "superlinear convergence on a smooth function";
        EXPECT_LT(square_less_two(run.x) * square_less_two(run.y), 0.0)
            << "X and Y bracket the root";
    }
    // A zero at a starting point ends at once.
    EXPECT_EQ(drive(c05azf, [](double x) { return x - 1.0; }, 1.0, 3.0, 1e-8, 0).x, 1.0);
    EXPECT_EQ(drive(c05azf, [](double x) { return x - 3.0; }, 1.0, 3.0, 1e-8, 0).x, 3.0);
    // Far ends and a root far from both: bisection keeps the count near the bits needed.
    const Outcome wide = drive(c05azf, [](double x) { return x - 1e-5; }, -1e300, 1e300, 1e-12, 1);
    EXPECT_EQ(wide.ifail, 0);
    EXPECT_NEAR(wide.x, 1e-5, 2e-12);
    EXPECT_LT(wide.values, 3 * 1100);
}

TEST_F(ZeroFinding, EachKindOfFailureGivesItsOwnCode) {
    const auto line = [](double x) { return x - 0.3; };
    const struct {
        const char* what;
        std::function<double(double)> f;
        double x, y, tolx;
        int ir, ind;
        std::function<void(int, double*, double*, double*)> meddle;
        int code;
    } rows[] = {
        {"X = Y", line, 0.5, 0.5, 1e-8, 0, -1, {}, 1},
        {"TOLX = 0", line, 0.0, 1.0, 0.0, 0, -1, {}, 1},
        {"TOLX NaN", line, 0.0, 1.0, nan, 0, -1, {}, 1},
        {"IR = 3", line, 0.0, 1.0, 1e-8, 3, -1, {}, 1},
        {"IR = -1", line, 0.0, 1.0, 1e-8, -1, -1, {}, 1},
        {"X infinite", [](double x) { return std::isinf(x) ? -1.0 : 1.0; }, inf, 0.0, 1e-8, 0, -1,
         {}, 1},
        {"f(Y) NaN", [](double x) { return x > 0.5 ? nan : -1.0; }, 0.0, 1.0, 1e-8, 0, -1, {}, 1},
        {"same sign", [](double) { return 1e-200; }, 0.0, 1.0, 1e-8, 0, -1, {}, 2},
        {"IND = 5 at the start", line, 0.0, 1.0, 1e-8, 0, 5, {}, 3},
        {"C changed between calls", line, 0.0, 1.0, 1e-8, 0, -1,
         [](int, double*, double*, double* c) { std::fill(c, c + 17, 0.0); }, 3},
        {"X changed between calls", line, 0.0, 1.0, 1e-8, 0, -1,
         [](int, double* x, double*, double*) { *x += 1e-3; }, 3},
        {"FX NaN", line, 0.0, 1.0, 1e-8, 0, -1,
         [](int values, double*, double* fx, double*) { if (values == 1) *fx = nan; }, 3},
        {"pole", [](double x) { return 1.0 / (x - 0.3); }, 0.0, 1.0, 1e-10, 1, -1, {}, 4},
        {"jump without a zero", [](double x) { return x < 0.3 ? -1.0 : 1.0; }, 0.0, 1.0, 1e-12, 1,
         -1, {}, 4},
        {"TOLX below the spacing of doubles", [](double x) { return x * x - 2.0; }, 1.0, 2.0,
         1e-300, 1, -1, {}, 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const Outcome run =
            drive(c05azf, row.f, row.x, row.y, row.tolx, row.ir, row.ind, row.meddle);
        EXPECT_EQ(run.ifail, row.code);
        EXPECT_LT(run.values, 500);
    }
}

}  // namespace
