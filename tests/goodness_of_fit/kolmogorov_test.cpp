// PKS2 and PROBKS through their exported names, against exact values: a table computed in
// exact integer arithmetic (kolmogorov_exact.txt), live exact evaluations, published
// values and the limiting series written out here.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "goodness_of_fit/kolmogorov_exact_oracle.h"
#include "host_library.h"

extern const char kolmogorov_exact_text[];
extern const char kolmogorov_critical_values_text[];
extern const char kolmogorov_large_exact_text[];
extern const char kolmogorov_matrix_values_text[];

namespace {

using kolmogorov_oracle::cpp_rational;
using Pks2 = double(const int*, const double*);
using Probks = void(const int*, const double*, double*, double*, double*);

constexpr double pi = 3.141592653589793;

struct Routines {
    host::Library library{host::library_file};
    Pks2* pks2 = library.routine<Pks2>("PKS2");
    Probks* probks = library.routine<Probks>("PROBKS");
};
const Routines& routines() {
    static const Routines loaded;
    return loaded;
}

double pks2(int n, double d) { return routines().pks2(&n, &d); }

struct Upper {
    double crit1, crit5, p;
};
Upper probks(int n, double d) {
    Upper u{-7.0, -7.0, -7.0};
    routines().probks(&n, &d, &u.crit1, &u.crit5, &u.p);
    return u;
}

double from_bits(std::uint64_t bits) {
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

struct ExactRow {
    int n;
    double d, nearest;
    double p, tail;  // the 25-digit values, read as doubles
    std::string line;
};

std::vector<ExactRow> exact_rows() {
    std::vector<ExactRow> rows;
    std::istringstream in(kolmogorov_exact_text);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        ExactRow row;
        std::string d_bits, d_text, p_bits, p_text, tail_text;
        fields >> row.n >> d_bits >> d_text >> p_bits >> p_text >> tail_text;
        row.d = from_bits(std::stoull(d_bits, nullptr, 16));
        row.nearest = from_bits(std::stoull(p_bits, nullptr, 16));
        row.p = std::strtod(p_text.c_str(), nullptr);
        row.tail = std::strtod(tail_text.c_str(), nullptr);
        row.line = line;
        rows.push_back(row);
    }
    return rows;
}

// Where the upper-tail routine takes the exact value: n up to a band's size and d up to
// its bound, or any d for n up to 10.
bool in_exact_band(int n, double d) {
    struct Band { int size; double bound; };
    const Band bands[] = {{140, 0.1}, {70, 0.2}, {60, 0.3}, {50, 0.5},
                          {40, 0.6},  {30, 0.7}, {20, 0.8}};
    for (const Band& band : bands)
        if (n <= band.size && d <= band.bound) return true;
    return n <= 10;
}

// The absolute accuracy promised for P(D(n) < d) and for exact tail probabilities.
constexpr double promised = 1e-15;

TEST(Kolmogorov, DistributionIsTheExactValueRounded) {
    const std::vector<ExactRow> rows = exact_rows();
    ASSERT_GT(rows.size(), 2000u);
    double worst = 0.0;
    for (const ExactRow& row : rows) {
        const double got = pks2(row.n, row.d);
        worst = std::max(worst, std::fabs(got - row.p));
        EXPECT_NEAR(got, row.p, promised) << "PKS2(" << row.n << ", " << row.d << ")\n" << row.line;
        EXPECT_EQ(got, row.nearest) << "PKS2(" << row.n << ", " << row.d << ") = " << got
                                    << " is not the nearest double to the exact value\n"
                                    << row.line;
    }
    std::printf("largest error of PKS2 over %zu exact values: %.3g\n", rows.size(), worst);
}

// Arguments whose exact value lies a tiny fraction of an ulp from a rounding midpoint,
// found by bisecting d on the exact rational value until it crosses a chosen midpoint (in
// the upper tail neighbouring doubles d move P by far less than an ulp): n, the bits of d
// and of the nearest double to the exact value (exact integer arithmetic,
// kolmogorov_exact_oracle.h). A result formed to two digits beyond double's 16 rounds
// every one of these to the wrong side.
struct MidpointCase {
    int n;
    std::uint64_t d_bits, nearest_bits;
};
constexpr MidpointCase midpoint_cases[] = {
    {140, 0x3fd3d4a8d5774df1, 0x3fefffffffffbb52},  // 4.3e-11 ulp from a midpoint
    {140, 0x3fd412f8d8b80930, 0x3fefffffffffddc9},  // 1.6e-11 ulp from a midpoint
    {140, 0x3fd427bf4386dd8a, 0x3fefffffffffe4ee},  // 3.3e-11 ulp from a midpoint
    {140, 0x3fd43c8431e85b1e, 0x3fefffffffffea9b},  // 3e-11 ulp from a midpoint
    {140, 0x3fd446e79974f3da, 0x3fefffffffffecfd},  // 1.6e-11 ulp from a midpoint
    {140, 0x3fd4514a151f434b, 0x3fefffffffffef1c},  // 2.2e-11 ulp from a midpoint
    {140, 0x3fd4707559fc7ff6, 0x3feffffffffff42d},  // 1.3e-11 ulp from a midpoint
    {140, 0x3fd47ad3cae89d1b, 0x3feffffffffff582},  // 7.3e-12 ulp from a midpoint
    {140, 0x3fd48fa1f63c7501, 0x3feffffffffff7bf},  // 7.6e-13 ulp from a midpoint
    {140, 0x3fd4a4692e86ade5, 0x3feffffffffff982},  // 1.6e-11 ulp from a midpoint
    {140, 0x3fd4aece02bcea70, 0x3feffffffffffa40},  // 8.5e-12 ulp from a midpoint
    {140, 0x3fd4b924abc0adf2, 0x3feffffffffffae6},  // 4.1e-12 ulp from a midpoint
    {140, 0x3fd4ed2d41be43da, 0x3feffffffffffd3b},  // 3.4e-12 ulp from a midpoint
    {140, 0x3fd4f77468b1e240, 0x3feffffffffffd8b},  // 5.5e-12 ulp from a midpoint
    {140, 0x3fd501e68847b6aa, 0x3feffffffffffdd4},  // 2.2e-12 ulp from a midpoint
    {140, 0x3fd501e68847b6ab, 0x3feffffffffffdd5},  // 3.7e-12 ulp from a midpoint
    {140, 0x3fd5211d5fb3032a, 0x3feffffffffffe80},  // 1.2e-12 ulp from a midpoint
    {140, 0x3fd52b95af149a68, 0x3feffffffffffead},  // 9.4e-13 ulp from a midpoint
    {140, 0x3fd52b95af149a69, 0x3feffffffffffeae},  // 2.7e-12 ulp from a midpoint
    {140, 0x3fd535d4c56c94fc, 0x3feffffffffffed4},  // 1.6e-12 ulp from a midpoint
    {140, 0x3fd54a9a3ae68964, 0x3fefffffffffff17},  // 1.7e-12 ulp from a midpoint
    {140, 0x3fd5553a1a43c66f, 0x3fefffffffffff32},  // 1.3e-12 ulp from a midpoint
    {140, 0x3fd55f88dc2a168c, 0x3fefffffffffff4a},  // 1.6e-12 ulp from a midpoint
    {140, 0x3fd55f88dc2a168d, 0x3fefffffffffff4b},  // 3.9e-13 ulp from a midpoint
    {140, 0x3fd569b815d262ab, 0x3fefffffffffff60},  // 9.7e-13 ulp from a midpoint
    {140, 0x3fd574220aa9b4fd, 0x3fefffffffffff73},  // 2.6e-13 ulp from a midpoint
    {140, 0x3fd57eb092a78574, 0x3fefffffffffff84},  // 5e-13 ulp from a midpoint
    {140, 0x3fd593a2adc9767f, 0x3fefffffffffff9f},  // 3.8e-13 ulp from a midpoint
    {140, 0x3fd59e84a71fe490, 0x3fefffffffffffab},  // 8.1e-13 ulp from a midpoint
    {140, 0x3fd5a8d184e13369, 0x3fefffffffffffb5},  // 1.5e-13 ulp from a midpoint
    {140, 0x3fd5b3534e59b6d2, 0x3fefffffffffffbe},  // 3.7e-13 ulp from a midpoint
    {140, 0x3fd5b3534e59b6d3, 0x3fefffffffffffbf},  // 3.6e-13 ulp from a midpoint
    {140, 0x3fd5c87b88f258c6, 0x3fefffffffffffce},  // 5.1e-13 ulp from a midpoint
    {140, 0x3fd5d2bd5da0152e, 0x3fefffffffffffd4},  // 1.9e-13 ulp from a midpoint
    {140, 0x3fd5f13fee0eba34, 0x3fefffffffffffe2},  // 7e-15 ulp from a midpoint
    {140, 0x3fd5fc8e832647bb, 0x3fefffffffffffe5},  // 1.3e-13 ulp from a midpoint
    {140, 0x3fd60633245ff86d, 0x3fefffffffffffe8},  // 2.6e-13 ulp from a midpoint
    {140, 0x3fd61123aa35d596, 0x3fefffffffffffeb},  // 7.6e-14 ulp from a midpoint
    {140, 0x3fd61dc886fedbc8, 0x3fefffffffffffee},  // 2e-13 ulp from a midpoint
    {140, 0x3fd63f2eaeb15e72, 0x3feffffffffffff4},  // 8.7e-14 ulp from a midpoint
    {140, 0x3fd64663e3cc6a4c, 0x3feffffffffffff6},  // 2.9e-14 ulp from a midpoint
    {140, 0x3fd64e4ee4fbb66e, 0x3feffffffffffff6},  // 1.7e-14 ulp from a midpoint
    {140, 0x3fd660f607ffa442, 0x3feffffffffffff9},  // 8.6e-14 ulp from a midpoint
    {140, 0x3fd66c38412580d6, 0x3feffffffffffffa},  // 2.1e-14 ulp from a midpoint
    {140, 0x3fd67954e8b3a676, 0x3feffffffffffffa},  // 4.4e-14 ulp from a midpoint
    {140, 0x3fd68909b1301879, 0x3feffffffffffffb},  // 2.7e-14 ulp from a midpoint
    {140, 0x3fd69ca3e71efaad, 0x3feffffffffffffc},  // 2.2e-16 ulp from a midpoint
    {140, 0x3fd731f45e9dedd6, 0x3ff0000000000000},  // 2.6e-15 ulp from a midpoint
    {60, 0x3fde7a53e453793b, 0x3fefffffffffee3c},  // 9.9e-14 ulp from a midpoint
};

TEST(Kolmogorov, ValuesNextToRoundingMidpointsAreRoundedCorrectly) {
    for (const MidpointCase& c : midpoint_cases) {
        const double d = from_bits(c.d_bits);
        EXPECT_EQ(pks2(c.n, d), from_bits(c.nearest_bits)) << "PKS2(" << c.n << ", " << d << ")";
    }
    // An exact midpoint: P(D(16) < 1/2) has the denominator 32^16, and is rounded to even.
    EXPECT_EQ(pks2(16, 0.5), from_bits(0x3feffd63e1ff2b4cu));
}

TEST(Kolmogorov, UpperTailInTheExactBandsIsTheExactTail) {
    int checked = 0;
    for (const ExactRow& row : exact_rows()) {
        if (!in_exact_band(row.n, row.d)) continue;
        ++checked;
        EXPECT_NEAR(probks(row.n, row.d).p, row.tail, promised)
            << "PROBKS(" << row.n << ", " << row.d << ")\n" << row.line;
    }
    EXPECT_GT(checked, 500);
}

// P(D(n) < d) in exact rationals by the power of a (2k-1) x (2k-1) matrix, k = ceil(n d),
// a method quite apart from the recursion on the sample size: with h = k - n d,
//   H(i, j) = 1/(i-j+1)! for i - j + 1 >= 0, less h^(i+1)/(i+1)! in the first column and
//   h^(m-j)/(m-j)! in the last row, plus max(0, 2h-1)^m / m! in the corner, and
//   P = n!/n^n (H^n)(k, k).
cpp_rational matrix_power_distribution(int n, double d) {
    const cpp_rational t = cpp_rational(d) * n;
    kolmogorov_oracle::cpp_int k = boost::multiprecision::numerator(t) /
                                   boost::multiprecision::denominator(t);
    if (cpp_rational(k) != t) k += 1;
    const int kk = static_cast<int>(k);
    const cpp_rational h = cpp_rational(kk) - t;
    const int m = 2 * kk - 1;
    std::vector<cpp_rational> factorial(m + 2, cpp_rational(1));
    for (int i = 1; i <= m + 1; ++i) factorial[i] = factorial[i - 1] * i;
    auto power = [](cpp_rational x, int e) {
        cpp_rational r = 1;
        for (int i = 0; i < e; ++i) r *= x;
        return r;
    };
    using Matrix = std::vector<std::vector<cpp_rational>>;
    Matrix hm(m, std::vector<cpp_rational>(m, cpp_rational(0)));
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j)
            if (i - j + 1 >= 0) hm[i][j] = 1 / factorial[i - j + 1];
    for (int i = 0; i < m; ++i) {
        hm[i][0] -= power(h, i + 1) / factorial[i + 1];
        hm[m - 1][i] -= power(h, m - i) / factorial[m - i];
    }
    if (2 * h - 1 > 0) hm[m - 1][0] += power(2 * h - 1, m) / factorial[m];
    Matrix result(m, std::vector<cpp_rational>(m, cpp_rational(0)));
    for (int i = 0; i < m; ++i) result[i][i] = 1;
    for (int step = 0; step < n; ++step) {
        Matrix next(m, std::vector<cpp_rational>(m, cpp_rational(0)));
        for (int i = 0; i < m; ++i)
            for (int l = 0; l < m; ++l)
                if (result[i][l] != 0)
                    for (int j = 0; j < m; ++j) next[i][j] += result[i][l] * hm[l][j];
        result = next;
    }
    cpp_rational scale = 1;
    for (int i = 1; i <= n; ++i) scale *= cpp_rational(i, n);
    return scale * result[kk - 1][kk - 1];
}

