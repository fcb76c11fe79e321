// Generator 1 of the stand-in module, called directly with a state of the test's own:
// its outputs against a peer's, and the module's refusals of bad arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "host_library.h"

// Loads the module file alone, so no host routine stands between the tests and the generator. The
// state is an array of 17 integers that belongs to the caller, and successful draws advance it in
// place. One test builds states by hand from the reference text and demands exactly equal outputs.
// The other lets the module prepare a state and a reference vector, then gives copies of them to
// calls that must fail, and checks that the copies are unchanged.
extern const char mrg32k3a_reference_text[];

namespace {

// A comparison such as b < 0 is false for a NaN, so a range check alone can let it through.
// Infinity passes a sign check in the same way.
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

using Uniforms = void(const int* n, int* state, double* x, int* ifail);

class Generator : public ::testing::Test {
protected:
    host::Library module{host::module_file};
};

// The state layout of generator 1: number, the two components, the check word.
std::vector<int> state_of(const std::vector<std::int64_t>& components) {
    // Word 0 is the generator's number, words 1 to 6 the components, word 7 the check word, and
    // the remaining nine stay zero.
    std::vector<int> state(17, 0);
    state[0] = 1;
    // A component can exceed the largest int, so it goes through 32 unsigned bits and keeps its
    // pattern: 4294967295 is stored as -1.
    for (int k = 0; k < 6; ++k) state[k + 1] = int(std::uint32_t(components[k]));
    state[7] = int(0x4D524733u);
    return state;
}

TEST_F(Generator, OutputsMatchThePeer) {
    auto* uniforms = module.routine<Uniforms>("G05SAF");
    std::istringstream rows(mrg32k3a_reference_text);
    int checked = 0;
    for (std::string line; std::getline(rows, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        // A row has six components, a separator and then the expected outputs, as many as the line
        // holds.
        std::vector<std::int64_t> components(6);
        for (auto& value : components) fields >> value;
        std::string bar;
        fields >> bar;
        std::vector<double> expected;
        for (std::string text; fields >> text;)
            expected.push_back(std::strtod(text.c_str(), nullptr));
        std::vector<int> state = state_of(components);
        // Half in one call, the rest one at a time: the state carries the sequence on.
        std::vector<double> drawn(expected.size());
        // The first call draws three, so a row needs at least three expected outputs for the
        // buffer to have room.
        const int first = 3, one = 1;
        int ifail = 1;
        uniforms(&first, state.data(), drawn.data(), &ifail);
        ASSERT_EQ(ifail, 0) << line;
        // Each further call draws a single value from the state that the call before left, so a
        // state not written back would repeat an output and show up in the comparison.
        for (std::size_t k = first; k < expected.size(); ++k)
            uniforms(&one, state.data(), &drawn[k], &ifail);
        for (std::size_t k = 0; k < expected.size(); ++k)
            EXPECT_EQ(drawn[k], expected[k])
                << "state " << line.substr(0, line.find('|')) << " output " << k + 1;
        ++checked;
    }
    // Without this count a table with no rows would pass.
    EXPECT_EQ(checked, 3);
}

// One bad argument at a time, or a state never initialised: the code is the argument's
// place, and neither the state nor the results change.
TEST_F(Generator, BadArgumentsAreRefusedWithTheirPlace) {
    using Word = std::intptr_t;
    using Routine = void(Word, Word, Word, Word, Word, Word, Word, Word, Word);
    auto* seeding =
        module
            .routine<void(const int*, const int*, const int*, const int*, int*, const int*, int*)>(
                "G05KFF");
    // Good is filled by G05KFF just below, while zero stays as it is and serves as the state never
    // initialised.
    std::vector<int> good(17), zero(17, 0);
    {
        const int one = 1, seed = 42, length = 17;
        int ifail = 1;
        seeding(&one, &one, &seed, &one, good.data(), &length, &ifail);
        ASSERT_EQ(ifail, 0);
    }
    double r[50] = {};
    {
        // A binomial reference vector for (10, 0.5) in r.
        auto* binomial = module.routine<Routine>("G05TAF");
        // Mode 0 fills r for 10 trials at 0.5. The G05TAF rows with mode 1 depend on that set-up.
        const int mode = 0, n = 1, m = 10, lr = 50;
        const double p = 0.5;
        int x = 0, ifail = 1;
        // These nine words are the longest argument list used here, which is why Routine takes
        // nine. The call comes before the rows copy the good state, so whatever it does to that
        // state is already part of what they compare with.
        binomial(Word(&mode), Word(&n), Word(&m), Word(&p), Word(r), Word(&lr), Word(good.data()),
                 Word(&x), Word(&ifail));
        ASSERT_EQ(ifail, 0);
    }
    // Each argument as a word: an integer, a real, the good or the zero state, or room
    // for results.
    struct Argument {
        // The kind selects what address the loop below passes. Only integer and real use the
        // value, which is kept as a double for both.
        enum Kind { integer, real, good_state, zero_state, results, reference } kind;
        double value = 0;
    };
    const auto i = [](int v) { return Argument{Argument::integer, double(v)}; };
    const auto d = [](double v) { return Argument{Argument::real, v}; };
    // X also stands where G05KFF and G05KGF take the state they are to fill, so a refused seeding
    // must leave it alone as well.
    const Argument S{Argument::good_state}, Z{Argument::zero_state}, X{Argument::results},
        R{Argument::reference};
    const struct {
        const char* routine;
        std::vector<Argument> arguments;  // without IFAIL, which follows
        // The place counts from 1: G05SQF with bounds 2 and 1 is refused at its third argument,
        // the upper bound, and so expects 3.
        int code;
    } rows[] = {
        {"G05KFF", {i(2), i(1), i(5), i(1), X, i(17)}, 1},
        {"G05KFF", {i(1), i(1), i(5), i(0), X, i(17)}, 4},
        {"G05KFF", {i(1), i(1), i(5), i(1), X, i(16)}, 6},
        {"G05KGF", {i(0), i(1), X, i(17)}, 1},
        {"G05KGF", {i(1), i(1), X, i(3)}, 4},
        {"G05SAF", {i(-1), S, X}, 1},
        {"G05SAF", {i(1), Z, X}, 2},
        {"G05SQF", {i(1), d(nan), d(1), S, X}, 2},
        {"G05SQF", {i(1), d(2), d(1), S, X}, 3},
        {"G05SQF", {i(1), d(0), d(1), Z, X}, 4},
        {"G05SFF", {i(1), d(-1), S, X}, 2},
        {"G05SFF", {i(1), d(1), Z, X}, 3},
        {"G05SLF", {i(1), d(inf), d(1), S, X}, 2},
        {"G05SLF", {i(1), d(0), d(-1), S, X}, 3},
        {"G05SLF", {i(1), d(0), d(1), Z, X}, 4},
        {"G05SKF", {i(1), d(inf), d(1), S, X}, 2},
        {"G05SKF", {i(1), d(0), d(-1), S, X}, 3},
        {"G05SKF", {i(1), d(0), d(1), Z, X}, 4},
        {"G05SMF", {i(1), d(0), d(nan), S, X}, 3},
        {"G05SMF", {i(1), d(0), d(1), Z, X}, 4},
        {"G05SCF", {i(1), d(0), d(-1), S, X}, 3},
        {"G05SCF", {i(1), d(0), d(1), Z, X}, 4},
        {"G05SDF", {i(1), i(0), S, X}, 2},
        {"G05SDF", {i(1), i(3), Z, X}, 3},
        {"G05SNF", {i(1), i(0), S, X}, 2},
        {"G05SNF", {i(1), i(3), Z, X}, 3},
        {"G05SSF", {i(1), d(0), d(1), S, X}, 2},
        {"G05SSF", {i(1), d(1), d(0), S, X}, 3},
        {"G05SSF", {i(1), d(1), d(1), Z, X}, 4},
        {"G05SJF", {i(1), d(0), d(1), S, X}, 2},
        {"G05SJF", {i(1), d(1), d(inf), S, X}, 3},
        {"G05SJF", {i(1), d(1), d(1), Z, X}, 4},
        {"G05TLF", {i(1), i(5), i(4), S, X}, 3},
        {"G05TLF", {i(1), i(4), i(5), Z, X}, 4},
        {"G05NCF", {X, i(0), S}, 2},
        {"G05NCF", {X, i(3), Z}, 3},
        {"G05TAF", {i(3), i(1), i(10), d(0.5), R, i(50), S, X}, 1},
        {"G05TAF", {i(1), i(-1), i(10), d(0.5), R, i(50), S, X}, 2},
        {"G05TAF", {i(1), i(1), i(-1), d(0.5), R, i(50), S, X}, 3},
        {"G05TAF", {i(1), i(1), i(10), d(1.5), R, i(50), S, X}, 4},
        {"G05TAF", {i(1), i(1), i(11), d(0.5), R, i(50), S, X}, 5},  // set up for 10 trials
        {"G05TAF", {i(1), i(1), i(10), d(0.5), R, i(4), S, X}, 6},   // R cut short
        {"G05TAF", {i(1), i(1), i(10), d(0.5), R, i(12), S, X}, 6},
        {"G05TAF", {i(0), i(1), i(10), d(0.5), R, i(8), S, X}, 6},
        {"G05TAF", {i(1), i(1), i(10), d(0.5), R, i(50), Z, X}, 7},
        {"G05TJF", {i(-1), i(1), d(2), R, i(50), S, X}, 1},
        {"G05TJF", {i(1), i(-1), d(2), R, i(50), S, X}, 2},
        {"G05TJF", {i(1), i(1), d(-2), R, i(50), S, X}, 3},
        {"G05TJF", {i(1), i(1), d(2e9), R, i(50), S, X}, 3},
        {"G05TJF", {i(1), i(1), d(2), R, i(50), S, X}, 4},  // R holds a binomial set-up
        {"G05TJF", {i(0), i(1), d(2), R, i(6), S, X}, 5},
        {"G05TJF", {i(0), i(1), d(2), R, i(50), Z, X}, 6},
    };
    for (const auto& row : rows) {
        std::ostringstream what;
        what << row.routine << " expecting " << row.code;
        SCOPED_TRACE(what.str());
        // Each row works on fresh copies, so a routine that wrongly wrote to one would fail its
        // own row and not disturb the next.
        std::vector<int> state_good = good, state_zero = zero;
        std::vector<double> reference(r, r + 50);
        // The value 0.5 marks the room for results, and a result written despite the refusal would
        // replace it.
        double results[8] = {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
        // Both vectors get their full size at once because words keeps the addresses of their
        // elements, and growing them later could move those elements.
        std::vector<int> integers(row.arguments.size());
        std::vector<double> reals(row.arguments.size());
        std::vector<Word> words;
        for (std::size_t k = 0; k < row.arguments.size(); ++k) {
            const Argument& a = row.arguments[k];
            // Arguments are passed by address whatever their kind, so each case stores a value if
            // needed and pushes one word.
            switch (a.kind) {
                case Argument::integer:
                    integers[k] = int(a.value);
                    words.push_back(Word(&integers[k]));
                    break;
                case Argument::real:
                    reals[k] = a.value;
                    words.push_back(Word(&reals[k]));
                    break;
                case Argument::good_state: words.push_back(Word(state_good.data())); break;
                case Argument::zero_state: words.push_back(Word(state_zero.data())); break;
                case Argument::results: words.push_back(Word(results)); break;
                case Argument::reference: words.push_back(Word(reference.data())); break;
            }
        }
        int ifail = 1;  // quiet: no message
        // IFAIL follows directly after the row's own arguments, where the routine expects it:
        // fourth for G05SAF, ninth for G05TAF.
        words.push_back(Word(&ifail));
        // Shorter lists are filled up with zeros, five of them for G05SAF. The longest row already
        // has nine words, so nothing is cut off.
        words.resize(9, 0);
        module.routine<Routine>(row.routine)(words[0], words[1], words[2], words[3], words[4],
                                             words[5], words[6], words[7], words[8]);
        // The code alone would not show that the refusal came before any work, so the states, the
        // reference vector and the results are compared as well.
        EXPECT_EQ(ifail, row.code);
        EXPECT_EQ(state_good, good);
        EXPECT_EQ(state_zero, zero);
        EXPECT_TRUE(std::equal(reference.begin(), reference.end(), r));
        for (double value : results) EXPECT_EQ(value, 0.5);
    }
}

}  // namespace
