// One host source, built for Linux and for Windows: it loads the library by name as the
// host does, runs every row of the case table (same_bits_cases.txt, carried inside the
// program) and writes what each call left as hex bit patterns, one line a result:
//     row <TAB> field <TAB> hex words
// Two builds that compute alike write the same lines. The inputs are made with integer
// and +, -, *, / arithmetic only, so that both programs hand the library the same bits;
// their parsed values are written too, as the field "in".
#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host_library.h"

#include "anova/anova.h"
#include "density/kernel_density.h"
#include "density/real_fourier.h"
#include "distance/distance_matrix.h"
#include "goodness_of_fit/distribution_function.h"
#include "goodness_of_fit/kolmogorov.h"
#include "goodness_of_fit/one_sample_test.h"
#include "linalg/eigen_adapters.h"
#include "linalg/factorizations.h"
#include "linalg/matrix_utilities.h"
#include "normality/shapiro_wilk_routines.h"
#include "random/legacy_random.h"
#include "roots_ode/ode_dispatcher.h"
#include "roots_ode/root_finder.h"

// Has to end in a null character, since main builds its string stream from the bare pointer.
extern const char same_bits_cases_text[];

namespace {

using Length = std::int64_t;
using vlx::word_of;

// The library is loaded at the first use and stays loaded until the program ends, so a seed set by
// one call and the draws that follow it reach the same loaded copy.
const host::Library& library() {
    static const host::Library loaded(host::library_file);
    return loaded;
}

// The routine exported under name, typed as the library declares it.
template <auto& declared>
auto* routine(const char* name) {
    // The declaration serves only for its type; the address comes from the loaded library by name.
    // decltype of a reference parameter is itself a reference, which must be removed to leave the
    // function type. A $ in an exported name stands as _ in the declaration: CDFVAL$ is
    // vlx_CDFVAL_.
    return library().routine<std::remove_reference_t<decltype(declared)>>(name);
}

// --- Output ------------------------------------------------------------------------------

struct Output {
    // The routine's name and arguments joined by single spaces; it starts each line printed for
    // the row, so a difference between two outputs leads straight back to the case.
    std::string row;
    // Prints the bits and not a decimal form, so that -0.0 and 0.0, or two different NaNs, show as
    // different. 1.0 comes out as 3ff0000000000000. An empty vector still gives its line, with
    // nothing after the last tab.
    void field(const char* name, const std::vector<double>& values) const {
        std::printf("%s\t%s\t", row.c_str(), name);
        for (std::size_t i = 0; i < values.size(); ++i)
            std::printf("%s%016llx", i ? " " : "",
                        static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(values[i])));
        std::printf("\n");
    }
    // The vector is spelled out because a bare {value} would match this overload again and call it
    // without end.
    void field(const char* name, double value) const { field(name, std::vector<double>{value}); }
    // Negative numbers appear in two's complement, eight digits each. The starting mark -7 that
    // the runners put in their outputs reads fffffff9 here and c01c000000000000 as a real, so an
    // output that a routine left alone is easy to spot.
    void integers(const char* name, const std::vector<int>& values) const {
        std::printf("%s\t%s\t", row.c_str(), name);
        for (std::size_t i = 0; i < values.size(); ++i)
            std::printf("%s%08x", i ? " " : "", static_cast<unsigned>(values[i]));
        std::printf("\n");
    }
};

// --- Inputs ------------------------------------------------------------------------------

// A 64-bit linear congruential generator: the same integers everywhere, and reals from
// their top 52 bits and a half, exact and never 0 or 1.
struct Stream {
    std::uint64_t state;
    // Unsigned arithmetic wraps modulo 2^64 by the language's rules, so this product and the step
    // in uniform give the same state on both platforms. Seed 0 is usable too: its state is 1.
    explicit Stream(std::uint64_t seed) : state(seed * 0x9e3779b97f4a7c15ULL + 1) {}
    double uniform() {  // in (0, 1)
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift leaves an integer k below 2^52, and k + 0.5 needs at most 53 bits, so a double
        // holds it without rounding. The results run from 2^-53 to 1 - 2^-53.
        return (double(state >> 12) + 0.5) * 0x1p-52;
    }
};

// A sample "kind:n[:seed]": its kind says the shape of its values.
//   uniform   on (0, 1)                 normal    sum of four uniforms less 2 (bell-shaped)
//   positive  0.05 + 3 u                spread    u^4 (values near 0 and a long tail)
//   counts    whole numbers 0 to 20     heavy     (u - 1/2) / (u (1 - u)) (both tails long)
std::vector<double> sample(const std::string& description) {
    // The defaults hold when a part is left out: "normal:50" uses seed 1, and a kind without a
    // count gives an empty sample.
    std::string kind = description, count = "0", seed = "1";
    // Cuts from the left. "normal:50:3" first becomes kind "normal" and count "50:3"; the second
    // cut then leaves count "50" and seed "3".
    if (auto colon = kind.find(':'); colon != std::string::npos) {
        count = kind.substr(colon + 1);
        kind.resize(colon);
        if (auto second = count.find(':'); second != std::string::npos) {
            seed = count.substr(second + 1);
            count.resize(second);
        }
    }
    const int n = std::stoi(count);
    // The length enters the seed, so a longer sample is not simply a shorter one with values
    // added. "normal:50" starts its stream from 1 + 50000150 = 50000151.
    Stream s(std::stoull(seed) + 1000003ULL * static_cast<unsigned>(n));
    std::vector<double> x(n);
    for (double& v : x) {
        // One draw for each value, whatever the kind; "normal" takes three more, so its values use
        // up the stream four at a time.
        const double u = s.uniform();
        if (kind == "uniform") v = u;
        else if (kind == "normal") v = u + s.uniform() + s.uniform() + s.uniform() - 2.0;
        else if (kind == "positive") v = 0.05 + 3.0 * u;
        else if (kind == "spread") v = u * u * u * u;
        else if (kind == "counts") v = double(int(21.0 * u));
        else if (kind == "heavy") v = (u - 0.5) / (u * (1.0 - u));
        else {
            std::fprintf(stderr, "unknown sample kind in %s\n", description.c_str());
            // Exit code 2 is also what main returns for a row it cannot use, so a mistyped case
            // table stops the run with one and the same status.
            std::exit(2);
        }
    }
    return x;
}