TEST(Kolmogorov, ExactOracleAgreesWithTheMatrixPowerAndPks2) {
    // d across the whole range for small n, the two exact methods equal to the last bit of
    // a rational, and PKS2 within the promise.
    for (int n = 2; n <= 7; ++n) {
        for (double d : {0.1, 0.2, 0.25, 0.3, 1.0 / 3.0, 0.4, 0.5, 0.55, 0.7, 0.9, 0.99}) {
            if (2 * n * d < 1.0) continue;
            const cpp_rational oracle = kolmogorov_oracle::exact_distribution(n, d);
            EXPECT_EQ(oracle, matrix_power_distribution(n, d)) << "n = " << n << ", d = " << d;
            EXPECT_NEAR(pks2(n, d), static_cast<double>(oracle), promised)
                << "n = " << n << ", d = " << d;
        }
    }
    // A few larger sizes live, in the region where the recursion cancels most.
    for (int n : {35, 90, 160}) {
        for (double d : {0.21, 0.33, 0.47}) {
            const double exact = static_cast<double>(kolmogorov_oracle::exact_distribution(n, d));
            EXPECT_NEAR(pks2(n, d), exact, promised) << "n = " << n << ", d = " << d;
        }
    }
}

TEST(Kolmogorov, PublishedAndClosedFormValues) {
    struct Case {
        int n;
        double d, p;
        const char* source;
    };
    const Case cases[] = {
        {25, 0.144, 0.3736562231755258, "published"},
        {10, 0.26, 0.5648715771419174, "published"},
        {100, 0.1, 0.7473072429936098, "published"},
        {20, 0.2, 0.647279826376584, "published"},
        {1, 0.5, 0.0, "n = 1: 2d - 1 clamped"},
        {1, 0.75, 0.5, "n = 1"},
        {1, 1.0, 1.0, "n = 1"},
        {1, 0.3, 0.0, "n = 1"},
        {3, 0.2, 2.0 / 1125.0, "n! (2d - 1/n)^n"},
        {10, 0.07, 3628800.0 * std::pow(0.04, 10), "n! (2d - 1/n)^n"},
        {5, 0.3, 42.0 / 125.0, "42/125"},
        {4, 0.124, 0.0, "d < 1/(2n)"},
        {281, 0.0017, 0.0, "d < 1/(2n)"},
        {140, 1.0, 1.0, "d >= 1"},
        {281, 1.5, 1.0, "d >= 1"},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(pks2(c.n, c.d), c.p, 2e-16 + 1e-14 * c.p)
            << "PKS2(" << c.n << ", " << c.d << "), " << c.source;
}

// The limiting series of the upper-tail routine, written out.
double three_term_tail(double x) {
    const double w = pi * pi / (8.0 * x * x);
    return 1.0 - std::sqrt(2.0 * pi) / x * (std::exp(-w) + std::exp(-9.0 * w) + std::exp(-25.0 * w));
}
double four_term_tail(double x) {
    const double y = x * x;
    return 2.0 * (std::exp(-2.0 * y) - std::exp(-8.0 * y) + std::exp(-18.0 * y) - std::exp(-32.0 * y));
}

TEST(Kolmogorov, UpperTailTakesTheMethodOfItsBand) {
    enum Method { exact, three_terms, four_terms, one, zero };
    struct Case {
        int n;
        double d;
        Method method;
    };
    const double above = std::nextafter(0.1, 1.0);
    const Case cases[] = {
        {140, 0.1, exact},        {141, 0.1, four_terms},  {140, above, four_terms},
        {70, 0.2, exact},         {71, 0.2, four_terms},   {60, 0.3, exact},
        {61, 0.3, four_terms},    {50, 0.5, exact},        {51, 0.5, zero},
        {40, 0.6, exact},         {30, 0.7, exact},        {20, 0.8, exact},
        {21, 0.8, zero},          {10, 0.95, exact},       {11, 0.85, four_terms},
        {10, 0.25, exact},        {200, 0.1, four_terms},  {200, 0.05, three_terms},
        {200, 3.0 / 200.0, one},  {200, 0.25, zero},       {141, 0.05, three_terms},
        {2, 0.1, one},            {5, 1.0, zero},          {141, 0.02, one},
    };
    for (const Case& c : cases) {
        const double x = std::sqrt(double(c.n)) * c.d;
        double expected = 0.0;
        switch (c.method) {
            case exact: expected = 1.0 - static_cast<double>(kolmogorov_oracle::exact_distribution(c.n, c.d)); break;
            case three_terms: expected = three_term_tail(x); break;
            case four_terms: expected = four_term_tail(x); break;
            case one: expected = 1.0; break;
            case zero: expected = 0.0; break;
        }
        const Upper u = probks(c.n, c.d);
        if (c.method == one || c.method == zero) EXPECT_EQ(u.p, expected) << "PROBKS(" << c.n << ", " << c.d << ")";
        else EXPECT_NEAR(u.p, expected, 1e-15) << "PROBKS(" << c.n << ", " << c.d << ")";
    }
    // The band edge: n = 140 exact, n = 141 limiting; the two differ well beyond rounding.
    EXPECT_NEAR(probks(140, 0.1).p, 0.1135365729009049496, 1e-16);
    EXPECT_GT(std::fabs(probks(141, 0.1).p - (1.0 - pks2(141, 0.1))), 1e-4);
    EXPECT_NEAR(probks(200, 0.1).p, 2.0 * (std::exp(-4.0) - std::exp(-16.0) + std::exp(-36.0) - std::exp(-64.0)), 1e-16);
}

TEST(Kolmogorov, CriticalValuesFollowTheTableAndTheLargeSampleRule) {
    std::istringstream in(kolmogorov_critical_values_text);
    int rows = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int n;
        double one_percent, five_percent;
        fields >> n >> one_percent >> five_percent;
        ++rows;
        for (double d : {0.01, 0.5, 2.0}) {  // whatever the method, the same values
            const Upper u = probks(n, d);
            EXPECT_EQ(u.crit1, one_percent) << "n = " << n;
            EXPECT_EQ(u.crit5, five_percent) << "n = " << n;
        }
    }
    EXPECT_EQ(rows, 50);
    for (int n : {51, 141, 281, 10000, INT_MAX}) {
        const Upper u = probks(n, 0.1);
        EXPECT_EQ(u.crit1, 1.62762 / std::sqrt(double(n))) << "n = " << n;
        EXPECT_EQ(u.crit5, 1.3581 / std::sqrt(double(n))) << "n = " << n;
    }
}

