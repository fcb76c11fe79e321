// G04ADF$ (Latin square) and G04AEF$ (one-way) through their exported names.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host_library.h"
#include "support/standin_log.h"

#ifndef ANOVA_TEST_DATA
#error "ANOVA_TEST_DATA names the folder of the reference data"
#endif

namespace {

using LatinSquare = void(const double* y, double* ss, double* rowt, double* colt, double* trtt,
                         const int* trt, const int* ldtrt, const int* nord, const int* nobs);
using OneWay = void(const double* y, const int* ntot, const int* ngrp, const int* gsize,
                    double* gmean, double* grand, double* ss, int* df, double* fratio,
                    double* fsig, int* ifail);

const host::Library& library() {
    static const host::Library loaded(host::library_file);
    return loaded;
}

// ---------------------------------------------------------------------------------------
// G04ADF$

constexpr double unset = -7.25;  // what the outputs hold before the call

double parsed(const std::string& token);

struct Square {
    Square(int order, std::vector<double> observations, std::vector<int> treatments, int count = -1)
        : n(order), y(std::move(observations)), codes(std::move(treatments)), nobs(count) {}
    int n;
    std::vector<double> y;    // row by row
    std::vector<int> codes;   // row by row, 1 to n
    int nobs;                 // -1: n * n
    std::vector<double> ss, rowt, colt, trtt;

    void run() {
        const int ld = n;
        std::vector<int> trt(static_cast<std::size_t>(ld) * n, 0);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) trt[static_cast<std::size_t>(c) * ld + r] = codes[r * n + c];
        // One element beyond the order in each total array: never written.
        ss.assign(6, unset);
        rowt.assign(n + 1, unset);
        colt.assign(n + 1, unset);
        trtt.assign(n + 1, unset);
        const int observations = nobs >= 0 ? nobs : n * n;
        library().routine<LatinSquare>("G04ADF$")(y.data(), ss.data(), rowt.data(), colt.data(),
                                                  trtt.data(), trt.data(), &ld, &n, &observations);
    }
};

// Montgomery, Design and Analysis of Experiments, the rocket propellant example: five
// formulations (A-E) of propellant, batches of raw material as rows, operators as columns.
// Published sums of squares: batches 68, operators 150, formulations 330, error 128,
// total 676.
Square rocket_propellant() {
    const char* letters[] = {"ABCDE", "BCDEA", "CDEAB", "DEABC", "EABCD"};
    Square square(5,
                  {24, 20, 19, 24, 24, 17, 24, 30, 27, 36, 18, 38, 26, 27, 21,
                   26, 31, 26, 23, 22, 22, 30, 20, 29, 31},
                  {});
    for (const char* row : letters)
        for (int c = 0; c < 5; ++c) square.codes.push_back(row[c] - 'A' + 1);
    return square;
}

TEST(LatinSquare, TextbookSquareHasItsPublishedSumsOfSquares) {
    Square square = rocket_propellant();
    square.run();
    const double expected[] = {68, 150, 330, 128, 676};
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(square.ss[k], expected[k], 1e-12) << "SS(" << k + 1 << ")";
    const double rows[] = {111, 134, 130, 128, 132}, columns[] = {107, 143, 121, 130, 134},
                 formulations[] = {143, 101, 112, 149, 130};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(square.rowt[k], rows[k]) << "ROWT(" << k + 1 << ")";
        EXPECT_EQ(square.colt[k], columns[k]) << "COLT(" << k + 1 << ")";
        EXPECT_EQ(square.trtt[k], formulations[k]) << "TRTT(" << k + 1 << ")";
    }
    EXPECT_EQ(square.ss[5], unset);
    EXPECT_EQ(square.rowt[5], unset);
}

