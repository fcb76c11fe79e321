// Fuzz target of the goodness-of-fit routines: the one-sample test G08CBF$ (the codes
// tested here and those forwarded to the module), the distribution functions CDFVAL$, the
// sample helpers NXSORT$ and NXXBAR$, and the Kolmogorov-Smirnov distribution PROBKS and
// PKS2, with sizes, codes, texts of any length, parameters and samples from the input.
// Arrays and texts are exactly as long as the arguments say (texts 0 to a few characters
// or their own length, fuzz/host_text.h), so a read or a write beyond them is caught;
// results that break the routines' promises abort.
#include <algorithm>
#include <cctype>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "goodness_of_fit/distribution_function.h"
#include "host_text.h"
#include "goodness_of_fit/kolmogorov.h"
#include "goodness_of_fit/one_sample_test.h"
#include "goodness_of_fit/sample_utilities.h"
#include "fuzz_input.h"
#include "standin/standin_api.h"

namespace {

class Bytes : public fuzz::Input {
public:
    using fuzz::Input::Input;
    std::uint8_t u8() { return byte(); }
    std::uint16_t u16() { return little_endian<std::uint16_t>(); }
    std::uint32_t u32() { return little_endian<std::uint32_t>(); }
    double any_real() { return little_endian<double>(); }
    // Mostly ordinary values, sometimes a special one or any bit pattern.
    double real() {
        static const double specials[] = {0.0, -0.0, 1.0, 0.5, -1.0, 2.0, 3.0, NAN, INFINITY,
                                          -INFINITY, DBL_TRUE_MIN, DBL_MIN, DBL_MAX, -DBL_MAX,
                                          1e-300, 1e9, 100.5, 2.5};
        switch (u8() % 4) {
            case 0: return specials[u8() % std::size(specials)];
            case 1: return any_real();
            default: return static_cast<std::int16_t>(u16()) / 256.0;
        }
    }
};

constexpr int largest_fast = 4000;  // lognormal and Weibull, evaluated in the library
constexpr int largest_slow = 100;   // the others: the stand-in's routines are costly
constexpr double sentinel = -777.25;

[[noreturn]] void broken(const char* promise) {
    std::fprintf(stderr, "broken: %s\n", promise);
    std::abort();
}

bool same_bits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

std::vector<double> sample(Bytes& in, int size) {
    std::vector<double> x(static_cast<size_t>(std::max(size, 0)));
    std::uint32_t k = in.u32();
    const int kind = in.u8() % 4;
    const double scale = std::ldexp(1.0, static_cast<std::int16_t>(in.u16()) % 1100);
    for (double& v : x) {
        k = 1664525u * k + 1013904223u;
        switch (kind) {
            case 0: v = scale * (k / 4294967296.0); break;
            case 1: v = scale * (k % 5); break;
            case 2: v = scale * (static_cast<std::int32_t>(k) / 2147483648.0); break;
            default: v = std::bit_cast<double>(std::uint64_t{k} << 32 | (k * 2654435761u)); break;
        }
    }
    for (int count = in.u8() % 5; count > 0 && !x.empty(); --count)
        x[in.u16() % x.size()] = in.real();
    return x;
}

// A code or mode text as the host might pass it: a known code in either case, two
// letters, anything, or nothing at all; its length from the input, never beyond it.
std::string text(Bytes& in, const char* const* known, std::size_t count) {
    std::string value;
    switch (in.u8() % 4) {
        case 0: value = known[in.u8() % count]; break;
        case 1: value = {static_cast<char>(in.u8()), static_cast<char>(in.u8())}; break;
        case 2: value = std::string(in.u8() % 4, static_cast<char>(in.u8())); break;
        default: break;
    }
    if (in.u8() % 3 == 0)
        for (char& c : value) c = static_cast<char>(c ^ 0x20);  // other case
    return value;
}

void fuzz_one_sample(Bytes& in) {
    static const char* const codes[] = {"L", "W", "T", "C", "F", "U", "N", "G", "BE", "BI", "E",
                                        "P", "B", "Lognormal", "X"};
    static const char* const modes[] = {"S", "E", "Supplied", "Estimated", " ", "Q"};
    const std::string dcode_value = text(in, codes, std::size(codes));
    const std::string pmode_value = text(in, modes, std::size(modes));
    const fuzz::HostText dcode(dcode_value, fuzz::text_length(in.u8(), dcode_value.size()));
    const fuzz::HostText pmode(pmode_value, fuzz::text_length(in.u8(), pmode_value.size()));
    auto upper = [&](std::size_t place) {
        return static_cast<char>(std::toupper(static_cast<unsigned char>(dcode.at(place))));
    };
    const char first = upper(0), second = upper(1);
    const bool forwarded = std::string("UNGEP").find(first) != std::string::npos ||
                           (first == 'B' && (second == 'E' || second == 'I'));
    const int largest = first == 'L' || first == 'W' ? largest_fast : largest_slow;
    int n = static_cast<int>(in.u16() % (largest + 10)) - 5;
    if (in.u8() % 32 == 0) n = in.u8() % 2 ? INT_MIN : -1;
    const std::vector<double> x = sample(in, n);
    const std::vector<double> x_before = x;
    double par[2] = {in.real(), in.real()};
    const double par_before[2] = {par[0], par[1]};
    int ttype = in.u8() % 8 == 0 ? static_cast<std::int8_t>(in.u8()) : 1 + in.u8() % 3;
    double dstat = sentinel, zstat = sentinel, pval = sentinel;
    std::vector<double> xsort(x.size(), sentinel);
    int ifail = static_cast<std::int32_t>(in.u32());
    vlx_G08CBF_(&n, x.data(), dcode.data(), par, pmode.data(), &ttype, &dstat, &zstat, &pval,
                xsort.data(), &ifail, dcode.length(), pmode.length());
    if (x != x_before && !std::any_of(x.begin(), x.end(), [](double v) { return v != v; }))
        broken("G08CBF$ leaves X alone");
    if (forwarded) {
        if (ifail < 0) broken("the module sets IFAIL");
        return;
    }
    if (ifail < 0 || ifail > 6) broken("G08CBF$ sets IFAIL from 0 to 6");
    if (ifail != 0) {
        if (dstat != 0 || zstat != 0 || pval != 0) broken("a failure leaves D, Z and P at 0");
        if (!same_bits(par[0], par_before[0]) || !same_bits(par[1], par_before[1]))
            broken("a failure leaves PAR alone");
        return;
    }
    if (!(dstat >= 0 && dstat <= 1)) broken("D lies in [0, 1]");
    if (!(pval >= 0 && pval <= 1)) broken("P lies in [0, 1]");
    if (!same_bits(zstat, std::sqrt(static_cast<double>(n)) * dstat)) broken("Z is sqrt(n) D");
    if (!std::is_sorted(xsort.begin(), xsort.end())) broken("XSORT is in ascending order");
}

void fuzz_distribution_function(Bytes& in) {
    int code = in.u8() % 16 == 0 ? static_cast<std::int32_t>(in.u32()) : in.u8() % 14;
    const double par[2] = {in.real(), in.real()};
    const double x = in.real();
    const double value = vlx_CDFVAL_(&code, par, &x);
    if ((code < 1 || code > 12) && value == value) broken("an unknown code gives not a number");
    if ((code == 6 || code == 9) && value == value && !(value <= 1))
        broken("the exponential forms never exceed 1");
}

void fuzz_sample_helpers(Bytes& in) {
    int n = static_cast<int>(in.u16() % 5000) - 5;
    std::vector<double> x = sample(in, n);
    std::vector<double> expected = x;
    std::sort(expected.begin(), expected.end());
    vlx_NXSORT_(&n, x.data());
    // Element by element equal (0 and -0 alike), unless values that are not numbers
    // leave the order undefined.
    if (std::none_of(x.begin(), x.end(), [](double v) { return v != v; }) && x != expected)
        broken("NXSORT$ sorts into ascending order");
    double xbar = sentinel, xvar = sentinel;
    vlx_NXXBAR_(&n, x.data(), &xbar, &xvar);
    if (n < 2 && xvar != 0) broken("NXXBAR$ gives the variance 0 below two values");
    if (xvar < 0) broken("the variance is not negative");
}

void fuzz_kolmogorov(Bytes& in) {
    int n;
    switch (in.u8() % 4) {
        case 0: n = static_cast<std::int32_t>(in.u32()); break;
        case 1: n = in.u16() % 300 - 10; break;
        default: n = in.u8() % 160; break;
    }
    const double d = in.u8() % 2 ? in.real() : in.u16() / 65536.0;
    const double c = vlx_PKS2(&n, &d);
    if (d == d && !(c >= 0 && c <= 1)) broken("PKS2 lies in [0, 1]");
    double crit1 = sentinel, crit5 = sentinel, p = sentinel;
    vlx_PROBKS(&n, &d, &crit1, &crit5, &p);
    if (d == d && !(p >= 0 && p <= 1)) broken("P of PROBKS lies in [0, 1]");
    if (!(crit1 > 0 && crit5 > 0)) broken("the critical values are positive");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        standin_log_enable(0);
        return true;
    }();
    (void)quiet;
    Bytes in(data, size);
    switch (in.u8() % 4) {
        case 0: fuzz_one_sample(in); break;
        case 1: fuzz_distribution_function(in); break;
        case 2: fuzz_sample_helpers(in); break;
        default: fuzz_kolmogorov(in); break;
    }
    return 0;
}
