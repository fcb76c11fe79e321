// G03EAF$ through its exported name, as the host calls it: Bray-Curtis against scipy,
// both measures against the plain loop bit for bit, the failure codes in their order and
// what is written when they strike, and the measures that go to the module.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "distance/plain_distances.h"
#include "host_library.h"
#include "support/standin_log.h"

#ifndef DISTANCE_TEST_DATA
#error "DISTANCE_TEST_DATA names the folder of the reference data"
#endif

namespace {

using DistanceMatrix = void(const char*, const char*, const char*, const int*, const int*,
                            const double*, const int*, const int*, double*, double*, int*,
                            std::int64_t, std::int64_t, std::int64_t);

const double nan = std::numeric_limits<double>::quiet_NaN();

class DistanceMatrixTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        library_ = new host::Library(host::library_file);
        routine_ = library_->routine<DistanceMatrix>("G03EAF$");
    }
    static host::Library* library_;
    static DistanceMatrix* routine_;
    test::StandinLog log_;
};
host::Library* DistanceMatrixTest::library_ = nullptr;
DistanceMatrix* DistanceMatrixTest::routine_ = nullptr;

// One call's arguments, with the results it leaves.
struct Call {
    std::string mode = "I", measure = "B", scaling = "U";
    plain::Data data;
    std::vector<double> s, d;
    int ifail = 99;  // ignored on entry by the route done here

    explicit Call(const plain::Data& given) : data(given) {
        s.assign(data.m, 1.0);
        d.assign(elements(), 0.0);
    }
    std::size_t elements() const {
        return data.n >= 2 ? static_cast<std::size_t>(data.n) * (data.n - 1) / 2 : 1;
    }
    void run(DistanceMatrix* routine) {
        routine(mode.c_str(), measure.c_str(), scaling.c_str(), &data.n, &data.m,
                data.x.data(), &data.ldx, data.incl.data(), s.data(), d.data(), &ifail,
                static_cast<std::int64_t>(mode.size()), static_cast<std::int64_t>(measure.size()),
                static_cast<std::int64_t>(scaling.size()));
    }
};

// Data column-major from rows, every variable included.
plain::Data from_rows(const std::vector<std::vector<double>>& rows) {
    plain::Data data;
    data.n = static_cast<int>(rows.size());
    data.m = static_cast<int>(rows[0].size());
    data.ldx = data.n;
    data.x.resize(static_cast<std::size_t>(data.n) * data.m);
    for (int i = 0; i < data.n; ++i)
        for (int j = 0; j < data.m; ++j) data.x[static_cast<std::size_t>(j) * data.n + i] = rows[i][j];
    data.incl.assign(data.m, 1);
    return data;
}

// Non-negative data with about a third zeros, a leading dimension beyond n and every
// third variable excluded (its column holds negative values, which must not be read).
plain::Data random_data(int n, int m, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> value(0.0, 10.0);
    plain::Data data;
    data.n = n;
    data.m = m;
    data.ldx = n + 3;
    data.x.assign(static_cast<std::size_t>(data.ldx) * m, -1.0);
    data.incl.resize(m);
    for (int j = 0; j < m; ++j) {
        data.incl[j] = (j % 3 == 1) ? (j % 2 == 0 ? 0 : -4) : 1 + j % 2;
        for (int i = 0; i < n; ++i) {
            const double v = value(generator);
            data.x[static_cast<std::size_t>(j) * data.ldx + i] =
                data.incl[j] > 0 ? (v < 3.3 ? 0.0 : v) : -v;
        }
    }
    // One variable positive everywhere, so that no pair is empty by chance.
    const int full = m > 1 ? 1 : 0;
    data.incl[full] = 1;
    for (int i = 0; i < n; ++i) data.x[static_cast<std::size_t>(full) * data.ldx + i] = 1.0 + i % 5;
    return data;
}

bool same_bits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

std::vector<double> read_numbers(std::istringstream& line, int count) {
    std::vector<double> values;
    for (int k = 0; k < count; ++k) {
        std::string token;
        line >> token;
        values.push_back(token == "-" ? nan : std::stod(token));
    }
    return values;
}

