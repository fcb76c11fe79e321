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

std::vector<std::string> routines_called(const test::StandinLog& log) {
    std::vector<std::string> names;
    for (const auto& call : log.calls()) names.push_back(call.routine);
    return names;
}

const std::vector<std::string> message_file_preparation = {"X04ACF", "X04AAF", "X04ABF",
                                                           "X04BAF"};

std::vector<std::string> prepared_then(std::vector<std::string> routines) {
    std::vector<std::string> names = message_file_preparation;
    names.insert(names.end(), routines.begin(), routines.end());
    return names;
}

// The routines' first calls in a process: the message file prepared before the first
// module call, and a generator never seeded started as seeding with 0 starts it.
TEST(LegacyRandomFirstCall, UnseededGeneratorStartsAsSeedZero) {
    host::Library library{host::library_file};
    const test::RandomRoutines r{library};
    const test::StandinLog log;
    const double two = 2.0, three = 3.0;
    const int one = 1, six = 6;
    int n = 3, ifail = 77;
    const auto draws = [&] {
        std::vector<double> values;
        for (int k = 0; k < 4; ++k) values.push_back(r.G05CAF(nullptr));
        for (int k = 0; k < 4; ++k) values.push_back(r.G05DAF(&two, &three));
        for (int k = 0; k < 8; ++k) values.push_back(r.G05DYF(&one, &six));
        values.push_back(r.G05DHF(&n, &ifail));
        return values;
    };

    log.clear();
    const double first = r.G05CAF(nullptr);
    EXPECT_EQ(routines_called(log), prepared_then({"G05KFF", "G05SAF"}));
    const auto calls = log.calls();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(*address<int>(calls[4].words.at(2)), 1) << "the seed cell of G05CBF$(0)";
    log.clear();
    const std::vector<double> unseeded = draws();
    EXPECT_EQ(ifail, 0);
    EXPECT_EQ(log.calls().size(), unseeded.size()) << "one module call each, no seeding again";

    r.seed(0);
    EXPECT_EQ(r.G05CAF(nullptr), first);
    const std::vector<double> seeded = draws();
    EXPECT_EQ(unseeded, seeded);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(unseeded[k] > 0.0 && unseeded[k] < 1.0) << unseeded[k];
    for (int k = 4; k < 8; ++k) EXPECT_TRUE(unseeded[k] >= 2.0 && unseeded[k] <= 3.0) << unseeded[k];
    for (int k = 8; k < 16; ++k) EXPECT_TRUE(unseeded[k] >= 1.0 && unseeded[k] <= 6.0) << unseeded[k];
    EXPECT_GT(unseeded[16], 0.0) << "chi-square with 3 degrees of freedom";
}

// A host that seeds first: its seed is the one drawn from, never replaced by the start
// of an unseeded generator.
TEST(LegacyRandomFirstCall, SeedingFirstPreparesTheMessageFile) {
    host::Library library{host::library_file};
    const test::RandomRoutines r{library};
    const test::StandinLog log;
    log.clear();
    r.seed(42);
    EXPECT_EQ(routines_called(log), prepared_then({"G05KFF"}));
    std::vector<double> first;
    log.clear();
    for (int k = 0; k < 3; ++k) first.push_back(r.G05CAF(nullptr));
    EXPECT_EQ(routines_called(log), std::vector<std::string>(3, "G05SAF"));
    r.seed(42);
    std::vector<double> again;
    for (int k = 0; k < 3; ++k) again.push_back(r.G05CAF(nullptr));
    EXPECT_EQ(first, again);

    // Clock seeding likewise counts as seeded.
    log.clear();
    r.G05CCF();
    r.G05CAF(nullptr);
    EXPECT_EQ(routines_called(log), (std::vector<std::string>{"G05KGF", "G05SAF"}));
}

class LegacyRandom : public ::testing::Test {
protected:
    host::Library library{host::library_file};
    host::Library module{host::module_file};
    test::RandomRoutines r{library};
    test::StandinLog log;

    // The message file is prepared before each case, so that the calls logged are the
    // routine's own.
    LegacyRandom() {
        int ifail = 0;
        library.routine<void(int*)>("GETIFA")(&ifail);
    }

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
        return address<int>(calls.back().words.at(4));
    }

    test::LoggedCall only_call() {
        const auto calls = log.calls();
        EXPECT_EQ(calls.size(), 1u);
        return calls.empty() ? test::LoggedCall{} : calls[0];
    }
};

TEST_F(LegacyRandom, SeedIsTheMagnitudeOfIseedWithZeroAsOne) {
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
}

// G05CAF$ does not look at its argument: a null one draws the same.
TEST_F(LegacyRandom, UniformDrawDoesNotReadItsArgument) {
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
         {integer(1), caller(&a), local, state_array, local, local}},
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
// variance; the logistic and Cauchy routines take the size of the spread itself. Each
// older call draws exactly what the newer routine draws from the same state with the
// converted argument.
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
        {r.G05DCF, "G05SLF", [](double b) { return std::fabs(b); }},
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