// A matrix "kind:n[:seed]", column by column: general (entries in (-1, 1), diagonal
// raised by 3), spd (symmetric positive definite: diagonal n + 1, off it 1/(1 + i + j + seed)),
// hilbert (1/(i + j + 1), badly conditioned), rotation (a block of quarter turns: complex
// eigenvalues).
std::vector<double> matrix(const std::string& description, int& order) {
    const std::size_t colon = description.find(':'), second = description.find(':', colon + 1);
    const std::string kind = description.substr(0, colon);
    // Without a second colon, second is npos and the length computed here is huge; substr then
    // stops at the end of the text, which is what is wanted.
    order = std::stoi(description.substr(colon + 1, second - colon - 1));
    const int seed = second == std::string::npos ? 1 : std::stoi(description.substr(second + 1));
    const int n = order;
    std::vector<double> a(std::size_t(n) * n, 0.0);
    // Only the "general" kind draws from this stream. For "spd" the seed enters the formula of the
    // entries, and the other two kinds do not use it.
    Stream s(seed);
    // The columns form the outer loop, which fixes the order of the draws as well as the storage:
    // entry (i, j) lies at i + j * n, the layout Fortran routines expect.
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            double& v = a[i + std::size_t(j) * n];
            // The diagonal entries end up between 2 and 4, while the others stay between -1 and 1.
            if (kind == "general") v = 2.0 * s.uniform() - 1.0 + (i == j ? 3.0 : 0.0);
            else if (kind == "spd") v = i == j ? n + 1.0 : 1.0 / (1 + i + j + seed);
            else if (kind == "hilbert") v = 1.0 / (i + j + 1);
            else if (kind == "rotation") v = (i / 2 == j / 2) ? (i == j ? 0.5 : (i < j ? -2.0 : 2.0)) : 0.125 / (1 + i + j);
            else {
                std::fprintf(stderr, "unknown matrix kind in %s\n", description.c_str());
                std::exit(2);
            }
        }
    return a;
}

double number(const std::string& text) {
    double value = 0;
    // from_chars ignores the locale, so a decimal point is read alike on both systems. The whole
    // text has to be used up: "1.5x" stops the program, and so does a leading plus sign.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        std::fprintf(stderr, "not a number: %s\n", text.c_str());
        std::exit(2);
    }
    return value;
}
int integer(const std::string& text) { return std::stoi(text); }

// The real at args[first], or COUNT reals evenly from args[first] to args[first + 1]
// when args[first + 2] holds COUNT.
std::vector<double> points(const std::vector<std::string>& args, std::size_t first) {
    const double from = number(args[first]);
    // The argument counts in the table see to it that either this single value or all three of
    // first, last and COUNT are present: PKS2 accepts 2 or 4 arguments and calls with first = 1.
    if (args.size() == first + 1) return {from};
    const double to = number(args[first + 1]);
    const int count = integer(args[first + 2]);
    std::vector<double> x(count);
    // A count of 1 is kept apart because it would divide 0 by 0. From 0 to 1 with COUNT 5 the
    // points are 0, 0.25, 0.5, 0.75 and 1.
    for (int i = 0; i < count; ++i) x[i] = count == 1 ? from : from + (to - from) * i / (count - 1);
    return x;
}

// --- The routines ------------------------------------------------------------------------

using Args = std::vector<std::string>;
using Runner = std::function<void(const Args&, const Output&)>;
struct Routine {
    // The numbers of words allowed after the routine's name. The runners index their arguments
    // without checking, so main compares the count with this list before it calls run.
    std::vector<int> argument_counts;
    Runner run;
};

// Host functions of the root finder and the integrator: arithmetic only.
double cubic(double* x) { return (*x * *x - 2.0) * *x - 5.0; }          // root 2.0945514815...
// Has a pole at 0, so a bracket for its root should lie on one side of 0.
double reciprocal(double* x) { return 1.0 / *x - 3.0; }                 // root 1/3
// The root is 0.7, where the slope is only 1e-12. At t = 0.001 both terms are 1e-15, and nearer to
// the root the linear one dominates, so the values are tiny over a wide stretch around it.
double flat_then_steep(double* x) { const double t = *x - 0.7; return t * t * t * t * t + 1e-12 * t; }
// y'' = -y written as a pair; from y = (0, 1) at x = 0 the exact solution is (sin x, cos x).
void oscillator(double*, double* y, double* f) {
    f[0] = y[1];
    f[1] = -y[0];
}
// The two rates of decay, 1000 and 1, lie far apart, which makes the system stiff. From y = (0, 1)
// the second component is exp(-x), and the first soon follows it at about 1/999 of its size.
void stiff_pair(double*, double* y, double* f) {
    f[0] = -1000.0 * y[0] + y[1];
    f[1] = -y[1];
}
// Moves the output point on by 0.25 at each call, whatever the solution is.
void next_output(double* xsol, double*) { *xsol += 0.25; }