// Kolmogorov's limiting distribution by its alternating series, taken far.
double kolmogorov_limit(double x) {
    double sum = 0.0;
    for (int k = 60; k >= 1; --k) sum += ((k % 2 == 1) ? 2.0 : -2.0) * std::exp(-2.0 * k * k * x * x);
    return 1.0 - sum;
}

TEST(Kolmogorov, SizesOutsideTheTablesGiveDefinedValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // No observations: PKS2 claims nothing (0); PROBKS finds nothing significant.
    for (int n : {0, -1, -281, INT_MIN}) {
        for (double d : {0.0, 0.3, 1.0, 5.0}) {
            EXPECT_EQ(pks2(n, d), 0.0) << "PKS2(" << n << ", " << d << ")";
            const Upper u = probks(n, d);
            EXPECT_EQ(u.p, 1.0) << "PROBKS(" << n << ", " << d << ")";
            EXPECT_EQ(u.crit1, 1.0);
            EXPECT_EQ(u.crit5, 1.0);
        }
    }
    // Beyond the exact sizes the distribution tends to Kolmogorov's K(sqrt(n) d), the
    // nearer the larger n, and the ends stay exact.
    for (double x : {0.5, 0.8, 1.0, 1.2, 1.36, 2.0, 3.5}) {
        const int n = INT_MAX;
        const double d = x / std::sqrt(double(n));
        EXPECT_NEAR(pks2(n, d), kolmogorov_limit(std::sqrt(double(n)) * d), 1e-5)
            << "PKS2(" << n << ", " << d << ")";
    }
    for (int n : {282, 1000, 10000, 10001, 1 << 20, INT_MAX}) {
        EXPECT_EQ(pks2(n, 0.0), 0.0);
        EXPECT_EQ(pks2(n, -1.0), 0.0);
        EXPECT_EQ(pks2(n, 1.0), 1.0);
        EXPECT_EQ(pks2(n, 0.5 / n), 0.0) << n;  // D(n) >= 1/(2n) always
        // So small that every term of the series underflows and 1/x overflows.
        EXPECT_EQ(pks2(n, std::numeric_limits<double>::denorm_min()), 0.0) << n;
        EXPECT_EQ(pks2(n, 3.4e-317), 0.0) << n;
    }
    // Statistics that are not numbers stay so; infinite ones give the ends.
    for (int n : {1, 5, 60, 200, 281, 300, 20000}) {
        EXPECT_TRUE(std::isnan(pks2(n, nan))) << n;
        EXPECT_EQ(pks2(n, inf), 1.0) << n;
        EXPECT_EQ(pks2(n, -inf), 0.0) << n;
        EXPECT_TRUE(std::isnan(probks(n, nan).p)) << n;
        EXPECT_EQ(probks(n, inf).p, 0.0) << n;
        EXPECT_EQ(probks(n, -inf).p, 1.0) << n;
    }
}

