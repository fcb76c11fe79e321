// The matrix utilities: FZ1CAF$ fills with zeros, FZ1CLF$ forms A * B^T bit for bit as the
// element-by-element loop does, through the exported names and, for each kernel this
// processor can run, through the product inside the library.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "host_library.h"
#include "linalg/matrix_utilities_product.h"

namespace {

using Fill = void(double*, const int*, const int*, int*);
using Product = void(double*, const double*, const double*, const int*, const int*, const int*,
                     int*);

const host::Library& library() {
    static const host::Library loaded(host::library_file);
    return loaded;
}

// The product as written: for i, for j, s := 0; for k increasing, s := B(j,k) * A(i,k) + s.
std::vector<double> plain_product(const std::vector<double>& a, const std::vector<double>& b,
                                  int m, int n, int k) {
    std::vector<double> c(static_cast<size_t>(m) * n);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) {
            double s = 0.0;
            for (int p = 0; p < k; ++p)
                s = b[j + static_cast<size_t>(p) * n] * a[i + static_cast<size_t>(p) * m] + s;
            c[i + static_cast<size_t>(j) * m] = s;
        }
    return c;
}

// A rows x columns factor with values over sixty binary orders and both signs, so that any
// other order of a sum rounds differently; every fifth row also holds, at every seventh k,
// a value that the loop must carry through as it is (signed zeros, infinities, NaN,
// subnormals, values whose products overflow), and the other rows none.
std::vector<double> factor(int rows, int columns, std::mt19937_64& random) {
    static const double special[] = {-0.0, 0.0, std::numeric_limits<double>::infinity(),
                                     std::numeric_limits<double>::quiet_NaN(), 4.9e-324,
                                     -2.2e-310, 1e300, -1e300};
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    std::vector<double> x(static_cast<size_t>(rows) * columns);
    for (int p = 0; p < columns; ++p)
        for (int i = 0; i < rows; ++i) {
            double& value = x[i + static_cast<size_t>(p) * rows];
            value = i % 5 == 2 && p % 7 == 3 ? special[(i / 5 + p / 7) % std::size(special)]
                                             : std::ldexp(mantissa(random), exponent(random));
        }
    return x;
}

// Bit for bit, except that any NaN matches any NaN: which payload a sum of two NaNs keeps is
// the processor's choice, not the order of the sum.
::testing::AssertionResult same_bits(const std::vector<double>& got,
                                     const std::vector<double>& expected, int m) {
    for (size_t e = 0; e < expected.size(); ++e) {
        if (std::isnan(got[e]) && std::isnan(expected[e])) continue;
        if (std::bit_cast<std::uint64_t>(got[e]) != std::bit_cast<std::uint64_t>(expected[e]))
            return ::testing::AssertionFailure()
                   << "C(" << e % m + 1 << "," << e / m + 1 << ") = " << got[e] << ", loop gives "
                   << expected[e];
    }
    return ::testing::AssertionSuccess();
}

struct Shape {
    int m, n, k;
};

// Around every edge of the blocking: tiles of 4 and 8 rows and 4 columns, blocks of 128 rows,
// 128 columns and 32 values of k, one under, on and over each, many blocks of each, and
// shapes smaller than one tile.
const Shape shapes[] = {
    {1, 1, 1},     {3, 2, 5},      {4, 4, 4},      {7, 5, 1},     {8, 4, 256},
    {9, 3, 257},   {16, 12, 255},  {95, 7, 100},   {96, 8, 512},  {97, 9, 513},
    {193, 6, 300}, {12, 2047, 3},  {5, 2048, 258}, {9, 2049, 257}, {100, 2053, 40},
    {8, 4, 31},    {8, 4, 32},     {8, 4, 33},     {127, 5, 64},  {128, 12, 65},
    {129, 3, 97},  {6, 127, 63},   {10, 128, 96},  {11, 129, 33}, {385, 259, 161},
};

