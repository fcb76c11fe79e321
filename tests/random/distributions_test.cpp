// The draws of every older random-number routine against the distribution that it names:
// a Kolmogorov-Smirnov test for the continuous ones, a chi-square test for the discrete
// ones, each on a fixed seed so that the outcome is repeatable. Distribution functions
// from Boost.Math.
#include <gtest/gtest.h>

#include <boost/math/distributions/binomial.hpp>
#include <boost/math/distributions/cauchy.hpp>
#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/exponential.hpp>
#include <boost/math/distributions/gamma.hpp>
#include <boost/math/distributions/logistic.hpp>
#include <boost/math/distributions/lognormal.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/poisson.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/distributions/uniform.hpp>
#include <boost/math/distributions/weibull.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host_library.h"
#include "random/random_routines.h"

namespace {

namespace bm = boost::math;

// Sample size for each distribution tested, large enough that small departures show: with
// sqrt(20000) about 141.4, a largest gap D of roughly 0.0138 between the sample and its
// distribution function already reaches the limit below. The expected counts in the chi-square
// tests grow with it too.
constexpr int draws = 20000;
// Limits at the 0.001 level: sqrt(n) D of the Kolmogorov distribution, and the
// chi-square p-value.
constexpr double kolmogorov_limit = 1.9495;
// Correct draws would still fall below this for about one seed in a thousand. Changing a seed, or
// the number of draws taken before a test, can therefore make a sound routine fail.
constexpr double least_p_value = 0.001;

class Distributions : public ::testing::Test {
protected:
    void SetUp() override {
        // A quarter of a million calls: the stand-in need not record them.
        module.routine<void(int)>("standin_log_enable")(0);
    }
    host::Library library{host::library_file};
    host::Library module{host::module_file};
    // Built from library, so it has to be declared after it: members are initialised in the order
    // of declaration.
    test::RandomRoutines r{library};
};

// Returns sqrt(n) times the largest gap between the sample's step function and cdf, which must be
// continuous for the limit to apply. The sample is taken by value, so sorting leaves the caller's
// copy alone.
double kolmogorov_statistic(std::vector<double> sample, const std::function<double(double)>& cdf) {
    std::sort(sample.begin(), sample.end());
    const double n = double(sample.size());
    double largest = 0.0;
    for (std::size_t i = 0; i < sample.size(); ++i) {
        const double f = cdf(sample[i]);
        // The step function jumps from i/n to (i + 1)/n at each observation, so the gap is
        // measured on both sides of the jump. A single observation with cdf 0.3 gives 0.3 below
        // and 0.7 above, hence 0.7.
        largest = std::max({largest, f - double(i) / n, double(i + 1) / n - f});
    }
    return std::sqrt(n) * largest;
}

// Counts by category against their expected probabilities, neighbouring categories
// merged until each expects at least 5.
double chi_square_p_value(const std::vector<double>& counts,
                          const std::vector<double>& probabilities) {
    // The probabilities are scaled by the number counted, so they should sum to 1 and there must
    // be one for each count.
    double total = 0.0;
    for (double count : counts) total += count;
    std::vector<double> observed, expected;
    double o = 0.0, e = 0.0;
    for (std::size_t k = 0; k < counts.size(); ++k) {
        o += counts[k];
        e += probabilities[k] * total;
        // With 100 draws and probabilities 0.02, 0.03 and 0.95 the expectations are 2, 3 and 95.
        // The first two merge into a group of 5 and the third stands alone.
        if (e >= 5.0) {
            observed.push_back(o);
            expected.push_back(e);
            o = e = 0.0;
        }
    }
    // Categories left over at the end expect fewer than 5 together, so they join the last group
    // rather than form a weak one. back() needs a group to exist.
    if (!expected.empty()) {
        observed.back() += o;
        expected.back() += e;
    }
    double statistic = 0.0;
    for (std::size_t k = 0; k < expected.size(); ++k)
        statistic += (observed[k] - expected[k]) * (observed[k] - expected[k]) / expected[k];
    // One degree of freedom is lost because the totals agree, so at least two groups must remain.
    // The complement gives the upper tail directly, without the rounding of 1 - cdf.
    return bm::cdf(bm::complement(bm::chi_squared(double(expected.size() - 1)), statistic));
}

// Integer draws against a discrete distribution over lowest..highest (tails lumped into
// the end categories).
template <class Distribution>
double discrete_p_value(const std::vector<int>& sample, const Distribution& distribution,
                        int lowest, int highest) {
    std::vector<double> counts(highest - lowest + 1, 0.0), probabilities;
    // A draw beyond either end is counted in the end category, to match the probabilities below.
    for (int value : sample) counts[std::clamp(value, lowest, highest) - lowest] += 1.0;
    for (int k = lowest; k <= highest; ++k) {
        // Using 0 and 1 at the ends makes the probabilities sum to 1. It also avoids asking for
        // the distribution function at -1 when lowest is 0, which Boost refuses.
        const double below = k == lowest ? 0.0 : bm::cdf(distribution, k - 1);
        const double upto = k == highest ? 1.0 : bm::cdf(distribution, k);
        probabilities.push_back(upto - below);
    }
    return chi_square_p_value(counts, probabilities);
}

TEST_F(Distributions, ContinuousDrawsFollowTheirDistributionFunctions) {
    // Turns a function that makes one draw into one that fills a sample of n.
    const auto each = [](const std::function<double()>& draw) {
        return [draw](int n) {
            std::vector<double> sample(n);
            for (double& x : sample) x = draw();
            return sample;
        };
    };
    const auto two = [&](test::RandomRoutines::RealOfTwo* routine, double a, double b) {
        // The values are captured by copy, since the routine takes their addresses and the
        // parameters of the outer lambda are gone by the time a draw is made.
        return each([=] { return routine(&a, &b); });
    };
    const auto counted = [&](test::RandomRoutines::RealOfCount* routine, int df) {
        return each([=] {
            // Starting from 77 shows that the routine really sets IFAIL to 0.
            int ifail = 77;
            const double x = routine(&df, &ifail);
            EXPECT_EQ(ifail, 0);
            return x;
        });
    };
    const auto gamma_vector = [&](double a, double b) {
        return [=, this](int n) {
            std::vector<double> sample(n);
            int ifail = 77;
            // One call fills the whole sample. The second parameter is compared with Boost's
            // scale, so (2.5, 1.5) has mean 3.75.
            r.G05FFF(&a, &b, &n, sample.data(), &ifail);
            EXPECT_EQ(ifail, 0);
            return sample;
        };
    };
    const auto cdf = [](auto distribution) {
        return [distribution](double x) { return bm::cdf(distribution, x); };
    };
    // The value 2 is compared as a mean in the G05DBF row, while Boost's exponential takes a rate,
    // hence 0.5 there.
    const double two_and_a_half = 2.5, three = 3.0, two_ = 2.0;
    const struct {
        const char* what;
        std::function<std::vector<double>(int)> sample;
        std::function<double(double)> cdf;
    } rows[] = {
        {"G05CAF$", each([&] { return r.G05CAF(nullptr); }), cdf(bm::uniform_distribution<>(0, 1))},
        {"G05DAF$(-1, 3)", two(r.G05DAF, -1.0, 3.0), cdf(bm::uniform_distribution<>(-1, 3))},
        {"G05DBF$(2)", each([&] { return r.G05DBF(&two_); }), cdf(bm::exponential(0.5))},
        {"G05DCF$(1, 2)", two(r.G05DCF, 1.0, 2.0), cdf(bm::logistic(1.0, 2.0))},
        // standard deviation |B| = 2, not variance
        {"G05DDF$(1, -2)", two(r.G05DDF, 1.0, -2.0), cdf(bm::normal(1.0, 2.0))},
        {"G05DDF$(-3, 0.25)", two(r.G05DDF, -3.0, 0.25), cdf(bm::normal(-3.0, 0.25))},
        {"G05DEF$(0.5, 0.75)", two(r.G05DEF, 0.5, 0.75), cdf(bm::lognormal(0.5, 0.75))},
        {"G05DEF$(0, -1.5)", two(r.G05DEF, 0.0, -1.5), cdf(bm::lognormal(0.0, 1.5))},
        {"G05DFF$(1, 0.5)", two(r.G05DFF, 1.0, 0.5), cdf(bm::cauchy(1.0, 0.5))},
        {"G05DHF$(5)", counted(r.G05DHF, 5), cdf(bm::chi_squared(5))},
        {"G05DHF$(1)", counted(r.G05DHF, 1), cdf(bm::chi_squared(1))},
        {"G05DJF$(4)", counted(r.G05DJF, 4), cdf(bm::students_t(4))},
        {"G05DJF$(1)", counted(r.G05DJF, 1), cdf(bm::students_t(1))},
        // F(x) = 1 - exp(-x^A / B) is Weibull of shape A and scale B^(1/A)
        {"G05DPF$(2, 3)", each([&] {
             int ifail = 77;
             return r.G05DPF(&two_, &three, &ifail);
         }),
         cdf(bm::weibull(2.0, std::sqrt(3.0)))},
        {"G05DPF$(0.5, 2.5)", each([&] {
             int ifail = 77;
             const double half = 0.5;
             // Shape 0.5 turns B = 2.5 into the scale 2.5^(1/0.5) = 6.25.
             return r.G05DPF(&half, &two_and_a_half, &ifail);
         }),
         cdf(bm::weibull(0.5, 2.5 * 2.5))},
        {"G05FFF$(2.5, 1.5)", gamma_vector(2.5, 1.5), cdf(bm::gamma_distribution<>(2.5, 1.5))},
        {"G05FFF$(0.3, 2)", gamma_vector(0.3, 2.0), cdf(bm::gamma_distribution<>(0.3, 2.0))},
    };
    int seed = 1000;
    for (const auto& row : rows) {
        // The first row uses seed 1001, the next 1002 and so on. A row inserted in the middle
        // shifts the seeds of those after it.
        r.seed(++seed);
        const double statistic = kolmogorov_statistic(row.sample(draws), row.cdf);
        // The limit follows from 2 exp(-2 x^2), the tail of the Kolmogorov distribution for large
        // x: at 1.9495 it is about 0.001.
        EXPECT_LT(statistic, kolmogorov_limit) << row.what << ": sqrt(n) D = " << statistic;
    }
}

TEST_F(Distributions, IntegerDrawsFollowTheirDistributions) {
    double reference[2000];
    const int nr = 2000;
    int ifail = 77;
    // Draws from whatever set-up the reference vector holds at that moment, so G05EDF or G05ECF
    // must have filled it first.
    const auto from_reference = [&](int n) {
        std::vector<int> sample(n);
        for (int& value : sample) value = r.G05EYF(reference, &nr);
        return sample;
    };

    r.seed(7);
    const int low = 3, high = 9;
    std::vector<int> sample(draws);
    // The bounds are passed larger first here and smaller first in the block below.
    for (int& value : sample) value = r.G05DYF(&high, &low);
    {
        std::vector<double> counts(7, 0.0);
        // at() throws for a value outside 3 to 9, so a stray draw fails the test instead of
        // writing outside the vector.
        for (int value : sample) counts.at(value - 3) += 1.0;
        const double p = chi_square_p_value(counts, std::vector<double>(7, 1.0 / 7));
        EXPECT_GT(p, least_p_value) << "G05DYF$(9, 3)";
    }
    {
        // The whole 32-bit range, in 16 equal parts by the top four bits.
        const int lowest = INT_MIN, highest = INT_MAX;
        std::vector<double> counts(16, 0.0);
        for (int k = 0; k < draws; ++k) {
            // The difference is formed in 64 bits because INT_MAX - INT_MIN overflows an int.
            // INT_MIN maps to part 0, zero to part 8 and INT_MAX to part 15.
            const auto offset = std::uint32_t(std::int64_t(r.G05DYF(&lowest, &highest)) - INT_MIN);
            counts[offset >> 28] += 1.0;
        }
        const double p = chi_square_p_value(counts, std::vector<double>(16, 1.0 / 16));
        EXPECT_GT(p, least_p_value) << "G05DYF$ over all integers";
    }

    const struct {
        int trials;
        double probability;
    } binomials[] = {{20, 0.3}, {1, 0.5}, {1000, 0.02}};
    for (const auto& row : binomials) {
        r.seed(row.trials);
        r.G05EDF(&row.trials, &row.probability, reference, &nr, &ifail);
        // Without a good set-up the draws below would mean nothing, so the test stops here.
        ASSERT_EQ(ifail, 0);
        // The range runs to the number of trials. For 1000 trials at 0.02 the mean is 20, and the
        // far categories, which expect almost nothing, are merged into the last group.
        const double p = discrete_p_value(from_reference(draws),
                                          bm::binomial(row.trials, row.probability), 0, row.trials);
        EXPECT_GT(p, least_p_value) << "binomial " << row.trials << ", " << row.probability;
    }

    for (double mean : {4.5, 0.2, 250.0}) {
        r.seed(int(mean * 10));
        r.G05ECF(&mean, reference, &nr, &ifail);
        ASSERT_EQ(ifail, 0);
        // The top category lies ten standard deviations and ten more above the mean: 35 for 4.5,
        // 14 for 0.2 and 418 for 250.
        const double p = discrete_p_value(from_reference(draws), bm::poisson(mean), 0,
                                          int(mean + 10.0 * std::sqrt(mean) + 10.0));
        EXPECT_GT(p, least_p_value) << "Poisson " << mean;
    }
}

TEST_F(Distributions, PermutationsAreEquallyLikely) {
    r.seed(4);
    std::map<int, double> counts;
    const int n = 4;
    // Each of the 24 orders is expected 500 times.
    for (int k = 0; k < 24 * 500; ++k) {
        // Each round starts again from 1, 2, 3, 4, so one shuffle does not build on the last.
        int index[4] = {1, 2, 3, 4};
        int ifail = 77;
        r.G05EHF(index, &n, &ifail);
        ASSERT_EQ(ifail, 0);
        // The order is packed into decimal digits as a key: 2, 4, 1, 3 becomes 2413.
        counts[index[0] * 1000 + index[1] * 100 + index[2] * 10 + index[3]] += 1.0;
    }
    // The map holds only orders that occurred, so a missing one shows in its size. The size must
    // also match the 24 probabilities used below.
    ASSERT_EQ(counts.size(), 24u) << "every order of four turns up";
    std::vector<double> observed;
    for (const auto& [order, count] : counts) observed.push_back(count);
    EXPECT_GT(chi_square_p_value(observed, std::vector<double>(24, 1.0 / 24)), least_p_value);
}

}  // namespace
