// The kernel density estimate: the older entry point G10BAF$_OLD with its failure codes
// and reuse flag, the estimator APS176 against an independent evaluation of the same
// smoothing, and the newer entry point G10BAF$ with its persistent work array, seen
// through the stand-in module's call log, against G10BAF$_OLD.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "host_library.h"
#include "support/standin_log.h"

namespace {

using DensityRoutine = void(const int*, const double*, const double*, const double*, const double*,
                            const int*, double*, double*, const int*, double*, int*);
using Estimator = void(const double*, const int*, const double*, const double*, const double*,
                       double*, double*, const int*, const int*, int*);

struct Routines {
    host::Library library{host::library_file};
    Routines() = default;
    Routines(const Routines&) = default;
    DensityRoutine* old_entry = library.routine<DensityRoutine>("G10BAF$_OLD");
    DensityRoutine* new_entry = library.routine<DensityRoutine>("G10BAF$");
    Estimator* estimator = library.routine<Estimator>("APS176");
};
const Routines& routines() {
    static const Routines loaded = [] {
        Routines made;
        // The first GETIFA of the process prepares the message file: out of the way
        // before any call log is read.
        int ifail = 0;
        made.library.routine<void(int*)>("GETIFA")(&ifail);
        return made;
    }();
    return loaded;
}

const double pi = 3.141592653589793238462643;
double normal_density(double x, double mean, double sd) {
    const double z = (x - mean) / sd;
    return std::exp(-0.5 * z * z) / (sd * std::sqrt(2 * pi));
}

// Arrays of one call, filled with a pattern that shows whether they were written.
const std::uint64_t untouched_bits = 0x7ff4dead0000beefu;
double untouched() {
    double v;
    std::memcpy(&v, &untouched_bits, sizeof v);
    return v;
}
bool all_untouched(const std::vector<double>& v) {
    for (double x : v)
        if (std::memcmp(&x, &untouched_bits, sizeof x) != 0) return false;
    return true;
}

struct Call {
    std::vector<double> x;
    double width = 1, glo = -5, ghi = 5;
    int ngrid = 64, reuse = 0, ifail = 12345;
    std::vector<double> dens, tgrid, ftran;

