// The correctly rounded functions of src/maths on the special values, the constructed and
// the searched hardest-to-round arguments of hard_cases.txt (MPFR's results), bit for bit;
// and pow against the operations that IEEE 754 rounds correctly itself. Runs in every
// tree, so that the Windows build is held to the same bits under Wine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "maths/maths.h"
#include "maths/variants.h"

extern const char hard_cases_text[];

namespace {

using vlx::maths::Function;

struct Row {
    std::string function, comment;
    double x, y, expected;
};

std::vector<Row> rows() {
    std::vector<Row> out;
    std::istringstream in(hard_cases_text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        char name[16], xs[64], ys[64], es[64];
        if (std::sscanf(line.c_str(), "%15s %63s %63s %63s", name, xs, ys, es) != 4) {
            ADD_FAILURE() << "unreadable row: " << line;
            continue;
        }
        const std::size_t hash = line.find('#');
        out.push_back({name, hash == std::string::npos ? "" : line.substr(hash), std::strtod(xs, nullptr),
                       std::strtod(ys, nullptr), std::strtod(es, nullptr)});
    }
    return out;
}

#define VLX_EVALUATE(m)                       \
    const std::string& f = r.function;        \
    if (f == "exp") return m::exp(r.x);       \
    if (f == "log") return m::log(r.x);       \
    if (f == "pow") return m::pow(r.x, r.y);  \
    if (f == "expm1") return m::expm1(r.x);   \
    if (f == "log1p") return m::log1p(r.x);   \
    if (f == "sin") return m::sin(r.x);       \
    if (f == "cos") return m::cos(r.x);       \
    if (f == "tan") return m::tan(r.x);       \
    if (f == "atan") return m::atan(r.x);     \
    if (f == "asin") return m::asin(r.x);     \
    ADD_FAILURE() << "no function " << f;     \
    return 0.0;
// The copy without fused multiply-adds (the one that runs where the processor lacks them)
// must give the same bits as the one maths.h chooses here.
double evaluate_plain(const Row& r) { VLX_EVALUATE(vlx::maths::without_fma) }
double evaluate(const Row& r) {
    namespace m = vlx::maths;
    const std::string& f = r.function;
    if (f == "exp") return m::exp(r.x);
    if (f == "log") return m::log(r.x);
    if (f == "pow") return m::pow(r.x, r.y);
    if (f == "expm1") return m::expm1(r.x);
    if (f == "log1p") return m::log1p(r.x);
    if (f == "sin") return m::sin(r.x);
    if (f == "cos") return m::cos(r.x);
    if (f == "tan") return m::tan(r.x);
    if (f == "atan") return m::atan(r.x);
    if (f == "asin") return m::asin(r.x);
    ADD_FAILURE() << "no function " << f;
    return 0.0;
}

std::uint64_t bits(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

bool same(double got, double want) { return bits(got) == bits(want) || (std::isnan(got) && std::isnan(want)); }

TEST(CorrectlyRounded, SpecialAndHardestToRoundArgumentsGiveMpfrsResult) {
    const std::vector<Row> all = rows();
    ASSERT_GT(all.size(), 200u);
    for (const Row& r : all) {
        const double got = evaluate(r);
        EXPECT_TRUE(same(got, r.expected)) << r.function << "(" << std::hexfloat << r.x << ", " << r.y << ") = " << got
                                           << ", MPFR " << r.expected << "  " << r.comment;
        const double plain = evaluate_plain(r);
        EXPECT_TRUE(same(plain, r.expected)) << r.function << "(" << std::hexfloat << r.x << ", " << r.y
                                             << ") = " << plain << " without fused multiply-adds, MPFR "
                                             << r.expected << "  " << r.comment;
    }
}

// The constructed cases lie closer to a halfway point than any fast path resolves: each
// must have gone to its slow path, and been counted there.
TEST(CorrectlyRounded, CasesNearHalfwayTakeTheSlowPathAndAreCounted) {
    const std::uint64_t before_exp = vlx::maths::slow_path_calls(Function::exp);
    const std::uint64_t before_sin = vlx::maths::slow_path_calls(Function::sin);
    const std::uint64_t before_pow = vlx::maths::slow_path_calls(Function::pow);
    EXPECT_EQ(vlx::maths::exp(0x1p-53), 0x1.0000000000001p+0);
    EXPECT_EQ(vlx::maths::sin(0x1.7137449123ef7p-26), 0x1.7137449123ef6p-26);
    EXPECT_EQ(vlx::maths::pow(0x1.8p-214, 5.0), 0x1.e8p-1068);  // 122 2^-1074, the even neighbour
    EXPECT_EQ(vlx::maths::slow_path_calls(Function::exp), before_exp + 1);
    EXPECT_EQ(vlx::maths::slow_path_calls(Function::sin), before_sin + 1);
    EXPECT_EQ(vlx::maths::slow_path_calls(Function::pow), before_pow + 1);
}

// x^2, x^-1 and x^(1/2) are correctly rounded by x * x, 1 / x and sqrt(x) themselves:
// pow must give those very bits wherever they are finite and not zero.
TEST(CorrectlyRounded, PowAgreesWithTheCorrectlyRoundedArithmeticOfIeee754) {
    std::mt19937_64 engine(24);
    std::uniform_int_distribution<int> exponent(-1000, 1000);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    for (int i = 0; i < 20000; ++i) {
        const double x = std::ldexp(mantissa(engine), exponent(engine) / 2);  // squares stay in range
        EXPECT_TRUE(same(vlx::maths::pow(x, 2.0), x * x)) << std::hexfloat << x;
        EXPECT_TRUE(same(vlx::maths::pow(-x, 2.0), x * x)) << std::hexfloat << -x;
        EXPECT_TRUE(same(vlx::maths::pow(-x, 3.0) / -x, vlx::maths::pow(x, 3.0) / x)) << std::hexfloat << x;
        EXPECT_TRUE(same(vlx::maths::pow(x, -1.0), 1.0 / x)) << std::hexfloat << x;
        EXPECT_TRUE(same(vlx::maths::pow(x, 0.5), std::sqrt(x))) << std::hexfloat << x;
        EXPECT_TRUE(same(vlx::maths::pow(x, 1.0), x)) << std::hexfloat << x;
    }
}

// The functions that are not correctly rounded keep their exact points.
TEST(NotCorrectlyRounded, ExactPointsAndSpecialValues) {
    namespace m = vlx::maths;
    EXPECT_EQ(m::lgamma(1.0), 0.0);
    EXPECT_EQ(m::lgamma(2.0), 0.0);
    EXPECT_EQ(m::lgamma(3.0), m::log(2.0));
    EXPECT_EQ(m::lgamma(11.0), m::log(3628800.0));  // log 10!, the factorial exact
    EXPECT_EQ(m::lgamma(23.0), m::log(1124000727777607680000.0));  // log 22!, still exact
    EXPECT_EQ(m::lgamma(0.0), INFINITY);
    EXPECT_EQ(m::lgamma(-3.0), INFINITY);
    EXPECT_EQ(m::lgamma(-INFINITY), INFINITY);
    EXPECT_TRUE(std::isnan(m::lgamma(NAN)));
    EXPECT_EQ(m::erf(0.0), 0.0);
    EXPECT_TRUE(std::signbit(m::erf(-0.0)));
    EXPECT_EQ(m::erf(INFINITY), 1.0);
    EXPECT_EQ(m::erfc(-INFINITY), 2.0);
    EXPECT_EQ(m::erfc(0.0), 1.0);
    EXPECT_EQ(m::erfc(30.0), 0.0);
    EXPECT_EQ(m::hypot(3.0, 4.0), 5.0);
    EXPECT_EQ(m::hypot(-0x1p1000, 0x1p1000), 0x1.6a09e667f3bcdp+1000);  // sqrt 2 2^1000, no overflow
    EXPECT_EQ(m::hypot(0x3p-1074, 0x4p-1074), 0x5p-1074);            // and no underflow
    EXPECT_EQ(m::hypot(INFINITY, NAN), INFINITY);
    EXPECT_EQ(m::hypot(NAN, -INFINITY), INFINITY);
    EXPECT_TRUE(std::isnan(m::hypot(NAN, 1.0)));
}

// Near the zeros of lgamma on the negative axis its value is small against the terms of
// the reflection that give it: the double nearest each zero of (-n-1, -n) and its
// neighbour towards 0, for n = 2, 3, 4, 7 and 12, then beside -18 and -17, where the
// zeros lie closer to the poles than doubles resolve. MPFR's lgamma, rounded to nearest,
// at arguments found by bisection at 256 bits.
TEST(NotCorrectlyRounded, LgammaNearItsNegativeZerosIsWithinAnUlp) {
    const double cases[][2] = {
        {-0x1.5fb410a1bd901p+1, 0x1.8fb8530ba7689p-53},
        {-0x1.5fb410a1bd9p+1, -0x1.8624c5cd613dfp-51},
        {-0x1.3a7fc9600f86cp+1, 0x1.0323b6d1fe86dp-54},
        {-0x1.3a7fc9600f86bp+1, 0x1.a4630d4535078p-51},
        {-0x1.fa471547c2fe5p+1, -0x1.ddc0336980b58p-52},
        {-0x1.fa471547c2fe4p+1, -0x1.5a87db021167fp-47},
        {-0x1.9260dbc9e59afp+1, 0x1.e9605e3ae7a62p-50},
        {-0x1.9260dbc9e59aep+1, 0x1.735d4a88374dp-48},
        {-0x1.3f7577a6eeafdp+2, 0x1.3e8f4cd45ea7bp-46},
        {-0x1.3f7577a6eeafcp+2, -0x1.8280d0ba86861p-44},
        {-0x1.0284e78599581p+2, -0x1.982d05a2f456bp-48},
        {-0x1.0284e7859958p+2, 0x1.469a8de064512p-46},
        {-0x1.ffff97f8159cfp+2, -0x1.2a8c24e015bfp-39},
        {-0x1.ffff97f8159cep+2, -0x1.4da03232a93fp-35},
        {-0x1.c0033fdedfe1fp+2, -0x1.638f6c2b4fb95p-40},
        {-0x1.c0033fdedfe1ep+2, 0x1.c4b93f316a422p-39},
        {-0x1.9fffffffe9edcp+3, 0x1.19f5f53428584p-18},
        {-0x1.9fffffffe9edbp+3, -0x1.cc5b621806205p-18},
        {-0x1.800000011eed9p+3, -0x1.f6e87484c2c6dp-25},
        {-0x1.800000011eed8p+3, 0x1.a961440469256p-21},
        {-0x1.1ffffffffffffp+4, -0x1.8febb39a42dd4p+1},
        {-0x1.1000000000001p+4, -0x1.df3fff389c7c3p-3},
    };
    for (const auto& c : cases) {
        const double got = vlx::maths::lgamma(c[0]);
        const double ulp = std::nextafter(std::fabs(c[1]), INFINITY) - std::fabs(c[1]);
        EXPECT_LE(std::fabs(got - c[1]), ulp) << std::hexfloat << "lgamma(" << c[0] << ") = " << got << ", MPFR "
                                              << c[1];
    }
}

}  // namespace
