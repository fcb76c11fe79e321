// G08CBF$, NXSORT$ and NXXBAR$ through their exported names: whole tests against
// reference values, the failure codes in their order of testing, and the codes that go
// on to the module with every argument.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host_library.h"
#include "support/standin_log.h"

extern const char one_sample_values_text[];

namespace {

using Length = std::int64_t;
using G08cbf = void(const int*, const double*, const char*, double*, const char*, const int*,
                    double*, double*, double*, double*, int*, Length, Length);
using Nxsort = void(const int*, double*);
using Nxxbar = void(const int*, const double*, double*, double*);
using Pks2 = double(const int*, const double*);

constexpr double untouched = -7.25;  // what an output holds until the routine writes it

// One call of G08CBF$: its inputs and the outputs, preset to `untouched`.
struct OneSampleCall {
    std::vector<double> x;
    std::string dcode = "W", pmode = "S";
    double par[2] = {1, 1};
    int ttype = 1;
    int n = -1;  // -1: the size of x
    double dstat = untouched, zstat = untouched, pval = untouched;
    std::vector<double> xsort;
    int ifail = 12345;  // never read by the tests done here

    void run(G08cbf* g08cbf) {
        if (n < 0) n = static_cast<int>(x.size());
        xsort.assign(std::max<size_t>(x.size(), 1), untouched);
        g08cbf(&n, x.data(), dcode.data(), par, pmode.data(), &ttype, &dstat, &zstat, &pval,
               xsort.data(), &ifail, static_cast<Length>(dcode.size()),
               static_cast<Length>(pmode.size()));
    }
};

class OneSample : public ::testing::Test {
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

    static host::Library* library_;
    G08cbf* g08cbf = library_->routine<G08cbf>("G08CBF$");
    Nxsort* nxsort = library_->routine<Nxsort>("NXSORT$");
    Nxxbar* nxxbar = library_->routine<Nxxbar>("NXXBAR$");
    Pks2* pks2 = library_->routine<Pks2>("PKS2");
    test::StandinLog log_;
};
host::Library* OneSample::library_ = nullptr;

std::vector<double> sorted(std::vector<double> x) {
    std::sort(x.begin(), x.end());
    return x;
}

std::vector<double> numbers(std::istringstream& fields) {
    std::vector<double> values;
    for (double v; fields >> v;) values.push_back(v);
    return values;
}

// Each case of the data file; the sorted sample comes back as it went in, but for the
// lognormal estimate, which passes it through ln and exp.
TEST_F(OneSample, AgreesWithTheReferenceCases) {
    std::istringstream lines(one_sample_values_text);
    OneSampleCall call;
    std::string name;
    std::vector<double> expect_par;
    double expect_dstat = 0, expect_zstat = 0, expect_pval = 0, tolerance = 0;
    int cases = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key == "case") {
            call = OneSampleCall{};
            std::getline(fields, name);
        } else if (key == "x") {
            call.x = numbers(fields);
        } else if (key == "dcode") {
            fields >> call.dcode;
        } else if (key == "pmode") {
            fields >> call.pmode;
            if (call.pmode == "-") call.pmode = " ";
        } else if (key == "par") {
            fields >> call.par[0] >> call.par[1];
        } else if (key == "ttype") {
            fields >> call.ttype;
        } else if (key == "expect_par") {
            expect_par = numbers(fields);
        } else if (key == "expect_dstat") {
            fields >> expect_dstat;
        } else if (key == "expect_zstat") {
            fields >> expect_zstat;
        } else if (key == "expect_pval") {
            fields >> expect_pval;
        } else if (key == "tolerance") {
            fields >> tolerance;
        } else if (key == "end") {
            SCOPED_TRACE(name);
            call.run(g08cbf);
            ++cases;
            ASSERT_EQ(call.ifail, 0);
            for (int k = 0; k < 2; ++k)
                EXPECT_NEAR(call.par[k], expect_par[k], tolerance * std::fabs(expect_par[k]))
                    << "PAR(" << k + 1 << ")";
            EXPECT_NEAR(call.dstat, expect_dstat, tolerance);
            EXPECT_NEAR(call.zstat, expect_zstat, tolerance * std::sqrt(call.n));
            EXPECT_NEAR(call.pval, expect_pval, 10 * tolerance);
            const std::vector<double> order = sorted(call.x);
            for (size_t i = 0; i < order.size(); ++i)
                EXPECT_NEAR(call.xsort[i], order[i], 4 * DBL_EPSILON * std::fabs(order[i]))
                    << "XSORT(" << i + 1 << ")";
        }
    }
    EXPECT_GT(cases, 10);
}