TEST_F(DistanceMatrixTest, BrayCurtisMatchesScipyUnderEveryScaling) {
    std::ifstream file(std::string(DISTANCE_TEST_DATA) + "/bray_curtis_scipy.txt");
    ASSERT_TRUE(file) << "reference data not found";
    plain::Data data;
    std::vector<double> given;
    std::vector<std::vector<double>> rows;
    std::string scaling;
    int cases = 0;
    std::vector<double> expected_s;
    for (std::string text; std::getline(file, text);) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream line(text);
        std::string key;
        line >> key;
        if (key == "n") {
            line >> data.n >> key >> data.m;
        } else if (key == "incl") {
            data.incl.resize(data.m);
            for (int& v : data.incl) line >> v;
        } else if (key == "given") {
            given = read_numbers(line, data.m);
        } else if (key == "x") {
            for (int i = 0; i < data.n; ++i) {
                std::getline(file, text);
                std::istringstream row(text);
                rows.push_back(read_numbers(row, data.m));
            }
            const std::vector<int> incl = data.incl;
            data = from_rows(rows);
            data.incl = incl;
        } else if (key == "scaling") {
            line >> scaling;
        } else if (key == "s") {
            expected_s = read_numbers(line, data.m);
        } else if (key == "d") {
            Call call(data);
            call.scaling = scaling;
            call.s = given;
            call.run(routine_);
            ASSERT_EQ(call.ifail, 0) << "scaling " << scaling;
            for (int j = 0; j < data.m; ++j) {
                if (data.incl[j] > 0)
                    EXPECT_NEAR(call.s[j], expected_s[j], 4e-16 * expected_s[j])
                        << "scaling " << scaling << ", S(" << j + 1 << ")";
                else
                    EXPECT_EQ(call.s[j], given[j]) << "excluded S(" << j + 1 << ") written";
            }
            const std::vector<double> expected = read_numbers(line, static_cast<int>(call.elements()));
            for (std::size_t k = 0; k < expected.size(); ++k)
                EXPECT_NEAR(call.d[k], expected[k], 1e-15)
                    << "scaling " << scaling << ", D(" << k + 1 << ")";
            ++cases;
        }
    }
    EXPECT_EQ(cases, 4) << "one case for each scaling code";
}

// Sizes that leave blocks of four partly filled, and a wide one whose pair loop runs over
// several tiles of the panel.
struct Shape {
    int n, m;
};
const Shape shapes[] = {{2, 1}, {3, 4}, {5, 7}, {8, 3}, {13, 10}, {41, 2}, {70, 600}};

TEST_F(DistanceMatrixTest, EqualsThePlainLoopBitForBit) {
    unsigned seed = 1;
    for (const Shape shape : shapes)
        for (const char* measure : {"B", "C"})
            for (const char* scaling : {"S", "R", "G", "U"}) {
                const plain::Data data = random_data(shape.n, shape.m, seed++);
                Call call(data);
                call.measure = measure;
                call.scaling = scaling;
                for (int j = 0; j < data.m; ++j) call.s[j] = 0.25 + j % 4;
                std::vector<double> s = call.s, d(call.elements(), 0.0);
                if (*measure == 'C') {
                    // Update mode: the new mean terms go on top of what D holds.
                    call.mode = "U";
                    for (std::size_t k = 0; k < d.size(); ++k) call.d[k] = d[k] = 0.5 * (k % 7);
                }
                ASSERT_EQ(plain::scales(*scaling, data, s), 0);
                ASSERT_EQ(*measure == 'B' ? plain::bray_curtis(data, s, d) : plain::canberra(data, s, d), 0);
                call.run(routine_);
                const std::string where = std::string(measure) + ", scaling " + scaling + ", N " +
                                          std::to_string(shape.n) + ", M " + std::to_string(shape.m);
                ASSERT_EQ(call.ifail, 0) << where;
                for (int j = 0; j < data.m; ++j)
                    ASSERT_TRUE(same_bits(call.s[j], s[j])) << where << ", S(" << j + 1 << ")";
                for (std::size_t k = 0; k < d.size(); ++k)
                    ASSERT_TRUE(same_bits(call.d[k], d[k]))
                        << where << ", D(" << k + 1 << ") = " << call.d[k] << ", plainly " << d[k];
            }
}

