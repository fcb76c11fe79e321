// A host process and the trace of VLXNUM_TRACE, which the library reads once, at load.
//   trace_check calls FILE     a fixed set of calls, their results on standard output; with
//                              the variable naming FILE, FILE must hold one line per call
//                              with the IFAIL that the call returned and its sizes, and
//                              without it, FILE must not exist
//   trace_check threads FILE   calls from several threads at once: every line whole
//   trace_check writer FILE    the same calls, without looking at the trace
//   trace_check shared FILE P  the trace of P writer processes run at once: every line
//                              whole and none lost
// Results are printed bit for bit, so that the runs with the trace on, off and pointing at
// a file that cannot be written can be compared (tests/frame/trace_check.sh).
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host_library.h"

namespace {

using Word = std::int64_t;

int failures = 0;
void check(bool ok, const std::string& what) {
    if (!ok) {
        std::printf("FAILED: %s\n", what.c_str());
        ++failures;
    }
}

std::string bits(double value) {
    std::uint64_t word;
    std::memcpy(&word, &value, sizeof word);
    char text[32];
    std::snprintf(text, sizeof text, "%016" PRIx64, word);
    return text;
}

// What one call should leave in the trace: its name, the IFAIL it returned (or none) and
// its sizes in the order of the line.
struct Expected {
    std::string name;
    bool has_ifail;
    int ifail;
    std::vector<std::pair<std::string, long long>> sizes;
};

// One trace line: the routine name and its fields, in order.
struct Line {
    std::string name;
    std::vector<std::pair<std::string, std::string>> fields;
    const std::string* field(const std::string& key) const {
        for (const auto& [k, v] : fields)
            if (k == key) return &v;
        return nullptr;
    }
};

bool all_digits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("-0123456789") == std::string::npos;
}

bool parse(const std::string& text, Line& line) {
    std::istringstream in(text);
    if (!(in >> line.name)) return false;
    for (std::string field; in >> field;) {
        const auto equals = field.find('=');
        if (equals == std::string::npos || !all_digits(field.substr(equals + 1))) return false;
        line.fields.emplace_back(field.substr(0, equals), field.substr(equals + 1));
    }
    return line.field("thread") && line.field("time_ns") && line.fields[0].first == "thread";
}

std::vector<std::string> lines_of(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(all.substr(start, end - start));
    if (start != all.size()) lines.push_back(all.substr(start) + " (no newline)");
    return lines;
}

bool file_exists(const std::string& file) { return static_cast<bool>(std::ifstream(file)); }

bool tracing(const std::string& file) {
    const char* variable = std::getenv("VLXNUM_TRACE");
    return variable != nullptr && file == variable;
}

using RealOfReal = double(const double*, int*);