TEST(LatinSquare, EqualAndAdditiveObservations) {
    // All equal: no spread anywhere, every total n times the value.
    Square equal = rocket_propellant();
    equal.y.assign(25, 2.5);
    equal.run();
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(equal.ss[k], 0.0) << "SS(" << k + 1 << ")";
        EXPECT_EQ(equal.rowt[k], 12.5);
        EXPECT_EQ(equal.colt[k], 12.5);
        EXPECT_EQ(equal.trtt[k], 12.5);
    }
    // Row + column + treatment effects exactly: no residual, the three sources make the total.
    Square additive = rocket_propellant();
    const double row_effect[] = {1, -2, 0.5, 3, 0}, column_effect[] = {0, 4, -1, 2, 1},
                 treatment_effect[] = {10, 20, 15, 5, 0};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            additive.y[r * 5 + c] = row_effect[r] + column_effect[c] + treatment_effect[additive.codes[r * 5 + c] - 1];
    additive.run();
    EXPECT_NEAR(additive.ss[3], 0.0, 1e-12);
    EXPECT_NEAR(additive.ss[0] + additive.ss[1] + additive.ss[2], additive.ss[4], 1e-12);
    EXPECT_GT(additive.ss[2], additive.ss[0]);
}

// Equal observations whose value is not exact in binary give sums of squares of exactly 0;
// a large common offset leaves the sums of squares of the data without it.
TEST(LatinSquare, ConstantAndOffsetDataKeepTheirSumsOfSquares) {
    Square tenths(3, std::vector<double>(9, 0.1), {1, 2, 3, 2, 3, 1, 3, 1, 2});
    tenths.run();
    for (int k = 0; k < 5; ++k) EXPECT_EQ(tenths.ss[k], 0.0) << "nine 0.1, SS(" << k + 1 << ")";
    EXPECT_EQ(tenths.rowt[0], 0.1 + 0.1 + 0.1) << "the totals are the plain sums";

    for (const double offset : {1e6, 1e12}) {
        Square shifted = rocket_propellant();
        for (double& y : shifted.y) y += offset;  // exact: integers below 2^53
        shifted.run();
        const double expected[] = {68, 150, 330, 128, 676};
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(shifted.ss[k], expected[k], 1e-12 * expected[k])
                << "offset " << offset << ", SS(" << k + 1 << ")";
        EXPECT_EQ(shifted.rowt[0], 111 + 5 * offset);
    }
}

// Squares whose sums of squares a plain computation loses, against exact rational
// arithmetic on the same doubles (latin_square_exact.py made latin_square_exact.txt): a
// near-additive square, whose residual sum of squares formed as the total less the other
// three came out -2.8e-13 where it is 1.9e-19 (now formed from the residuals, never
// negative), and data of size 1e-160 (errors of 1e-5, squares gone subnormal), 1e-140,
// 1e150 and 1e160 (a residual of NaN where every sum overflows).
TEST(LatinSquare, SumsOfSquaresAtEveryScaleMeetExactArithmetic) {
    std::ifstream file(std::string(ANOVA_TEST_DATA) + "/latin_square_exact.txt");
    int cases = 0;
    std::string name;
    int order = 0;
    std::vector<double> y, ss, tolerance;
    std::vector<int> codes;
    for (std::string text; std::getline(file, text);) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream line(text);
        std::string key;
        line >> key;
        std::vector<std::string> tokens;
        for (std::string token; line >> token;) tokens.push_back(token);
        if (key == "case") name = tokens.at(0);
        if (key == "order") order = std::stoi(tokens.at(0));
        if (key == "y") { y.clear(); for (const auto& t : tokens) y.push_back(parsed(t)); }
        if (key == "codes") { codes.clear(); for (const auto& t : tokens) codes.push_back(std::stoi(t)); }
        if (key == "ss") { ss.clear(); for (const auto& t : tokens) ss.push_back(t == "inf" ? INFINITY : parsed(t)); }
        if (key != "tolerance") continue;
        tolerance.clear();
        for (const auto& t : tokens) tolerance.push_back(parsed(t));
        ++cases;
        Square square(order, y, codes);
        square.run();
        for (int k = 0; k < 5; ++k) {
            const double got = square.ss[k], want = ss[k];
            const std::string what = name + ", SS(" + std::to_string(k + 1) + ") = " + std::to_string(got);
            if (std::isinf(want)) {
                EXPECT_EQ(got, want) << what;
                continue;
            }
            const double one_unit = std::nextafter(want, INFINITY) - want;
            EXPECT_LE(std::fabs(got - want), std::fmax(tolerance[k] * want, one_unit)) << what << ", exactly " << want;
        }
        EXPECT_GT(square.ss[3], 0.0) << name;
    }
    EXPECT_EQ(cases, 5) << "reference data not found";
}