    explicit Call(std::vector<double> data, int grid = 64) : x(std::move(data)), ngrid(grid) { clear(); }
    void clear() {
        const std::size_t size = ngrid > 0 ? ngrid : 1;
        dens.assign(size, untouched());
        tgrid.assign(size, untouched());
        ftran.assign(size, untouched());
    }
    int run(DensityRoutine* routine, int n) {
        routine(&n, x.data(), &width, &glo, &ghi, &ngrid, dens.data(), tgrid.data(), &reuse,
                ftran.data(), &ifail);
        return ifail;
    }
    int run(DensityRoutine* routine) { return run(routine, static_cast<int>(x.size())); }
    double delta() const { return (ghi - glo) / ngrid; }
    double mass() const {
        double sum = 0;
        for (double d : dens) sum += d * delta();
        return sum;
    }
};

TEST(KernelDensity, SingleObservationIsTheNormalDensity) {
    Call call({0.0});
    ASSERT_EQ(call.run(routines().old_entry), 0);
    EXPECT_DOUBLE_EQ(call.tgrid[31], -5 + 31.5 * 10 / 64);
    for (int j = 0; j < 64; ++j) EXPECT_DOUBLE_EQ(call.tgrid[j], -5 + (j + 0.5) * 10 / 64) << j;
    const double exact = normal_density(call.tgrid[31], 0, 1);
    // Slightly below the normal density, from the binning.
    EXPECT_LT(call.dens[31], exact);
    EXPECT_NEAR(call.dens[31], exact, 1.5e-3 * exact);
    EXPECT_GT(call.dens[0], 0.0);
    EXPECT_LT(call.dens[0], 1e-4);
    EXPECT_NEAR(call.mass(), 1.0, 1e-12);
    for (int j = 0; j < 64; ++j)
        EXPECT_NEAR(call.dens[j], normal_density(call.tgrid[j], 0, 1), 2e-3 * exact) << j;
}

TEST(KernelDensity, TwoObservationsAreTheMeanOfTwoNormalDensities) {
    Call call({-1.0, 1.0});
    call.glo = -6, call.ghi = 6;  // three widths beyond both
    ASSERT_EQ(call.run(routines().old_entry), 0);
    for (int j = 0; j < 64; ++j) {
        const double t = call.tgrid[j];
        const double expected = 0.5 * (normal_density(t, -1, 1) + normal_density(t, 1, 1));
        EXPECT_NEAR(call.dens[j], expected, 2e-3 * normal_density(0, 0, 1)) << "t = " << t;
    }
    EXPECT_NEAR(call.mass(), 1.0, 1e-12);
}

// One bad argument at a time; nothing written on failure.
TEST(KernelDensity, OlderEntryPointRefusesEachBadArgumentAndWritesNothing) {
    struct Case {
        const char* what;
        std::function<void(Call&, int&)> change;
        int ifail;
    };
    const Case cases[] = {
        {"N = 0", [](Call&, int& n) { n = 0; }, 1},
        {"N = -3", [](Call&, int& n) { n = -3; }, 1},
        {"NGRID = 1", [](Call& c, int&) { c.ngrid = 1; }, 1},
        {"GLO = GHI", [](Call& c, int&) { c.glo = c.ghi; }, 1},
        {"GLO above GHI", [](Call& c, int&) { c.glo = 6; }, 1},
        {"WIDTH = 0", [](Call& c, int&) { c.width = 0; }, 1},
        {"WIDTH NaN", [](Call& c, int&) { c.width = NAN; }, 1},
        {"GLO = -2.9", [](Call& c, int&) { c.glo = -2.9; }, 4},
        {"GHI = 2.9", [](Call& c, int&) { c.ghi = 2.9; }, 4},
        {"GLO = -3 exactly", [](Call& c, int&) { c.glo = -3; }, 0},
        {"NGRID = 100", [](Call& c, int&) { c.ngrid = 100; }, 11},
        {"NGRID = 2", [](Call& c, int&) { c.ngrid = 2; }, 11},
        {"NGRID = 2^22", [](Call& c, int&) { c.ngrid = 1 << 22; }, 11},
    };
    for (const Case& c : cases) {
        Call call({0.0, 0.0});
        int n = 2;
        c.change(call, n);
        call.clear();
        EXPECT_EQ(call.run(routines().old_entry, n), c.ifail) << c.what;
        if (c.ifail != 0) {
            EXPECT_TRUE(all_untouched(call.dens) && all_untouched(call.tgrid) && all_untouched(call.ftran))
                << c.what;
        }
    }
}

// The reuse flag: 0 at load, 1 after a success, 0 after a failure of the estimator,
// unchanged by the entry point's own argument failures.
TEST(KernelDensity, ReuseFlagThroughEveryTransition) {
    const std::vector<double> sample{-0.5, 0.25, 1.0};
    Call call(sample);
    call.reuse = 1;
    EXPECT_EQ(call.run(routines().old_entry), 2) << "first call after loading";
    EXPECT_TRUE(all_untouched(call.ftran) && all_untouched(call.dens));

    call.reuse = 0;
    ASSERT_EQ(call.run(routines().old_entry), 0);
    const std::vector<double> transform = call.ftran;

    // Another width on the same transform: FTRAN left as it was, DENS as computed afresh.
    Call fresh(sample);
    fresh.width = 0.5;
    ASSERT_EQ(fresh.run(routines().old_entry), 0);
    call.reuse = 1, call.width = 0.5;
    ASSERT_EQ(call.run(routines().old_entry), 0);
    EXPECT_EQ(std::memcmp(call.ftran.data(), transform.data(), 64 * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(call.dens.data(), fresh.dens.data(), 64 * sizeof(double)), 0);

    // The entry point's own failures leave the flag set.
    Call bad(sample);
    EXPECT_EQ(bad.run(routines().old_entry, 0), 1);
    bad.glo = -2;
    EXPECT_EQ(bad.run(routines().old_entry), 4);
    EXPECT_EQ(call.run(routines().old_entry), 0) << "reuse after failures 1 and 4";

    // A failure of the estimator clears it, also in a call that asked for reuse.
    Call wrong_grid(sample, 100);
    wrong_grid.reuse = 1;
    EXPECT_EQ(wrong_grid.run(routines().old_entry), 11);
    EXPECT_EQ(call.run(routines().old_entry), 2) << "reuse after failure 11";
    call.reuse = 0;
    ASSERT_EQ(call.run(routines().old_entry), 0);
    call.reuse = 1;
    EXPECT_EQ(call.run(routines().old_entry), 0) << "reuse after another success";
}

// The estimator's faults are tested in the order width, range, grid size.
TEST(KernelDensity, EstimatorChecksWidthThenRangeThenGrid) {
    struct Case {
        double width, glo, ghi;
        int ngrid, fault;
    };
    const Case cases[] = {
        {0, 5, -5, 100, 2}, {-1, -5, 5, 64, 2}, {NAN, -5, 5, 64, 2}, {1, 5, -5, 100, 3},
        {1, 5, 5, 64, 3},   {1, -5, 5, 100, 1}, {1, -5, 5, 4, 1},    {1, -5, 5, 0, 1},
        {1, -5, 5, 8, 0},   {1, -5, 5, 1 << 21, 0},
    };
    const std::vector<double> x{0.0, 1.0};
    for (const Case& c : cases) {
        const int n = 2, reuse = 0;
        int fault = -1;
        const std::size_t size = c.ngrid > 0 ? c.ngrid : 1;
        std::vector<double> ftran(size, untouched()), dens(size, untouched());
        routines().estimator(x.data(), &n, &c.glo, &c.ghi, &c.width, ftran.data(), dens.data(),
                             &c.ngrid, &reuse, &fault);
        EXPECT_EQ(fault, c.fault) << "width " << c.width << " range " << c.glo << ".." << c.ghi
                                  << " grid " << c.ngrid;
        if (c.fault != 0) {
            EXPECT_TRUE(all_untouched(ftran) && all_untouched(dens));
        } else {
            double mass = 0;
            for (double d : dens) mass += d * (c.ghi - c.glo) / c.ngrid;
            // Cutting negative values to 0 only adds mass (visibly so on 8 cells).
            EXPECT_GT(mass, 1.0 - 1e-9) << "grid " << c.ngrid;
            EXPECT_LT(mass, c.ngrid == 8 ? 1.01 : 1.0 + 1e-9) << "grid " << c.ngrid;
        }
    }
}

// The smoothing written out directly: linear binning, the discrete Fourier sums, the
// Gaussian factors with their binning correction up to the cut-off, the highest
// frequency without it, then the sums back and negative values cut to 0.
std::vector<double> smoothed_directly(const std::vector<double>& x, double glo, double ghi,
                                      double width, int ngrid) {
    using Complex = std::complex<long double>;
    const long double pil = 3.14159265358979323846264338L;
    const double delta = (ghi - glo) / ngrid;
    std::vector<long double> cells(ngrid, 0);
    for (double v : x) {
        const double position = (v - glo) / delta - 0.5;
        const double below = std::floor(position);
        if (below < 0 || below >= ngrid) continue;
        const int cell = static_cast<int>(below);
        const long double part = position - below, weight = 1.0L / (x.size() * delta);
        cells[cell] += (1 - part) * weight;
        cells[(cell + 1) % ngrid] += part * weight;
    }
    const int k_half = ngrid / 2;
    const long double hw = width / delta;
    const long double f1 = 2 * std::pow(pil * hw / ngrid, 2);
    const long double cut = std::floor(std::sqrt(30 / f1));
    auto factor = [&](int k) -> long double {
        if (k == 0) return 1;
        const long double e = (long double)k * k * f1;
        if (k == k_half) return cut >= k_half ? std::exp(-e) : 0;
        return k <= cut ? std::exp(-e) / (1 - e / (6 * hw * hw)) : 0;
    };
    std::vector<Complex> spectrum(ngrid);
    for (int k = 0; k < ngrid; ++k) {
        Complex sum = 0;
        for (int j = 0; j < ngrid; ++j)
            sum += cells[j] * std::polar<long double>(1, -2 * pil * ((long long)j * k % ngrid) / ngrid);
        spectrum[k] = sum / (long double)ngrid * factor(k <= k_half ? k : ngrid - k);
    }
    std::vector<double> dens(ngrid);
    for (int j = 0; j < ngrid; ++j) {
        Complex sum = 0;
        for (int k = 0; k < ngrid; ++k)
            sum += spectrum[k] * std::polar<long double>(1, 2 * pil * ((long long)j * k % ngrid) / ngrid);
        dens[j] = std::max(0.0, (double)sum.real());
    }
    return dens;
}

TEST(KernelDensity, EstimatorEqualsDirectSmoothingForEveryWindowWidth) {
    struct Case {
        const char* what;
        int ngrid;
        double width;
    };
    // Wide: f1 = 2 pi^2, cut-off 1, K = 4: only frequency 1 survives. Narrow: cut-off
    // 246 beyond K = 32: every frequency smoothed, the highest without correction.
    const Case cases[] = {{"wide", 8, 10}, {"narrow", 64, 0.05}, {"between", 64, 0.7}, {"cut-off at K - 1", 16, 0.98}};
    const std::vector<double> x{-1.3, -0.2, 0.0, 0.4, 2.1};
    for (const Case& c : cases) {
        const int n = static_cast<int>(x.size()), reuse = 0;
        const double glo = -5, ghi = 5;
        int fault = -1;
        std::vector<double> ftran(c.ngrid), dens(c.ngrid);
        routines().estimator(x.data(), &n, &glo, &ghi, &c.width, ftran.data(), dens.data(), &c.ngrid,
                             &reuse, &fault);
        ASSERT_EQ(fault, 0) << c.what;
        const std::vector<double> expected = smoothed_directly(x, glo, ghi, c.width, c.ngrid);
        double top = 0;
        for (double d : expected) top = std::max(top, d);
        for (int j = 0; j < c.ngrid; ++j) EXPECT_NEAR(dens[j], expected[j], 1e-12 * top) << c.what << " j " << j;
    }
}

// A sample value that is not a number fails the reach test wherever it stands, not only in
// the first place (dropping it would leave an estimate of mass 3/4 for one in four).
TEST(KernelDensity, NotANumberAnywhereInTheSampleIsRefused) {
    for (std::size_t place = 0; place < 4; ++place) {
        std::vector<double> x{-0.5, 0.25, 1.0, 0.4};
        x[place] = NAN;
        Call call(x);
        EXPECT_EQ(call.run(routines().old_entry), 4) << "NaN at " << place + 1;
        EXPECT_TRUE(all_untouched(call.dens) && all_untouched(call.tgrid) && all_untouched(call.ftran))
            << "NaN at " << place + 1;
    }
}

// A range whose cell width or weight unit 1/(n cell width) is not a normal number is a
// bad range for both entry points (the estimate would be NaN everywhere, with success):
// an end infinite or not a number, a width that overflows, a weight unit that
// overflows on a subnormal cell or underflows on a huge one.
TEST(KernelDensity, RangeWithoutFiniteCellsIsABadRange) {
    const double inf = INFINITY, nan = NAN;
    struct Case {
        const char* what;
        double glo, ghi;
        int n, ngrid;
        double width;
    };
    const Case cases[] = {
        {"GHI infinite", -5, inf, 2, 64, 1},
        {"GLO infinite", -inf, 5, 2, 64, 1},
        {"GLO not a number", nan, 5, 2, 64, 1},
        {"range +-1.7e308 overflows", -1.7e308, 1.7e308, 2, 64, 1},
        {"subnormal range", 0, 1e-310, 2, 64, 1e-313},
        {"cells just below the normal range", 0, 64 * 2e-308, 2, 64, 1e-310},
        {"weight unit underflows", -8e307, 8e307, 10, 8, 1},
    };
    for (const Case& c : cases) {
        // The sample in the middle of the range, within its reach test.
        const double middle = std::isfinite(c.glo + c.ghi) ? 0.5 * c.glo + 0.5 * c.ghi : 0;
        Call call(std::vector<double>(c.n, middle), c.ngrid);
        call.glo = c.glo, call.ghi = c.ghi, call.width = c.width;
        EXPECT_EQ(call.run(routines().old_entry), 1) << c.what;
        EXPECT_TRUE(all_untouched(call.dens) && all_untouched(call.tgrid) && all_untouched(call.ftran))
            << c.what;
        int fault = -1;
        const int reuse = 0;
        routines().estimator(call.x.data(), &c.n, &c.glo, &c.ghi, &c.width, call.ftran.data(),
                             call.dens.data(), &c.ngrid, &reuse, &fault);
        EXPECT_EQ(fault, 3) << c.what;
        EXPECT_TRUE(all_untouched(call.dens) && all_untouched(call.ftran)) << c.what;
    }
    // The smallest cells still accepted: a normal cell width and weight unit.
    Call smallest({32 * 2.3e-308}, 64);
    smallest.glo = 0, smallest.ghi = 64 * 2.3e-308, smallest.width = 2.3e-308;
    ASSERT_EQ(smallest.run(routines().old_entry), 0);
    for (double d : smallest.dens) EXPECT_TRUE(std::isfinite(d));
}

// A window so narrow that f1 and hw^2 underflow (1e-170 on cells of 0.16) still gives
// the finite estimate of the smoothing, as evaluated in long double, where nothing
// underflows: the binning correction is formed free of the window.
TEST(KernelDensity, WindowFarNarrowerThanACellGivesAFiniteEstimate) {
    const std::vector<double> x{-1.3, -0.2, 0.0, 0.4, 2.1};
    for (const double width : {1e-170, 1e-300}) {
        Call call(x);
        call.width = width;
        ASSERT_EQ(call.run(routines().old_entry), 0) << width;
        const std::vector<double> expected = smoothed_directly(x, call.glo, call.ghi, width, 64);
        double top = 0;
        for (double d : expected) top = std::max(top, d);
        ASSERT_GT(top, 0.0);
        for (int j = 0; j < 64; ++j) {
            EXPECT_TRUE(std::isfinite(call.dens[j])) << width << " j " << j;
            EXPECT_NEAR(call.dens[j], expected[j], 1e-12 * top) << width << " j " << j;
        }
    }
}

// G10BAF$ hands a block of NGRID + 20 reals to G10BBF, keeps it, and replaces it only by
// a larger one.
TEST(KernelDensityNewer, WorkArrayGrowsAndIsPassedOnEveryCall) {
    test::StandinLog log;
    const std::vector<double> sample{0.0, 0.5};
    auto call_with = [&](int ngrid, int reuse) {
        Call call(sample, ngrid);
        call.reuse = reuse;
        DensityRoutine* entry = routines().new_entry;
        log.clear();
        const int ifail = call.run(entry);
        const auto calls = log.calls();
        EXPECT_EQ(calls.size(), 1u);
        if (calls.size() != 1) return std::make_pair(ifail, (double*)nullptr);
        const test::LoggedCall& logged = calls[0];
        EXPECT_EQ(logged.routine, "G10BBF");
        EXPECT_EQ(logged.words.size(), 13u);
        EXPECT_EQ(logged.ifail_on_entry, -1);
        EXPECT_EQ(*reinterpret_cast<const int*>(logged.words[2]), 2) << "third argument";
        const void* passed[] = {nullptr, call.x.data(), nullptr, &call.width, &call.glo, &call.ghi,
                                &call.ngrid, call.dens.data(), call.tgrid.data(), &call.reuse,
                                call.ftran.data(), nullptr, &call.ifail};
        for (int place : {2, 4, 5, 6, 7, 8, 9, 10, 11, 13})
            EXPECT_EQ(logged.words[place - 1], reinterpret_cast<std::int64_t>(passed[place - 1])) << "place " << place;
        return std::make_pair(ifail, reinterpret_cast<double*>(logged.words[11]));
    };
    // No positive size yet: no block.
    const auto [ifail_none, none] = call_with(-30, 0);
    EXPECT_EQ(ifail_none, 1);
    EXPECT_EQ(none, nullptr);

    const auto [ifail_first, first] = call_with(64, 0);
    ASSERT_EQ(ifail_first, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[64], 64.0) << "the stand-in's record behind the 64 cells";  // reals 65 .. 84 are there
    const auto [ifail_smaller, smaller] = call_with(32, 0);
    EXPECT_EQ(ifail_smaller, 0);
    EXPECT_EQ(smaller, first) << "a smaller grid reuses the block";
    EXPECT_EQ(first[32], 32.0) << "with what the last call left in it";
    const auto [ifail_larger, larger] = call_with(128, 0);
    EXPECT_EQ(ifail_larger, 0);
    EXPECT_NE(larger, first) << "a larger grid gets a new block of 148 reals";
    EXPECT_EQ(larger[128], 128.0);
    const auto [ifail_again, again] = call_with(64, 0);
    EXPECT_EQ(ifail_again, 0);
    EXPECT_EQ(again, larger) << "never shrunk";
    const auto [ifail_reuse, fresh] = call_with(256, 1);
    EXPECT_NE(fresh, larger) << "a fresh block also when reusing";
    (void)ifail_reuse;
}

TEST(KernelDensityNewer, WorkArrayBeyondItsCountFailsWithoutCallingTheModule) {
    test::StandinLog log;
    DensityRoutine* entry = routines().new_entry;
    log.clear();
    Call call({0.0}, 1);
    call.ngrid = INT_MAX - 5;  // NGRID + 20 reals cannot be counted in 32 bits
    EXPECT_EQ(call.run(entry), -999);
    EXPECT_TRUE(log.calls().empty());
}

// The two entry points estimate the same density: the transforms of the binned data
// agree to rounding, the estimates to within the binning error, since the module
// smooths the binned weights without the binning correction.
TEST(KernelDensityNewer, AgreesWithTheOlderEntryPoint) {
    std::mt19937_64 generator(17);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<double> sample(500);
    for (double& v : sample) v = normal(generator);
    for (const double width : {0.4, 0.8}) {
        Call older(sample, 256), newer(sample, 256);
        older.glo = newer.glo = -7, older.ghi = newer.ghi = 7;
        older.width = newer.width = width;
        ASSERT_EQ(older.run(routines().old_entry), 0);
        ASSERT_EQ(newer.run(routines().new_entry), 0);
        double top = 0;
        for (double d : older.dens) top = std::max(top, d);
        const double ratio = older.delta() / width;
        for (int j = 0; j < 256; ++j) {
            EXPECT_NEAR(newer.ftran[j], older.ftran[j], 1e-13) << "FTRAN " << j;
            EXPECT_NEAR(newer.tgrid[j], older.tgrid[j], 1e-14) << "TGRID " << j;
            EXPECT_NEAR(newer.dens[j], older.dens[j], 0.25 * ratio * ratio * top) << "width " << width << " j " << j;
        }
        // Both again with the transform reused for half the width.
        older.reuse = newer.reuse = 1;
        older.width = newer.width = width / 2;
        ASSERT_EQ(older.run(routines().old_entry), 0);
        ASSERT_EQ(newer.run(routines().new_entry), 0);
        const double half_ratio = 2 * ratio;
        for (int j = 0; j < 256; ++j)
            EXPECT_NEAR(newer.dens[j], older.dens[j], 0.25 * half_ratio * half_ratio * 2 * top) << "reused, j " << j;
    }
}

}  // namespace