// Given scales far from the data: the zero substitute v/S(j) overflows or underflows, and
// Canberra terms become inf/inf; the results still follow the plain loop, not a number
// where it gives one. (Bray-Curtis keeps its value there: the next test.)
TEST_F(DistanceMatrixTest, ExtremeScalesFollowThePlainLoop) {
    const double extreme[][3] = {{5e-324, 1, 2}, {1e300, 1, 2}, {1, 1e-310, 1e308}};
    unsigned seed = 301;  // the Bray-Curtis calls took the even seeds
    for (const auto& scales : extreme) {
        const plain::Data data = random_data(9, 3, seed);
        seed += 2;
        Call call(data);
        call.measure = "C";
        call.scaling = "G";
        call.s.assign(scales, scales + 3);
        std::vector<double> s = call.s, d(call.elements(), 0.0);
        const int expected = plain::canberra(data, s, d);
        call.run(routine_);
        EXPECT_EQ(call.ifail, expected) << "S(1) = " << scales[0];
        for (std::size_t k = 0; k < d.size(); ++k)
            EXPECT_TRUE(same_bits(call.d[k], d[k]) || (std::isnan(call.d[k]) && std::isnan(d[k])))
                << "S(1) = " << scales[0] << ", D(" << k + 1 << ") = " << call.d[k]
                << ", plainly " << d[k];
    }
}

// Bray-Curtis is a ratio of sums of the scaled values, the same for any common unit of
// them: where row totals or pair sums would overflow (rows near 1e308; a given scale
// that makes x/S(j) overflow), the values are taken in a unit 2^k smaller. The rows
// (1.53e308, 1.36e308), (1.19e308, 3.4e307), (1, 2) gave D = (0, NaN, 1) where the exact
// distances are (0.3077, 1, 1); the given scales gave NaN. Against the plain loop with
// every scale multiplied by 2^60, which stays in range: within 4 units in the last place.
TEST_F(DistanceMatrixTest, BrayCurtisKeepsItsValueWhereTotalsLeaveTheRange) {
    Call large(from_rows({{1.53e308, 1.36e308}, {1.19e308, 3.4e307}, {1, 2}}));
    large.run(routine_);
    EXPECT_EQ(large.ifail, 0);
    // Exact rational arithmetic on the doubles, rounded: 0.3076923076923077 (4/13), 1, 1.
    EXPECT_NEAR(large.d[0], 0.3076923076923077, 2e-16);
    EXPECT_NEAR(large.d[1], 1.0, 2e-16);
    EXPECT_NEAR(large.d[2], 1.0, 2e-16);

    const double extreme[][3] = {{5e-324, 1, 2}, {1, 1e-310, 1e308}, {0x1p-1000, 0x1p-1020, 0x1p-1010}};
    unsigned seed = 300;
    for (const auto& scales : extreme) {
        const plain::Data data = random_data(9, 3, seed);
        seed += 2;
        Call call(data);
        call.scaling = "G";
        call.s.assign(scales, scales + 3);
        std::vector<double> s(3), d(call.elements(), 0.0);
        for (int j = 0; j < 3; ++j) s[j] = std::ldexp(scales[j], 60);
        ASSERT_EQ(plain::bray_curtis(data, s, d), 0);
        call.run(routine_);
        EXPECT_EQ(call.ifail, 0) << "S(1) = " << scales[0];
        for (std::size_t k = 0; k < d.size(); ++k)
            EXPECT_NEAR(call.d[k], d[k], 4 * std::numeric_limits<double>::epsilon() * d[k])
                << "S(1) = " << scales[0] << ", D(" << k + 1 << ")";
    }
}

// A Canberra term |a - b| / (a + b) of two values above half the largest real: a + b
// overflowed and the term came out 0, so rows (1.5e308, 1), (1.6e308, 2) gave D = 1/6
// where it is 0.18280 (the mean of 1/31 and 1/3). Such terms are formed from the halves:
// the distance of the data halved (every value exactly), to the bit; the same through
// a given scale S(1) = 1e-308.
TEST_F(DistanceMatrixTest, CanberraTermsWhoseSumsOverflowKeepTheirValue) {
    const std::vector<std::vector<double>> rows = {{1.5e308, 1}, {1.6e308, 2}, {1.7e308, 0}, {1e308, 4}};
    std::vector<std::vector<double>> halves = rows;
    for (auto& row : halves)
        for (double& v : row) v /= 2;
    Call call(from_rows(rows)), halved(from_rows(halves));
    call.measure = halved.measure = "C";
    call.run(routine_);
    halved.run(routine_);
    ASSERT_EQ(call.ifail, 0);
    ASSERT_EQ(halved.ifail, 0);
    for (std::size_t k = 0; k < call.d.size(); ++k)
        EXPECT_TRUE(same_bits(call.d[k], halved.d[k])) << "D(" << k + 1 << ") = " << call.d[k] << ", halved " << halved.d[k];
    // Exact rational arithmetic on the doubles, rounded: (1/31 + 1/3) / 2.
    EXPECT_NEAR(call.d[0], 0.18279569892473119, 2e-16);

    Call given(from_rows({{1.5, 1}, {1.6, 2}}));
    given.measure = "C";
    given.scaling = "G";
    given.s = {1e-308, 1};
    given.run(routine_);
    EXPECT_EQ(given.ifail, 0);
    EXPECT_NEAR(given.d[0], 0.18279569892473119, 4e-16);
}