TEST(LatinSquare, CodesThatAreNoLatinSquareAreAccepted) {
    // Treatment 1 twice in the first row, treatment 3 missing from it.
    Square square(3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 1, 2, 2, 3, 1, 3, 2, 3});
    square.run();
    EXPECT_EQ(square.trtt[0], 1 + 2 + 6);
    EXPECT_EQ(square.trtt[1], 3 + 4 + 8);
    EXPECT_EQ(square.trtt[2], 5 + 7 + 9);
    EXPECT_EQ(square.ss[0], 54.0);  // row totals 6, 15, 24
}

TEST(LatinSquare, DesignsItCannotAnalyseLeaveEveryOutputZero) {
    struct Case {
        const char* what;
        Square square;
    };
    Square wrong_count = rocket_propellant();
    wrong_count.nobs = 24;
    Square code_zero = rocket_propellant(), code_above = rocket_propellant(),
           code_negative = rocket_propellant();
    code_zero.codes[7] = 0;
    code_above.codes[24] = 6;
    code_negative.codes[0] = -2147483647 - 1;
    Case cases[] = {
        {"order 2 with four observations", Square(2, {1, 2, 3, 4}, {1, 2, 2, 1})},
        {"order 3 with eight observations", Square(3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 2, 3, 1, 3, 1, 2}, 8)},
        {"NOBS other than n squared", wrong_count},
        {"treatment code 0", code_zero},
        {"treatment code n + 1", code_above},
        {"treatment code most negative", code_negative},
    };
    for (Case& c : cases) {
        c.square.run();
        for (int k = 0; k < 5; ++k) EXPECT_EQ(c.square.ss[k], 0.0) << c.what << ", SS(" << k + 1 << ")";
        for (int k = 0; k < c.square.n; ++k) {
            EXPECT_EQ(c.square.rowt[k], 0.0) << c.what;
            EXPECT_EQ(c.square.colt[k], 0.0) << c.what;
            EXPECT_EQ(c.square.trtt[k], 0.0) << c.what;
        }
        EXPECT_EQ(c.square.trtt[c.square.n], unset) << c.what << ": written beyond the order";
    }
    // LDTRT below the order: the zeros too (run by hand, as the layout needs LDTRT >= n).
    const Square square = rocket_propellant();
    std::vector<int> trt(25);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) trt[c * 5 + r] = square.codes[r * 5 + c];
    std::vector<double> ss(5, unset), rowt(5, unset), colt(5, unset), trtt(5, unset);
    const int ld = 4, n = 5, nobs = 25;
    library().routine<LatinSquare>("G04ADF$")(square.y.data(), ss.data(), rowt.data(), colt.data(),
                                              trtt.data(), trt.data(), &ld, &n, &nobs);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(ss[k] + rowt[k] + colt[k] + trtt[k], 0.0) << "LDTRT 4";
}

// ---------------------------------------------------------------------------------------
// G04AEF$

struct OneWayCall {
    OneWayCall() = default;
    OneWayCall(std::vector<double> observations, std::vector<int> group_sizes)
        : y(std::move(observations)), sizes(std::move(group_sizes)) {}
    std::vector<double> y;
    std::vector<int> sizes;
    std::vector<double> gmean;
    double grand = unset, fratio = unset, fsig = unset;
    double ss[3] = {unset, unset, unset};
    int df[3] = {-9, -9, -9};
    int ifail = 55;  // ignored on entry