TEST_F(LegacyRandom, BoundsInEitherOrder) {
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

    // The real interval likewise: G05DAF$(5, 1) draws as G05DAF$(1, 5).
    const double one = 1.0, five = 5.0;
    std::vector<double> rising, falling;
    r.seed(29);
    for (int k = 0; k < 20; ++k) rising.push_back(r.G05DAF(&one, &five));
    r.seed(29);
    for (int k = 0; k < 20; ++k) falling.push_back(r.G05DAF(&five, &one));
    EXPECT_EQ(rising, falling);
    for (double value : falling) EXPECT_TRUE(value > 1.0 && value < 5.0) << value;
    const double point = 2.5;
    EXPECT_EQ(r.G05DAF(&point, &point), 2.5);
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

TEST_F(LegacyRandom, ReferenceVectorIsDrawnFromTheLastSetUpThatPassed) {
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

    // A set-up that the module refuses (R too short) leaves R and its parameters as
    // they were: the draws go on from the Poisson vector of mean 6.5.
    const int too_short = 2;
    EXPECT_NE(binomial(7, 0.5, &too_short), 0);
    int total = 0;
    for (int k = 0; k < 20; ++k) total += drawn_with("G05TJF", {6.5});
    EXPECT_GT(total, 0);
}

// Every array set up and accepted keeps its own parameters, so that draws from several
// reference vectors interleave; a refused set-up changes none of them; sixteen arrays
// are kept at once, a seventeenth taking the place of the one set up longest ago.
TEST_F(LegacyRandom, EachReferenceVectorKeepsItsParameters) {
    constexpr int kept = 16;
    constexpr int nr = 300;
    std::vector<std::vector<double>> arrays(kept + 2, std::vector<double>(nr));
    r.seed(8);
    // What G05EYF$ asks the module for when drawing from an array: its routine, the mean
    // or trial count, the probability; none when it makes no call.
    struct Draw {
        std::string routine;
        double first = 0, second = 0;
        int value = 0;
    };
    const auto draw = [&](std::vector<double>& array) {
        log.clear();
        Draw seen;
        seen.value = r.G05EYF(array.data(), &nr);
        const auto calls = log.calls();
        if (calls.empty()) return seen;
        EXPECT_EQ(calls.size(), 1u);
        seen.routine = calls[0].routine;
        const std::size_t r_place = seen.routine == "G05TJF" ? 4 : 5;
        EXPECT_EQ(calls[0].words.at(r_place - 1), word_of(array.data())) << "R itself";
        if (seen.routine == "G05TJF") {
            seen.first = *address<double>(calls[0].words.at(2));
        } else {
            seen.first = *address<int>(calls[0].words.at(2));
            seen.second = *address<double>(calls[0].words.at(3));
        }
        return seen;
    };
    const auto poisson = [&](double t, std::vector<double>& array, int length) {
        int ifail = 77;
        r.G05ECF(&t, array.data(), &length, &ifail);
        return ifail;
    };
    const auto binomial = [&](int n, double p, std::vector<double>& array, int length) {
        int ifail = 77;
        r.G05EDF(&n, &p, array.data(), &length, &ifail);
        return ifail;
    };

    // An array that no set-up wrote: nothing to draw from, no call, 0.
    const Draw never = draw(arrays[kept + 1]);
    EXPECT_EQ(never.routine, "");
    EXPECT_EQ(never.value, 0);

    // Poisson(3) in one array, binomial(10, 0.5) in another, draws in turn.
    ASSERT_EQ(poisson(3.0, arrays[0], nr), 0);
    ASSERT_EQ(binomial(10, 0.5, arrays[1], nr), 0);
    int poisson_total = 0, binomial_total = 0;
    for (int k = 0; k < 30; ++k) {
        const Draw from_poisson = draw(arrays[0]), from_binomial = draw(arrays[1]);
        EXPECT_EQ(from_poisson.routine, "G05TJF");
        EXPECT_EQ(from_poisson.first, 3.0);
        EXPECT_EQ(from_binomial.routine, "G05TAF");
        EXPECT_EQ(from_binomial.first, 10.0);
        EXPECT_EQ(from_binomial.second, 0.5);
        EXPECT_TRUE(from_binomial.value >= 0 && from_binomial.value <= 10) << from_binomial.value;
        poisson_total += from_poisson.value;
        binomial_total += from_binomial.value;
    }
    EXPECT_GT(poisson_total, 30) << "30 draws of mean 3";
    EXPECT_GT(binomial_total, 60) << "30 draws of mean 5";

    // Refused by the module (too short), in a new array and in one already set up.
    EXPECT_NE(binomial(7, 0.25, arrays[2], 2), 0);
    EXPECT_NE(poisson(50.0, arrays[0], 3), 0);
    EXPECT_EQ(draw(arrays[2]).routine, "");
    EXPECT_EQ(draw(arrays[0]).first, 3.0);
    EXPECT_EQ(draw(arrays[1]).first, 10.0);

    // Set up again, an array takes its new parameters and keeps its one place.
    ASSERT_EQ(poisson(4.0, arrays[0], nr), 0);
    EXPECT_EQ(draw(arrays[0]).first, 4.0);

    // Sixteen at once: the first two and fourteen more, each with a mean of its own.
    for (int k = 2; k < kept; ++k) ASSERT_EQ(poisson(double(k), arrays[k], nr), 0);
    for (int k = 2; k < kept; ++k) EXPECT_EQ(draw(arrays[k]).first, double(k)) << "array " << k;
    EXPECT_EQ(draw(arrays[0]).first, 4.0);
    EXPECT_EQ(draw(arrays[1]).routine, "G05TAF");

    // A seventeenth takes the place of the one set up longest ago: the binomial array
    // (the Poisson array 0 was set up again since).
    ASSERT_EQ(poisson(99.0, arrays[kept], nr), 0);
    EXPECT_EQ(draw(arrays[kept]).first, 99.0);
    const Draw forgotten = draw(arrays[1]);
    EXPECT_EQ(forgotten.routine, "");
    EXPECT_EQ(forgotten.value, 0);
    EXPECT_EQ(draw(arrays[0]).first, 4.0);
    for (int k = 2; k < kept; ++k) EXPECT_EQ(draw(arrays[k]).first, double(k)) << "array " << k;
}

}  // namespace