// The standard deviation does not depend on the unit of the data: multiplied by 2^k from
// 2^-1000 to 2^600, every scale S(j) is 2^k times that of the unscaled data and every
// distance the same, to the bit. Squared deviations overflowed from about 1.3e154 (S
// infinite, IFAIL = 4), lost digits near 1e-160 (S up to 5.7e-4 off) and vanished at
// 1e-200 (S = 0, IFAIL = 2).
TEST_F(DistanceMatrixTest, StandardDeviationScalingAtEveryScale) {
    for (const char* measure : {"B", "C"}) {
        const plain::Data data = random_data(9, 4, 500);
        Call plain_call(data);
        plain_call.measure = measure;
        plain_call.scaling = "S";
        plain_call.run(routine_);
        ASSERT_EQ(plain_call.ifail, 0);
        for (const int k : {-1000, -665, -532, -500, 480, 512, 520, 600}) {
            SCOPED_TRACE(std::string(measure) + ", data times 2^" + std::to_string(k));
            plain::Data scaled = data;
            for (double& v : scaled.x) v = std::ldexp(v, k);
            Call call(scaled);
            call.measure = measure;
            call.scaling = "S";
            call.run(routine_);
            ASSERT_EQ(call.ifail, 0);
            for (int j = 0; j < data.m; ++j) {
                if (!data.included(j)) continue;
                EXPECT_TRUE(same_bits(call.s[j], std::ldexp(plain_call.s[j], k))) << "S(" << j + 1 << ")";
            }
            for (std::size_t e = 0; e < call.d.size(); ++e)
                EXPECT_TRUE(same_bits(call.d[e], plain_call.d[e])) << "D(" << e + 1 << ")";
        }
    }
    // The cases as they were met: two variables (1, 2, 4) and (3, 1, 2) times 1e154, 1e-160
    // and 1e-200: the scale of each within 2 units in the last place of the exact one.
    for (const double unit : {1e154, 1.5e154, 1e-160, 1e-200}) {
        Call call(from_rows({{1 * unit, 3 * unit}, {2 * unit, 1 * unit}, {4 * unit, 2 * unit}}));
        call.scaling = "S";
        call.run(routine_);
        EXPECT_EQ(call.ifail, 0) << unit;
        EXPECT_NEAR(call.s[0], std::sqrt(7.0 / 3) * unit, 3e-16 * std::sqrt(7.0 / 3) * unit) << unit;
        EXPECT_NEAR(call.s[1], unit, 3e-16 * unit) << unit;
    }
}

TEST_F(DistanceMatrixTest, CanberraUpdateAfterInitialiseDoublesTheDistances) {
    const plain::Data data = random_data(11, 6, 77);
    Call call(data);
    call.measure = "c";
    call.scaling = "s";
    call.mode = "i";
    call.run(routine_);
    ASSERT_EQ(call.ifail, 0);
    const std::vector<double> once = call.d;
    call.mode = "u";
    call.run(routine_);
    ASSERT_EQ(call.ifail, 0);
    for (std::size_t k = 0; k < once.size(); ++k) EXPECT_EQ(call.d[k], 2 * once[k]) << "D(" << k + 1 << ")";
}

