// Every pass-through routine, through the exported names and the stand-in's call log,
// against a transcription of the routine tables kept as test data.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "host_library.h"
#include "support/standin_log.h"

extern const char routine_rows_text[];

namespace {

using Word = std::int64_t;

// The word counts and positions that describe one routine. The ifail position counts from 1 among
// the received words, and 0 means that the routine has no such argument. Fixed is the number of
// length words, each 1, expected after the received ones.
struct Row {
    std::string routine, module;
    int received = 0, ifail = 0, fixed = 0;
    int received_lengths = 0;  // the last received words are character lengths
    std::string text;  // passed ahead of the received arguments
    bool real = false;
};

// Columns are split at white space, so a text entry cannot contain a blank. The fifth column has
// one form per row, which means that fixed, received_lengths and text are never set together.
std::vector<Row> read_rows() {
    std::vector<Row> rows;
    std::istringstream in(routine_rows_text);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Row row;
        std::string ifail, lengths, result;
        fields >> row.routine >> row.module >> row.received >> ifail >> lengths >> result;
        row.ifail = ifail == "-" ? 0 : std::stoi(ifail);
        // rfind with position 0 tests for a prefix: "fixed:2" gives 2 from the characters after
        // the sixth.
        if (lengths.rfind("fixed:", 0) == 0) row.fixed = std::stoi(lengths.substr(6));
        if (lengths.rfind("received:", 0) == 0) row.received_lengths = std::stoi(lengths.substr(9));
        if (lengths.rfind("text:", 0) == 0) row.text = lengths.substr(5);
        row.real = result == "real";
        rows.push_back(row);
    }
    return rows;
}

// Any routine can be called with more words than it reads: the rest are ignored.
constexpr int wide = 40;
using WideRoutine = double(Word, Word, Word, Word, Word, Word, Word, Word, Word, Word, Word,
                           Word, Word, Word, Word, Word, Word, Word, Word, Word, Word, Word,
                           Word, Word, Word, Word, Word, Word, Word, Word, Word, Word, Word,
                           Word, Word, Word, Word, Word, Word, Word);

// Addresses and lengths alike travel as 64-bit words. The double that comes back means something
// only for routines that return a real, so callers look at it for those rows alone.
double call_wide(void* routine, const Word* w) {
    return reinterpret_cast<WideRoutine*>(routine)(
        w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11], w[12], w[13],
        w[14], w[15], w[16], w[17], w[18], w[19], w[20], w[21], w[22], w[23], w[24], w[25],
        w[26], w[27], w[28], w[29], w[30], w[31], w[32], w[33], w[34], w[35], w[36], w[37],
        w[38], w[39]);
}

// Results that must come back bit for bit.
const std::uint64_t result_patterns[] = {
    0x7ff8000000012345u,  // quiet NaN with a payload
    0xfff0000000000000u,  // -infinity
    0x7ff0000000000000u,  // +infinity
    0x8000000000000000u,  // -0.0
    0x0000000000000001u,  // smallest subnormal
    0x3ff0000000000001u,  // 1 + ulp
};

class PassThrough : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // One library serves the whole suite and is deleted in TearDownTestSuite.
        library_ = new host::Library(host::library_file);
        // The first GETIFA of the process prepares the message file; get it done.
        int ifail = 0;
        library_->routine<void(int*)>("GETIFA")(&ifail);
    }
    static void TearDownTestSuite() { delete library_; }
    void SetUp() override { log_.clear(); }
    // A reply scripted by one test must not answer calls made in the next.
    void TearDown() override { log_.clear_scripts(); }

    static host::Library* library_;
    test::StandinLog log_;
};
host::Library* PassThrough::library_ = nullptr;

TEST_F(PassThrough, TableHasEveryRoutineOnce) {
    const auto rows = read_rows();
    // The loop below would pass on a table that was cut short, so the number of rows is pinned
    // here.
    EXPECT_EQ(rows.size(), 172u);
    for (const Row& row : rows) EXPECT_NE(library_->find(row.routine.c_str()), nullptr) << row.routine;
}