    void run() {
        gmean.assign(sizes.size(), unset);
        const int total = static_cast<int>(y.size());
        const int groups = static_cast<int>(sizes.size());
        library().routine<OneWay>("G04AEF$")(y.data(), &total, &groups, sizes.data(), gmean.data(),
                                             &grand, ss, df, &fratio, &fsig, &ifail);
    }
};

class OneWayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The significance goes through GETIFA; the first call prepares the message file.
        int preset = 0;
        library().routine<void(int*)>("GETIFA")(&preset);
        log_.clear();
    }
    void TearDown() override { log_.clear_scripts(); }
    bool probability_called() const {
        for (const auto& call : log_.calls())
            if (call.routine == "G01EDF") return true;
        return false;
    }
    test::StandinLog log_;
};

struct Reference {
    std::string name;
    OneWayCall call;
    std::vector<double> gmean, ss;  // NaN: not given
    double grand = 0, f = 0, fsig = 0, tolerance = 0;
    std::vector<int> df;
};

std::vector<double> numbers(std::istringstream& line) {
    std::vector<double> values;
    for (std::string token; line >> token;)
        values.push_back(token == "-" ? std::numeric_limits<double>::quiet_NaN() : std::stod(token));
    return values;
}

std::vector<Reference> read_references() {
    std::ifstream file(std::string(ANOVA_TEST_DATA) + "/one_way_reference.txt");
    std::vector<Reference> cases;
    for (std::string text; std::getline(file, text);) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream line(text);
        std::string key;
        line >> key;
        if (key == "case") {
            cases.emplace_back();
            line >> cases.back().name;
            continue;
        }
        Reference& r = cases.back();
        const std::vector<double> v = numbers(line);
        if (key == "sizes") for (double s : v) r.call.sizes.push_back(static_cast<int>(s));
        if (key == "y") r.call.y.insert(r.call.y.end(), v.begin(), v.end());
        if (key == "gmean") r.gmean = v;
        if (key == "grand") r.grand = v[0];
        if (key == "ss") r.ss = v;
        if (key == "df") for (double d : v) r.df.push_back(static_cast<int>(d));
        if (key == "f") r.f = v[0];
        if (key == "fsig") r.fsig = v[0];
        if (key == "tolerance") r.tolerance = v[0];
    }
    return cases;
}

void expect_close(double actual, double expected, double tolerance, const std::string& what) {
    if (std::isnan(expected)) return;
    EXPECT_NEAR(actual, expected, tolerance * std::fabs(expected)) << what;
}

TEST_F(OneWayTest, CertifiedAndHandComputedCases) {
    const std::vector<Reference> cases = read_references();
    ASSERT_EQ(cases.size(), 2u) << "reference data not found";
    for (Reference r : cases) {
        r.call.run();
        const std::string& name = r.name;
        ASSERT_EQ(r.call.ifail, 0) << name;
        for (std::size_t g = 0; g < r.gmean.size(); ++g)
            expect_close(r.call.gmean[g], r.gmean[g], r.tolerance, name + ", GMEAN");
        expect_close(r.call.grand, r.grand, r.tolerance, name + ", GRAND");
        for (int k = 0; k < 3; ++k) expect_close(r.call.ss[k], r.ss[k], r.tolerance, name + ", SS(" + std::to_string(k + 1) + ")");
        EXPECT_NEAR(r.call.ss[2], r.call.ss[0] + r.call.ss[1], 1e-13 * r.call.ss[2]) << name;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(r.call.df[k], r.df[k]) << name << ", DF(" << k + 1 << ")";
        expect_close(r.call.fratio, r.f, r.tolerance, name + ", FRATIO");
        EXPECT_NEAR(r.call.fsig, r.fsig, 1e-12) << name << ", FSIG";
    }
}

