// The older random-number routines through their exported names: seeding rules, what
// reaches the module in each call, the library's own checks and the reference vectors.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "host_library.h"
#include "random/random_routines.h"
#include "support/standin_log.h"

namespace {

template <class T>
T* address(std::int64_t word) {
    return reinterpret_cast<T*>(static_cast<std::intptr_t>(word));
}
template <class T>
std::int64_t word_of(T* pointer) {
    return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(pointer));
}

const double nan = std::numeric_limits<double>::quiet_NaN();

class LegacyRandom : public ::testing::Test {
protected:
    host::Library library{host::library_file};
    host::Library module{host::module_file};
    test::RandomRoutines r{library};
    test::StandinLog log;

    std::vector<double> uniforms(int seed, int count = 6) {
        r.seed(seed);
        std::vector<double> values;
        for (int k = 0; k < count; ++k) values.push_back(r.G05CAF(nullptr));
        return values;
    }

    // The process-wide state array, as the module sees it in every call.
    int* state() {
        log.clear();
        r.seed(1);
        const auto calls = log.calls();
        return address<int>(calls.at(0).words.at(4));
    }

    test::LoggedCall only_call() {
        const auto calls = log.calls();
        EXPECT_EQ(calls.size(), 1u);
        return calls.empty() ? test::LoggedCall{} : calls[0];
    }
};

// First in its process: the state has not been seeded.
TEST_F(LegacyRandom, UnseededStateGoesToTheModuleAsItIs) {
    log.clear();
    EXPECT_EQ(r.G05CAF(nullptr), 0.0);  // the module refuses; the result is the preset 0.0
    const auto call = only_call();
    ASSERT_EQ(call.routine, "G05SAF");
    const int* seen = address<int>(call.words[1]);
    for (int k = 0; k < 17; ++k) EXPECT_EQ(seen[k], 0) << "state word " << k + 1;

    int n = 3, ifail = 0;
    EXPECT_EQ(r.G05DHF(&n, &ifail), 0.0);
    EXPECT_NE(ifail, 0) << "the module's refusal reaches the host";

    // Nothing set up yet: no call, and 0.
    double reference[20];
    const int nr = 20;
    log.clear();
    EXPECT_EQ(r.G05EYF(reference, &nr), 0);
    EXPECT_TRUE(log.calls().empty());
}

TEST_F(LegacyRandom, SeedRules) {
    // Seed value formed from ISEED, kept in the seed cell that the module reads.
    const struct {
        int iseed, cell;
    } cells[] = {{0, 1}, {1, 1}, {-7, 7}, {7, 7}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {-1, 1}};
    for (const auto& row : cells) {
        log.clear();
        r.seed(row.iseed);
        const auto call = only_call();
        ASSERT_EQ(call.routine, "G05KFF");
        EXPECT_EQ(*address<int>(call.words[2]), row.cell) << "ISEED = " << row.iseed;
    }

    const struct {
        int first, second;
        bool same;
    } pairs[] = {{0, 1, true}, {-7, 7, true}, {INT_MIN, INT_MIN, true},
                 {1, 2, false}, {INT_MIN, INT_MAX, false}, {-7, -8, false}};
    for (const auto& row : pairs)
        EXPECT_EQ(uniforms(row.first) == uniforms(row.second), row.same)
            << "seeds " << row.first << " and " << row.second;

    // G05CAF$ does not look at its argument: a null one draws the same.
    r.seed(5);
    const double with_null = r.G05CAF(nullptr);
    r.seed(5);
    double anything = nan;
    EXPECT_EQ(r.G05CAF(&anything), with_null);
}

TEST_F(LegacyRandom, ClockSeedingIsNotRepeatable) {
    r.G05CCF();
    std::vector<double> first, second;
    for (int k = 0; k < 4; ++k) first.push_back(r.G05CAF(nullptr));
    r.G05CCF();
    for (int k = 0; k < 4; ++k) second.push_back(r.G05CAF(nullptr));
    EXPECT_NE(first, second);
    for (double u : first) EXPECT_TRUE(u > 0.0 && u < 1.0) << u;
}

