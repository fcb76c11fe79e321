// The module's incomplete gamma, beta, binomial, Student's t, chi-square and F
// routines, reached through the library's pass-through routines as the host reaches
// them, against reference values kept as test data and a few published table values.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "host_library.h"

extern const char distribution_values_text[];

namespace {

using Length = std::int64_t;
using IncompleteGamma = void(const double*, const double*, const double*, double*, double*, int*);
using Beta = void(const double*, const double*, const double*, const double*, double*, double*,
                  double*, int*);
using Binomial = void(const int*, const double*, const int*, double*, double*, double*, int*);
using OneParameter = double(const char*, const double*, const double*, int*, Length);
using TwoParameters = double(const char*, const double*, const double*, const double*, int*,
                             Length);

struct Outcome {
    std::vector<double> values;
    int ifail;
};

class DistributionFunctions : public ::testing::Test {
protected:
    static void SetUpTestSuite() { library_ = new host::Library(host::library_file); }
    static void TearDownTestSuite() { delete library_; }
    static host::Library* library_;

    IncompleteGamma* s14baf = library_->routine<IncompleteGamma>("S14BAF$");
    Beta* g01eef = library_->routine<Beta>("G01EEF$");
    Binomial* g01bjf = library_->routine<Binomial>("G01BJF$");
    OneParameter* g01ebf = library_->routine<OneParameter>("G01EBF$");
    OneParameter* g01ecf = library_->routine<OneParameter>("G01ECF$");
    TwoParameters* g01edf = library_->routine<TwoParameters>("G01EDF$");

