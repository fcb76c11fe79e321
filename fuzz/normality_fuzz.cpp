// Fuzz target of the Shapiro-Wilk routines: G01DDF$, its core G01DDF1 and the polynomial
// G01DDF2, with sizes, censoring counts, coefficient-array lengths, flags and samples
// taken from the input. Arrays are exactly as long as the arguments say, so a read or a
// write beyond them is caught; results that break the routines' promises abort.
#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "normality/shapiro_wilk_routines.h"
#include "fuzz_input.h"
#include "standin/standin_api.h"

namespace {

class Bytes : public fuzz::Input {
public:
    using fuzz::Input::Input;
    std::uint8_t u8() { return byte(); }
    std::uint16_t u16() { return little_endian<std::uint16_t>(); }
    std::uint32_t u32() { return little_endian<std::uint32_t>(); }
    std::uint64_t u64() { return little_endian<std::uint64_t>(); }
    double real() { return little_endian<double>(); }
};

constexpr int largest_test = 10000;   // G01DDF$ reads no more
constexpr int largest_core = 20000;   // the core is not bounded; keep one input fast
constexpr double sentinel = -777.25;

[[noreturn]] void broken(const char* promise) {
    std::fprintf(stderr, "broken: %s\n", promise);
    std::abort();
}

bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// A sample of size values: near-normal, ties, one value, or any bit pattern, at a scale
// from the input, with special values put in, sorted when asked (not-a-number last).
std::vector<double> sample(Bytes& in, int size) {
    std::vector<double> x(std::max(size, 0));
    std::uint32_t k = in.u32();
    auto draw = [&k] {
        k = 1664525u * k + 1013904223u;
        return k;
    };
    const int kind = in.u8() % 4;
    const double scale = std::ldexp(1.0, static_cast<std::int16_t>(in.u16()) % 1100);
    for (double& v : x) {
        switch (kind) {
            case 0: v = scale * ((double(draw()) + draw()) + draw() + draw()) / 4294967296.0; break;
            case 1: v = scale * (draw() % 7); break;
            case 2: v = scale; break;
            default: v = std::bit_cast<double>(std::uint64_t{draw()} << 32 | draw()); break;
        }
    }
    const double specials[] = {NAN, INFINITY, -INFINITY, DBL_TRUE_MIN, -0.0, DBL_MAX,
                               -DBL_MAX, 1e-19, DBL_MIN};
    for (int count = in.u8() % 6; count > 0 && !x.empty(); --count) {
        const std::size_t at = in.u16() % x.size();
        x[at] = specials[in.u8() % std::size(specials)];
    }
    if (in.u8() % 4 != 0) {
        std::sort(x.begin(), x.end(), [](double a, double b) {
            return std::isnan(b) ? !std::isnan(a) : a < b;
        });
    }
    return x;
}

void fuzz_test(Bytes& in) {
    int n = static_cast<int>(in.u16() % 10020) - 10;
    if (in.u8() % 16 == 0) n = in.u8() % 2 ? INT_MAX : INT_MIN;
    const int flags = in.u8();
    const std::vector<double> x = sample(in, n <= largest_test ? n : 0);
    std::vector<double> a(n >= 0 && n <= largest_test ? n / 2 : 0, sentinel);
    double w = sentinel, pw = sentinel;
    int ifail = -12345;
    int calca = flags & 1 ? 0 : 1 + (flags >> 1);
    if (calca == 0) {  // the coefficients come from an earlier call for this size
        int compute = 1;
        vlx_G01DDF_(x.data(), &n, &compute, a.data(), &w, &pw, &ifail);
    }
    const std::vector<double> a_before = a;
    const double w_before = w, pw_before = pw;
    vlx_G01DDF_(x.data(), &n, &calca, a.data(), &w, &pw, &ifail);
    if (ifail < 0 || ifail > 3) broken("G01DDF$ sets IFAIL to 0, 1, 2 or 3");
    if (ifail != 0) {
        if (!same_bits(w, w_before) || !same_bits(pw, pw_before) || a != a_before)
            broken("a failing G01DDF$ writes nothing but IFAIL");
        return;
    }
    if (!(w >= 0 && w <= 1)) broken("W lies in [0, 1]");
    if (!(pw >= 0 && pw <= 1)) broken("PW lies in [0, 1]");
    if (calca != 0) {
        double w_again = sentinel, pw_again = sentinel;
        int reuse = 0;
        vlx_G01DDF_(x.data(), &n, &reuse, a.data(), &w_again, &pw_again, &ifail);
        if (ifail != 0 || !same_bits(w, w_again) || !same_bits(pw, pw_again))
            broken("reused coefficients give the same W and PW");
    }
}

void fuzz_core(Bytes& in) {
    int n = static_cast<int>(in.u16() % (largest_core + 20)) - 10;
    int n1, n2;
    switch (in.u8() % 4) {
        case 0: n1 = n; break;
        case 1: n1 = n - in.u16() % std::max(n, 1); break;
        case 2: n1 = n + in.u8() % 5; break;
        default: n1 = in.u8() % 6; break;
    }
    switch (in.u8() % 4) {
        case 0: n2 = n / 2; break;
        case 1: n2 = n / 2 - 1 - in.u8() % 3; break;
        case 2: n2 = n / 2 + in.u8() % 10; break;
        default: n2 = static_cast<std::int8_t>(in.u8()); break;
    }
    if (in.u8() % 16 == 0) {  // sizes far out; the arrays stay small
        n = in.u8() % 2 ? INT_MAX : INT_MIN;
        n1 = in.u8() % 2 ? INT_MAX : INT_MIN + 1;
        n2 = in.u8() % 100;
    }
    const int flags = in.u8();
    double w = 1;
    switch (flags % 5) {
        case 0: break;
        case 1: w = -(in.u16() / 65535.0); break;
        case 2: w = in.real(); break;
        case 3: w = NAN; break;
        default: w = -0.0; break;
    }
    const std::vector<double> x = sample(in, n1 <= largest_core + 20 ? n1 : 0);
    // A holds the coefficients of an earlier call, or whatever the input says.
    std::vector<double> a(std::clamp(n2, 0, largest_core / 2 + 10));
    for (double& v : a) v = flags & 8 ? in.real() : sentinel;
    if (n2 > static_cast<int>(a.size())) n2 = static_cast<int>(a.size());
    int init = flags & 16 ? 1 : 0;
    double pw = sentinel;
    int fault = -1;
    vlx_G01DDF1(&init, x.data(), &n, &n1, &n2, a.data(), &w, &pw, &fault);
    if (fault < 0 || fault > 6) broken("G01DDF1 sets a fault code from 0 to 6");
    if (fault != 0 && fault != 2 && pw != 1) broken("a fault of G01DDF1 leaves PW = 1");
}

void fuzz_polynomial(Bytes& in) {
    const int ncoef = static_cast<int>(in.u8() % 14) - 2;
    std::vector<double> coef(std::max(ncoef, 0));
    for (double& c : coef) c = in.real();
    const double t = in.u8() % 2 ? in.real() : static_cast<std::int8_t>(in.u8()) / 16.0;
    (void)vlx_G01DDF2(coef.data(), &ncoef, &t);
}

}  // namespace

// libFuzzer only: the order diagnostic of unsorted samples would flood standard output,
// and the stand-in's call log would grow with every call.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        standin_log_enable(0);
        return true;
    }();
    (void)quiet;
    Bytes in(data, size);
    switch (in.u8() % 3) {
        case 0: fuzz_test(in); break;
        case 1: fuzz_core(in); break;
        default: fuzz_polynomial(in); break;
    }
    return 0;
}