// A word of a module call as the library must pass it.
struct Expected {
    enum Kind { integer, real, caller, state, local } kind;
    double value = 0.0;        // integer, real: the value behind a library-owned word
    const void* at = nullptr;  // caller: the caller's own variable
};
Expected integer(int value) { return {Expected::integer, double(value)}; }
Expected real(double value) { return {Expected::real, value}; }
Expected caller(const void* at) { return {Expected::caller, 0.0, at}; }
const Expected state_array{Expected::state};
const Expected local{Expected::local};

TEST_F(LegacyRandom, ArgumentsReachTheModuleInTheirPlaces) {
    int* const hidden_state = state();
    double a = 1.5, b = 2.5, t = 2.0, p = 0.25, x[3] = {};
    double reference[400] = {};
    int n = 3, nr = 400, ifail = 77, i = 3, j = 9, iseed = 5;
    int index[3] = {1, 2, 3};
    const std::vector<const void*> caller_addresses = {&a, &b, &t, &p, x, reference, &n, &nr,
                                                       &ifail, &i, &j, &iseed, index};
    const struct {
        const char* what;
        std::function<void()> call;
        const char* routine;
        std::vector<Expected> words;
    } rows[] = {
        {"G05CCF$", [&] { r.G05CCF(); }, "G05KGF",
         {integer(1), integer(1), state_array, integer(17), local}},
        {"G05CBF$(5)", [&] { r.G05CBF(&iseed); }, "G05KFF",
         {integer(1), integer(1), integer(5), integer(1), state_array, integer(17), local}},
        {"G05CAF$", [&] { r.G05CAF(&a); }, "G05SAF", {integer(1), state_array, local, local}},
        {"G05DAF$", [&] { r.G05DAF(&a, &b); }, "G05SQF",
         {integer(1), caller(&a), caller(&b), state_array, local, local}},
        {"G05DBF$", [&] { r.G05DBF(&a); }, "G05SFF",
         {integer(1), caller(&a), state_array, local, local}},
        {"G05DCF$", [&] { r.G05DCF(&a, &b); }, "G05SLF",
         {integer(1), caller(&a), caller(&b), state_array, local, local}},
        {"G05DDF$", [&] { r.G05DDF(&a, &b); }, "G05SKF",
         {integer(1), caller(&a), local, state_array, local, local}},
        {"G05DEF$", [&] { r.G05DEF(&a, &b); }, "G05SMF",
         {integer(1), caller(&a), local, state_array, local, local}},
        {"G05DFF$", [&] { r.G05DFF(&a, &b); }, "G05SCF",
         {integer(1), caller(&a), local, state_array, local, local}},
        {"G05DHF$", [&] { r.G05DHF(&n, &ifail); }, "G05SDF",
         {integer(1), caller(&n), state_array, local, caller(&ifail)}},
        {"G05DJF$", [&] { r.G05DJF(&n, &ifail); }, "G05SNF",
         {integer(1), caller(&n), state_array, local, caller(&ifail)}},
        {"G05DPF$", [&] { r.G05DPF(&a, &b, &ifail); }, "G05SSF",
         {integer(1), caller(&a), caller(&b), state_array, local, caller(&ifail)}},
        {"G05DYF$(3, 9)", [&] { r.G05DYF(&i, &j); }, "G05TLF",
         {integer(1), caller(&i), caller(&j), state_array, local, local}},
        {"G05DYF$(9, 3)", [&] { r.G05DYF(&j, &i); }, "G05TLF",
         {integer(1), caller(&i), caller(&j), state_array, local, local}},
        {"G05ECF$", [&] { r.G05ECF(&t, reference, &nr, &ifail); }, "G05TJF",
         {integer(0), integer(1), real(2.0), caller(reference), caller(&nr), state_array, local,
          caller(&ifail)}},
        {"G05EYF$ after G05ECF$", [&] { r.G05EYF(reference, &nr); }, "G05TJF",
         {integer(1), integer(1), real(2.0), caller(reference), caller(&nr), state_array, local,
          local}},
        {"G05EDF$", [&] { r.G05EDF(&n, &p, reference, &nr, &ifail); }, "G05TAF",
         {integer(0), integer(1), integer(3), real(0.25), caller(reference), caller(&nr),
          state_array, local, caller(&ifail)}},
        {"G05EYF$ after G05EDF$", [&] { r.G05EYF(reference, &nr); }, "G05TAF",
         {integer(1), integer(1), integer(3), real(0.25), caller(reference), caller(&nr),
          state_array, local, local}},
        {"G05EHF$", [&] { r.G05EHF(index, &n, &ifail); }, "G05NCF",
         {caller(index), caller(&n), state_array, caller(&ifail)}},
        {"G05FFF$", [&] { r.G05FFF(&a, &b, &n, x, &ifail); }, "G05SJF",
         {caller(&n), caller(&a), caller(&b), state_array, caller(x), caller(&ifail)}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ifail = 77;
        log.clear();
        row.call();
        const auto call = only_call();
        EXPECT_EQ(call.routine, row.routine);
        ASSERT_EQ(call.words.size(), row.words.size());
        EXPECT_EQ(call.ifail_on_entry, -1) << "the module's failure indicator on entry";
        bool reports = false;
        for (const Expected& w : row.words) reports = reports || w.at == &ifail;
        EXPECT_EQ(ifail, reports ? 0 : 77) << "the host's IFAIL holds the module's code, if passed";
        for (std::size_t place = 0; place < row.words.size(); ++place) {
            SCOPED_TRACE("argument " + std::to_string(place + 1));
            const std::int64_t word = call.words[place];
            const Expected& expected = row.words[place];
            bool is_callers = false;
            for (const void* at : caller_addresses) is_callers = is_callers || word == word_of(at);
            switch (expected.kind) {
                case Expected::caller: EXPECT_EQ(word, word_of(expected.at)); break;
                case Expected::state: EXPECT_EQ(word, word_of(hidden_state)); break;
                case Expected::integer:
                    EXPECT_FALSE(is_callers);
                    EXPECT_EQ(*address<int>(word), int(expected.value));
                    break;
                case Expected::real:
                    EXPECT_FALSE(is_callers);
                    EXPECT_EQ(*address<double>(word), expected.value);
                    break;
                case Expected::local:
                    EXPECT_FALSE(is_callers);
                    EXPECT_NE(word, word_of(hidden_state));
                    break;
            }
        }
    }
}

// The older normal and lognormal routines take a standard deviation, the newer ones a
// variance; the Cauchy routine takes the spread itself. Each older call draws exactly
// what the newer routine draws from the same state with the converted argument.
TEST_F(LegacyRandom, StandardDeviationBecomesTheVariance) {
    using Newer = void(const int*, const double*, const double*, int*, double*, int*);
    using Older = double(const double*, const double*);
    const struct {
        Older* older;
        const char* newer;
        double (*argument)(double b);
    } rows[] = {
        {r.G05DDF, "G05SKF", [](double b) { return b * b; }},
        {r.G05DEF, "G05SMF", [](double b) { return b * b; }},
        {r.G05DFF, "G05SCF", [](double b) { return std::fabs(b); }},
    };
    int* const hidden_state = state();
    const int one = 1;
    for (const auto& row : rows) {
        auto* newer = module.routine<Newer>(row.newer);
        for (double b : {2.5, -2.5, 0.5, -0.0}) {
            SCOPED_TRACE(std::string(row.newer) + ", B = " + std::to_string(b));
            const double a = 0.75;
            int copy[17];
            std::copy(hidden_state, hidden_state + 17, copy);
            const double drawn = row.older(&a, &b);
            const double converted = row.argument(b);
            double expected = nan;
            int ifail = -1;
            newer(&one, &a, &converted, copy, &expected, &ifail);
            ASSERT_EQ(ifail, 0);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(drawn), std::bit_cast<std::uint64_t>(expected));
            EXPECT_TRUE(std::equal(copy, copy + 17, hidden_state)) << "the state advanced alike";
        }
        // +B and -B from the same seed: the same sequence.
        for (double b : {1.25, 3.0}) {
            const double a = -1.0, minus_b = -b;
            std::vector<double> plus, minus;
            r.seed(17);
            for (int k = 0; k < 5; ++k) plus.push_back(row.older(&a, &b));
            r.seed(17);
            for (int k = 0; k < 5; ++k) minus.push_back(row.older(&a, &minus_b));
            EXPECT_EQ(plus, minus) << row.newer << ", B = " << b;
        }
    }
}

