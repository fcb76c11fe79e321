// The portable 64 x 64 -> 128-bit product behind the multi-word format, which builds with
// a compiler of its own wide product never reach, against that wide product; and the band
// recursion's passing of many periods at once against stepping through them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "goodness_of_fit/kolmogorov_band.h"
#include "goodness_of_fit/wide_float.h"

#if defined(__SIZEOF_INT128__)
TEST(KolmogorovWide, PortableWordProductIsExact) {
    std::vector<std::uint64_t> values = {0, 1, 2, 0xffffffffu, 0x100000000u, 0xffffffffffffffffu,
                                         0xfffffffffffffffeu, 0x8000000000000000u,
                                         0x80000000ffffffffu};
    std::mt19937_64 random(20240611);
    for (int i = 0; i < 300; ++i) values.push_back(random());
    for (std::uint64_t a : values) {
        for (std::uint64_t b : values) {
            std::uint64_t high, low;
            vlx::wide::detail::multiply_words_portable(a, b, high, low);
            const vlx::wide::detail::DoubleWord p = static_cast<vlx::wide::detail::DoubleWord>(a) * b;
            ASSERT_EQ(high, static_cast<std::uint64_t>(p >> 64)) << a << " * " << b;
            ASSERT_EQ(low, static_cast<std::uint64_t>(p)) << a << " * " << b;
        }
    }
}
#endif

TEST(KolmogorovWide, PassingThePeriodsAtOnceAgreesWithSteppingThroughThem) {
    // From the far lower tail to where the one-sided tail takes over, at sizes odd and even,
    // with n d just below and at a whole number and at a half (where the two bounds step
    // at the same places), and at the smallest band that is passed at once.
    struct Case {
        int n;
        double d;
    };
    std::vector<Case> cases;
    for (int n : {3001, 10000, 40001})
        for (double x : {0.045, 0.1, 0.3, 0.7, 1.0, 1.6, 2.3, 2.9})
            cases.push_back({n, x / std::sqrt(double(n))});
    for (int n : {10000, 40001}) {
        const int k = int(std::lround(std::sqrt(double(n))));
        cases.push_back({n, double(k) / n});
        cases.push_back({n, std::nextafter(double(k) / n, 0.0)});
        cases.push_back({n, (k + 0.5) / n});
    }
    cases.push_back({20000, 8.0 / 20000});
    vlx::kolmogorov::BandSettings stepping;
    stepping.advance_periods = false;
    for (const Case& c : cases) {
        const double at_once = vlx::kolmogorov::band_distribution(c.n, c.d);
        const double stepped = vlx::kolmogorov::band_distribution(c.n, c.d, stepping);
        ASSERT_GT(stepped, 0.0) << c.n << " " << c.d;
        // Stepping itself errs by up to 6e-14 at n = 40001 (the matrix power in double-double
        // gives 0.7335426143701546 at sqrt(n) d = 1.0025, the periods at once 9e-15 off).
        EXPECT_NEAR(at_once, stepped, 1e-13 * stepped)
            << "n = " << c.n << ", d = " << c.d << ", sqrt(n) d = " << std::sqrt(double(c.n)) * c.d;
    }
}
