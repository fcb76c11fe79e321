// The Shapiro-Wilk routines G01DDF$, G01DDF1 and G01DDF2 through their exported names:
// published cases, peers' values for generated samples, failure and fault codes, the
// calls to the normal distribution, coefficient reuse and the order diagnostic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "host_library.h"
#include "support/standin_log.h"

extern const char shapiro_wilk_reference_text[];

namespace {

using ShapiroWilk = void(const double* x, const int* n, const int* calca, double* a, double* w,
                         double* pw, int* ifail);
using Core = void(int* init, const double* x, const int* n, const int* n1, const int* n2,
                  double* a, double* w, double* pw, int* ifault);
using Polynomial = double(const double* coef, const int* ncoef, const double* t);

constexpr double untouched = -777.0;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// The samples of the peers' reference file: a 32-bit linear congruential generator
// k <- 1664525 k + 1013904223 (mod 2^32), u = k / 2^32, a value from one or more u,
// then sorted (tests/normality/peer_reference.py makes the same ones).
std::vector<double> generated_sample(const std::string& family, int n, std::uint32_t seed) {
    std::uint32_t k = seed;
    auto draw = [&k] {
        k = 1664525u * k + 1013904223u;
        return k / 4294967296.0;
    };
    std::vector<double> x(n);
    for (double& value : x) {
        if (family == "uniform") {
            value = draw();
        } else if (family == "square") {
            const double u = draw();
            value = u * u;
        } else if (family == "sum4") {
            const double u1 = draw(), u2 = draw(), u3 = draw(), u4 = draw();
            value = ((u1 + u2) + u3) + u4;
        } else if (family == "ties") {
            value = std::floor(16 * draw());
        } else if (family == "reciprocal") {
            value = 1 / (draw() + 1.0 / 1024);
        } else {
            ADD_FAILURE() << "unknown family " << family;
        }
    }
    std::sort(x.begin(), x.end());
    return x;
}

struct PeerRow {
    std::string peer, family;
    int n, n1;
    std::uint32_t seed;
    double w, pw;
};

std::vector<PeerRow> peer_rows() {
    std::vector<PeerRow> rows;
    std::istringstream in(shapiro_wilk_reference_text);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        PeerRow row;
        fields >> row.peer >> row.family >> row.n >> row.n1 >> row.seed >> row.w >> row.pw;
        rows.push_back(row);
    }
    return rows;
}

// Relative differences that a peer's arithmetic leaves: R works in double precision (its
// three-point significance carries 6/pi and pi/3 to more places than these routines);
// scipy's routine works in single precision.
struct Tolerance {
    double complement, significance;  // of 1 - W and of PW
};
Tolerance tolerance_for(const PeerRow& row) {
    if (row.peer == "R") return {1e-10, row.n == 3 ? 1e-5 : 1e-10};
    if (row.n > 5000) return {2e-3, 2e-2};
    return {5e-5, 3e-4};
}

class ShapiroWilkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { library_ = new host::Library(host::library_file); }
    static void TearDownTestSuite() { delete library_; }
    void SetUp() override { log_.clear(); }

    struct Result {
        double w = untouched, pw = untouched;
        int code = -99;
        std::vector<double> a;
    };
    // G01DDF$ with coefficients computed (calca nonzero) or taken from a.
    static Result test(const std::vector<double>& x, int n, int calca = 1,
                       std::vector<double> a = {}) {
        Result r;
        r.a = a.empty() ? std::vector<double>(n / 2 + 1, untouched) : a;
        routine<ShapiroWilk>("G01DDF$")(x.data(), &n, &calca, r.a.data(), &r.w, &r.pw, &r.code);
        return r;
    }
    static Result test(const std::vector<double>& x) {
        return test(x, static_cast<int>(x.size()));
    }
    // G01DDF1 with coefficients computed and w on entry.
    static Result core(const double* x, int n, int n1, int n2, double w = 1) {
        Result r;
        r.a.assign(n2 > 0 ? n2 + 1 : 1, untouched);
        r.w = w;
        int init = 0;
        routine<Core>("G01DDF1")(&init, x, &n, &n1, &n2, r.a.data(), &r.w, &r.pw, &r.code);
        return r;
    }
    template <class F>
    static F* routine(const char* name) { return library_->routine<F>(name); }
    int calls_of(const char* name) const {
        int count = 0;
        for (const auto& call : log_.calls()) count += call.routine == name;
        return count;
    }

    static host::Library* library_;
    test::StandinLog log_;
};
host::Library* ShapiroWilkTest::library_ = nullptr;