TEST_F(LegacyRandom, IntegerBoundsInEitherOrder) {
    const int low = 3, high = 9;
    std::vector<int> forward, backward;
    r.seed(23);
    for (int k = 0; k < 40; ++k) forward.push_back(r.G05DYF(&low, &high));
    r.seed(23);
    for (int k = 0; k < 40; ++k) backward.push_back(r.G05DYF(&high, &low));
    EXPECT_EQ(forward, backward);
    for (int value : forward) EXPECT_TRUE(value >= 3 && value <= 9) << value;
    const int same = -4;
    EXPECT_EQ(r.G05DYF(&same, &same), -4);
}

// The library's own checks: the code, 0.0 for a real result, no module call and no
// change to the state, so the next variate is the one that would have come anyway.
TEST_F(LegacyRandom, RejectedCallsChangeNothing) {
    double reference[100];
    const int nr = 100;
    double x[4];
    int index[4] = {1, 2, 3, 4};
    const auto real_count = [](test::RandomRoutines::RealOfCount* routine, int n) {
        return [=](int* ifail) { return routine(&n, ifail); };
    };
    const auto weibull = [this](double a, double b) {
        return [this, a, b](int* ifail) { return r.G05DPF(&a, &b, ifail); };
    };
    const auto poisson = [&](double t) {
        return [this, t, &reference, &nr](int* ifail) {
            r.G05ECF(&t, reference, &nr, ifail);
            return 0.0;
        };
    };
    const auto binomial = [&](int n, double p) {
        return [this, n, p, &reference, &nr](int* ifail) {
            r.G05EDF(&n, &p, reference, &nr, ifail);
            return 0.0;
        };
    };
    const auto gamma = [&](double a, double b, int n) {
        return [this, a, b, n, &x](int* ifail) {
            r.G05FFF(&a, &b, &n, x, ifail);
            return 0.0;
        };
    };
    const auto permute = [&](int n) {
        return [this, n, &index](int* ifail) {
            r.G05EHF(index, &n, ifail);
            return 0.0;
        };
    };
    const struct {
        const char* what;
        std::function<double(int*)> call;
        int code;
    } rows[] = {
        {"G05DHF$ N = 0", real_count(r.G05DHF, 0), 1},
        {"G05DHF$ N = -5", real_count(r.G05DHF, -5), 1},
        {"G05DJF$ N = 0", real_count(r.G05DJF, 0), 1},
        {"G05DPF$ A = 0", weibull(0.0, 1.0), 1},
        {"G05DPF$ B = 0", weibull(1.0, 0.0), 2},
        {"G05DPF$ A and B negative", weibull(-1.0, -1.0), 1},
        {"G05DPF$ A NaN", weibull(nan, 1.0), 1},
        {"G05DPF$ B NaN", weibull(1.0, nan), 2},
        {"G05ECF$ T = -1", poisson(-1.0), 1},
        {"G05ECF$ T NaN", poisson(nan), 1},
        {"G05EDF$ N = -1", binomial(-1, 0.5), 1},
        {"G05EDF$ P = -0.1", binomial(5, -0.1), 2},
        {"G05EDF$ P = 1.5", binomial(5, 1.5), 2},
        {"G05EDF$ P NaN", binomial(5, nan), 2},
        {"G05EDF$ N = -1 and P = 2", binomial(-1, 2.0), 1},
        {"G05EHF$ N = 0", permute(0), 1},
        {"G05FFF$ N = 0", gamma(1.0, 1.0, 0), 1},
        {"G05FFF$ A = 0", gamma(0.0, 1.0, 4), 1},
        {"G05FFF$ B = -1", gamma(1.0, -1.0, 4), 1},
        {"G05FFF$ A NaN", gamma(nan, 1.0, 4), 1},
    };
    r.seed(99);
    const double undisturbed = r.G05CAF(nullptr);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        r.seed(99);
        log.clear();
        int ifail = 77;
        EXPECT_EQ(row.call(&ifail), 0.0);
        EXPECT_EQ(ifail, row.code);
        EXPECT_TRUE(log.calls().empty());
        EXPECT_EQ(r.G05CAF(nullptr), undisturbed);
    }
    EXPECT_EQ(index[0] * 1000 + index[1] * 100 + index[2] * 10 + index[3], 1234);
}

