// Every set of pair kernels that this build holds and this processor runs (plain C++,
// SSE2, AVX), each named by its kernel set, and the Canberra loop without a panel,
// against the plain loop bit for bit.
// The routine's own test sees only the fastest set; this one sees them all.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "distance/distance_matrix.h"
#include "distance/pair_kernels.h"
#include "distance/plain_distances.h"

namespace {

using vlx::distance::PackedPanel;
using vlx::distance::PositiveSets;

// Unscaled data (so the plain loop's x/S(j) is x itself), a third of it zero, the
// smallest positive value in the first observation (so that the first rows alone have
// the same zero substitute as the whole).
plain::Data random_data(int n, int m, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> value(0.1, 3.0);
    plain::Data data;
    data.n = data.ldx = n;
    data.m = m;
    data.incl.assign(m, 1);
    data.x.resize(static_cast<std::size_t>(n) * m);
    for (double& v : data.x) v = value(generator) < 1 ? 0.0 : value(generator);
    for (int i = 0; i < n; ++i) data.x[i] = 0.5 + i % 3;  // no observation all zero
    data.x[static_cast<std::size_t>(m - 1) * n] = 0.05;
    return data;
}

struct Packed {
    std::vector<double> values, totals;
    std::vector<std::uint64_t> bits;
    PackedPanel panel;
    PositiveSets positive;
};

// The panel as the route builds it: Bray-Curtis values as they are, Canberra values not
// positive replaced by the zero substitute, with the sets of positive variables.
Packed pack(const plain::Data& data, bool canberra) {
    Packed p;
    p.values.assign(PackedPanel::size_for(data.n, data.m), 0.0);
    p.panel = {p.values.data(), data.n, data.m};
    const int words = PositiveSets::words_for(data.m);
    p.bits.assign(static_cast<std::size_t>(data.n) * words, 0);
    p.positive = {p.bits.data(), words};
    double smallest = 1e300;
    for (double v : data.x)
        if (v > 0 && v < smallest) smallest = v;
    const double substitute = smallest / 5;
    p.totals.assign(data.n, 0.0);
    for (int i = 0; i < data.n; ++i)
        for (int j = 0; j < data.m; ++j) {
            const double v = data.at(i, j);
            p.totals[i] += v;
            if (v > 0) p.bits[static_cast<std::size_t>(i) * words + j / 64] |= std::uint64_t{1} << (j % 64);
            p.panel.at(i, j) = canberra && !(v > 0) ? substitute : v;
        }
    return p;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b, std::string& where) {
    for (std::size_t k = 0; k < a.size(); ++k)
        if (std::bit_cast<std::uint64_t>(a[k]) != std::bit_cast<std::uint64_t>(b[k])) {
            where = "D(" + std::to_string(k + 1) + ") = " + std::to_string(a[k]) + ", plainly " +
                    std::to_string(b[k]);
            return false;
        }
    return true;
}

struct Shape {
    int n, m;
    int rows;  // the pairs of the first rows observations only
};
// Partly filled blocks, more variables than one 64-bit positive set holds, and panels
// wider than one tile (128 KiB: 6 blocks of 600 variables, 2 of 2000).
const Shape shapes[] = {{2, 1, 2}, {3, 5, 3}, {9, 70, 9}, {12, 3, 7}, {37, 600, 37},
                        {30, 2000, 29}, {64, 64, 64}};

TEST(PairKernels, EverySetEqualsThePlainLoop) {
    unsigned seed = 1;
    for (const vlx::cpu::KernelSet set : vlx::cpu::runnable_kernel_sets())
        for (const Shape shape : shapes) {
            const vlx::distance::PairKernels* kernels = &vlx::distance::pair_kernels(set);
            const plain::Data data = random_data(shape.n, shape.m, seed++);
            plain::Data first = data;
            first.n = shape.rows;
            const std::vector<double> ones(data.m, 1.0);
            const std::size_t elements = static_cast<std::size_t>(shape.n) * (shape.n - 1) / 2;
            const std::string where = std::string(vlx::cpu::name_of(set)) + " (" + kernels->name + "), N " +
                                      std::to_string(shape.n) + ", M " + std::to_string(shape.m) + ", rows " +
                                      std::to_string(shape.rows);
            std::string mismatch;

            const Packed bray = pack(data, false);
            std::vector<double> expected(elements, -1.0), d(elements, -1.0);
            ASSERT_EQ(plain::bray_curtis(first, ones, expected), 0);
            kernels->bray_curtis(bray.panel, bray.totals.data(), d.data(), shape.rows);
            EXPECT_TRUE(same_bits(d, expected, mismatch)) << "Bray-Curtis, " << where << ": " << mismatch;

            const Packed canberra = pack(data, true);
            for (std::size_t k = 0; k < elements; ++k) d[k] = expected[k] = 0.75 * (k % 5);
            ASSERT_EQ(plain::canberra(first, ones, expected), 0);
            kernels->canberra(canberra.panel, canberra.positive, d.data(), shape.rows);
            EXPECT_TRUE(same_bits(d, expected, mismatch)) << "Canberra, " << where << ": " << mismatch;
        }
}

// Where the panel cannot be had, the route runs the Canberra loop on X itself.
TEST(PairKernels, CanberraWithoutPanelEqualsThePlainLoop) {
    plain::Data data = random_data(15, 9, 99);
    data.incl[2] = 0;
    data.incl[5] = -1;
    std::vector<double> s(data.m);
    for (int j = 0; j < data.m; ++j) s[j] = 0.5 + j;
    double smallest = 1e300;
    for (int j = 0; j < data.m; ++j)
        for (int i = 0; i < data.n && data.incl[j] > 0; ++i)
            if (data.at(i, j) > 0 && data.at(i, j) < smallest) smallest = data.at(i, j);
    const std::size_t elements = static_cast<std::size_t>(data.n) * (data.n - 1) / 2;
    std::string mismatch;
    for (const bool unscaled : {false, true}) {
        const std::vector<double> scales = unscaled ? std::vector<double>(data.m, 1.0) : s;
        std::vector<double> expected(elements, 0.25), d(elements, 0.25);
        ASSERT_EQ(plain::canberra(data, scales, expected), 0);
        EXPECT_EQ(vlx::distance::canberra_without_panel(data.n, data.m, data.x.data(), data.ldx,
                                                        data.incl.data(), s.data(), unscaled,
                                                        smallest / 5, d.data()),
                  vlx::distance::succeeded);
        EXPECT_TRUE(same_bits(d, expected, mismatch)) << (unscaled ? "unscaled: " : "scaled: ") << mismatch;
    }
    // Two observations all zero: the pairs before theirs done, then the failure.
    for (int j = 0; j < data.m; ++j) data.x[static_cast<std::size_t>(j) * data.ldx + 4] =
        data.x[static_cast<std::size_t>(j) * data.ldx + 9] = 0;
    std::vector<double> expected(elements, 0.0), d(elements, 0.0);
    ASSERT_EQ(plain::canberra(data, s, expected), 4);
    EXPECT_EQ(vlx::distance::canberra_without_panel(data.n, data.m, data.x.data(), data.ldx,
                                                    data.incl.data(), s.data(), false,
                                                    smallest / 5, d.data()),
              vlx::distance::bad_data);
    EXPECT_TRUE(same_bits(d, expected, mismatch)) << "failing: " << mismatch;
}

}  // namespace