TEST_F(OneWayTest, SignificanceIsTheUpperTailFromTheProbabilityRoutine) {
    log_.script("G01EDF", 0, std::bit_cast<std::uint64_t>(0.375));
    OneWayCall call{{1, 2, 3, 4}, {2, 2}};
    call.run();
    EXPECT_EQ(call.ifail, 0);
    EXPECT_EQ(call.fsig, 0.375);
    // The zero threshold, then the probability.
    const auto calls = log_.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].routine, "X02AMF");
    const test::LoggedCall& probability = calls[1];
    EXPECT_EQ(probability.routine, "G01EDF");
    ASSERT_EQ(probability.words.size(), 6u);
    EXPECT_EQ(*reinterpret_cast<const char*>(probability.words[0]), 'U');
    EXPECT_EQ(probability.words[1], reinterpret_cast<std::int64_t>(&call.fratio));
    EXPECT_EQ(probability.words[5], 1) << "length of the tail code";
    EXPECT_EQ(probability.ifail_on_entry, -1) << "preset by the pass-through routine";
}

TEST_F(OneWayTest, RatioAtTheCapNeedsNoProbability) {
    OneWayCall call{{0, 0.001, 0.002, 1000, 1000.001, 1000.002}, {3, 3}};
    call.run();
    EXPECT_EQ(call.ifail, 0);
    EXPECT_EQ(call.fratio, 9999.0);
    EXPECT_EQ(call.fsig, 0.0);
    EXPECT_EQ(call.df[1], 4);
    EXPECT_FALSE(probability_called());
}

TEST_F(OneWayTest, FailureCodesAndWhatTheyLeave) {
    struct Case {
        const char* what;
        OneWayCall call;
        int ifail;
        bool sums_written;
    };
    OneWayCall one_more({1, 2, 3, 4}, {2, 3});
    Case cases[] = {
        {"one group", {{1, 2, 3}, {3}}, 1, false},
        {"a group of size 0", {{1, 2, 3}, {2, 0, 1}}, 2, false},
        {"a negative size before an excess", {{1, 2, 3}, {-1, 9}}, 2, false},
        {"sizes one more than NTOT", one_more, 3, false},
        {"all observations equal", {{4, 4, 4, 4, 4}, {2, 3}}, 3, true},
        {"all observations equal and tiny", {{4e-310, 4e-310, 4e-310, 4e-310}, {2, 2}}, 3, true},
        {"every group constant", {{1, 1, 5, 5, 5}, {2, 3}}, 4, true},
        {"every group of size 1", {{1, 2, 3}, {1, 1, 1}}, 4, true},
    };
    for (Case& c : cases) {
        log_.clear();
        c.call.run();
        EXPECT_EQ(c.call.ifail, c.ifail) << c.what;
        EXPECT_FALSE(probability_called()) << c.what;
        EXPECT_EQ(c.call.df[0], -9) << c.what << ": DF written";
        EXPECT_EQ(c.call.fratio, unset) << c.what << ": FRATIO written";
        EXPECT_EQ(c.call.fsig, unset) << c.what << ": FSIG written";
        if (!c.sums_written) {
            EXPECT_EQ(c.call.gmean[0], unset) << c.what << ": GMEAN written";
            EXPECT_EQ(c.call.grand, unset) << c.what << ": GRAND written";
            EXPECT_EQ(c.call.ss[0], unset) << c.what << ": SS written";
        } else {
            EXPECT_NE(c.call.gmean[0], unset) << c.what << ": GMEAN not written";
            EXPECT_NE(c.call.ss[2], unset) << c.what << ": SS not written";
        }
    }
    // What the two late failures leave: the means and the sums of squares.
    OneWayCall equal{{4, 4, 4, 4, 4}, {2, 3}};
    equal.run();
    EXPECT_EQ(equal.gmean[0], 4.0);
    EXPECT_EQ(equal.grand, 4.0);
    for (double s : equal.ss) EXPECT_EQ(s, 0.0);
    OneWayCall constant{{1, 1, 5, 5, 5}, {2, 3}};
    constant.run();
    EXPECT_EQ(constant.gmean[1], 5.0);
    EXPECT_EQ(constant.ss[1], 0.0);
    EXPECT_EQ(constant.ss[0], constant.ss[2]);
}