// Rows n, bits of d, d, P (and more columns, ignored) of the tables beyond 281.
struct LargeRow {
    int n;
    double d;
    double p;
    std::string line;
};
std::vector<LargeRow> large_rows(const char* text) {
    std::vector<LargeRow> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        LargeRow row;
        std::string d_bits, d_text, p_text;
        fields >> row.n >> d_bits >> d_text >> p_text;
        row.d = from_bits(std::stoull(d_bits, nullptr, 16));
        row.p = std::strtod(p_text.c_str(), nullptr);
        row.line = line;
        rows.push_back(row);
    }
    return rows;
}

// The relative accuracy promised for P(D(n) < d) from 282 to 100000, wherever P > 1e-300.
constexpr double promised_relative = 1e-13;

TEST(Kolmogorov, LargeSamplesAreExactWithin1e13) {
    // Exact rationals from 282 (the first size past the recursion on the sample size) to
    // 2000, from P near 1e-270 to 1 - 1e-7.
    const std::vector<LargeRow> rows = large_rows(kolmogorov_large_exact_text);
    ASSERT_GT(rows.size(), 100u);
    double worst = 0.0;
    for (const LargeRow& row : rows) {
        ASSERT_GT(row.p, 1e-300) << row.line;
        const double got = pks2(row.n, row.d);
        worst = std::max(worst, std::fabs(got - row.p) / row.p);
        EXPECT_NEAR(got, row.p, promised_relative * row.p)
            << "PKS2(" << row.n << ", " << row.d << ")\n" << row.line;
    }
    std::printf("largest relative error of PKS2 over %zu exact values beyond 281: %.3g\n",
                rows.size(), worst);
    // Where the limiting distribution stood in before, far off just past 281.
    EXPECT_NEAR(pks2(282, 0.03), 4.517698609817914883e-2, 1e-13 * 4.5e-2);
    EXPECT_NEAR(pks2(282, 0.01), 9.187187389508214782e-17, 1e-13 * 9.2e-17);
    // The seams, live: between the two exact methods (281 and 282 at the same d), and
    // between the band recursion and the one-sided tail (sqrt(282) d = 3.016).
    for (int n : {281, 282}) {
        for (double d : {0.004, 0.02, 0.05, 0.09, 0.1795, 0.1797}) {
            const double exact = static_cast<double>(kolmogorov_oracle::exact_distribution(n, d));
            EXPECT_NEAR(pks2(n, d), exact, promised_relative * exact) << "n = " << n << ", d = " << d;
        }
    }
}