TEST_F(PassThrough, EveryRowForwardsItsArgumentsUnchanged) {
    int case_number = 0;
    for (const Row& row : read_rows()) {
        // Two trials per row change the lengths, the slot values and the host's IFAIL. The case
        // number runs on across rows, so the scripted replies vary as well.
        for (int trial = 0; trial < 2; ++trial, ++case_number) {
            SCOPED_TRACE(row.routine + " trial " + std::to_string(trial));
            // Each received word is the address of a slot with a value of its own, or a
            // character length (0, then 200); the words beyond are junk that the routine
            // must not pass on.
            Word slots[wide];
            Word words[wide];
            // With 7 received words of which 2 are lengths this is 5: words 0 to 4 are addresses,
            // 5 and 6 are lengths, and 7 to 39 are junk.
            const int first_length = row.received - row.received_lengths;
            for (int k = 0; k < wide; ++k) {
                slots[k] = 0x1000 * (k + 1) + trial;
                words[k] = k >= row.received  ? 0x7a7a0000 + k
                           : k >= first_length ? (trial == 0 ? 0 : 200)
                                               : reinterpret_cast<Word>(&slots[k]);
            }
            const int host_ifail = trial == 0 ? 0 : 12345;
            // IFAIL is a four-byte integer, so only the first half of its eight-byte slot is
            // overwritten.
            if (row.ifail) std::memcpy(&slots[row.ifail - 1], &host_ifail, sizeof host_ifail);
            // The copy is taken after IFAIL is planted, so it holds exactly what the host left
            // before the call.
            Word before[wide];
            std::copy(slots, slots + wide, before);

            // Codes run from 3 to 7, which differ from the host's 0 and 12345, from the preset -1
            // and from the slot values, so a reply cannot be mistaken for something already there.
            // Five codes against six bit patterns pair up differently for 30 cases.
            const int module_code = 3 + case_number % 5;
            const std::uint64_t bits = result_patterns[case_number % std::size(result_patterns)];
            log_.script(row.module.c_str(), module_code, bits);
            const double result = call_wide(library_->find(row.routine.c_str()), words);
            // The log is read before it is cleared, and clearing it here lets the next case expect
            // exactly one call.
            const auto calls = log_.calls();
            log_.clear();

            // A fatal check, because calls[0] does not exist when nothing was logged.
            ASSERT_EQ(calls.size(), 1u);
            const test::LoggedCall& call = calls[0];
            EXPECT_EQ(call.routine, row.module);
            const int leading = row.text.empty() ? 0 : 1;
            const int trailing = row.fixed + (row.text.empty() ? 0 : 1);
            // With 3 received words and 2 fixed lengths the module gets 5 words. With a text and 3
            // received words it also gets 5: the text, the three, and the text's length. Junk
            // passed on would make the count too large.
            ASSERT_EQ(call.words.size(), static_cast<size_t>(leading + row.received + trailing));
            for (int k = 0; k < row.received; ++k)
                EXPECT_EQ(call.words[leading + k], words[k]) << "argument " << k + 1;
            // No leading word is added to the index, since a row with fixed lengths has no text.
            for (int k = 0; k < row.fixed; ++k)
                EXPECT_EQ(call.words[row.received + k], 1) << "fixed length " << k + 1;
            if (!row.text.empty()) {
                // The comparison takes its size from the row and needs no terminating null. The
                // address is followed after the routine has returned, so the text must outlive the
                // call.
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(call.words[0]), row.text.size()),
                          row.text);
                EXPECT_EQ(call.words.back(), static_cast<Word>(row.text.size()));
            }

            if (row.ifail) {
                EXPECT_TRUE(call.has_ifail);
                // The host left 0 or 12345, so -1 can only be the routine's preset. The address
                // check above means that it was written into the host's own variable.
                EXPECT_EQ(call.ifail_on_entry, -1);
                int seen = 0;
                std::memcpy(&seen, &slots[row.ifail - 1], sizeof seen);
                EXPECT_EQ(seen, module_code) << "the host sees the module's code";
                for (int k = 0; k < wide; ++k) {
                    if (k == row.ifail - 1) continue;
                    EXPECT_EQ(slots[k], before[k]) << "slot " << k + 1;
                }
            } else {
                // No preset: the module finds what the host left, and nothing but the
                // module's own reply changes.
                int changed = 0;
                for (int k = 0; k < wide; ++k) changed += slots[k] != before[k];
                // A module that takes an IFAIL changes one slot by its reply. Since no slot
                // started with a code from 3 to 7, that reply always shows as a change.
                EXPECT_EQ(changed, call.has_ifail ? 1 : 0);
                if (call.has_ifail) {
                    // Slots start at 0x1000 here, so a preset of -1 would match none of them and
                    // fail the check.
                    const bool host_value = std::any_of(before, before + wide, [&](Word v) {
                        return static_cast<int>(v) == call.ifail_on_entry;
                    });
                    EXPECT_TRUE(host_value) << "value on entry " << call.ifail_on_entry;
                }
            }
            if (row.real) {
                // Bits are compared because a NaN is unequal to itself, while -0.0 equals 0.0.
                EXPECT_EQ(std::bit_cast<std::uint64_t>(result), bits);
            }
        }
    }
}