TEST_F(LegacyRandom, ReferenceVectorSetUps) {
    double reference[300];
    const int nr = 300;
    int ifail = 77;
    r.seed(3);
    // The last set-up that passed the library's checks is the one drawn from.
    const auto drawn_with = [&](const char* routine, std::vector<double> parameters) {
        log.clear();
        const int value = r.G05EYF(reference, &nr);
        const auto call = only_call();
        EXPECT_EQ(call.routine, routine);
        if (call.words.empty()) return value;
        EXPECT_EQ(*address<int>(call.words[0]), 1) << "mode";
        if (std::string(routine) == "G05TJF") {
            EXPECT_EQ(*address<double>(call.words[2]), parameters[0]);
        } else {
            EXPECT_EQ(*address<int>(call.words[2]), int(parameters[0]));
            EXPECT_EQ(*address<double>(call.words[3]), parameters[1]);
        }
        return value;
    };
    const auto poisson = [&](double t) {
        ifail = 77;
        r.G05ECF(&t, reference, &nr, &ifail);
        return ifail;
    };
    const auto binomial = [&](int n, double p, const int* length) {
        ifail = 77;
        r.G05EDF(&n, &p, reference, length, &ifail);
        return ifail;
    };

    EXPECT_EQ(binomial(10, 0.4, &nr), 0);
    EXPECT_EQ(poisson(3.0), 0);
    drawn_with("G05TJF", {3.0});
    EXPECT_EQ(poisson(-1.0), 1);
    drawn_with("G05TJF", {3.0});
    EXPECT_EQ(binomial(-1, 0.5, &nr), 1);
    EXPECT_EQ(binomial(4, 7.0, &nr), 2);
    drawn_with("G05TJF", {3.0});
    EXPECT_EQ(binomial(5, 0.5, &nr), 0);
    const int value = drawn_with("G05TAF", {5, 0.5});
    EXPECT_TRUE(value >= 0 && value <= 5) << value;

    // The end-points of the parameter ranges are accepted.
    EXPECT_EQ(binomial(4, 1.0, &nr), 0);
    EXPECT_EQ(drawn_with("G05TAF", {4, 1.0}), 4);
    EXPECT_EQ(binomial(4, 0.0, &nr), 0);
    EXPECT_EQ(drawn_with("G05TAF", {4, 0.0}), 0);
    EXPECT_EQ(poisson(0.0), 0);
    EXPECT_EQ(drawn_with("G05TJF", {0.0}), 0);

    // The parameter kept is the library's copy: the host's variable may change.
    double t = 6.5;
    r.G05ECF(&t, reference, &nr, &ifail);
    t = 100.0;
    drawn_with("G05TJF", {6.5});

    // A set-up that the module refuses (R too short) still replaces the last one; the
    // draws then fail in the module and give the preset 0.
    const int too_short = 2;
    EXPECT_NE(binomial(7, 0.5, &too_short), 0);
    EXPECT_EQ(drawn_with("G05TAF", {7, 0.5}), 0);
}

}  // namespace