TEST_F(DistanceMatrixTest, SmallCasesWithKnownDistances) {
    struct Case {
        const char* what;
        const char* measure;
        std::vector<std::vector<double>> rows;
        double distance;  // D(1)
    };
    const Case cases[] = {
        {"Bray-Curtis, identical observations", "B", {{1, 2, 3}, {1, 2, 3}}, 0.0},
        {"Bray-Curtis, nothing in common", "B", {{1, 0, 4}, {0, 2, 0}}, 1.0},
        {"Bray-Curtis, N = 2", "B", {{1, 3}, {3, 1}}, 0.5},
        // The zero stands in as one fifth of the smallest positive value, 2: 1.6/2.4.
        {"Canberra, one zero", "C", {{2}, {0}}, (2 - 0.4) / (2 + 0.4)},
        // Zero in both: that variable adds nothing and is not counted.
        {"Canberra, a variable zero in both", "C", {{1, 0}, {3, 0}}, 0.5},
        // The smallest positive value is subnormal: its fifth is 0, so the one-zero term
        // is |a - 0| / a = 1 and the both-zero variable still counts for nothing.
        {"Canberra, zero substitute of zero", "C", {{5e-324, 0, 1}, {0, 0, 1}}, 0.5},
    };
    for (const Case& c : cases) {
        Call call(from_rows(c.rows));
        call.measure = c.measure;
        call.run(routine_);
        EXPECT_EQ(call.ifail, 0) << c.what;
        EXPECT_EQ(call.d[0], c.distance) << c.what;
    }
}

// One row of the failure table: how to spoil a valid call, and the code it must give.
struct Spoiled {
    const char* what;
    int ifail;
    void (*spoil)(Call&);
};

const Spoiled spoiled_calls[] = {
    {"MODE not I or U", 1, [](Call& c) { c.mode = "X"; }},
    {"SCALING not S, R, G or U", 1, [](Call& c) { c.scaling = "Q"; }},
    {"N = 1", 1, [](Call& c) { c.data.n = 1; }},
    {"N whose N(N-1) reaches 2^31", 1, [](Call& c) { c.data.n = 46342; c.data.ldx = 46342; }},
    {"N above LDX", 1, [](Call& c) { c.data.ldx = c.data.n - 1; }},
    {"M = 0", 1, [](Call& c) { c.data.m = 0; }},
    {"no variable included", 2, [](Call& c) { c.data.incl.assign(c.data.m, 0); }},
    {"negative distance in update mode", 2, [](Call& c) { c.mode = "U"; c.d[2] = -1; }},
    {"distance not a number in update mode", 2, [](Call& c) { c.mode = "U"; c.d[4] = nan; }},
    {"standard deviation of a constant variable", 2, [](Call& c) {
         c.scaling = "S";
         for (int i = 0; i < c.data.n; ++i) c.data.x[c.data.ldx + i] = 2.5;
     }},
    {"range of a constant variable", 2, [](Call& c) {
         c.scaling = "R";
         for (int i = 0; i < c.data.n; ++i) c.data.x[c.data.ldx + i] = 2.5;
     }},
    {"range with a value that is not a number", 2, [](Call& c) { c.scaling = "R"; c.data.x[c.data.ldx + 1] = nan; }},
    {"given scale of zero", 2, [](Call& c) { c.scaling = "G"; c.s[1] = 0; }},
    {"given scale not a number", 2, [](Call& c) { c.scaling = "G"; c.s[1] = nan; }},
};

// The measures of the route done here, and the route's own codes.
const Spoiled spoiled_here[] = {
    {"Bray-Curtis in update mode", 3, [](Call& c) { c.mode = "u"; c.measure = "b"; }},
    {"Bray-Curtis in update mode before a bad SCALING", 3, [](Call& c) { c.mode = "U"; c.scaling = "?"; }},
    {"Bray-Curtis, negative value", 4, [](Call& c) { c.data.x[3] = -0.5; }},
    {"Bray-Curtis, value not a number", 4, [](Call& c) { c.data.x[3] = nan; }},
    {"Bray-Curtis, an observation all zero", 4, [](Call& c) {
         for (int j = 0; j < c.data.m; ++j) c.data.x[j * c.data.ldx + 2] = 0;
     }},
    {"Canberra, negative value", 4, [](Call& c) { c.measure = "C"; c.data.x[3] = -0.5; }},
    {"Canberra, two observations all zero", 4, [](Call& c) {
         c.measure = "C";
         for (int j = 0; j < c.data.m; ++j) c.data.x[j * c.data.ldx + 1] = c.data.x[j * c.data.ldx + 3] = 0;
     }},
    {"Canberra, two observations all zero, scaled", 4, [](Call& c) {
         c.measure = "C";
         c.scaling = "S";
         for (int j = 0; j < c.data.m; ++j) c.data.x[j * c.data.ldx + 1] = c.data.x[j * c.data.ldx + 3] = 0;
     }},
};

