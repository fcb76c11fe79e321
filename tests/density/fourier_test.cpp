// The real Fourier transform routines: the documented small cases, the round trip,
// refused lengths, the complex transform and the bit reversal against independent
// definitions, and the fast transforms bit for bit against the plain transcription in
// fourier_reference.cpp at every admitted length and with every kernel set.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "density/fourier.h"
#include "density/fourier_kernels_api.h"
#include "density/fourier_reference.h"
#include "host_library.h"

namespace {

using RealTransform = void(double*, const int*);
using ComplexTransform = void(double*, double*, const int*, const int*);
using BitReversal = void(double*, const int*, const int*);

struct Routines {
    host::Library library{host::library_file};
    RealTransform* forward = library.routine<RealTransform>("APS97");
    RealTransform* inverse = library.routine<RealTransform>("APS97_1");
    ComplexTransform* complex = library.routine<ComplexTransform>("APS97_2");
    BitReversal* reverse = library.routine<BitReversal>("APS97_3");
};
const Routines& routines() {
    static const Routines loaded;
    return loaded;
}

std::vector<double> random_values(std::size_t n, std::uint64_t seed) {
    std::mt19937_64 generator(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<double> v(n);
    for (double& x : v) x = uniform(generator);
    return v;
}

// Same bits, NaN matching any NaN.
::testing::AssertionResult same_bits(const std::vector<double>& got, const std::vector<double>& want) {
    if (got.size() != want.size()) return ::testing::AssertionFailure() << "sizes differ";
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (std::isnan(got[i]) && std::isnan(want[i])) continue;
        if (std::memcmp(&got[i], &want[i], sizeof(double)) != 0)
            return ::testing::AssertionFailure()
                   << "element " << i << ": " << got[i] << " against " << want[i] << " (of " << got.size() << ")";
    }
    return ::testing::AssertionSuccess();
}

TEST(RealFourier, LengthEightSequencesGiveTheirKnownCoefficients) {
    const double pi = 4 * std::atan(1.0);
    struct Case {
        const char* name;
        double (*sequence)(int j, double pi);
        double expected[8];
    };
    const Case cases[] = {
        {"constant", [](int, double) { return 1.0; }, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"alternating", [](int j, double) { return j % 2 == 0 ? 1.0 : -1.0; }, {0, 0, 0, 0, 1, 0, 0, 0}},
        {"cosine", [](int j, double p) { return std::cos(2 * p * j / 8); }, {0, 0.5, 0, 0, 0, 0, 0, 0}},
        {"sine", [](int j, double p) { return std::sin(2 * p * j / 8); }, {0, 0, 0, 0, 0, -0.5, 0, 0}},
    };
    const int n = 8;
    for (const Case& c : cases) {
        double x[8];
        for (int j = 0; j < 8; ++j) x[j] = c.sequence(j, pi);
        routines().forward(x, &n);
        for (int k = 0; k < 8; ++k)
            EXPECT_NEAR(x[k], c.expected[k], 1e-15) << c.name << ": X(" << k + 1 << ")";
        routines().inverse(x, &n);
        for (int j = 0; j < 8; ++j)
            EXPECT_NEAR(x[j], c.sequence(j, pi), 1e-15) << c.name << " back: x(" << j << ")";
    }
}

TEST(RealFourier, ForwardAgreesWithTheDefinitionAndInverseUndoesIt) {
    for (int m = 3; m <= 20; ++m) {
        const int n = 1 << m;
        const std::vector<double> x = random_values(n, 100 + m);
        std::vector<double> y = x;
        routines().forward(y.data(), &n);
        if (m <= 9) {  // the packed half-spectrum against the sum that defines it
            for (int k = 0; k <= n / 2; ++k) {
                std::complex<long double> f = 0;
                for (int j = 0; j < n; ++j) {
                    const long double angle = -2 * 3.14159265358979323846264338L * ((long long)j * k % n) / n;
                    f += std::polar<long double>(x[j], angle);
                }
                f /= n;
                EXPECT_NEAR(y[k], (double)f.real(), 1e-15) << "n " << n << " Re F(" << k << ")";
                if (k > 0 && k < n / 2) {
                    EXPECT_NEAR(y[n / 2 + k], (double)f.imag(), 1e-15) << "n " << n << " Im F(" << k << ")";
                }
            }
        }
        routines().inverse(y.data(), &n);
        double worst = 0;
        for (int j = 0; j < n; ++j) worst = std::max(worst, std::fabs(y[j] - x[j]));
        // The rotation recurrences drift by about one rounding a step, so the error
        // grows with the length as well as with its logarithm.
        EXPECT_LT(worst, 2.2e-16 * (4.0 * m + n / 256.0)) << "round trip of length " << n;
    }
}

TEST(RealFourier, LengthsThatFailTheTestLeaveTheArrayAlone) {
    for (const int n : {4, 12, 0, -8, 1, 2, 7, 9, 255, 257, 384, 1 << 22, INT_MIN}) {
        std::vector<double> x = random_values(64, 7);
        const std::vector<double> before = x;
        routines().forward(x.data(), &n);
        EXPECT_TRUE(same_bits(x, before)) << "APS97 with N = " << n;
        routines().inverse(x.data(), &n);
        EXPECT_TRUE(same_bits(x, before)) << "APS97_1 with N = " << n;
    }
}

// Every F(k) is a complex value that depends on every x(j), and every x(j) of the inverse
// on every F(k): a NaN anywhere makes every value NaN. The real part of F(n/4) comes from
// the even samples only and its imaginary part from the odd ones, which left one of them
// finite (0 here, with zeros around the NaN). Every position at the short lengths, a few
// at the long ones; zeros and random values around it.
TEST(RealFourier, NotANumberAnywhereMakesEveryValueNotANumber) {
    for (int m = 3; m <= 21; ++m) {
        const int n = 1 << m;
        std::vector<int> positions;
        if (m <= 8) {
            for (int j = 0; j < n; ++j) positions.push_back(j);
        } else {
            positions = {0, 1, n / 4, n / 4 + 1, n / 2, n / 4 + n / 2, n - 1};
        }
        for (const bool random_around : {false, true}) {
            const std::vector<double> around = random_around ? random_values(n, 900 + m) : std::vector<double>(n);
            for (const int j : positions) {
                for (const auto& [name, transform] : {std::pair{"APS97", routines().forward},
                                                      std::pair{"APS97_1", routines().inverse}}) {
                    std::vector<double> x = around;
                    x[j] = NAN;
                    transform(x.data(), &n);
                    int finite = 0, first = -1;
                    for (int k = 0; k < n; ++k)
                        if (!std::isnan(x[k]) && finite++ == 0) first = k;
                    EXPECT_EQ(finite, 0) << name << ", n = " << n << ", NaN at " << j
                                         << (random_around ? " among random values" : " among zeros")
                                         << ": X(" << first + 1 << ") = " << (first < 0 ? 0 : x[first]);
                }
            }
        }
    }
}

// The complex transform in bit-reversed order against the direct sum, both ways.
TEST(RealFourier, ComplexTransformIsTheDirectSumInBitReversedOrder) {
    for (int b = 2; b <= 9; ++b) {
        const int n = 1 << b;
        const std::vector<double> re = random_values(n, 200 + b), im = random_values(n, 300 + b);
        for (const int direction : {1, -1, 3, -5}) {
            std::vector<double> r = re, i = im;
            routines().complex(r.data(), i.data(), &n, &direction);
            for (int k = 0; k < n; ++k) {
                std::complex<long double> sum = 0;
                for (int j = 0; j < n; ++j) {
                    const long double angle = (direction > 0 ? -2 : 2) * 3.14159265358979323846264338L *
                                              ((long long)j * k % n) / n;
                    sum += std::complex<long double>(re[j], im[j]) * std::polar<long double>(1, angle);
                }
                if (direction > 0) sum /= n;
                int at = 0;  // k with its b bits reversed
                for (int bit = 0; bit < b; ++bit) at |= ((k >> bit) & 1) << (b - 1 - bit);
                const double tolerance = (direction > 0 ? 1.0 : n) * 2e-15 * b;
                EXPECT_NEAR(r[at], (double)sum.real(), tolerance) << "n " << n << " dirn " << direction << " k " << k;
                EXPECT_NEAR(i[at], (double)sum.imag(), tolerance) << "n " << n << " dirn " << direction << " k " << k;
            }
        }
    }
}

TEST(RealFourier, ComplexTransformRefusesWhatItCannotDo) {
    struct Case {
        int n, direction;
    };
    for (const Case c : {Case{8, 0}, Case{2, 1}, Case{1, 1}, Case{0, 1}, Case{-4, 1}, Case{12, -1}, Case{24, 1}}) {
        std::vector<double> r = random_values(32, 1), i = random_values(32, 2);
        const std::vector<double> r0 = r, i0 = i;
        routines().complex(r.data(), i.data(), &c.n, &c.direction);
        EXPECT_TRUE(same_bits(r, r0) && same_bits(i, i0)) << "n " << c.n << " dirn " << c.direction;
    }
}

TEST(RealFourier, BitReversalPlacesEveryIndexAtItsReversal) {
    for (int bits = 0; bits <= 21; ++bits) {
        const int n = 1 << bits;
        std::vector<double> x(n);
        for (int i = 0; i < n; ++i) x[i] = i;
        routines().reverse(x.data(), &n, &bits);
        int wrong = 0;
        for (int i = 0; i < n; ++i) {
            int r = 0;
            for (int bit = 0; bit < bits; ++bit) r |= ((i >> bit) & 1) << (bits - 1 - bit);
            wrong += x[r] != i;
        }
        EXPECT_EQ(wrong, 0) << bits << " bits";
    }
    // Too many bits, or fewer values than 2^NBITS: nothing moves.
    struct Case {
        int n, bits;
    };
    for (const Case c : {Case{1 << 22, 22}, Case{8, -1}, Case{8, 4}, Case{0, 0}}) {
        std::vector<double> x(std::max(c.n, 16));
        for (std::size_t i = 0; i < x.size(); ++i) x[i] = double(i);
        const std::vector<double> before = x;
        routines().reverse(x.data(), &c.n, &c.bits);
        EXPECT_TRUE(same_bits(x, before)) << "n " << c.n << " nbits " << c.bits;
    }
}

// The exported routines bit for bit against the transcription at every length, the
// largest ones in one direction each to keep the time down (the plain transcription
// strides through memory).
TEST(RealFourier, ExportedRoutinesGiveTheBitsOfThePlainAlgorithm) {
    for (int m = 3; m <= 21; ++m) {
        const int n = 1 << m;
        const std::vector<double> x = random_values(n, 400 + m);
        std::vector<double> got = x, want = x;
        routines().forward(got.data(), &n);
        reference::real_forward(want.data(), n);
        EXPECT_TRUE(same_bits(got, want)) << "APS97, n = " << n;
        got = x, want = x;
        routines().inverse(got.data(), &n);
        reference::real_inverse(want.data(), n);
        EXPECT_TRUE(same_bits(got, want)) << "APS97_1, n = " << n;
    }
    for (int bits = 0; bits <= 21; ++bits) {
        const int n = 1 << bits;
        std::vector<double> got = random_values(n, 700 + bits), want = got;
        routines().reverse(got.data(), &n, &bits);
        reference::bit_reverse(want.data(), bits);
        EXPECT_TRUE(same_bits(got, want)) << "APS97_3, " << bits << " bits";
    }
}

// The first call of a length makes its plan; the later ones of the short lengths take
// their kernel and a copy of its twiddles by another road. Every call, first or later,
// gives the bits of the transcription, with signed zeros and a subnormal in the input
// (an infinity would make NaN of nearly every value, and NaN matches any NaN).
TEST(RealFourier, LaterCallsOfAShortLengthGiveTheBitsOfTheFirst) {
    for (int m = 3; m <= 8; ++m) {
        const int n = 1 << m;
        std::vector<double> x = random_values(n, 1000 + m);
        for (int j = 1; j < n; j += 3) x[j] = -0.0;
        x[2] = 4.9e-324;
        std::vector<double> want = x, want_inverse = x;
        reference::real_forward(want.data(), n);
        reference::real_inverse(want_inverse.data(), n);
        for (int call = 1; call <= 3; ++call) {
            std::vector<double> got = x;
            routines().forward(got.data(), &n);
            EXPECT_TRUE(same_bits(got, want)) << "APS97, n = " << n << ", call " << call;
            got = x;
            routines().inverse(got.data(), &n);
            EXPECT_TRUE(same_bits(got, want_inverse)) << "APS97_1, n = " << n << ", call " << call;
        }
    }
}

// Lengths beyond the tabled spans (2^22) run their first pass plainly.
TEST(RealFourier, ComplexTransformGivesTheBitsOfThePlainAlgorithm) {
    for (int b = 2; b <= 22; ++b) {
        const int n = 1 << b;
        const std::vector<double> re = random_values(n, 500 + b), im = random_values(n, 600 + b);
        for (const int direction : {1, -1}) {
            if ((b == 21 && direction < 0) || (b == 22 && direction > 0)) continue;
            std::vector<double> r = re, i = im, rr = re, ri = im;
            routines().complex(r.data(), i.data(), &n, &direction);
            reference::complex_transform(rr.data(), ri.data(), n, direction);
            EXPECT_TRUE(same_bits(r, rr) && same_bits(i, ri)) << "APS97_2, n = " << n << ", dirn " << direction;
        }
    }
}

// Every kernel set of this processor, and the plain fallback, at every length; signed
// zeros, infinities and subnormals included. The second input, signed zeros only, is
// where a lane that multiplied by its unit twiddle instead of skipping it would show
// (-0 times 1 plus +0 times 0 is +0); random values hide that.
TEST(RealFourier, EveryKernelSetGivesTheBitsOfThePlainAlgorithm) {
    for (int m = 3; m <= 21; ++m) {
        const int n = 1 << m;
        std::vector<double> mixed = random_values(n, 800 + m);
        for (int j = 0; j < n; j += 5) mixed[j] = -0.0;
        if (m % 3 == 0) mixed[n / 3] = INFINITY;
        mixed[n - 1] = 4.9e-324;
        std::vector<double> zeros(n);
        for (int j = 0; j < n; ++j) zeros[j] = j % 3 == 1 ? 0.0 : -0.0;
        for (const auto& [input, x] : {std::pair{"mixed", &mixed}, std::pair{"signed zeros", &zeros}}) {
            std::vector<double> want = *x;
            reference::real_forward(want.data(), n);
            std::vector<double> want_inverse = *x;
            reference::real_inverse(want_inverse.data(), n);
            std::vector<double> re(x->begin(), x->begin() + n / 2), im(x->begin() + n / 2, x->end());
            std::vector<double> want_re = re, want_im = im;
            reference::complex_transform(want_re.data(), want_im.data(), n / 2, -1);
            for (const vlx::cpu::KernelSet set : vlx::cpu::runnable_kernel_sets()) {
                const std::string name =
                    std::string(vlx::cpu::name_of(set)) + ", n = " + std::to_string(n) + ", " + input;
                std::vector<double> got = *x;
                vlx::density::real_forward(got.data(), m, set);
                EXPECT_TRUE(same_bits(got, want)) << "forward, " << name;
                got = *x;
                vlx::density::real_inverse(got.data(), m, set);
                EXPECT_TRUE(same_bits(got, want_inverse)) << "inverse, " << name;
                std::vector<double> r = re, i = im;
                vlx::density::complex_transform(r.data(), i.data(), m - 1, -1, set);
                EXPECT_TRUE(same_bits(r, want_re) && same_bits(i, want_im)) << "complex, " << name;
            }
            std::vector<double> got = *x;
            vlx::density::plain_real_forward(got.data(), m);
            EXPECT_TRUE(same_bits(got, want)) << "plain forward, n = " << n << ", " << input;
            got = *x;
            vlx::density::plain_real_inverse(got.data(), m);
            EXPECT_TRUE(same_bits(got, want_inverse)) << "plain inverse, n = " << n << ", " << input;
        }
    }
}

// Threads that meet a length for the first time together build its tables together.
TEST(RealFourier, ConcurrentFirstCallsAgree) {
    const int m = 15, n = 1 << m;
    const std::vector<double> x = random_values(n, 900);
    std::vector<double> want = x;
    reference::real_forward(want.data(), n);
    std::vector<std::vector<double>> results(8, x);
    std::vector<std::thread> threads;
    for (auto& result : results)
        threads.emplace_back([&result] { vlx::density::real_forward(result.data(), m); });
    for (auto& thread : threads) thread.join();
    for (const auto& result : results) EXPECT_TRUE(same_bits(result, want));
}

}  // namespace