// The runners for random numbers call this before anything else, so that a row's draws depend on
// its own seed and not on the rows that ran before it.
void seed_generator(const std::string& seed) {
    const int value = integer(seed);
    routine<vlx_G05CBF_>("G05CBF$")(&value);
}

std::map<std::string, Routine> routines() {
    // The keys are the exported names, exactly as they stand first in a row. The runners outlive
    // this function, so those that need a local variable capture it by value.
    std::map<std::string, Routine> table;

    // Kolmogorov-Smirnov distribution and the one-sample test.
    // One point, or COUNT points evenly from the first D to the last.
    table["PKS2"] = {{2, 4}, [](const Args& a, const Output& out) {
        const int n = integer(a[0]);
        const std::vector<double> d = points(a, 1);
        std::vector<double> p;
        for (double v : d) p.push_back(routine<vlx_PKS2>("PKS2")(&n, &v));
        // The points are printed as well as the results: if the two programs differ, this line
        // tells whether the inputs already did.
        out.field("in", d);
        out.field("P", p);
    }};
    table["PROBKS"] = {{2, 4}, [](const Args& a, const Output& out) {
        const int n = integer(a[0]);
        const std::vector<double> d = points(a, 1);
        std::vector<double> results;
        for (double v : d) {
            // Set afresh for each point, so an output that is not written shows the mark and not
            // the value of the point before.
            double crit1 = -7, crit5 = -7, p = -7;
            routine<vlx_PROBKS>("PROBKS")(&n, &v, &crit1, &crit5, &p);
            // Three numbers for each point, one point after the other: result i of CRIT1 is at
            // position 3 * i.
            results.insert(results.end(), {crit1, crit5, p});
        }
        out.field("in", d);
        out.field("CRIT1 CRIT5 P", results);
    }};
    table["CDFVAL$"] = {{4, 6}, [](const Args& a, const Output& out) {
        const int code = integer(a[0]);
        const double par[2] = {number(a[1]), number(a[2])};
        // X begins at the fourth argument, after the code and the two parameters, so four
        // arguments mean one X and six mean a range.
        const std::vector<double> x = points(a, 3);
        std::vector<double> f;
        for (double v : x) f.push_back(routine<vlx_CDFVAL_>("CDFVAL$")(&code, par, &v));
        out.field("in", {par[0], par[1]});
        out.field("in X", x);
        out.field("F", f);
    }};
    // DCODE PMODE PAR(1) PAR(2) TTYPE sample
    table["G08CBF$"] = {{6}, [](const Args& a, const Output& out) {
        const std::vector<double> x = sample(a[5]);
        const int n = int(x.size()), ttype = integer(a[4]);
        double par[2] = {number(a[2]), number(a[3])}, dstat = -7, zstat = -7, pval = -7;
        std::vector<double> xsort(x.size());
        int ifail = -7;
        // The two lengths at the end belong to the character arguments, in the order in which
        // those appear: first the text of a[0], then that of a[1]. They go by value as 64-bit
        // integers, the way a Fortran compiler passes hidden lengths.
        routine<vlx_G08CBF_>("G08CBF$")(&n, x.data(), a[0].c_str(), par, a[1].c_str(), &ttype,
                                         &dstat, &zstat, &pval, xsort.data(), &ifail,
                                         Length(a[0].size()), Length(a[1].size()));
        out.field("in", x);
        // PAR is printed after the call, from the array the routine was given, so any change it
        // made there shows.
        out.field("PAR DSTAT ZSTAT PVAL", {par[0], par[1], dstat, zstat, pval});
        out.field("XSORT", xsort);
        out.integers("IFAIL", {ifail});
    }};

    // Shapiro-Wilk: the sample sorted here, coefficients computed.
    table["G01DDF$"] = {{1}, [](const Args& a, const Output& out) {
        std::vector<double> x = sample(a[0]);
        std::sort(x.begin(), x.end());
        const int n = int(x.size()), calca = 1;
        // One element more than half the sample: 6 for n = 10. Elements that the routine does not
        // fill come out as the mark.
        std::vector<double> coefficients(n / 2 + 1, -7.0);
        double w = -7, pw = -7;
        int ifail = -7;
        routine<vlx_G01DDF_>("G01DDF$")(x.data(), &n, &calca, coefficients.data(), &w, &pw, &ifail);
        out.field("in", x);
        out.field("A", coefficients);
        out.field("W PW", {w, pw});
        out.integers("IFAIL", {ifail});
    }};

    // Transforms: the sample is the sequence; APS97_2 takes its halves as real and
    // imaginary parts.
    table["APS97"] = {{1}, [](const Args& a, const Output& out) {
        // Not const, because the transform works in place: the array printed afterwards is the one
        // passed in.
        std::vector<double> x = sample(a[0]);
        const int n = int(x.size());
        routine<vlx_APS97>("APS97")(x.data(), &n);
        out.field("X", x);
    }};
    table["APS97_1"] = {{1}, [](const Args& a, const Output& out) {
        std::vector<double> x = sample(a[0]);
        const int n = int(x.size());
        routine<vlx_APS97_1>("APS97_1")(x.data(), &n);
        out.field("X", x);
    }};
    table["APS97_2"] = {{2}, [](const Args& a, const Output& out) {
        const std::vector<double> x = sample(a[0]);
        // Integer division: a sample of 16 gives two halves of 8, and with an odd count the last
        // value is left out.
        const int n = int(x.size()) / 2, dirn = integer(a[1]);
        std::vector<double> re(x.begin(), x.begin() + n), im(x.begin() + n, x.begin() + 2 * n);
        routine<vlx_APS97_2>("APS97_2")(re.data(), im.data(), &n, &dirn);
        out.field("XRE", re);
        out.field("XIM", im);
    }};

    // Kernel density: sample WIDTH GLO GHI NGRID.
    table["APS176"] = {{5}, [](const Args& a, const Output& out) {
        const std::vector<double> x = sample(a[0]);
        // The reuse flag is 0 and both arrays are made anew for each row, so no transform is
        // carried over from an earlier one.
        const int n = int(x.size()), ngrid = integer(a[4]), ireuse = 0;
        const double width = number(a[1]), glo = number(a[2]), ghi = number(a[3]);
        std::vector<double> ftran(ngrid, -7.0), dens(ngrid, -7.0);
        int fault = -7;
        routine<vlx_APS176>("APS176")(x.data(), &n, &glo, &ghi, &width, ftran.data(), dens.data(),
                                      &ngrid, &ireuse, &fault);
        out.field("in", {width, glo, ghi});
        out.field("FTRAN", ftran);
        out.field("DENS", dens);
        out.integers("KFAULT", {fault});
    }};
    for (const char* name : {"G10BAF$_OLD", "G10BAF$"}) {
        // Compares the text, since name is only a pointer. The answer is captured by value,
        // because the loop variable is gone by the time the runner is called.
        const bool older = std::strcmp(name, "G10BAF$_OLD") == 0;
        table[name] = {{5}, [older](const Args& a, const Output& out) {
            const std::vector<double> x = sample(a[0]);
            const int n = int(x.size()), ngrid = integer(a[4]), reuse = 0;
            const double width = number(a[1]), glo = number(a[2]), ghi = number(a[3]);
            std::vector<double> dens(ngrid, -7.0), tgrid(ngrid, -7.0), ftran(ngrid, -7.0);
            int ifail = -7;
            // Both choices must have the same pointer type for this expression to compile, so a
            // change to only one of the two declarations is noticed here.
            auto* estimate = older ? routine<vlx_G10BAF__OLD>("G10BAF$_OLD") : routine<vlx_G10BAF_>("G10BAF$");
            // The order differs from APS176: N comes before X, and WIDTH before GLO and GHI. All
            // three reals are passed by address, so the compiler would not notice a swap.
            estimate(&n, x.data(), &width, &glo, &ghi, &ngrid, dens.data(), tgrid.data(), &reuse,
                     ftran.data(), &ifail);
            out.field("in", {width, glo, ghi});
            out.field("DENS", dens);
            out.field("TGRID", tgrid);
            out.field("FTRAN", ftran);
            out.integers("IFAIL", {ifail});
        }};
    }

    // Random numbers: seed, then draws. Real draws of one or two real parameters.
    using OfOne = double(const double*);
    using OfTwo = double(const double*, const double*);
    for (const char* name : {"G05CAF$", "G05DBF$"})
        table[name] = {{3}, [name](const Args& a, const Output& out) {
            seed_generator(a[0]);
            // The name is known only at run time, so the routine template, which needs its
            // declaration at compile time, cannot serve. The type is written by hand and has to
            // match each name in the list.
            auto* draw = library().routine<OfOne>(name);
            const double parameter = number(a[1]);
            std::vector<double> x(integer(a[2]));
            // The draws follow one another from a single seeding, so their order is part of the
            // result: a difference in one draw's use of the generator can shift those after it.
            for (double& v : x) v = draw(&parameter);
            out.field("X", x);
        }};
    for (const char* name : {"G05DAF$", "G05DCF$", "G05DDF$", "G05DEF$", "G05DFF$"})
        table[name] = {{4}, [name](const Args& a, const Output& out) {
            seed_generator(a[0]);
            auto* draw = library().routine<OfTwo>(name);
            const double p = number(a[1]), q = number(a[2]);
            std::vector<double> x(integer(a[3]));
            for (double& v : x) v = draw(&p, &q);
            out.field("X", x);
        }};
    for (const char* name : {"G05DHF$", "G05DJF$"})
        table[name] = {{3}, [name](const Args& a, const Output& out) {
            seed_generator(a[0]);
            auto* draw = library().routine<double(const int*, int*)>(name);
            const int dof = integer(a[1]);
            std::vector<double> x(integer(a[2]));
            // Each draw has its own flag, set to the mark beforehand, so the printed list shows
            // which draw failed and no code is carried to the next.
            std::vector<int> ifail(x.size(), -7);
            for (std::size_t i = 0; i < x.size(); ++i) x[i] = draw(&dof, &ifail[i]);
            out.field("X", x);
            out.integers("IFAIL", ifail);
        }};
    table["G05DPF$"] = {{4}, [](const Args& a, const Output& out) {
        seed_generator(a[0]);
        const double p = number(a[1]), q = number(a[2]);
        std::vector<double> x(integer(a[3]));
        std::vector<int> ifail(x.size(), -7);
        for (std::size_t i = 0; i < x.size(); ++i) x[i] = routine<vlx_G05DPF_>("G05DPF$")(&p, &q, &ifail[i]);
        out.field("X", x);
        out.integers("IFAIL", ifail);
    }};
    table["G05DYF$"] = {{4}, [](const Args& a, const Output& out) {
        seed_generator(a[0]);
        const int i = integer(a[1]), j = integer(a[2]);
        std::vector<int> k(integer(a[3]));
        for (int& v : k) v = routine<vlx_G05DYF_>("G05DYF$")(&i, &j);
        out.integers("K", k);
    }};
    // Reference vectors: Poisson T, or binomial N P; then draws by G05EYF$.
    table["G05ECF$"] = {{4}, [](const Args& a, const Output& out) {
        seed_generator(a[0]);
        const double t = number(a[1]);
        const int nr = integer(a[2]);
        // Filled with zeros and not with the mark, so elements that the routine leaves alone print
        // as 0.
        std::vector<double> r(nr, 0.0);
        int ifail = -7;
        routine<vlx_G05ECF_>("G05ECF$")(&t, r.data(), &nr, &ifail);
        std::vector<int> k(integer(a[3]));
        // The draws read the reference vector that the call above has built, so the set-up has to
        // come first and R must keep the same length NR in both.
        for (int& v : k) v = routine<vlx_G05EYF_>("G05EYF$")(r.data(), &nr);
        out.field("R", r);
        // Puts the set-up's IFAIL in front of the draws, so the first word on the line is the code
        // and the rest are the values.
        out.integers("IFAIL K", [&] { k.insert(k.begin(), ifail); return k; }());
    }};
    table["G05EDF$"] = {{5}, [](const Args& a, const Output& out) {
        seed_generator(a[0]);
        // The row gives seed, N, P, the length of R and the number of draws, so the length is the
        // fourth argument here and not the third as for G05ECF$.
        const int trials = integer(a[1]), nr = integer(a[3]);
        const double p = number(a[2]);
        std::vector<double> r(nr, 0.0);
        int ifail = -7;
        routine<vlx_G05EDF_>("G05EDF$")(&trials, &p, r.data(), &nr, &ifail);
        std::vector<int> k(integer(a[4]));
        for (int& v : k) v = routine<vlx_G05EYF_>("G05EYF$")(r.data(), &nr);
        out.field("R", r);
        out.integers("IFAIL K", [&] { k.insert(k.begin(), ifail); return k; }());
    }};
    table["G05EHF$"] = {{2}, [](const Args& a, const Output& out) {
        seed_generator(a[0]);
        const int n = integer(a[1]);
        std::vector<int> index(n);
        // Starts from the numbers 1 to n in order, so for n = 4 the routine receives 1 2 3 4.
        for (int i = 0; i < n; ++i) index[i] = i + 1;
        int ifail = -7;
        routine<vlx_G05EHF_>("G05EHF$")(index.data(), &n, &ifail);
        // The flag goes last on this line, unlike the lines of the reference vectors, where it
        // stands first.
        index.push_back(ifail);
        out.integers("INDEX IFAIL", index);
    }};
    table["G05FFF$"] = {{4}, [](const Args& a, const Output& out) {
        seed_generator(a[0]);
        const double p = number(a[1]), q = number(a[2]);
        const int n = integer(a[3]);
        std::vector<double> x(n, -7.0);
        int ifail = -7;
        // One call fills the whole array, so there is a single IFAIL for all n values.
        routine<vlx_G05FFF_>("G05FFF$")(&p, &q, &n, x.data(), &ifail);
        out.field("X", x);
        out.integers("IFAIL", {ifail});
    }};

    // Linear algebra on a matrix; right-hand sides 1, 2, ..., n.
    auto right_hand_side = [](int n) {
        // For n = 3 the vector is 1, 2, 3. The runners that use it hold a copy of this lambda.
        std::vector<double> b(n);
        for (int i = 0; i < n; ++i) b[i] = i + 1.0;
        return b;
    };
    table["F03AFF$"] = {{1}, [=](const Args& a, const Output& out) {
        int n = 0;
        // matrix sets n through its reference, and the variables of one declaration are
        // initialised from left to right, so lu has to come first: the vectors after it take their
        // length from n. b2 is a second copy because both solvers overwrite their right-hand side.
        std::vector<double> lu = matrix(a[0], n), piv(n, -7.0), b = right_hand_side(n), b2 = b;
        // This is 2^-53, half the distance from 1 to the next larger double.
        const double tol = 1.1102230246251565e-16;
        const int one = 1;
        double dmant = -7;
        int iexp = -7, ifail = -7;
        // Replaces the matrix by its factors and fills piv, both of which the two solves below
        // read. n is passed twice, as the order and as the leading dimension.
        routine<vlx_F03AFF_>("F03AFF$")(&n, &tol, lu.data(), &n, &dmant, &iexp, piv.data(), &ifail);
        routine<vlx_F04AJF_>("F04AJF$")(&n, &one, lu.data(), &n, piv.data(), b.data(), &n);
        routine<vlx_F04AJF>("F04AJF")(&n, &one, lu.data(), &n, piv.data(), b2.data(), &n);
        // The lambda lengthens lu itself before returning a copy, so this line has to stay after
        // the solves.
        out.field("A PIV", [&] { lu.insert(lu.end(), piv.begin(), piv.end()); return lu; }());
        // Holds 1 + 2n numbers: for n = 3 the determinant's mantissa, three values from F04AJF$
        // and three from F04AJF. The last two groups solve the same system.
        out.field("DMANT F04AJF$ F04AJF", [&] { b.insert(b.begin(), dmant); b.insert(b.end(), b2.begin(), b2.end()); return b; }());
        out.integers("IEXP IFAIL", {iexp, ifail});
    }};
    table["F03AAF$"] = {{1}, [](const Args& a, const Output& out) {
        int n = 0;
        std::vector<double> lu = matrix(a[0], n), piv(n, -7.0);
        double det = -7;
        int ifail = -7;
        routine<vlx_F03AAF_>("F03AAF$")(lu.data(), &n, &n, &det, piv.data(), &ifail);
        out.field("A PIV", [&] { lu.insert(lu.end(), piv.begin(), piv.end()); return lu; }());
        out.field("DET", det);
        out.integers("IFAIL", {ifail});
    }};
    table["F03AEF$"] = {{1}, [=](const Args& a, const Output& out) {
        int n = 0;
        std::vector<double> factor = matrix(a[0], n), rdiag(n, -7.0), b = right_hand_side(n);
        std::vector<double> x(n, -7.0), refined(n, -7.0), residual(n, -7.0);
        const int one = 1;
        const double accuracy = 1e-15;
        double dmant = -7;
        int iexp = -7, ifail = -7, ifail2 = -7, iter = -7;
        routine<vlx_F03AEF_>("F03AEF$")(&n, factor.data(), &n, rdiag.data(), &dmant, &iexp, &ifail);
        // The solution goes into x, apart from b, because the refining solve below starts from the
        // same right-hand side.
        routine<vlx_F04AGF_>("F04AGF$")(&n, &one, factor.data(), &n, rdiag.data(), b.data(), &n, x.data(), &n);
        // Takes the array that F03AEF$ left behind; no separate copy of the matrix is passed, so
        // factor must not be changed between these calls.
        routine<vlx_F04AFF_>("F04AFF$")(&n, &one, factor.data(), &n, rdiag.data(), b.data(), &n,
                                        &accuracy, refined.data(), &n, residual.data(), &n, &iter, &ifail2);
        out.field("A RDIAG", [&] { factor.insert(factor.end(), rdiag.begin(), rdiag.end()); return factor; }());
        out.field("DMANT", dmant);
        out.field("F04AGF$ X", x);
        out.field("F04AFF$ X R", [&] { refined.insert(refined.end(), residual.begin(), residual.end()); return refined; }());
        // The first IFAIL is that of the factorization and the last that of the refinement, with
        // the refinement's iteration count before it.
        out.integers("IEXP IFAIL F04AFF$ ITER IFAIL", {iexp, ifail, iter, ifail2});
    }};
    table["F03ABF$"] = {{1}, [](const Args& a, const Output& out) {
        int n = 0;
        std::vector<double> factor = matrix(a[0], n), rdiag(n, -7.0);
        double det = -7;
        int ifail = -7;
        routine<vlx_F03ABF_>("F03ABF$")(factor.data(), &n, &n, &det, rdiag.data(), &ifail);
        // The determinant routine works in the array of the matrix, so what is printed is what it
        // left there, followed by the n elements of rdiag.
        out.field("A RDIAG", [&] { factor.insert(factor.end(), rdiag.begin(), rdiag.end()); return factor; }());
        out.field("DET", det);
        out.integers("IFAIL", {ifail});
    }};
    table["F02AAF$"] = {{1}, [](const Args& a, const Output& out) {
        int n = 0;
        std::vector<double> m = matrix(a[0], n), w(n, -7.0), spare(n, -7.0);
        int ifail = -7;
        routine<vlx_F02AAF_>("F02AAF$")(m.data(), &n, &n, w.data(), spare.data(), &ifail);
        out.field("W", w);
        out.integers("IFAIL", {ifail});
    }};
    table["F02AFF$"] = {{1}, [](const Args& a, const Output& out) {
        int n = 0;
        std::vector<double> m = matrix(a[0], n), wr(n, -7.0), wi(n, -7.0);
        std::vector<int> ispare(n, 0);
        int ifail = -7;
        routine<vlx_F02AFF_>("F02AFF$")(m.data(), &n, &n, wr.data(), wi.data(), ispare.data(), &ifail);
        // Real parts first, then imaginary parts: eigenvalue k has its two parts n places apart.
        out.field("WR WI", [&] { wr.insert(wr.end(), wi.begin(), wi.end()); return wr; }());
        out.integers("IFAIL", {ifail});
    }};
    table["F02EBF$"] = {{1}, [](const Args& a, const Output& out) {
        int n = 0;
        std::vector<double> m = matrix(a[0], n), wr(n, -7.0), wi(n, -7.0), vr(n * n, -7.0), vi(n * n, -7.0), work(1);
        const int lwork = 1;
        int ifail = -7;
        // The final 1 is the length of the text "V", passed by value behind the other arguments.
        routine<vlx_F02EBF_>("F02EBF$")("V", &n, m.data(), &n, wr.data(), wi.data(), vr.data(), &n,
                                        vi.data(), &n, work.data(), &lwork, &ifail, 1);
        out.field("WR WI", [&] { wr.insert(wr.end(), wi.begin(), wi.end()); return wr; }());
        out.field("VR VI", [&] { vr.insert(vr.end(), vi.begin(), vi.end()); return vr; }());
        out.integers("IFAIL", {ifail});
    }};
    // The pencil (A, B): A from the row, B the positive definite matrix of its order.
    table["F02FDF$"] = {{1}, [](const Args& a, const Output& out) {
        int n = 0;
        // B can be described only once A has set n, so the order of the two matters. The second
        // call writes the same n again. For order 4, "spd:4:2" has 5 on the diagonal and 1/4 at
        // (0, 1).
        std::vector<double> m = matrix(a[0], n), b = matrix("spd:" + std::to_string(n) + ":2", n);
        std::vector<double> w(n, -7.0), work(64 * n);
        // Must equal the length of work in the line above, since the routine learns the size of
        // its workspace only from this number.
        const int itype = 1, lwork = 64 * n;
        int ifail = -7;
        routine<vlx_F02FDF_>("F02FDF$")(&itype, "V", "U", &n, m.data(), &n, b.data(), &n, w.data(),
                                        work.data(), &lwork, &ifail, 1, 1);
        out.field("W", w);
        out.field("A", m);
        out.integers("IFAIL", {ifail});
    }};
    table["F01ACF$"] = {{1}, [](const Args& a, const Output& out) {
        int n = 0;
        std::vector<double> m = matrix(a[0], n), inverse(n * n, -7.0), z(n, -7.0);
        double rspare = 0;
        int ispare = 0, ifail = -7;
        routine<vlx_F01ACF_>("F01ACF$")(&n, &rspare, m.data(), &n, inverse.data(), &n, z.data(), &ispare, &ifail);
        // The line holds 2 * n * n numbers: the input array as the call left it, then the second
        // matrix.
        out.field("A B", [&] { m.insert(m.end(), inverse.begin(), inverse.end()); return m; }());
        out.integers("IFAIL", {ifail});
    }};
    // C = A B with A of M x K and B of K x N taken from one general matrix's entries.
    table["FZ1CLF$"] = {{4}, [](const Args& a, const Output& out) {
        const int m = integer(a[0]), n = integer(a[1]), k = integer(a[2]);
        int order = 0;
        // The number asked for is the order of a square matrix, of which only the first column is
        // used. With M = 2, N = 3 and K = 4 the order is 20: the first 8 entries form A and the
        // next 12 form B.
        const std::vector<double> entries = matrix("general:" + std::to_string(m * k + k * n) + ":" + a[3], order);
        std::vector<double> c(std::size_t(m) * n, -7.0);
        int ifail = -7;
        // The result comes first among the arguments, and B starts right behind the M * K entries
        // of A.
        routine<vlx_FZ1CLF_>("FZ1CLF$")(c.data(), entries.data(), entries.data() + m * k, &m, &n, &k, &ifail);
        out.field("C", c);
        out.integers("IFAIL", {ifail});
    }};

    // Analysis of variance. One way: sample and the group sizes; Latin square: sample
    // of order^2 values, treatments in cyclic order.
    table["G04AEF$"] = {{2}, [](const Args& a, const Output& out) {
        const std::vector<double> y = sample(a[0]);
        std::vector<int> sizes;
        // Splits a list such as "5,6,7". Reading the last piece reaches the end of the text, and
        // that ends the loop. An empty piece is not accepted, as stoi throws on it.
        for (std::stringstream in(a[1]); in.good();) {
            std::string size;
            std::getline(in, size, ',');
            sizes.push_back(integer(size));
        }
        const int ntot = int(y.size()), ngrp = int(sizes.size());
        std::vector<double> gmean(ngrp, -7.0);
        double grand = -7, ss[3] = {-7, -7, -7}, fratio = -7, fsig = -7;
        int df[3] = {-7, -7, -7}, ifail = -7;
        routine<vlx_G04AEF_>("G04AEF$")(y.data(), &ntot, &ngrp, sizes.data(), gmean.data(), &grand, ss,
                                        df, &fratio, &fsig, &ifail);
        out.field("in", y);
        out.field("GMEAN", gmean);
        out.field("GRAND SS FRATIO FSIG", {grand, ss[0], ss[1], ss[2], fratio, fsig});
        // Three degrees of freedom beside three sums of squares, then the flag, so the fourth word
        // is IFAIL.
        out.integers("DF IFAIL", {df[0], df[1], df[2], ifail});
    }};
    table["G04ADF$"] = {{2}, [](const Args& a, const Output& out) {
        const std::vector<double> y = sample(a[0]);
        const int order = integer(a[1]), nobs = int(y.size());
        std::vector<int> trt(std::size_t(order) * order);
        // Each treatment occurs once in each row and each column. For order 3 the rows are 1 2 3,
        // 2 3 1 and 3 1 2. The numbers start at 1, as Fortran counts.
        for (int r = 0; r < order; ++r)
            for (int c = 0; c < order; ++c) trt[c * order + r] = (r + c) % order + 1;
        std::vector<double> ss(5, -7.0), rowt(order, -7.0), colt(order, -7.0), trtt(order, -7.0);
        routine<vlx_G04ADF_>("G04ADF$")(y.data(), ss.data(), rowt.data(), colt.data(), trtt.data(),
                                        trt.data(), &order, &order, &nobs);
        out.field("in", y);
        out.field("SS", ss);
        out.field("ROWT COLT TRTT", [&] {
            // rowt grows to 3 * order values and is returned as a copy; the rows' values come
            // first, then the columns' and the treatments'.
            rowt.insert(rowt.end(), colt.begin(), colt.end());
            rowt.insert(rowt.end(), trtt.begin(), trtt.end());
            return rowt;
        }());
    }};

    // Distances: MEASURE SCALING sample columns; the sample fills the matrix column by column.
    table["G03EAF$"] = {{4}, [](const Args& a, const Output& out) {
        const std::vector<double> x = sample(a[2]);
        // The rows follow from the size of the sample: 60 values in 3 columns give n = 20.
        const int m = integer(a[3]), n = int(x.size()) / m;
        std::vector<int> incl(m, 1);
        // One distance for each pair of rows, without the diagonal: 190 for n = 20. The scales
        // start at 1, and incl above marks each column as included.
        std::vector<double> s(m, 1.0), d(std::size_t(n) * (n - 1) / 2, -7.0);
        int ifail = -7;
        // With the three character lengths that the host passes behind the arguments.
        using Typed = void(const char*, const char*, const char*, const int*, const int*, const double*,
                           const int*, const int*, double*, double*, int*, Length, Length, Length);
        library().routine<Typed>("G03EAF$")("I", a[0].c_str(), a[1].c_str(), &n, &m, x.data(), &n, incl.data(),
                                        s.data(), d.data(), &ifail, 1, 1, 1);
        out.field("S", s);
        out.field("D", d);
        out.integers("IFAIL", {ifail});
    }};

    // Root finder: function XA XB XTOL (FTOL 0).
    table["C05ADF$"] = {{4}, [](const Args& a, const Output& out) {
        // The row names its function by one of these words; at throws on an unknown one, which
        // ends the program.
        const std::map<std::string, HostRealFunction*> functions = {
            {"cubic", cubic}, {"reciprocal", reciprocal}, {"flat_then_steep", flat_then_steep}};
        // The ends of the bracket are not const, and they are printed after the call together with
        // X, so the output compares the final bracket as well as the root.
        double xa = number(a[1]), xb = number(a[2]), xtol = number(a[3]), x = -7;
        const double ftol = 0.0;
        int ifail = -7;
        routine<vlx_C05ADF_>("C05ADF$")(&xa, &xb, &xtol, &ftol, functions.at(a[0]), &x, &ifail);
        out.field("XA XB X", {xa, xb, x});
        out.integers("IFAIL", {ifail});
    }};
    // ODE dispatcher: METHOD system XEND TOL, from x = 0 and y = (0, 1).
    table["D02WGB"] = {{4}, [](const Args& a, const Output& out) {
        using Derivatives = void(double*, double*, double*);
        // Only the exact word stiff_pair chooses the stiff system; whatever else stands there
        // gives the oscillator.
        Derivatives* system = a[1] == "stiff_pair" ? stiff_pair : oscillator;
        // x and y hold the start before the call and the result after it. The 400 elements of w
        // must agree with iw below.
        double x = 0.0, y[2] = {0.0, 1.0}, w[400];
        const double xend = number(a[2]), tol = number(a[3]);
        const int n = 2, iw = 400;
        int ifail = -7;
        // word_of turns addresses, of functions as well as of data, into the form this routine
        // takes its arguments in. The variables behind them are locals that live until the call
        // returns. The two lengths at the end are for the method's name and for "M".
        routine<vlx_D02WGB>("D02WGB")(a[0].c_str(), word_of(&x), word_of(&xend), word_of(&n), word_of(y),
                                      word_of(system), 0, &tol, word_of("M"), word_of(next_output),
                                      word_of(w), word_of(&iw), &ifail, Length(a[0].size()), 1);
        out.field("X Y", {x, y[0], y[1]});
        out.integers("IFAIL", {ifail});
    }};
    return table;
}

}  // namespace