plain::Data failure_fixture() {
    return from_rows({{1, 2, 0}, {3, 1, 1}, {0, 4, 2}, {2, 2, 5}, {1, 0, 3}, {4, 1, 1}});
}

TEST_F(DistanceMatrixTest, FailureCodesInTheirOrder) {
    auto check = [&](const Spoiled& row, const char* measure) {
        Call call(failure_fixture());
        call.d.assign(call.elements(), 0.25);
        call.measure = measure;
        row.spoil(call);
        if (call.measure == "B" && call.mode == "U" && row.ifail != 3) return;  // gives 3 first
        log_.clear();
        call.run(routine_);
        EXPECT_EQ(call.ifail, row.ifail) << row.what << " (measure " << call.measure << ")";
        EXPECT_TRUE(log_.calls().empty()) << row.what << ": the module was called";
    };
    for (const Spoiled& row : spoiled_calls) {
        check(row, "B");
        check(row, "C");
    }
    for (const Spoiled& row : spoiled_here) check(row, "B");
}

TEST_F(DistanceMatrixTest, WhatIsWrittenBeforeAFailureStays) {
    // Initialise mode: D is zero once the scales fail; the scales before the failing one
    // are stored, the excluded one is left alone.
    plain::Data data = failure_fixture();
    data.m = 3;
    data.incl = {1, 0, 1};
    for (int i = 0; i < data.n; ++i) data.x[2 * data.ldx + i] = 7;  // constant
    Call call(data);
    call.d.assign(call.elements(), 3.0);
    call.s = {-1, -1, -1};
    call.scaling = "R";
    call.run(routine_);
    EXPECT_EQ(call.ifail, 2);
    EXPECT_EQ(call.s[0], 4.0);
    EXPECT_EQ(call.s[1], -1.0) << "excluded variable's scale written";
    for (double v : call.d) EXPECT_EQ(v, 0.0);

    // Canberra: the pairs before the first empty pair (observations 3 and 5 both zero)
    // are added to, that pair and the later ones are not.
    data = random_data(9, 5, 5);
    for (int j = 0; j < data.m; ++j) data.x[j * data.ldx + 2] = data.x[j * data.ldx + 4] = 0;
    Call update(data);
    update.measure = "C";
    update.mode = "U";
    update.scaling = "G";
    for (int j = 0; j < data.m; ++j) update.s[j] = 1.5 + j;
    for (std::size_t k = 0; k < update.d.size(); ++k) update.d[k] = 0.125 * k;
    std::vector<double> d = update.d, s = update.s;
    ASSERT_EQ(plain::canberra(data, s, d), 4);
    update.run(routine_);
    EXPECT_EQ(update.ifail, 4);
    // Pair (5, 3) is element (5-1)(5-2)/2 + 3 = 9.
    for (std::size_t k = 0; k < d.size(); ++k)
        EXPECT_TRUE(same_bits(update.d[k], d[k])) << "D(" << k + 1 << ") = " << update.d[k] << ", plainly " << d[k];
    EXPECT_NE(update.d[7], 0.125 * 7);
    EXPECT_EQ(update.d[8], 0.125 * 8);
}

// The measures the module does: squared and plain Euclidean and absolute distance, scaled
// by range with variable 2 excluded. Observations (scaled): (0, 0), (1, 1), (0.5, 0).
// A variable constant over the observations has no standard deviation whatever its value:
// a mean formed as sum/size would leave 0.1 a deviation in its last place and a scale of
// 1e-17 that swamps every distance.
TEST_F(DistanceMatrixTest, ConstantVariableHasNoScale) {
    for (const double value : {0.1, 1.0 / 3, 1e12 + 0.4, 7.0})
        for (const char* measure : {"B", "C"})
            for (const char* scaling : {"S", "R"}) {
                Call call(from_rows({{value, 1}, {value, 2}, {value, 4}, {value, 8}}));
                call.measure = measure;
                call.scaling = scaling;
                call.run(routine_);
                EXPECT_EQ(call.ifail, 2) << value << ", " << measure << ", scaling " << scaling;
            }
    // Spread about a large offset: the scale of 1e12 + (0, 0.5, 1.5, 2) is that of
    // (0, 0.5, 1.5, 2), all exact in binary.
    Call offset(from_rows({{1e12, 1}, {1e12 + 0.5, 2}, {1e12 + 1.5, 4}, {1e12 + 2, 8}}));
    offset.scaling = "S";
    offset.run(routine_);
    EXPECT_EQ(offset.ifail, 0);
    EXPECT_NEAR(offset.s[0], std::sqrt(2.5 / 3), 1e-15);
}