TEST(MatrixProduct, EveryKernelMatchesThePlainLoopBitForBit) {
    auto* fz1clf = library().routine<Product>("FZ1CLF$");
    std::printf("FZ1CLF$ runs the %s kernel here\n",
                vlx::cpu::name_of(vlx::linalg::product_kernel_set(vlx::cpu::widest_kernel_set())));
    std::mt19937_64 random(20240611);
    for (const Shape& shape : shapes) {
        const auto a = factor(shape.m, shape.k, random);
        const auto b = factor(shape.n, shape.k, random);
        const auto expected = plain_product(a, b, shape.m, shape.n, shape.k);
        const std::string name = std::to_string(shape.m) + " x " + std::to_string(shape.n) +
                                 " x " + std::to_string(shape.k);

        std::vector<double> c(expected.size(), -7.0);
        int ifail = 99;
        fz1clf(c.data(), a.data(), b.data(), &shape.m, &shape.n, &shape.k, &ifail);
        EXPECT_TRUE(same_bits(c, expected, shape.m)) << "FZ1CLF$ " << name;
        EXPECT_EQ(ifail, 0);

        for (vlx::cpu::KernelSet set : vlx::cpu::runnable_kernel_sets()) {
            std::vector<double> d(expected.size(), -7.0);
            vlx::linalg::multiply_by_transpose(d.data(), a.data(), b.data(), shape.m, shape.n,
                                               shape.k, set);
            EXPECT_TRUE(same_bits(d, expected, shape.m)) << vlx::cpu::name_of(set) << " " << name;
        }
    }
}

TEST(MatrixProduct, EachSumStartsFromPositiveZero) {
    // -0 as the only product gives +0 (0 + -0), as does a product cancelled to zero.
    auto* fz1clf = library().routine<Product>("FZ1CLF$");
    const std::vector<double> a = {-0.0, 1.0, 1.0, -1.0}, b = {1.0, 1.0};
    std::vector<double> c(2, -1.0);
    const int m = 2, n = 1, k = 1, k2 = 2;
    int ifail = 5;
    fz1clf(c.data(), a.data(), b.data(), &m, &n, &k, &ifail);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(c[0]), 0u);
    EXPECT_EQ(c[1], 1.0);
    fz1clf(c.data(), a.data(), b.data(), &m, &n, &k2, &ifail);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(c[1]), 0u);  // 1 * 1 + -1 * 1
    EXPECT_EQ(ifail, 0);
}

TEST(MatrixProduct, SameArrayGivesTheSymmetricProduct) {
    auto* fz1clf = library().routine<Product>("FZ1CLF$");
    std::mt19937_64 random(7);
    const int m = 37, k = 300;
    const auto a = factor(m, k, random);
    std::vector<double> c(static_cast<size_t>(m) * m);
    int ifail = 1;
    fz1clf(c.data(), a.data(), a.data(), &m, &m, &k, &ifail);
    EXPECT_TRUE(same_bits(c, plain_product(a, a, m, m, k), m));
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < i; ++j)
            if (!std::isnan(c[i + j * m])) {
                EXPECT_EQ(c[i + j * m], c[j + i * m]) << i << "," << j;
            }
}

TEST(MatrixProduct, EmptyShapesWriteNothingOrPositiveZeros) {
    auto* fz1clf = library().routine<Product>("FZ1CLF$");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> a(12, 2.0), b(12, 3.0);
    struct Case {
        int m, n, k;
        bool writes;
    };
    // No rows or no columns: nothing written. No k: every element +0.
    for (const Case& test : {Case{0, 3, 2, false}, Case{-4, 3, 2, false}, Case{3, 0, 2, false},
                             Case{3, -1, 2, false}, Case{3, 4, 0, true}, Case{2, 2, -5, true}}) {
        std::vector<double> c(12, nan);
        int ifail = 77;
        fz1clf(c.data(), a.data(), b.data(), &test.m, &test.n, &test.k, &ifail);
        EXPECT_EQ(ifail, 0);
        const int written = test.writes ? test.m * test.n : 0;
        for (int e = 0; e < 12; ++e) {
            if (e < written)
                EXPECT_EQ(std::bit_cast<std::uint64_t>(c[e]), 0u) << test.m << " " << test.k;
            else
                EXPECT_TRUE(std::isnan(c[e])) << "element " << e << " of " << test.m << " x "
                                              << test.n << " x " << test.k;
        }
    }
}

TEST(MatrixFill, ZeroesTheMatrixAndNothingElse) {
    auto* fz1caf = library().routine<Fill>("FZ1CAF$");
    struct Case {
        int m, n;
    };
    for (const Case& test : {Case{3, 4}, Case{1, 1}, Case{7, 1}, Case{0, 5}, Case{5, 0},
                             Case{-2, 3}, Case{3, -2}}) {
        std::vector<double> a(30, -0.0);
        a[0] = 5.0;
        int ifail = -3;
        fz1caf(a.data(), &test.m, &test.n, &ifail);
        EXPECT_EQ(ifail, 0);
        const int written = test.m > 0 && test.n > 0 ? test.m * test.n : 0;
        for (int e = 0; e < 30; ++e) {
            const std::uint64_t before = std::bit_cast<std::uint64_t>(e == 0 ? 5.0 : -0.0);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(a[e]), e < written ? 0u : before)
                << "element " << e << " of " << test.m << " x " << test.n;
        }
    }
}

}  // namespace
