// CDFVAL$ through the exported name: the twelve distribution functions against reference
// values, the guards and roundings, and the module routines that each code calls.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "host_library.h"
#include "support/standin_log.h"

extern const char distribution_function_values_text[];

namespace {

using Cdfval = double(const int*, const double*, const double*);

class DistributionFunction : public ::testing::Test {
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

    double cdfval(int code, double par1, double par2, double x) const {
        const double par[2] = {par1, par2};
        return cdfval_(&code, par, &x);
    }

    static host::Library* library_;
    Cdfval* cdfval_ = library_->routine<Cdfval>("CDFVAL$");
    test::StandinLog log_;
};
host::Library* DistributionFunction::library_ = nullptr;

// Every row to within four units of the last place of 1 (or of the value, for the
// unclamped uniform form beyond 1).
TEST_F(DistributionFunction, AgreesWithTheReferenceValues) {
    std::istringstream rows(distribution_function_values_text);
    int checked = 0;
    for (std::string line; std::getline(rows, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int code;
        double par1, par2, x, expected;
        std::string bar;
        fields >> code >> par1 >> par2 >> x >> bar >> expected;
        const double got = cdfval(code, par1, par2, x);
        EXPECT_NEAR(got, expected, 4 * DBL_EPSILON * std::fmax(1.0, std::fabs(expected)))
            << line << ": got " << got;
        ++checked;
    }
    EXPECT_GT(checked, 40);
}

// Exact values where the form, a guard or a rounding decides.
TEST_F(DistributionFunction, ExactValueWhereAGuardOrARoundingDecides) {
    const double tiny = DBL_MIN * 1.0e9;  // the variance floor
    struct Case {
        const char* what;
        int code;
        double par1, par2, x, expected;
    };
    const Case cases[] = {
        {"normal, zero variance", 2, 0, 0, -5, 0},
        {"normal, zero variance", 2, 0, 0, 7, 0},
        {"normal, variance at the floor", 2, 0, tiny, 1, 0},
        {"normal, variance just above the floor", 2, 0, 2 * tiny, 1, 1},
        {"lognormal, zero variance", 8, 1, 0, 3, 0},
        {"lognormal, negative variance", 8, 1, -1, 3, 0},
        {"exponential at 0", 6, 1, 0, 0, 0},
        {"exponential at -100, below the support", 6, 1, 0, -100, 0},
        {"exponential at -101, below the support", 6, 1, 0, -101, 0},
        {"exponential, s = -101 is below it", 6, 1, 0, 101, 1},
        {"Weibull, s = -121", 9, 1, 2, 11, 1},
        {"Weibull at 0", 9, 1, 2, 0, 0},
        {"Poisson, no events", 7, 2, 0, 0, std::exp(-2.0)},
        {"binomial, 9.6 trials and 2.4 successes: 10 and 2", 5, 9.6, 0.5, 2.4, 56.0 / 1024},
        {"binomial, 9.5 trials and 2.5 successes: 10 and 3", 5, 9.5, 0.5, 2.5, 176.0 / 1024},
        {"binomial, 10.49 trials and 3.49 successes", 5, 10.49, 0.5, 3.49, 176.0 / 1024},
        {"binomial, 10.5 trials: 11", 5, 10.5, 0.5, 3, 232.0 / 2048},
        {"uniform inside", 1, 0, 2, 1, 0.5},
        {"uniform above, not clamped", 1, 0, 2, 3, 1.5},
        {"uniform below, not clamped", 1, 0, 2, -1, -0.5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(cdfval(c.code, c.par1, c.par2, c.x), c.expected, 2 * DBL_EPSILON) << c.what;
}

TEST_F(DistributionFunction, CodeOutsideOneToTwelveGivesNotANumber) {
    for (int code : {0, 13, -1, 1 << 30})
        EXPECT_TRUE(std::isnan(cdfval(code, 1, 1, 0.5))) << "code " << code;
}

// The exponential and Weibull lower tails keep their relative accuracy where 1 - exp(s)
// would cancel: at s = -1e-17 it gives 0, at -1e-10 it is 8.3e-8 off, and at a Weibull
// probability of 1e-16 11% off. F = -expm1(s) for the doubles given, by mpmath 1.3.0 at
// 50 digits; within four units in the last place of F.
TEST_F(DistributionFunction, ExponentialFormsKeepTheirLowerTail) {
    struct Case {
        int code;
        double par1, par2, x, expected;
    };
    const Case cases[] = {
        {6, 1, 0, 1e-17, 1.0000000000000001e-17},
        {6, 1, 0, 1e-10, 9.9999999995000004e-11},
        {6, 2.5, 0, 4e-20, 9.9999999999999995e-20},
        {6, 1, 0, 3e-8, 2.9999999550000002e-8},
        {6, 1, 0, 1e-3, 9.9950016662500835e-4},
        {6, 0.5, 0, 0.25, 1.175030974154046e-1},
        {9, 1, 2, 1e-8, 9.9999999999999999e-17},
        {9, 0.5, 1.7, 1e-9, 1.5425846568000256e-16},
        {9, 4, 0.5, 2.5e-31, 9.9999999999999954e-16},
        {9, 1, 2, 0.3, 8.6068814728771807e-2},
    };
    for (const Case& c : cases) {
        const double got = cdfval(c.code, c.par1, c.par2, c.x);
        EXPECT_NEAR(got, c.expected, 4 * DBL_EPSILON * c.expected)
            << "code " << c.code << ", PAR (" << c.par1 << ", " << c.par2 << "), x = " << c.x
            << ": got " << got;
    }
    // The point 0 gives +0 whatever the sign of s.
    EXPECT_TRUE(std::signbit(cdfval(6, -1, 0, 0)) == false) << "exponential, rate -1, at 0";
}

// Which module routines each code reaches: the tolerances it asks for and one
// distribution routine, with its failure indicator preset and, for the t, chi-square and
// F forms, the lower tail "L" with the length 1.
TEST_F(DistributionFunction, EachCodeCallsItsRoutines) {
    struct Case {
        int code;
        double par1, par2, x;
        std::vector<std::string> routines;
        int tail_length_place;  // 0: no tail code
    };
    const Case cases[] = {
        {1, 0, 1, 0.5, {}, 0},
        {2, 0, 1, 0.5, {"X02AMF", "S15ABF"}, 0},
        {2, 0, 0, 0.5, {"X02AMF"}, 0},
        {3, 2, 1, 0.5, {"X02AJF", "S14BAF"}, 0},
        {4, 2, 3, 0.5, {"X02AJF", "G01EEF"}, 0},
        {5, 10, 0.5, 3, {"G01BJF"}, 0},
        {6, 1, 0, 0.5, {}, 0},
        {7, 2, 0, 3, {"X02AJF", "S14BAF"}, 0},
        {8, 0, 1, 0.5, {"X02AMF", "S15ABF"}, 0},
        {9, 1, 2, 0.5, {}, 0},
        {10, 3, 0, 0.5, {"G01EBF"}, 5},
        {11, 3, 0, 0.5, {"G01ECF"}, 5},
        {12, 3, 4, 0.5, {"G01EDF"}, 6},
    };
    for (const Case& c : cases) {
        log_.clear();
        cdfval(c.code, c.par1, c.par2, c.x);
        const auto calls = log_.calls();
        ASSERT_EQ(calls.size(), c.routines.size()) << "code " << c.code;
        for (size_t k = 0; k < calls.size(); ++k) {
            EXPECT_EQ(calls[k].routine, c.routines[k]) << "code " << c.code;
            if (calls[k].has_ifail) {
                EXPECT_EQ(calls[k].ifail_on_entry, -1) << "code " << c.code;
            }
        }
        if (c.tail_length_place != 0) {
            const auto& words = calls.back().words;
            EXPECT_EQ(words[c.tail_length_place - 1], 1) << "code " << c.code;
            EXPECT_EQ(*reinterpret_cast<const char*>(words[0]), 'L') << "code " << c.code;
        }
    }
}

// A value that the module refuses to compute (its indicator not 0) comes back as not a
// number, whatever the module left in the output: the stand-in refuses chi-square beyond
// 2 10^6 degrees of freedom, and a scripted reply stands for any other refusal.
TEST_F(DistributionFunction, ModuleRefusalGivesNotANumber) {
    EXPECT_TRUE(std::isnan(cdfval(11, 3e6, 0, 3e6))) << "chi-square, 3e6 degrees of freedom";
    EXPECT_TRUE(std::isnan(cdfval(3, 2e6, 1, 1))) << "gamma, shape beyond 10^6";
    EXPECT_TRUE(std::isnan(cdfval(5, 10, 1.5, 3))) << "binomial, p = 1.5";
    log_.script("G01EBF", 3, std::bit_cast<std::uint64_t>(0.625));
    EXPECT_TRUE(std::isnan(cdfval(10, 3, 0, 0.5))) << "t, refused";
    log_.script("G01EBF", 0, std::bit_cast<std::uint64_t>(0.625));
    EXPECT_EQ(cdfval(10, 3, 0, 0.5), 0.625) << "t, accepted";
}

// Outside the support a distribution function is 0 below and 1 above, decided here
// without a call of the module (which refuses such points, or whose forms give values
// outside [0, 1] there). The uniform form alone is not clamped.
TEST_F(DistributionFunction, OutsideTheSupportIsZeroBelowAndOneAbove) {
    const double inf = INFINITY;
    struct Case {
        const char* what;
        int code;
        double par1, par2, x, expected;
    };
    const Case cases[] = {
        {"gamma below 0", 3, 2.5, 1.5, -1, 0},
        {"beta below 0", 4, 2, 3, -0.5, 0},
        {"beta above 1", 4, 2, 3, 1.5, 1},
        {"beta at +infinity", 4, 2, 3, inf, 1},
        {"binomial, -1 successes", 5, 10, 0.3, -1, 0},
        {"binomial, -0.5 rounds to -1", 5, 10, 0.3, -0.5, 0},
        {"binomial, 11 successes in 10 trials", 5, 10, 0.3, 11, 1},
        {"binomial, 10.6 rounds to 11", 5, 10, 0.3, 10.6, 1},
        {"exponential at -1", 6, 1, 0, -1, 0},
        {"exponential at -infinity", 6, 1, 0, -inf, 0},
        {"Poisson at -0.5", 7, 2, 0, -0.5, 0},
        {"lognormal at -1", 8, 0, 1, -1, 0},
        {"Weibull at -1, shape 2", 9, 1, 2, -1, 0},
        {"Weibull at -1, shape 0.5", 9, 1, 0.5, -1, 0},
        {"chi-square at -1", 11, 3, 0, -1, 0},
        {"F at -1", 12, 5, 8, -1, 0},
    };
    for (const Case& c : cases) {
        log_.clear();
        EXPECT_EQ(cdfval(c.code, c.par1, c.par2, c.x), c.expected) << c.what;
        EXPECT_TRUE(log_.calls().empty()) << c.what;
    }
    // At the lower end itself: 0 for the continuous forms, the mass at 0 for the counts.
    EXPECT_EQ(cdfval(8, 0, 1, 0), 0.0) << "lognormal at 0";
    EXPECT_EQ(cdfval(3, 2.5, 1.5, 0), 0.0) << "gamma at 0";
    EXPECT_EQ(cdfval(11, 3, 0, 0), 0.0) << "chi-square at 0";
    EXPECT_NEAR(cdfval(5, 10, 0.3, 0), 0.028247524900000004, 4 * DBL_EPSILON) << "binomial at 0";
    EXPECT_NEAR(cdfval(7, 2, 0, 0), std::exp(-2.0), 4 * DBL_EPSILON) << "Poisson at 0";
}

// A parameter that the code reads, or the point, not a finite number: not a number, for
// every code; a parameter that the code does not read may hold anything.
TEST_F(DistributionFunction, NonFiniteParametersOrPointGiveNotANumber) {
    const double nan = NAN, inf = INFINITY;
    const int parameters_read[12] = {2, 2, 2, 2, 2, 1, 1, 2, 2, 1, 1, 2};
    const double good[12][3] = {{0, 2, 1},   {0, 1, 0.5}, {2.5, 1.5, 3}, {2, 3, 0.3},
                                {10, 0.3, 2}, {1, 0, 0.5}, {2, 0, 1},     {0, 1, 0.5},
                                {1, 2, 0.5}, {4, 0, 0.2}, {3, 0, 2},     {5, 8, 1}};
    for (int code = 1; code <= 12; ++code) {
        const double* g = good[code - 1];
        EXPECT_TRUE(std::isfinite(cdfval(code, g[0], g[1], g[2]))) << "code " << code;
        EXPECT_TRUE(std::isnan(cdfval(code, g[0], g[1], nan))) << "code " << code << ", x NaN";
        for (double bad : {nan, inf, -inf}) {
            EXPECT_TRUE(std::isnan(cdfval(code, bad, g[1], g[2]))) << "code " << code << ", PAR(1) " << bad;
            const double second = cdfval(code, g[0], bad, g[2]);
            if (parameters_read[code - 1] == 2) {
                EXPECT_TRUE(std::isnan(second)) << "code " << code << ", PAR(2) " << bad;
            } else {
                EXPECT_EQ(second, cdfval(code, g[0], g[1], g[2])) << "code " << code << ", PAR(2) unread";
            }
        }
    }
}

}  // namespace