// The NIST StRD analysis-of-variance sets, read from their published files: the sums of
// squares and F within 1e-9 relative of exact rational arithmetic on the same doubles
// (nist/exact_values.py made nist/exact_values.txt), and as close to the certified values
// as those exact values are. The sets with 13 constant leading digits (SmLs07-09) are
// where the offset must cancel before anything is squared.
struct NistSet {
    std::vector<double> y;
    std::vector<int> sizes;
    int df_between = 0, df_within = 0;
    double certified_between = 0, certified_within = 0, certified_f = 0;
};

double parsed(const std::string& token) {
    // The library's own correctly rounded parser, not the C runtime's, on every platform.
    double value = std::numeric_limits<double>::quiet_NaN();
    std::from_chars(token.data(), token.data() + token.size(), value);
    return value;
}

NistSet read_nist_set(const std::string& name) {
    std::ifstream file(std::string(ANOVA_TEST_DATA) + "/nist/" + name + ".dat");
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    NistSet set;
    std::size_t data_start = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::istringstream fields(lines[i]);
        std::string first, source, df, ss, ms, f;
        fields >> first >> source >> df >> ss >> ms >> f;
        if (first == "Between") {
            set.df_between = std::stoi(df);
            set.certified_between = parsed(ss);
            set.certified_f = parsed(f);
        } else if (first == "Within") {
            set.df_within = std::stoi(df);
            set.certified_within = parsed(ss);
        } else if (first == "Data:") {
            data_start = i + 1;  // the last such line heads the data block
        }
    }
    int current = 0;
    for (std::size_t i = data_start; i < lines.size(); ++i) {
        std::istringstream fields(lines[i]);
        int group;
        std::string value;
        if (!(fields >> group >> value)) continue;
        if (group != current) {
            set.sizes.push_back(0);
            current = group;
        }
        ++set.sizes.back();
        set.y.push_back(parsed(value));
    }
    return set;
}

struct ExactValues {
    int df_between, df_within;
    double between, within, total, f;
};

std::map<std::string, ExactValues> read_exact_values() {
    std::ifstream file(std::string(ANOVA_TEST_DATA) + "/nist/exact_values.txt");
    std::map<std::string, ExactValues> values;
    for (std::string text; std::getline(file, text);) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream fields(text);
        std::string name, between, within, total, f;
        ExactValues v{};
        fields >> name >> v.df_between >> v.df_within >> between >> within >> total >> f;
        v.between = parsed(between);
        v.within = parsed(within);
        v.total = parsed(total);
        v.f = parsed(f);
        values[name] = v;
    }
    return values;
}

double relative(double value, double reference) {
    return std::fabs(value - reference) / std::fabs(reference);
}

TEST_F(OneWayTest, NistSetsMeetExactArithmeticOnTheirDoubles) {
    const std::map<std::string, ExactValues> exact = read_exact_values();
    const char* names[] = {"SiRstv", "SmLs01", "SmLs02", "SmLs03", "AtmWtAg", "SmLs04",
                           "SmLs05", "SmLs06", "SmLs07", "SmLs08", "SmLs09"};
    ASSERT_EQ(exact.size(), std::size(names)) << "exact values not found";
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const NistSet set = read_nist_set(name);
        const ExactValues& e = exact.at(name);
        ASSERT_EQ(set.df_between, e.df_between) << "data file not found or not read";
        ASSERT_EQ(static_cast<int>(set.y.size()), e.df_between + e.df_within + 1);
        OneWayCall call{set.y, set.sizes};
        call.run();
        ASSERT_EQ(call.ifail, 0);
        EXPECT_EQ(call.df[0], e.df_between);
        EXPECT_EQ(call.df[1], e.df_within);
        EXPECT_LE(relative(call.ss[0], e.between), 1e-9) << "SS(1) " << call.ss[0];
        EXPECT_LE(relative(call.ss[1], e.within), 1e-9) << "SS(2) " << call.ss[1];
        EXPECT_LE(relative(call.ss[2], e.total), 1e-9) << "SS(3) " << call.ss[2];
        EXPECT_LE(relative(call.fratio, e.f), 1e-9) << "FRATIO " << call.fratio;
        // The certified values are of the decimals; the doubles are as far from them as
        // the exact values on the doubles are.
        EXPECT_LE(relative(call.ss[0], set.certified_between),
                  relative(e.between, set.certified_between) + 1e-9);
        EXPECT_LE(relative(call.ss[1], set.certified_within),
                  relative(e.within, set.certified_within) + 1e-9);
        EXPECT_LE(relative(call.fratio, set.certified_f), relative(e.f, set.certified_f) + 1e-9);
    }
}