// The worked case: Weibull (1, 1) is the unit exponential; the tied pair at 1 counts
// once, with the step from 1/4 to 3/4. The probability is the exact one of four
// observations, halved for the one-sided statistics.
TEST_F(OneSample, TiesCountOnceAndTailIsTheExactOne) {
    const int four = 4;
    for (int ttype : {1, 2, 3}) {
        OneSampleCall call;
        call.x = {2, 1, 0.5, 1};
        call.ttype = ttype;
        call.run(g08cbf);
        ASSERT_EQ(call.ifail, 0) << ttype;
        const double d = ttype == 2 ? std::exp(-2.0) : 1 - std::exp(-0.5);
        EXPECT_NEAR(call.dstat, d, DBL_EPSILON) << ttype;
        EXPECT_EQ(call.zstat, 2 * call.dstat) << ttype;
        const double tail = 1 - pks2(&four, &call.dstat);
        EXPECT_EQ(call.pval, ttype == 1 ? tail : tail / 2) << ttype;
        EXPECT_EQ(call.xsort, (std::vector<double>{0.5, 1, 1, 2}));
    }
}

// One bad thing at a time, each with its code, in the order the tests are made; every
// failure leaves the statistics 0 and PAR as it was, and writes the sorted sample only
// once the sample has been sorted.
TEST_F(OneSample, FailureCodesInTheirOrder) {
    const double inf = INFINITY, nan = NAN;
    const std::vector<double> good = {0.3, 1.2, 0.7, 2.5, 1.9};
    struct Case {
        const char* what;
        std::vector<double> x;
        std::string dcode, pmode;
        double par1, par2;
        int ttype;
        int code;
        bool sorted;
    };
    const Case cases[] = {
        {"n = 2, before the code", {1, 2}, "BX", "S", 1, 1, 1, 1, false},
        {"code BX", {1, 2, 3}, "BX", "S", 1, 1, 1, 2, false},
        {"code B alone", {1, 2, 3}, "B", "S", 1, 1, 1, 2, false},
        {"blank code", {1, 2, 3}, " ", "S", 1, 1, 1, 2, false},
        {"no code at all", {1, 2, 3}, "", "S", 1, 1, 1, 2, false},
        {"code before the test type", {1, 2, 3}, "Q", "S", 1, 1, 7, 2, false},
        {"test type 0", good, "W", "S", 1, 1, 0, 3, false},
        {"test type before the mode", good, "W", "X", 1, 1, 4, 3, false},
        {"Weibull mode X", good, "W", "X", 1, 1, 1, 4, false},
        {"lognormal without a mode", good, "L", "", 1, 1, 1, 4, false},
        {"t reads no mode, bad degrees of freedom", good, "t", "X", 0.5, 0, 1, 5, true},
        {"no spread, before the parameters", {1e-300, 1e-300, 2e-300}, "L", "S", 0, -1, 1, 6, true},
        {"no spread", {2, 2, 2, 2}, "W", "E", 1, 1, 1, 6, true},
        {"lognormal variance 0", good, "L", "S", 0, 0, 1, 5, true},
        {"lognormal zero observation", {0, 1, 2}, "L", "S", 0, 1, 1, 6, true},
        {"lognormal estimated, negative observation", {-1, 1, 2}, "L", "E", 0, 0, 1, 6, true},
        {"Weibull rate 0", good, "W", "S", 0, 1, 1, 5, true},
        {"Weibull shape not a number", good, "W", "S", 1, nan, 1, 5, true},
        {"Weibull negative observation", {-0.1, 1, 2}, "W", "S", 1, 1, 1, 6, true},
        {"Weibull estimated, zero observation", {0, 1, 2, 3}, "W", "E", 1, 1, 1, 6, true},
        {"Weibull estimated, infinite observation", {1, 2, inf}, "W", "E", 1, 1, 1, 6, true},
        {"chi-square 0.99 degrees", good, "C", "S", 0.99, 0, 1, 5, true},
        {"chi-square negative observation", {-1, 1, 2}, "C", "S", 3, 0, 1, 6, true},
        {"F second degrees 0.5", good, "F", "S", 1, 0.5, 1, 5, true},
        {"F negative observation", {-1, 1, 2}, "f", "S", 3, 4, 1, 6, true},
        {"t observation not a number", {1, nan, 2}, "T", "S", 3, 0, 1, 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OneSampleCall call;
        call.x = c.x;
        call.dcode = c.dcode;
        call.pmode = c.pmode;
        call.par[0] = c.par1;
        call.par[1] = c.par2;
        call.ttype = c.ttype;
        call.run(g08cbf);
        EXPECT_EQ(call.ifail, c.code);
        EXPECT_EQ(call.dstat, 0.0);
        EXPECT_EQ(call.zstat, 0.0);
        EXPECT_EQ(call.pval, 0.0);
        const double par_before[2] = {c.par1, c.par2};
        EXPECT_EQ(std::memcmp(call.par, par_before, sizeof call.par), 0);
        if (c.sorted) {
            const std::vector<double> order = sorted(c.x);
            if (std::none_of(order.begin(), order.end(), [](double v) { return v != v; })) {
                EXPECT_EQ(call.xsort, order);
            }
        } else {
            EXPECT_EQ(call.xsort[0], untouched);
        }
    }
    for (const auto& logged : log_.calls()) EXPECT_NE(logged.routine, "G08CBF");
}

// A failure of the test done here: its code, the statistics 0, PAR as it was and the
// sorted sample in XSORT.
void expect_failure_after_sorting(const OneSampleCall& call, int code, const double* par_before) {
    EXPECT_EQ(call.ifail, code);
    EXPECT_EQ(call.dstat, 0.0);
    EXPECT_EQ(call.zstat, 0.0);
    EXPECT_EQ(call.pval, 0.0);
    EXPECT_EQ(std::memcmp(call.par, par_before, sizeof call.par), 0);
    EXPECT_EQ(call.xsort, sorted(call.x));
}

// Supplied parameters that are not finite numbers are outside every valid range (a mean
// that is not a number made a perfect fit of D = 0, P = 1).
TEST_F(OneSample, NonFiniteSuppliedParametersAreRefused) {
    const double nan = NAN, inf = INFINITY;
    const std::vector<double> good = {0.3, 1.2, 0.7, 2.5, 1.9};
    struct Case {
        const char* what;
        std::string dcode;
        double par1, par2;
    };
    const Case cases[] = {
        {"lognormal mean not a number", "L", nan, 0.5},
        {"lognormal mean infinite", "L", -inf, 0.5},
        {"lognormal variance infinite", "L", 0.2, inf},
        {"Weibull rate infinite", "W", inf, 1},
        {"t degrees of freedom infinite", "T", inf, 0},
        {"chi-square degrees of freedom not a number", "C", nan, 0},
        {"F second degrees of freedom infinite", "F", 3, inf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OneSampleCall call;
        call.x = good;
        call.dcode = c.dcode;
        call.par[0] = c.par1;
        call.par[1] = c.par2;
        call.run(g08cbf);
        const double par_before[2] = {c.par1, c.par2};
        expect_failure_after_sorting(call, 5, par_before);
    }
}

// A value of the distribution function that the module refused to compute fails the
// test with the parameter code, instead of entering the statistic (it made D = 1,
// P = 0): chi-square with 3 10^6 degrees of freedom, beyond the stand-in's range, and a
// refusal of the t routine scripted.
TEST_F(OneSample, RefusedDistributionValueFailsTheTest) {
    OneSampleCall chi_square;
    chi_square.x = {2.999e6, 3.0e6, 3.001e6, 3.002e6};
    chi_square.dcode = "C";
    chi_square.par[0] = 3e6;
    chi_square.par[1] = 0;
    const double chi_square_par[2] = {3e6, 0};
    chi_square.run(g08cbf);
    expect_failure_after_sorting(chi_square, 5, chi_square_par);

    log_.script("G01EBF", 2, 0);
    OneSampleCall t;
    t.x = {-1.0, 0.5, 2.0};
    t.dcode = "T";
    t.par[0] = 4;
    t.par[1] = 0;
    const double t_par[2] = {4, 0};
    t.run(g08cbf);
    expect_failure_after_sorting(t, 5, t_par);
}

// Lognormal with estimated parameters: logarithms without spread (distinct values whose
// logarithms round to one double) or not finite (an infinite observation) give no
// estimate, with the estimation code 6 as the Weibull estimate, PAR as it was and the
// sorted sample untouched by ln and exp; they made D = 1, P = 0 with IFAIL = 0.
TEST_F(OneSample, EstimatedLognormalWithoutFiniteSpreadFails) {
    const double big = 1e10, next = std::nextafter(big, INFINITY);
    const std::vector<std::vector<double>> samples = {
        {next, big, std::nextafter(next, INFINITY)},
        {1.0, INFINITY, 2.0},
    };
    for (const std::vector<double>& x : samples) {
        OneSampleCall call;
        call.x = x;
        call.dcode = "L";
        call.pmode = "E";
        call.par[0] = 0.25;
        call.par[1] = -3;
        const double par_before[2] = {0.25, -3};
        call.run(g08cbf);
        SCOPED_TRACE(x[1]);
        expect_failure_after_sorting(call, 6, par_before);
    }
}

// Weibull with estimated parameters tests with the estimates, whatever PAR held, and a
// Weibull of shape 1 is the exponential that the module tests: both roads agree.
TEST_F(OneSample, EstimatedWeibullParametersAreUsed) {
    OneSampleCall call;
    call.x = {0.42, 1.7, 0.95, 2.3, 0.11, 1.25, 0.66, 3.1};
    call.pmode = "E";
    call.par[0] = -5;
    call.par[1] = 0;
    call.run(g08cbf);
    ASSERT_EQ(call.ifail, 0);
    OneSampleCall again = call;
    again.pmode = "S";
    again.run(g08cbf);
    ASSERT_EQ(again.ifail, 0);
    EXPECT_EQ(again.dstat, call.dstat);
    EXPECT_EQ(again.pval, call.pval);
    // The estimates maximise the likelihood: a small step in either parameter lowers it.
    auto log_likelihood = [&](double rate, double shape) {
        double sum = 0;
        for (double v : call.x)
            sum += std::log(shape * rate) + (shape - 1) * std::log(rate * v) -
                   std::pow(rate * v, shape);
        return sum;
    };
    const double best = log_likelihood(call.par[0], call.par[1]);
    for (double step : {-1e-4, 1e-4}) {
        EXPECT_LT(log_likelihood(call.par[0] * (1 + step), call.par[1]), best);
        EXPECT_LT(log_likelihood(call.par[0], call.par[1] * (1 + step)), best);
    }
}

// The seven codes of the module, in every case form, go to its G08CBF with all thirteen
// arguments as they came, the failure indicator preset, and nothing done here.
TEST_F(OneSample, ModuleCodesGoOnUnchanged) {
    const char* codes[] = {"U", "u", "N", "n", "G", "g", "E", "e", "P", "p", "BE", "Be",
                           "bE", "be", "BI", "Bi", "bI", "bi", "Normal", "beta"};
    log_.script("G08CBF", 7, 0);
    for (const char* code : codes) {
        SCOPED_TRACE(code);
        log_.clear();
        OneSampleCall call;
        call.x = {1, 2};  // too few for a test done here: only the module decides
        call.dcode = code;
        call.pmode = "Estimate";
        call.ttype = 9;
        call.run(g08cbf);
        const auto calls = log_.calls();
        ASSERT_EQ(calls.size(), 1u);
        const test::LoggedCall& logged = calls[0];
        EXPECT_EQ(logged.routine, "G08CBF");
        EXPECT_EQ(logged.ifail_on_entry, -1);
        EXPECT_EQ(call.ifail, 7);
        const std::vector<std::int64_t> expected = {
            reinterpret_cast<std::int64_t>(&call.n),     reinterpret_cast<std::int64_t>(call.x.data()),
            reinterpret_cast<std::int64_t>(call.dcode.data()), reinterpret_cast<std::int64_t>(call.par),
            reinterpret_cast<std::int64_t>(call.pmode.data()), reinterpret_cast<std::int64_t>(&call.ttype),
            reinterpret_cast<std::int64_t>(&call.dstat), reinterpret_cast<std::int64_t>(&call.zstat),
            reinterpret_cast<std::int64_t>(&call.pval), reinterpret_cast<std::int64_t>(call.xsort.data()),
            reinterpret_cast<std::int64_t>(&call.ifail), static_cast<std::int64_t>(call.dcode.size()),
            static_cast<std::int64_t>(call.pmode.size())};
        EXPECT_EQ(logged.words, expected);
        EXPECT_EQ(call.dstat, untouched);
        EXPECT_EQ(call.xsort[0], untouched);
    }
}

// The same test by both roads: a distribution done here against its twin that the
// module tests, on the same sample or its logarithms. The statistics agree to rounding,
// and the tail probabilities check the library's exact distribution against the module's
// matrix-power evaluation.
TEST_F(OneSample, ModuleAndLibraryRoadsAgree) {
    std::mt19937 random(11);
    auto draw = [&](int n, double shape, double scale) {
        std::gamma_distribution<double> positive(shape, scale);
        std::vector<double> x(static_cast<size_t>(n));
        for (double& v : x) v = positive(random);
        return x;
    };
    auto logarithms = [](std::vector<double> x) {
        for (double& v : x) v = std::log(v);
        return x;
    };
    struct Road {
        const char* dcode;
        const char* pmode;
        double par1, par2;
    };
    struct Case {
        const char* what;
        int n;
        double shape, scale;  // of the gamma distribution drawn from
        Road here, module;
        bool on_logarithms;
    };
    const Case cases[] = {
        {"Weibull of shape 1, exponential", 8, 2, 1.5, {"W", "S", 0.4, 1}, {"E", "S", 0.4, 0}, false},
        {"Weibull of shape 1, exponential", 60, 1, 3, {"W", "S", 0.33, 1}, {"E", "S", 0.33, 0}, false},
        {"Weibull of shape 1, exponential", 140, 1, 3, {"W", "S", 0.34, 1}, {"E", "S", 0.34, 0}, false},
        {"chi-square, gamma", 12, 2, 1.5, {"C", "S", 6, 0}, {"G", "S", 3, 2}, false},
        {"chi-square, gamma", 45, 2.5, 2, {"C", "S", 5, 0}, {"G", "S", 2.5, 2}, false},
        {"lognormal, normal of the logarithms", 20, 2, 1.5, {"L", "S", 0.9, 0.5}, {"N", "S", 0.9, 0.5}, true},
        {"both estimated", 30, 2, 1.5, {"L", "E", 0, 0}, {"N", "E", 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", n = " + std::to_string(c.n));
        OneSampleCall here, module;
        here.x = draw(c.n, c.shape, c.scale);
        module.x = c.on_logarithms ? logarithms(here.x) : here.x;
        for (auto [call, road] : {std::pair{&here, c.here}, std::pair{&module, c.module}}) {
            call->dcode = road.dcode;
            call->pmode = road.pmode;
            call->par[0] = road.par1;
            call->par[1] = road.par2;
            call->run(g08cbf);
            ASSERT_EQ(call->ifail, 0) << road.dcode;
        }
        EXPECT_NEAR(here.dstat, module.dstat, 1e-14);
        EXPECT_NEAR(here.pval, module.pval, 1e-13);
        EXPECT_GT(here.pval, 0.0);
        if (c.n > 70) {
            EXPECT_LE(here.dstat, 0.1) << "outside the band of the exact value";
        }
        if (c.on_logarithms) {
            EXPECT_NEAR(here.par[0], module.par[0], 1e-14 * std::fabs(module.par[0]));
            EXPECT_NEAR(here.par[1], module.par[1], 1e-14 * std::fabs(module.par[1]));
        }
    }
}

// The module's own failures reach the host with its codes.
TEST_F(OneSample, ModuleFailuresComeBack) {
    struct Case {
        const char* what;
        std::vector<double> x;
        const char* dcode;
        const char* pmode;
        double par1, par2;
        int ttype, code;
    };
    const Case cases[] = {
        {"two observations", {1, 2}, "N", "S", 0, 1, 1, 1},
        {"test type 4", {1, 2, 3}, "N", "S", 0, 1, 4, 3},
        {"mode X", {1, 2, 3}, "N", "X", 0, 1, 1, 4},
        {"uniform with its ends swapped", {1, 2, 3}, "U", "S", 4, 0, 1, 5},
        {"binomial of no trials", {0, 1, 0}, "BI", "S", 0.4, 0.5, 1, 5},
        {"gamma shape beyond 10^6", {1, 2, 3}, "G", "S", 2e6, 1, 1, 5},
        {"exponential, negative observation", {-1, 2, 3}, "E", "S", 1, 0, 1, 6},
        {"beta beyond 1", {0.5, 0.2, 1.5}, "BE", "S", 2, 3, 1, 6},
        {"normal estimated without spread", {2, 2, 2}, "N", "E", 0, 0, 1, 7},
        {"Poisson estimated from zeros", {0, 0, 0}, "P", "E", 0, 0, 1, 7},
    };
    for (const Case& c : cases) {
        OneSampleCall call;
        call.x = c.x;
        call.dcode = c.dcode;
        call.pmode = c.pmode;
        call.par[0] = c.par1;
        call.par[1] = c.par2;
        call.ttype = c.ttype;
        call.run(g08cbf);
        EXPECT_EQ(call.ifail, c.code) << c.what;
    }
}

TEST_F(OneSample, SortIsAscendingInPlace) {
    std::mt19937 random(5);
    std::uniform_int_distribution<int> ties(0, 9);
    std::normal_distribution<double> spread(0.0, 1e3);
    for (int n : {2, 3, 7, 64, 1000}) {
        std::vector<double> x(static_cast<size_t>(n));
        for (double& v : x) v = ties(random) < 3 ? 1.5 : spread(random);
        x[0] = -0.0;
        const std::vector<double> expected = sorted(x);
        nxsort(&n, x.data());
        EXPECT_EQ(x, expected) << "n = " << n;
    }
    // Nothing moves for fewer than two values.
    for (int n : {1, 0, -3}) {
        double x[2] = {2, 1};
        nxsort(&n, x);
        EXPECT_EQ(x[0], 2);
        EXPECT_EQ(x[1], 1);
    }
}

// The heapsort that NXSORT$ has always run (Floyd's bottom-up variant), transcribed: where
// both zeros or a NaN occur, the order it leaves them in is the result.
void reference_heapsort(std::vector<double>& x) {
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(x.size());
    auto sift = [&x](std::ptrdiff_t root, std::ptrdiff_t size, double v) {
        std::ptrdiff_t hole = root, child = 2 * root + 1;
        for (; child + 1 < size; child = 2 * hole + 1) {
            if (x[child] < x[child + 1]) ++child;
            x[hole] = x[child];
            hole = child;
        }
        if (child < size) {
            x[hole] = x[child];
            hole = child;
        }
        for (std::ptrdiff_t parent; hole > root && x[parent = (hole - 1) / 2] < v; hole = parent) x[hole] = x[parent];
        x[hole] = v;
    };
    for (std::ptrdiff_t root = n / 2 - 1; root >= 0; --root) sift(root, n, x[root]);
    for (std::ptrdiff_t end = n - 1; end > 0; --end) {
        const double v = x[end];
        x[end] = x[0];
        sift(0, end, v);
    }
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Large samples are sorted by another method where every ascending order is one sequence of
// bits; the result is the heapsort's, bit for bit, on samples of every kind.
TEST_F(OneSample, SortGivesTheHeapsortsBitsOnEverySample) {
    std::mt19937_64 random(11);
    std::uniform_int_distribution<int> kind(0, 15);
    std::normal_distribution<double> spread(0.0, 1e3);
    const double specials[] = {INFINITY, -INFINITY, DBL_MAX, -DBL_MIN, 0x1p-1074, -0x1p-1060, 1.5, -1.5};
    struct Case {
        int n;
        bool positive_zero, negative_zero, nan;
    };
    const Case cases[] = {{1023, true, false, false}, {1024, true, false, false}, {5000, false, true, false},
                          {10000, false, false, false}, {10000, true, false, false}, {4096, true, true, false},
                          {4096, false, false, true}, {20000, true, true, true}};
    for (const Case& c : cases) {
        std::vector<double> x(static_cast<size_t>(c.n));
        for (double& v : x) {
            const int k = kind(random);
            if (k < 8) v = spread(random);
            else if (k < 12) v = specials[k - 8 + 4 * (random() & 1)];
            else if (k == 12 && c.positive_zero) v = 0.0;
            else if (k == 13 && c.negative_zero) v = -0.0;
            else if (k == 14 && c.nan) v = NAN;
            else v = std::ldexp(spread(random), static_cast<int>(random() % 2000) - 1000);
        }
        std::vector<double> expected = x;
        reference_heapsort(expected);
        int n = c.n;
        nxsort(&n, x.data());
        EXPECT_TRUE(same_bits(x, expected)) << "n = " << c.n << ", zeros +" << c.positive_zero << " -"
                                            << c.negative_zero << ", NaN " << c.nan;
        if (!c.nan) {
            EXPECT_TRUE(std::is_sorted(x.begin(), x.end())) << "n = " << c.n;
        }
    }
}

TEST_F(OneSample, MeanAndVarianceInTwoPasses) {
    struct Case {
        std::vector<double> x;
        int n;
        double mean, variance;
    };
    const Case cases[] = {
        {{3.5}, 1, 3.5, 0},
        {{3.5, 4}, 0, 0, 0},
        {{3.5, 4}, -1, 0, 0},
        {{1, 2, 3, 4}, 4, 2.5, 5.0 / 3},
        // A large offset ruins one-pass formulas; two passes keep it exact.
        {{1e9 + 4, 1e9 + 7, 1e9 + 13, 1e9 + 16}, 4, 1e9 + 10, 30},
    };
    for (const Case& c : cases) {
        double mean = untouched, variance = untouched;
        nxxbar(&c.n, c.x.data(), &mean, &variance);
        EXPECT_EQ(mean, c.mean) << "n = " << c.n;
        EXPECT_NEAR(variance, c.variance, 2 * DBL_EPSILON * c.variance) << "n = " << c.n;
    }
}

}  // namespace