int main() {
    const std::map<std::string, Routine> table = routines();
    std::istringstream rows(same_bits_cases_text);
    int line_number = 0;
    for (std::string line; std::getline(rows, line);) {
        // Counted before blank lines and comments are skipped, so the number in an error message
        // is the line's place in the case table.
        ++line_number;
        // A comment may begin anywhere in a line, which also means that no argument can contain
        // this character.
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string name;
        if (!(words >> name)) continue;
        Args args;
        // Built again from the words, so spacing and comments in the table do not reach the
        // output: "PKS2  10   0.3  # note" becomes "PKS2 10 0.3".
        std::string row = name;
        for (std::string word; words >> word;) {
            args.push_back(word);
            row += " " + word;
        }
        const auto found = table.find(name);
        // An unknown name gets an empty list, so found is not dereferenced at the end of the
        // table. The reference keeps the resulting temporary alive until the turn of the loop is
        // over.
        const std::vector<int>& counts = found == table.end() ? std::vector<int>{} : found->second.argument_counts;
        if (found == table.end() || std::find(counts.begin(), counts.end(), int(args.size())) == counts.end()) {
            std::fprintf(stderr, "case table line %d: %s\n", line_number,
                         found == table.end() ? "no such routine" : "wrong number of arguments");
            // Stops at the first bad row; the results of the rows before it have already been
            // written.
            return 2;
        }
        found->second.run(args, Output{row});
        // Flushed after each row, so if a later call brings the program down, the finished rows
        // are kept and the output shows how far it got.
        std::fflush(stdout);
    }
    return 0;
}