// Constant data count as no spread whatever their value: a mean formed as sum/size would
// leave deviations in the last place of 0.1 and a "significant" F.
TEST_F(OneWayTest, ConstantDataWhateverTheirValue) {
    for (const double value : {0.1, 1.0 / 3, 1e12 + 0.4, -7e-300}) {
        SCOPED_TRACE(value);
        OneWayCall equal{std::vector<double>(6, value), {3, 3}};
        equal.run();
        EXPECT_EQ(equal.ifail, 3) << "all observations equal";
        for (double s : equal.ss) EXPECT_EQ(s, 0.0);
        EXPECT_EQ(equal.gmean[0], value);
        EXPECT_EQ(equal.grand, value);
        EXPECT_EQ(equal.fratio, unset);
    }
    for (const auto& [low, high] : {std::pair{0.1, 0.7}, std::pair{1e12 + 0.1, 1e12 + 0.3}}) {
        SCOPED_TRACE(high);
        OneWayCall constant{{low, low, low, high, high, high}, {3, 3}};
        constant.run();
        EXPECT_EQ(constant.ifail, 4) << "every group constant";
        EXPECT_EQ(constant.ss[1], 0.0);
        EXPECT_NEAR(constant.ss[0], constant.ss[2], 1e-15 * constant.ss[2]);
        EXPECT_EQ(constant.gmean[0], low);
        EXPECT_EQ(constant.gmean[1], high);
        EXPECT_EQ(constant.fratio, unset);
    }
    EXPECT_FALSE(probability_called());
}

// The analysis does not depend on the unit of the data: multiplied by a power of two
// from 2^-1060 (subnormal values, where they hold the data exactly) to 2^480, every set keeps its F ratio and
// significance to the bit, its means exactly and its sums of squares as 4^k times
// those of the unscaled data (rounded to 0 or a subnormal number where they leave the
// range). Squares of deviations below 1e-154 went subnormal or vanished, and data of
// size 1e-160 or less were "all observations equal" (IFAIL = 3).
TEST_F(OneWayTest, ScaleOfTheDataLeavesTheAnalysis) {
    const std::vector<std::pair<std::vector<double>, std::vector<int>>> sets = {
        {{1, 2, 3, 4}, {2, 2}},
        {{6.1, 5.9, 6.4, 7.2, 7.0, 6.8, 5.5, 5.2}, {3, 3, 2}},
        {{0, 1, 0, 0}, {2, 2}},
    };
    for (const auto& [y, sizes] : sets) {
        OneWayCall plain{y, sizes};
        plain.run();
        ASSERT_EQ(plain.ifail, 0);
        for (const int k : {-1060, -1000, -700, -560, -530, -480, 300, 480}) {
            SCOPED_TRACE("data times 2^" + std::to_string(k) + ", first value " + std::to_string(y[0]) +
                         ", " + std::to_string(y.size()) + " values");
            std::vector<double> scaled = y;
            bool exact = true;
            for (double& v : scaled) {
                v = std::ldexp(v, k);
                exact = exact && std::ldexp(v, -k) == y[&v - scaled.data()];
            }
            if (!exact) continue;  // subnormal values that lost digits of the data
            OneWayCall call{scaled, sizes};
            call.run();
            ASSERT_EQ(call.ifail, 0);
            EXPECT_EQ(call.fratio, plain.fratio);
            EXPECT_EQ(call.fsig, plain.fsig);
            EXPECT_EQ(call.grand, std::ldexp(plain.grand, k));
            for (std::size_t g = 0; g < sizes.size(); ++g) EXPECT_EQ(call.gmean[g], std::ldexp(plain.gmean[g], k));
            for (int s = 0; s < 3; ++s) EXPECT_EQ(call.ss[s], std::ldexp(plain.ss[s], 2 * k)) << "SS(" << s + 1 << ")";
            for (int s = 0; s < 3; ++s) EXPECT_EQ(call.df[s], plain.df[s]);
        }
    }
    // Not all equal though every square is subnormal: between 2.5e-321, within 5e-321.
    OneWayCall tiny{{0, 1e-160, 0, 0}, {2, 2}};
    tiny.run();
    EXPECT_EQ(tiny.ifail, 0);
    EXPECT_EQ(tiny.fratio, 1.0);
}