// An infinite observation of an included variable is bad data (4), as a negative one is,
// under every scaling that does not fail on it first: the standard deviation becomes not
// a number (2). An excluded variable is not read.
TEST_F(DistanceMatrixTest, InfiniteObservationIsBadData) {
    const double inf = std::numeric_limits<double>::infinity();
    for (const char* measure : {"B", "C"})
        for (const char* scaling : {"U", "R", "G", "S"}) {
            Call call(from_rows({{1, 2}, {inf, 3}, {0, 5}}));
            call.measure = measure;
            call.scaling = scaling;
            call.run(routine_);
            EXPECT_EQ(call.ifail, *scaling == 'S' ? 2 : 4) << measure << ", scaling " << scaling;
            for (double d : call.d) EXPECT_FALSE(std::isnan(d)) << measure << ", scaling " << scaling;

            Call excluded(from_rows({{1, 2}, {inf, 3}, {0, 5}}));
            excluded.data.incl[0] = 0;
            excluded.measure = measure;
            excluded.scaling = scaling;
            excluded.run(routine_);
            EXPECT_EQ(excluded.ifail, 0) << measure << ", scaling " << scaling << ", excluded";
        }
}

TEST_F(DistanceMatrixTest, OtherMeasuresGoToTheModule) {
    // The first GETIFA of the process prepares the message file; get it done.
    int preset = 0;
    library_->routine<void(int*)>("GETIFA")(&preset);
    plain::Data data = from_rows({{0, 9, 0}, {4, -3, 2}, {2, 5, 0}});
    data.incl = {1, 0, 1};
    struct Case {
        const char* measure;
        double d[3];
    };
    const Case cases[] = {
        {"A", {2, 0.5, 1.5}},
        {"s", {2, 0.25, 1.25}},
        {"E", {std::sqrt(2.0), 0.5, std::sqrt(1.25)}},
    };
    for (const Case& c : cases) {
        Call call(data);
        call.measure = c.measure;
        call.scaling = "R";
        call.mode = "i";
        log_.clear();
        call.run(routine_);
        const auto calls = log_.calls();
        ASSERT_EQ(calls.size(), 1u) << c.measure;
        EXPECT_EQ(calls[0].routine, "G03EAF");
        ASSERT_EQ(calls[0].words.size(), 14u);
        const void* arguments[] = {call.mode.c_str(), call.measure.c_str(), call.scaling.c_str(),
                                   &call.data.n, &call.data.m, call.data.x.data(), &call.data.ldx,
                                   call.data.incl.data(), call.s.data(), call.d.data(), &call.ifail};
        for (int place = 0; place < 11; ++place)
            EXPECT_EQ(calls[0].words[place], reinterpret_cast<std::int64_t>(arguments[place]))
                << c.measure << ", argument " << place + 1;
        for (int place = 11; place < 14; ++place) EXPECT_EQ(calls[0].words[place], 1) << "length";
        EXPECT_EQ(calls[0].ifail_on_entry, -1);
        EXPECT_EQ(call.ifail, 0);
        EXPECT_EQ(call.s[0], 4.0);
        EXPECT_EQ(call.s[2], 2.0);
        for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(call.d[k], c.d[k]) << c.measure << ", D(" << k + 1 << ")";
    }
    // Update mode adds, as on the route done here.
    Call twice(data);
    twice.measure = "A";
    twice.mode = "U";
    twice.scaling = "R";
    twice.d = {1, 1, 1};
    twice.run(routine_);
    EXPECT_EQ(twice.ifail, 0);
    EXPECT_EQ(twice.d[1], 1.5);

    // The module's failure codes, for the same faults, are the route's.
    for (const Spoiled& row : spoiled_calls) {
        Call call(failure_fixture());
        call.measure = "E";
        row.spoil(call);
        call.run(routine_);
        EXPECT_EQ(call.ifail, row.ifail) << row.what << " (measure E)";
    }
    Call unknown(data);
    unknown.measure = "Z";
    unknown.run(routine_);
    EXPECT_EQ(unknown.ifail, 1) << "measure not known to the module";
}

}  // namespace