    // Calls the routine named in a row of the data file with its inputs.
    Outcome evaluate(const std::string& routine, const std::vector<std::string>& in) const {
        const double tol = 0;
        int ifail = 0;
        auto real = [&](size_t k) { return std::stod(in[k]); };
        if (routine == "S14BAF") {
            const double a = real(0), x = real(1);
            double p = -1, q = -1;
            s14baf(&a, &x, &tol, &p, &q, &ifail);
            return {{p, q}, ifail};
        }
        if (routine == "G01EEF") {
            const double x = real(0), a = real(1), b = real(2);
            double p = -1, q = -1, pdf = -1;
            g01eef(&x, &a, &b, &tol, &p, &q, &pdf, &ifail);
            return {{p, q, pdf}, ifail};
        }
        if (routine == "G01BJF") {
            const int n = std::stoi(in[0]), k = std::stoi(in[2]);
            const double p = real(1);
            double le = -1, gt = -1, eq = -1;
            g01bjf(&n, &p, &k, &le, &gt, &eq, &ifail);
            return {{le, gt, eq}, ifail};
        }
        const char* tail = in[0].c_str();
        const double x = real(1), df = real(2);
        if (routine == "G01EBF") return {{g01ebf(tail, &x, &df, &ifail, 1)}, ifail};
        if (routine == "G01ECF") return {{g01ecf(tail, &x, &df, &ifail, 1)}, ifail};
        const double df2 = real(3);
        return {{g01edf(tail, &x, &df, &df2, &ifail, 1)}, ifail};
    }
};
host::Library* DistributionFunctions::library_ = nullptr;

// Every row of the data file to within eight units in the last place of its value.
TEST_F(DistributionFunctions, AgreesWithTheReferenceValues) {
    std::istringstream rows(distribution_values_text);
    int checked = 0;
    for (std::string line; std::getline(rows, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string routine, word;
        std::vector<std::string> inputs;
        std::vector<double> expected;
        fields >> routine;
        while (fields >> word && word != "|") inputs.push_back(word);
        while (fields >> word) expected.push_back(std::stod(word));
        const Outcome got = evaluate(routine, inputs);
        EXPECT_EQ(got.ifail, 0) << line;
        ASSERT_EQ(got.values.size(), expected.size()) << line;
        for (size_t k = 0; k < expected.size(); ++k) {
            const double allowed = 2 * DBL_EPSILON * std::fabs(expected[k]) + 1e-300;
            EXPECT_NEAR(got.values[k], expected[k], allowed)
                << line << ": output " << k + 1 << " is " << got.values[k];
        }
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// Critical values from the printed tables (given there to 12 or more digits) come
// back as their significance levels.
TEST_F(DistributionFunctions, AgreesWithThePublishedCriticalValues) {
    int ifail = 1;
    const double t = 2.228138851986, t_df = 10;          // t(0.975; 10)
    EXPECT_NEAR(g01ebf("L", &t, &t_df, &ifail, 1), 0.975, 1e-12);
    EXPECT_EQ(ifail, 0);
    const double chi = 3.841458820694124, chi_df = 1;    // chi-square(0.95; 1)
    EXPECT_NEAR(g01ecf("U", &chi, &chi_df, &ifail, 1), 0.05, 1e-14);
    const double f = 4.102821015130399, df1 = 2, df2 = 10;  // F(0.95; 2, 10)
    EXPECT_NEAR(g01edf("U", &f, &df1, &df2, &ifail, 1), 0.05, 1e-14);
    const double a = 0.5, x = 1.0, tol = 1e-6;           // P(1/2, x) = erf(sqrt(x))
    double p = 0, q = 0;
    s14baf(&a, &x, &tol, &p, &q, &ifail);
    EXPECT_NEAR(p, std::erf(1.0), 2 * DBL_EPSILON);
    EXPECT_EQ(ifail, 0);
}

// Bad arguments: one at a time, each with the code the routine must leave; a lower-case
// tail code is accepted.
TEST_F(DistributionFunctions, BadArgumentsGiveTheirCodes) {
    const double nan = std::nan("");
    struct Case {
        const char* what;
        std::vector<std::string> row;
        int code;
    };
    const Case cases[] = {
        {"gamma a = 0", {"S14BAF", "0", "1"}, 1},
        {"gamma a < 0", {"S14BAF", "-2", "1"}, 1},
        {"gamma x < 0", {"S14BAF", "2", "-1"}, 2},
        {"gamma a beyond 10^6", {"S14BAF", "2e6", "2e6"}, 1},
        {"beta b beyond 10^6", {"G01EEF", "0.5", "1", "1e7"}, 1},
        {"beta a = 0", {"G01EEF", "0.5", "0", "1"}, 1},
        {"beta b < 0", {"G01EEF", "0.5", "1", "-1"}, 1},
        {"beta x > 1", {"G01EEF", "1.5", "1", "1"}, 2},
        {"beta x < 0", {"G01EEF", "-0.5", "1", "1"}, 2},
        {"binomial n < 0", {"G01BJF", "-1", "0.5", "0"}, 1},
        {"binomial p = 0", {"G01BJF", "5", "0", "0"}, 2},
        {"binomial p = 1", {"G01BJF", "5", "1", "0"}, 2},
        {"binomial k > n", {"G01BJF", "5", "0.5", "6"}, 3},
        {"binomial k < 0", {"G01BJF", "5", "0.5", "-1"}, 3},
        {"t tail", {"G01EBF", "X", "1", "3"}, 1},
        {"t df = 0", {"G01EBF", "L", "1", "0"}, 2},
        {"chi-square tail S", {"G01ECF", "S", "1", "3"}, 1},
        {"chi-square x < 0", {"G01ECF", "L", "-1", "3"}, 2},
        {"chi-square df = 0", {"G01ECF", "L", "1", "0"}, 3},
        {"chi-square df beyond 2 10^6", {"G01ECF", "L", "1", "1e7"}, 3},
        {"F tail", {"G01EDF", "C", "1", "3", "4"}, 1},
        {"F f < 0", {"G01EDF", "L", "-1", "3", "4"}, 2},
        {"F df1 = 0", {"G01EDF", "U", "1", "0", "4"}, 2},
        {"F df2 < 0", {"G01EDF", "U", "1", "3", "-4"}, 2},
        {"F df1 beyond 2 10^6", {"G01EDF", "U", "1", "1e300", "4"}, 2},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> inputs(c.row.begin() + 1, c.row.end());
        const Outcome got = evaluate(c.row[0], inputs);
        EXPECT_EQ(got.ifail, c.code) << c.what;
    }
    // Not-a-number arguments are refused, not answered with NaN and success.
    int ifail = 0;
    const double one = 1, tol = 0;
    double p, q;
    s14baf(&one, &nan, &tol, &p, &q, &ifail);
    EXPECT_EQ(ifail, 2);
    g01ecf("L", &one, &nan, &ifail, 1);
    EXPECT_EQ(ifail, 3);
    // Lower case tails; infinite arguments give the limits.
    const double inf = INFINITY, three = 3;
    EXPECT_EQ(g01ebf("u", &inf, &three, &ifail, 1), 0.0);
    EXPECT_EQ(ifail, 0);
    EXPECT_EQ(g01ecf("l", &inf, &three, &ifail, 1), 1.0);
    EXPECT_EQ(ifail, 0);
    s14baf(&three, &inf, &tol, &p, &q, &ifail);
    EXPECT_EQ(p, 1.0);
    EXPECT_EQ(q, 0.0);
}

}  // namespace