// The largest size evaluated exactly; the expansion in 1/sqrt(n) beyond. Past 10^5 the
// power of the band's period gathers long double's rounding over up to 5 10^5 periods:
// there the promise is 1e-12.
constexpr int largest_exact_band_size = 1000000;
constexpr double promised_relative_beyond_100000 = 1e-12;

TEST(Kolmogorov, LargeSamplesAgreeWithTheMatrixPowerTo1000000) {
    // The matrix power in double-double, a method apart from the one in the library: at
    // sizes from 1000 (where it meets the exact rationals) to 10^6, either side of 10000
    // (where the expansion in 1/sqrt(n) used to take over, five decades off at sqrt(n) d =
    // 0.06), and at random points from 282 to 4000.
    int checked = 0, beyond = 0;
    for (const LargeRow& row : large_rows(kolmogorov_matrix_values_text)) {
        if (row.n > largest_exact_band_size) continue;
        ++checked;
        if (row.n > 100000) ++beyond;
        const double promise = row.n <= 100000 ? promised_relative : promised_relative_beyond_100000;
        EXPECT_NEAR(pks2(row.n, row.d), row.p, promise * row.p)
            << "PKS2(" << row.n << ", " << row.d << ")\n" << row.line;
    }
    EXPECT_GT(checked, 180);
    EXPECT_GE(beyond, 8);
    // Where P rounds to 1 the tail bound 2 exp(-2 n d^2) < 1e-17 gives 1 at once.
    EXPECT_EQ(pks2(10000, 0.05), 1.0);
    EXPECT_LT(pks2(10000, 0.04), 1.0);
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
unsigned short x87_control_word() {
    unsigned short word = 0;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    return word;
}
void set_x87_control_word(unsigned short word) { __asm__ volatile("fldcw %0" : : "m"(word)); }

TEST(Kolmogorov, HostsRoundingOfLongDoubleToDoubleChangesNothing) {
    // A Windows host's threads may round the x87 unit's long doubles to 53 bits (control
    // word 0x27F), where Linux and Wine give 64 (0x37F): the band recursion's long-double
    // projection must come out the same either way, and the host's word be left as it was.
    const unsigned short host_word = x87_control_word();
    const std::pair<int, double> points[] = {{100000, 0.5}, {100000, 2.0}, {40001, 0.06}};
    for (const auto& [n, x] : points) {
        const double d = x / std::sqrt(double(n));
        set_x87_control_word(0x37F);
        const double extended = pks2(n, d);
        set_x87_control_word(0x27F);
        const double rounded = pks2(n, d);
        EXPECT_EQ(x87_control_word(), 0x27F) << "PKS2(" << n << ", " << d << ") left the word changed";
        EXPECT_EQ(rounded, extended) << "PKS2(" << n << ", " << d << ")";
    }
    set_x87_control_word(host_word);
}
#endif

TEST(Kolmogorov, BeyondTheBandTheExpansionIsWithinItsBound) {
    // Pelz and Good's expansion to the term in 1/n errs by at most 0.1 n^(-3/2) absolutely
    // (measured against the exact distribution at n = 10000 to 40000 for every x).
    int checked = 0;
    for (const LargeRow& row : large_rows(kolmogorov_matrix_values_text)) {
        if (row.n <= largest_exact_band_size) continue;
        ++checked;
        const double bound = 0.1 * std::pow(double(row.n), -1.5);
        EXPECT_NEAR(pks2(row.n, row.d), row.p, bound)
            << "PKS2(" << row.n << ", " << row.d << ")\n" << row.line;
        // and is far nearer than the limiting distribution alone
        const double x = std::sqrt(double(row.n)) * row.d;
        if (x > 0.3 && x < 2.0) {
            EXPECT_GT(std::fabs(kolmogorov_limit(x) - row.p), 10.0 * bound) << row.line;
        }
    }
    EXPECT_GE(checked, 1);
}

}  // namespace