// Calls that reach every kind of entry: pass-through and done here; real, integer and no
// result; a received length, fixed lengths, sizes; successes and failures.
std::vector<Expected> make_calls(const host::Library& library) {
    std::vector<Expected> expected;
    int ifail = 0;

    const double half = 0.5;
    ifail = 99;
    const double p = library.routine<RealOfReal>("S15ABF$")(&half, &ifail);
    std::printf("S15ABF$ %s %d\n", bits(p).c_str(), ifail);
    expected.push_back({"S15ABF$", true, ifail, {}});

    // A received length: the tail code "L" of length 1, then the same text with length 0,
    // which the module refuses.
    using TailFunction = double(const char*, const double*, int*, long long);
    const double one = 1.0;
    for (long long length : {1LL, 0LL}) {
        ifail = 0;
        const double tail = library.routine<TailFunction>("G01EAF$")("L", &one, &ifail, length);
        std::printf("G01EAF$ %s %d\n", bits(tail).c_str(), ifail);
        expected.push_back({"G01EAF$", true, ifail, {}});
    }
    check(ifail != 0, "G01EAF$ with a length of 0 fails");

    const double epsilon = library.routine<double()>("X02AJF$")();
    std::printf("X02AJF$ %s\n", bits(epsilon).c_str());
    expected.push_back({"X02AJF$", false, 0, {}});

    const int n = 5;
    const double d = 0.3;
    const double pks = library.routine<double(const int*, const double*)>("PKS2")(&n, &d);
    std::printf("PKS2 %s\n", bits(pks).c_str());
    expected.push_back({"PKS2", false, 0, {{"n", 5}}});

    const int seed = 1234, low = 1, high = 6;
    library.routine<void(const int*)>("G05CBF$")(&seed);
    expected.push_back({"G05CBF$", false, 0, {}});
    const int die = library.routine<int(const int*, const int*)>("G05DYF$")(&low, &high);
    std::printf("G05DYF$ %d\n", die);
    expected.push_back({"G05DYF$", false, 0, {}});
    check(1 <= die && die <= 6, "G05DYF$ returns its integer result");

    // The worked 2 x 2 LU: determinant 2 = 0.5 * 2^2, a leading dimension above the order.
    const int order = 2, lda = 3;
    const double tol = 1e-12;
    double a[6] = {1, 3, 0, 2, 4, 0};
    double dmant = 0, piv[2] = {};
    int iexp = 0;
    ifail = 99;
    library.routine<void(const int*, const double*, double*, const int*, double*, int*, double*,
                         int*)>("F03AFF$")(&order, &tol, a, &lda, &dmant, &iexp, piv, &ifail);
    std::printf("F03AFF$ %s %d %d\n", bits(dmant).c_str(), iexp, ifail);
    expected.push_back({"F03AFF$", true, ifail, {{"n", 2}, {"lda", 3}}});

    // Too few observations for the Shapiro-Wilk test: a failure of a routine done here.
    const double x[2] = {1.0, 2.0};
    const int two = 2, calca = 1;
    double coefficients[2] = {}, w = 0, pw = 0;
    ifail = 0;
    library.routine<void(const double*, const int*, const int*, double*, double*, double*,
                         int*)>("G01DDF$")(x, &two, &calca, coefficients, &w, &pw, &ifail);
    std::printf("G01DDF$ %d\n", ifail);
    check(ifail != 0, "G01DDF$ with two observations fails");
    expected.push_back({"G01DDF$", true, ifail, {{"n", 2}}});

    // Bray-Curtis distances, done here: three texts whose lengths are not read.
    using Distances = void(const char*, const char*, const char*, const int*, const int*,
                           const double*, const int*, const int*, double*, double*, int*,
                           long long, long long, long long);
    const int observations = 3, variables = 2, ldx = 4, include[2] = {1, 1};
    const double data[8] = {1, 2, 3, 0, 4, 5, 6, 0};
    double scale[2] = {1, 1}, distances[3] = {};
    ifail = 99;
    library.routine<Distances>("G03EAF$")("I", "B", "U", &observations, &variables, data, &ldx,
                                          include, scale, distances, &ifail, 1, 1, 1);
    std::printf("G03EAF$ %s %s %s %d\n", bits(distances[0]).c_str(), bits(distances[1]).c_str(),
                bits(distances[2]).c_str(), ifail);
    expected.push_back({"G03EAF$", true, ifail, {{"n", 3}, {"m", 2}, {"ldx", 4}}});

    // A pass-through routine with sizes; the stand-in only records it.
    Word slots[11] = {};
    int g02_n = 7, g02_m = 3, g02_ldx = 8, g02_ldssp = 3, g02_ldr = 4, g02_ifail = 5;
    Word words[11];
    for (int k = 0; k < 11; ++k) words[k] = reinterpret_cast<Word>(&slots[k]);
    words[0] = reinterpret_cast<Word>(&g02_n);
    words[1] = reinterpret_cast<Word>(&g02_m);
    words[3] = reinterpret_cast<Word>(&g02_ldx);
    words[7] = reinterpret_cast<Word>(&g02_ldssp);
    words[9] = reinterpret_cast<Word>(&g02_ldr);
    words[10] = reinterpret_cast<Word>(&g02_ifail);
    library.routine<void(Word, Word, Word, Word, Word, Word, Word, Word, Word, Word, Word)>(
        "G02BAF$")(words[0], words[1], words[2], words[3], words[4], words[5], words[6],
                   words[7], words[8], words[9], words[10]);
    std::printf("G02BAF$ %d\n", g02_ifail);
    expected.push_back({"G02BAF$", true, g02_ifail,
                        {{"n", 7}, {"m", 3}, {"ldx", 8}, {"ldssp", 3}, {"ldr", 4}}});
    return expected;
}

void check_trace(const std::string& file, const std::vector<Expected>& expected) {
    const auto lines = lines_of(file);
    check(lines.size() == expected.size(), "one line per call: " + std::to_string(lines.size()) +
                                               " lines for " + std::to_string(expected.size()) +
                                               " calls");
    std::string thread;
    for (size_t k = 0; k < lines.size() && k < expected.size(); ++k) {
        const Expected& e = expected[k];
        Line line;
        const std::string where = "line " + std::to_string(k + 1) + " \"" + lines[k] + "\"";
        if (!parse(lines[k], line)) {
            check(false, where + " has the form NAME thread=T ... time_ns=N");
            continue;
        }
        check(line.name == e.name, where + " names " + e.name);
        if (k == 0) thread = *line.field("thread");
        check(*line.field("thread") == thread, where + " is of the same thread");
        const std::string* ifail = line.field("ifail");
        if (e.has_ifail)
            check(ifail && *ifail == std::to_string(e.ifail),
                  where + " gives IFAIL " + std::to_string(e.ifail));
        else
            check(!ifail, where + " gives no IFAIL");
        // The fields after time_ns are the sizes, in the order of the tables.
        std::vector<std::pair<std::string, long long>> sizes;
        bool after_time = false;
        for (const auto& [key, value] : line.fields) {
            if (after_time) sizes.emplace_back(key, std::stoll(value));
            after_time = after_time || key == "time_ns";
        }
        check(sizes == e.sizes, where + " gives the sizes passed");
    }
}