const std::vector<double> published20 = {0.11, 7.87, 4.61, 10.14, 7.95, 3.14, 0.46,
                                         4.43, 0.21, 4.75, 0.71, 1.52, 3.24, 0.93,
                                         0.42, 4.97, 9.53, 4.55, 0.47, 6.66};
const std::vector<double> published10 = {48.4, 49.0, 59.5,  59.6,  60.7,
                                         88.8, 98.2, 109.4, 169.1, 227.1};

std::vector<double> sorted(std::vector<double> x) {
    std::sort(x.begin(), x.end());
    return x;
}

TEST_F(ShapiroWilkTest, PublishedSamplesGiveThePublishedStatistics) {
    const Result r20 = test(sorted(published20));
    EXPECT_EQ(r20.code, 0);
    EXPECT_NEAR(r20.w, 0.900473, 5e-7);
    EXPECT_NEAR(r20.pw, 0.042090, 5e-7);

    const Result r10 = test(published10);
    EXPECT_EQ(r10.code, 0);
    EXPECT_NEAR(r10.w, 0.8078, 5e-5);
    EXPECT_NEAR(r10.pw, 0.018, 5e-4);
    // Published to single precision: within half a unit of the last place given.
    const double coefficients[] = {0.573715, 0.32897, 0.214349, 0.122791, 0.0400887};
    const double half_units[] = {5e-7, 5e-6, 5e-7, 5e-7, 5e-8};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(r10.a[i], coefficients[i], half_units[i]) << "A(" << i + 1 << ")";
    EXPECT_EQ(r10.a[5], untouched) << "only N/2 coefficients are written";
}

// Uncensored samples through G01DDF$, censored ones through the core.
TEST_F(ShapiroWilkTest, AgreesWithPeers) {
    const auto rows = peer_rows();
    ASSERT_FALSE(rows.empty());
    for (const PeerRow& row : rows) {
        SCOPED_TRACE(row.peer + " " + row.family + " n=" + std::to_string(row.n) +
                     " n1=" + std::to_string(row.n1));
        const auto x = generated_sample(row.family, row.n, row.seed);
        Result r;
        if (row.n1 == row.n) {
            r = test(x);
            EXPECT_EQ(r.code, 0);
        } else {
            r = core(x.data(), row.n, row.n1, row.n / 2);
            EXPECT_EQ(r.code, row.n > 5000 ? 2 : 0);
        }
        const Tolerance tolerance = tolerance_for(row);
        EXPECT_NEAR(1 - r.w, 1 - row.w, tolerance.complement * (1 - row.w)) << "W " << r.w;
        EXPECT_NEAR(r.pw, row.pw, tolerance.significance * row.pw) << "PW " << r.pw;
    }
}

