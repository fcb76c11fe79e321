// The portable 64 x 64 -> 128-bit product behind the multi-word format, which builds with
// a compiler of its own wide product never reach, against that wide product.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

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