int run_calls(const std::string& file) {
    host::Library library(host::library_file);
    const auto expected = make_calls(library);
    if (tracing(file))
        check_trace(file, expected);
    else if (std::getenv("VLXNUM_TRACE") == nullptr)
        check(!file_exists(file), "no trace file without VLXNUM_TRACE: " + file);
    return failures;
}

constexpr int writer_threads = 8, calls_per_thread = 400;
// A host process's lines: its first call alone, then two calls a loop in every thread.
constexpr int lines_per_process = 2 * writer_threads * calls_per_thread + 1;

// The calls of one host process from several threads; its lines go to the trace.
void make_threaded_calls() {
    // The stand-in's call log is one list for the process: off, as with the real module.
    host::Library module(host::module_file);
    module.routine<void(int)>("standin_log_enable")(0);
    host::Library library(host::library_file);
    auto* normal = library.routine<RealOfReal>("S15ABF$");
    auto* pks2 = library.routine<double(const int*, const double*)>("PKS2");
    // The first call of the process prepares the message file, which must not race with
    // another first call; the host's first call is made alone too.
    const double zero = 0;
    int first_ifail = 0;
    normal(&zero, &first_ifail);
    constexpr int threads = writer_threads, calls = calls_per_thread;
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t)
        running.emplace_back([=] {
            for (int k = 0; k < calls; ++k) {
                const double x = k * 0.01;
                int ifail = 0;
                normal(&x, &ifail);
                const int n = 1 + k % 300;
                pks2(&n, &x);
            }
        });
    for (auto& thread : running) thread.join();
}

// The trace of processes host processes that each made the threaded calls: every line
// whole, none lost, each thread's lines all there.
int check_threaded_trace(const std::string& file, int processes) {
    constexpr int threads = writer_threads, calls = calls_per_thread;
    const auto lines = lines_of(file);
    check(lines.size() == static_cast<size_t>(processes) * lines_per_process,
          std::to_string(lines.size()) + " lines for " +
              std::to_string(processes * lines_per_process) + " calls");
    std::map<std::string, int> per_thread;
    int malformed = 0;
    for (const auto& text : lines) {
        Line line;
        const bool whole =
            parse(text, line) &&
            ((line.name == "S15ABF$" && line.fields.size() == 3 && line.fields[1].first == "ifail") ||
             (line.name == "PKS2" && line.fields.size() == 3 && line.fields[2].first == "n"));
        if (!whole) {
            if (++malformed <= 5) check(false, "a whole line: \"" + text + "\"");
            continue;
        }
        ++per_thread[*line.field("thread")];
    }
    check(malformed == 0, std::to_string(malformed) + " lines not whole");
    // Thread ids of different processes may coincide (Linux numbers threads system-wide,
    // Windows too, but a test cannot rule out reuse), so only one process is counted.
    if (processes == 1)
        check(per_thread.size() == static_cast<size_t>(threads) + 1, "one thread id per thread");
    for (const auto& [thread, count] : per_thread)
        if (processes == 1)
            check(count == 2 * calls || count == 1,
                  "thread " + thread + " has " + std::to_string(count) + " lines");
    return failures;
}

int run_threads(const std::string& file) {
    check(tracing(file), "VLXNUM_TRACE names " + file);
    make_threaded_calls();
    return check_threaded_trace(file, 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: trace_check calls|threads|writer FILE | shared FILE PROCESSES\n");
        return 2;
    }
    const std::string mode = argv[1], file = argv[2];
    int failed = 0;
    if (mode == "threads") {
        failed = run_threads(file);
    } else if (mode == "writer") {
        make_threaded_calls();
    } else if (mode == "shared" && argc == 4) {
        failed = check_threaded_trace(file, std::atoi(argv[3]));
    } else {
        failed = run_calls(file);
    }
    std::printf("%s\n", failed ? "FAILED" : "ok");
    return failed ? 1 : 0;
}
