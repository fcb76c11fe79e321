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
    static void SetUpTestSuite() { library_ = new host::Library(host::library_file); }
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
TEST_F(DistributionFunction, ReferenceValues) {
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
TEST_F(DistributionFunction, GuardsAndRoundings) {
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
        {"exponential, s = 100 is not above the guard", 6, 1, 0, -100, 1.0 - std::exp(100.0)},
        {"exponential, s = 101 is above it", 6, 1, 0, -101, 0},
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
    for (int code : {0, 13, -1, 1 << 30})
        EXPECT_TRUE(std::isnan(cdfval(code, 1, 1, 0.5))) << "code " << code;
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

// A failure inside the module leaves the output as the module left it; CDFVAL$ passes it
// on without a look at the indicator.
TEST_F(DistributionFunction, ModuleFailureIsPassedOn) {
    EXPECT_EQ(cdfval(4, 2, 3, 1.5), 0.0);  // beta beyond 1: the module refuses
    log_.script("G01EBF", 3, std::bit_cast<std::uint64_t>(0.625));
    EXPECT_EQ(cdfval(10, 3, 0, 0.5), 0.625);
}

}  // namespace