TEST_F(ShapiroWilkTest, FailureCodesLeaveEverythingElseAlone) {
    const std::vector<double> increasing = {1, 2, 2, 3, 5, 8};
    struct Case {
        const char* what;
        std::vector<double> x;
        int n, ifail;
    } cases[] = {
        {"N = 2", {1, 2}, 2, 1},
        {"N = -1", {1, 2}, -1, 1},
        {"N = 10001", {1, 2, 3}, 10001, 2},
        {"all equal", {4, 4, 4, 4}, 4, 3},
        {"first equals last", {4, 1, 7, 4}, 4, 3},
        {"one inversion", {1, 2, 4, 3, 5, 6}, 6, 3},
        {"decreasing", {6, 5, 4, 3, 2, 1}, 6, 3},
        {"decreasing with ties", {6, 5, 5, 3, 2, 1}, 6, 3},
        {"not a number inside", {1, 2, nan, 4}, 4, 3},
        {"not a number first", {nan, 2, 3, 4}, 4, 3},
        {"not a number last", {1, 2, 3, nan}, 4, 3},
        {"infinite last", {1, 2, 3, inf}, 4, 3},
        {"infinite first", {-inf, 2, 3, 4}, 4, 3},
        {"range below 1e-19", {1e-20, 2e-20, 3e-20, 4e-20}, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = test(c.x, c.n);
        EXPECT_EQ(r.code, c.ifail);
        EXPECT_EQ(r.w, untouched);
        EXPECT_EQ(r.pw, untouched);
        EXPECT_EQ(r.a[0], untouched);
    }
    EXPECT_EQ(calls_of("G01FAF") + calls_of("G01EAF"), 0);
    EXPECT_EQ(test(increasing).code, 0) << "ties are allowed";
}

TEST_F(ShapiroWilkTest, EachSizeFaultHasItsCodeAndLeavesPwOne) {
    const auto x = generated_sample("sum4", 40, 7);
    struct Case {
        const char* what;
        int n, n1, n2, fault;
        bool coefficients;  // computed before the fault
    } cases[] = {
        {"n2 below n/2", 10, 10, 4, 3, false},
        {"n below 3", 2, 2, 1, 1, false},
        {"n1 below 3", 10, 2, 5, 1, true},
        {"n1 above n", 10, 11, 5, 4, true},
        {"censored below 20", 19, 18, 9, 4, true},
        {"censored above 0.8", 40, 7, 20, 5, true},
        {"censored 0.8", 40, 8, 20, 0, true},
        {"one censored of 20", 20, 19, 10, 0, true},
        {"n2 above n/2", 10, 10, 9, 0, true},
    };
    for (const Case& c : cases) {
        for (const double w_entry : {1.0, -0.5}) {
            SCOPED_TRACE(std::string(c.what) + ", W on entry " + std::to_string(w_entry));
            const Result r = core(x.data(), c.n, c.n1, c.n2, w_entry);
            EXPECT_EQ(r.code, c.fault);
            EXPECT_EQ(r.a[0] != untouched, c.coefficients);
            if (c.fault != 0) {
                EXPECT_EQ(r.pw, 1);
                EXPECT_EQ(r.w, w_entry < 0 ? w_entry : 1);
            } else {
                EXPECT_GT(r.pw, 0);
                EXPECT_LT(r.pw, 1);
            }
        }
    }
    // The range is looked at only when the statistic is computed.
    const std::vector<double> flat = {1, 1, 1, 1};
    EXPECT_EQ(core(flat.data(), 4, 4, 2).code, 6);
    EXPECT_EQ(core(flat.data(), 4, 4, 2, -0.9).code, 0);
    const std::vector<double> descending = {3, 2, 1, 0};
    EXPECT_EQ(core(descending.data(), 4, 4, 2).code, 6);
}

// The coefficients belong to N alone: a longer array gets no more of them, the weights
// have unit length, and CALCA = 0 takes them back unchanged without a quantile call.
TEST_F(ShapiroWilkTest, CoefficientsDependOnNAloneAndAreReusedWithoutQuantiles) {
    for (const int n : {4, 5, 6, 7, 12, 101, 2000}) {
        SCOPED_TRACE("n = " + std::to_string(n));
        const auto x = generated_sample("square", n, 40 + n);
        const Result first = test(x);
        double length = 0;
        for (int i = 0; i < n / 2; ++i) length += 2 * first.a[i] * first.a[i];
        EXPECT_NEAR(length, 1, 1e-14);
        for (int i = 1; i < n / 2; ++i) EXPECT_LT(first.a[i], first.a[i - 1]);

        const Result wider = core(x.data(), n, n, n);
        for (int i = 0; i < n / 2; ++i) EXPECT_EQ(wider.a[i], first.a[i]) << i;
        EXPECT_EQ(wider.a[n / 2], untouched);

        log_.clear();
        const auto y = generated_sample("sum4", n, 80 + n);
        const Result fresh = test(y);
        const Result reused = test(y, n, 0, first.a);
        EXPECT_EQ(reused.code, 0);
        EXPECT_EQ(reused.w, fresh.w);
        EXPECT_EQ(reused.pw, fresh.pw);
        EXPECT_EQ(reused.a, first.a);
        EXPECT_EQ(calls_of("G01FAF"), n / 2) << "quantiles only for the fresh call";
    }
}

// The normal distribution comes from the module through the pass-through routines,
// each with a one-character tail code and the preset failure indicator.
TEST_F(ShapiroWilkTest, NormalDistributionIsCalledThroughThePassThroughRoutines) {
    const int n = 9;
    test(generated_sample("uniform", n, 3), n);
    std::vector<test::LoggedCall> calls;  // without the message file's preparation
    for (const auto& call : log_.calls())
        if (call.routine == "G01FAF" || call.routine == "G01EAF") calls.push_back(call);
    ASSERT_EQ(calls.size(), static_cast<size_t>(n / 2 + 1));
    for (size_t k = 0; k < calls.size(); ++k) {
        const bool last = k + 1 == calls.size();
        EXPECT_EQ(calls[k].routine, last ? "G01EAF" : "G01FAF");
        ASSERT_EQ(calls[k].words.size(), 4u);
        EXPECT_EQ(*reinterpret_cast<const char*>(calls[k].words[0]), last ? 'U' : 'L');
        EXPECT_EQ(calls[k].words[3], 1);
        EXPECT_EQ(calls[k].ifail_on_entry, -1);
    }
    log_.clear();
    const Result three = test({1, 2, 4});
    EXPECT_EQ(three.a[0], 0.70711);
    EXPECT_EQ(calls_of("G01FAF") + calls_of("G01EAF"), 0) << "three observations need none";
}

TEST_F(ShapiroWilkTest, ThreeObservationsGiveTheClosedFormWAndSignificance) {
    const Result tie_at_end = test({0, 0, 1});  // W = 3/4, the smallest possible
    EXPECT_NEAR(tie_at_end.w, 0.75, 1e-15);
    EXPECT_EQ(tie_at_end.pw, 0) << "not the negative value of the rounded constants";
    const Result even = test({1, 2, 3});
    EXPECT_EQ(even.w, 1);
    EXPECT_NEAR(even.pw, 1.909859 * (std::asin(1.0) - 1.047198), 1e-15);
}

// A sample lying on its own weights has W = 1; its significance is 1, not the normal
// tail at ln 0, and W never passes 1 by rounding.
TEST_F(ShapiroWilkTest, PerfectFitHasSignificanceOne) {
    for (const int n : {4, 5, 6, 8, 12, 20, 21, 50, 100}) {
        SCOPED_TRACE("n = " + std::to_string(n));
        const Result fit = test(generated_sample("uniform", n, n));
        std::vector<double> x(n, 0.0);
        for (int i = 0; i < n / 2; ++i) {
            x[i] = -fit.a[i];
            x[n - 1 - i] = fit.a[i];
        }
        log_.clear();
        const Result r = test(x);
        EXPECT_EQ(r.code, 0);
        EXPECT_LE(r.w, 1);
        EXPECT_GT(r.w, 1 - 1e-14);
        EXPECT_EQ(r.pw, 1);
        if (r.w == 1) {
            EXPECT_EQ(calls_of("G01EAF"), 0);
        }
    }
    const Result one = core(nullptr, 30, 30, 15, -1.0);
    EXPECT_EQ(one.w, 1);
    EXPECT_EQ(one.pw, 1);
}

// A negative W on entry asks for the significance of -W alone: X is not read.
TEST_F(ShapiroWilkTest, NegativeWOnEntryGivesTheSignificanceOfMinusW) {
    for (const int n : {5, 11, 12, 60, 7000}) {
        SCOPED_TRACE("n = " + std::to_string(n));
        const auto x = generated_sample("sum4", n, 200 + n);
        const Result computed = core(x.data(), n, n, n / 2);
        const Result given = core(nullptr, n, n, n / 2, -computed.w);
        EXPECT_EQ(given.code, 0);
        EXPECT_EQ(given.w, computed.w);
        EXPECT_NEAR(given.pw, computed.pw, 1e-11 * computed.pw);
    }
    // Beyond the bound of ln(1 - W) for small samples: ln(0.7) >= -2.273 + 0.459 * 4.
    const Result beyond = core(nullptr, 4, 4, 2, -0.3);
    EXPECT_EQ(beyond.w, 0.3);
    EXPECT_EQ(beyond.pw, 1e-19);
    const Result censored = core(nullptr, 40, 20, 20, -0.9);
    EXPECT_EQ(censored.code, 0);
    EXPECT_GT(censored.pw, 0);
    EXPECT_LT(censored.pw, 1);
}

// An unsorted sample in the core: one line " ANYTHING" for each falling pair, and the
// statistic computed as for any other order.
TEST_F(ShapiroWilkTest, EachFallingPairPrintsOneDiagnosticLine) {
    const std::vector<double> unsorted = {1, 3, 2, 4, 5, 5, 0.5, 6};
    ::testing::internal::CaptureStdout();
    const Result r = core(unsorted.data(), 8, 8, 4);
    std::string output = ::testing::internal::GetCapturedStdout();
    output.erase(std::remove(output.begin(), output.end(), '\r'), output.end());
    EXPECT_EQ(output, " ANYTHING\n ANYTHING\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_GT(r.pw, 0);

    const auto large = generated_sample("sum4", 5001, 9);
    std::vector<double> swapped = large;
    std::swap(swapped[10], swapped[11]);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(core(swapped.data(), 5001, 5001, 2500).code, 2);
    EXPECT_EQ(core(large.data(), 5001, 5001, 2500).code, 2);
    output = ::testing::internal::GetCapturedStdout();
    output.erase(std::remove(output.begin(), output.end(), '\r'), output.end());
    EXPECT_EQ(output, " ANYTHING\n");
}

// W does not depend on the scale; nor where the range of finite values overflows.
TEST_F(ShapiroWilkTest, ScalingTheSampleLeavesWAndItsSignificance) {
    std::vector<double> centred = sorted(published20);
    for (double& v : centred) v -= 5;
    const Result base = test(centred);
    for (const double scale : {0x1p-40, 0x1p+600, 0x1p+1021}) {
        SCOPED_TRACE("scale " + std::to_string(std::log2(scale)));
        std::vector<double> x = centred;
        for (double& v : x) v *= scale;
        const Result r = test(x);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.w, base.w);
        EXPECT_EQ(r.pw, base.pw);
    }
    EXPECT_TRUE(std::isinf(centred.back() * 0x1p+1021 - centred.front() * 0x1p+1021));
}

// W does not change when the data are shifted: 50 values 1e8 + 1e-6 z and the same
// doubles less their first value (exact differences) give the same W and significance,
// to the last bit. Both are near the W of z itself, which the data carry to about two
// digits only (the spacing of doubles near 1e8 is 1.5e-8).
TEST_F(ShapiroWilkTest, ShiftOfTheSampleLeavesW) {
    std::vector<double> z = generated_sample("sum4", 50, 11);
    std::vector<double> offset(z.size()), shifted(z.size());
    for (std::size_t i = 0; i < z.size(); ++i) offset[i] = 1e8 + 1e-6 * (z[i] - 2);
    for (std::size_t i = 0; i < z.size(); ++i) shifted[i] = offset[i] - offset[0];
    const Result near_offset = test(offset), at_zero = test(shifted), of_z = test(z);
    ASSERT_EQ(near_offset.code, 0);
    ASSERT_EQ(at_zero.code, 0);
    EXPECT_EQ(near_offset.w, at_zero.w);
    EXPECT_EQ(near_offset.pw, at_zero.pw);
    EXPECT_NEAR(near_offset.w, of_z.w, 0.02);
    // The same through the core on a censored sample.
    const std::vector<double> large_z = generated_sample("sum4", 60, 12);
    std::vector<double> large(large_z.size()), large_shifted(large_z.size());
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = 1e12 + 1e-3 * large_z[i];
    for (std::size_t i = 0; i < large.size(); ++i) large_shifted[i] = large[i] - large[0];
    const Result censored = core(large.data(), 60, 50, 30), censored_shifted = core(large_shifted.data(), 60, 50, 30);
    EXPECT_EQ(censored.code, 0);
    EXPECT_EQ(censored.w, censored_shifted.w);
    EXPECT_EQ(censored.pw, censored_shifted.pw);
}

TEST_F(ShapiroWilkTest, PolynomialIsEvaluatedByHorner) {
    auto* polynomial = routine<Polynomial>("G01DDF2");
    const double coef[] = {3, -2, 0.5, 4};
    const double t = 2;
    struct Case {
        int ncoef;
        double value;
    } cases[] = {{1, 3}, {2, 3 - 4}, {3, 3 - 4 + 2}, {4, 3 - 4 + 2 + 32}};
    for (const Case& c : cases) EXPECT_EQ(polynomial(coef, &c.ncoef, &t), c.value) << c.ncoef;
    const int one = 1, none = 0;
    EXPECT_EQ(polynomial(coef, &one, nullptr), 3) << "T is not read for one coefficient";
    EXPECT_EQ(polynomial(nullptr, &none, nullptr), 0);
}

}  // namespace