TEST_F(PassThrough, LowerTailDeviateIsG01FAFWithLowerTail) {
    auto* g01cef = library_->routine<double(const double*, int*)>("G01CEF$");
    auto* g01faf = library_->routine<double(const char*, const double*, int*, Word)>("G01FAF$");
    // The last two have no finite deviate, 1.5 being no probability at all, and the two routines
    // must still agree in result and code.
    for (double p : {0.975, 0.5, 1e-10, 0.999999, 1.5, 0.0}) {
        int ifail_cef = 0, ifail_faf = 0;
        const double cef = g01cef(&p, &ifail_cef);
        // The final 10 is the length of "Lower-tail", passed by value after the other arguments.
        const double faf = g01faf("Lower-tail", &p, &ifail_faf, 10);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(cef), std::bit_cast<std::uint64_t>(faf)) << p;
        EXPECT_EQ(ifail_cef, ifail_faf) << p;
    }
}

// The stand-in's normal distribution against reference values (scipy.stats.norm).
TEST_F(PassThrough, NormalDistributionMatchesTheReferenceValues) {
    auto* s15abf = library_->routine<double(const double*, int*)>("S15ABF$");
    auto* g01eaf = library_->routine<double(const char*, const double*, int*, Word)>("G01EAF$");
    auto* g01cef = library_->routine<double(const double*, int*)>("G01CEF$");
    const double x = 1.96;
    int ifail = 0;
    EXPECT_NEAR(s15abf(&x, &ifail), 0.9750021048517795, 4e-16);
    EXPECT_EQ(ifail, 0);
    EXPECT_NEAR(g01eaf("U", &x, &ifail, 1), 0.024997895148220435, 1e-17);
    EXPECT_NEAR(g01eaf("S", &x, &ifail, 1), 0.04999579029644087, 1e-17);
    const double p = 0.975, tiny = 1e-10;
    EXPECT_NEAR(g01cef(&p, &ifail), 1.959963984540054, 4e-15);
    EXPECT_NEAR(g01cef(&tiny, &ifail), -6.361340902404056, 1e-14);
    // A tail the module does not know is the module's failure, reported as it left it.
    g01eaf("Q", &x, &ifail, 1);
    EXPECT_EQ(ifail, 1);
}

TEST_F(PassThrough, MachineConstantsAreThoseOfDoublePrecision) {
    auto* x02ajf = library_->routine<double()>("X02AJF$");
    auto* x02alf = library_->routine<double()>("X02ALF$");
    auto* x02amf = library_->routine<double()>("X02AMF$");
    EXPECT_EQ(x02ajf(), std::ldexp(1.0, -53));
    EXPECT_EQ(x02alf(), std::numeric_limits<double>::max());
    EXPECT_EQ(x02amf(), std::numeric_limits<double>::min());
}

}  // namespace