// Data that are not finite, or whose squares overflow, are no analysis: IFAIL = 5 with the
// means and sums of squares as they came out, nothing else written, no probability.
TEST_F(OneWayTest, NonFiniteDataOrOverflowingSquaresFail) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<double> y;
    };
    const Case cases[] = {
        {"squares overflow, +1e300", {1, 2, 3, 1e300}},
        {"squares overflow, -1e300", {1, 2, 3, -1e300}},
        {"the largest and the most negative reals", {1.7e308, 1, 2, -1.7e308}},
        {"not a number", {1, nan, 3, 4}},
        {"+infinity", {1, 2, inf, 4}},
        {"-infinity first", {-inf, 2, 3, 4}},
        {"not a number everywhere", {nan, nan, nan, nan}},
    };
    for (const Case& c : cases) {
        OneWayCall call{c.y, {2, 2}};
        call.run();
        EXPECT_EQ(call.ifail, 5) << c.what;
        EXPECT_NE(call.ss[2], unset) << c.what << ": SS not written";
        EXPECT_EQ(call.df[0], -9) << c.what << ": DF written";
        EXPECT_EQ(call.fratio, unset) << c.what << ": FRATIO written";
        EXPECT_EQ(call.fsig, unset) << c.what << ": FSIG written";
    }
    EXPECT_FALSE(probability_called());
}

// When the probability routine refuses, the significance is not 0 ("highly significant")
// but a failure: IFAIL = 6, with DF and FRATIO written and FSIG not.
TEST_F(OneWayTest, RefusedSignificanceIsAFailure) {
    log_.script("G01EDF", 2, std::bit_cast<std::uint64_t>(0.0));
    OneWayCall scripted{{1, 2, 3, 4}, {2, 2}};
    scripted.run();
    EXPECT_EQ(scripted.ifail, 6);
    EXPECT_EQ(scripted.fratio, 8.0);
    EXPECT_EQ(scripted.df[1], 2);
    EXPECT_EQ(scripted.fsig, unset);
    log_.clear_scripts();

    // Two groups of 1.5 million observations: 2999998 degrees of freedom within groups,
    // beyond those the stand-in's F distribution evaluates (as the module has limits too).
    const int half = 1500000;
    std::vector<double> y(2 * static_cast<std::size_t>(half));
    for (std::size_t k = 0; k < y.size(); ++k) y[k] = static_cast<double>(k % 10) + (k < half ? 0 : 0.001);
    OneWayCall large{y, {half, half}};
    large.run();
    EXPECT_TRUE(probability_called());
    EXPECT_EQ(large.ifail, 6);
    EXPECT_EQ(large.df[1], 2 * half - 2);
    EXPECT_GT(large.fratio, 0.0);
    EXPECT_LT(large.fratio, 9999.0);
    EXPECT_EQ(large.fsig, unset);
}

}  // namespace
