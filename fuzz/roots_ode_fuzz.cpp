// The root finder on a fuzz-chosen function, interval and tolerances, and the ODE
// dispatcher with a fuzz-chosen method text (0 to a few characters or its own length, held
// exactly as long as that, fuzz/host_text.h), linear system, span and tolerance. Every
// call must return; a root reported with IFAIL = 0 must come from the interval, and the
// dispatcher must leave the host's tolerance alone.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "host_text.h"
#include "roots_ode/ode_dispatcher.h"
#include "roots_ode/root_finder.h"
#include "standin/standin_api.h"

namespace {

class Bytes : public fuzz::Input {
public:
    using fuzz::Input::Input;
    double real() {
        static const double special[] = {0.0,
                                         -0.0,
                                         1.0,
                                         -1.0,
                                         0.5,
                                         2.0,
                                         1e-300,
                                         4.9e-324,
                                         1e300,
                                         -1e300,
                                         std::numeric_limits<double>::infinity(),
                                         -std::numeric_limits<double>::infinity(),
                                         std::numeric_limits<double>::quiet_NaN(),
                                         1e-12,
                                         3.0,
                                         0.25};
        const std::uint8_t choice = byte();
        if (choice < 128) return special[choice % 16];
        return little_endian<double>();
    }
    // A real of moderate size, in [-range, range].
    double moderate(double range) { return range * (double(byte()) - 127.5) / 127.5; }
};

void require(bool condition) {
    if (!condition) std::abort();
}

// The host's function: one of a few shapes with fuzz-chosen coefficients.
struct Function {
    static inline int shape = 0;
    static inline double c[6] = {};
    static inline double shift = 0.0;  // moves the point asked about, like a faulty host
    static double at(double* x) {
        const double t = *x;
        double value = 0.0;
        switch (shape) {
            case 0:  // a polynomial of degree 5
                for (int k = 5; k >= 0; --k) value = value * t + c[k];
                break;
            case 1: value = c[0] + c[1] * std::sin(c[2] * t); break;
            case 2: value = c[0] / (t - c[1]) + c[2]; break;  // a pole
            case 3: value = t < c[0] ? c[1] : c[2]; break;    // a jump
            case 4: value = std::log(t) - c[0]; break;        // NaN below 0
            default: value = std::exp(c[0] * t) - c[1]; break;
        }
        *x += shift;
        return value;
    }
};

// y' = A y + b, N up to 3.
struct LinearSystem {
    static inline int n = 1;
    static inline double a[9] = {}, b[3] = {};
    static inline double step = 0.1;
    static void fcn(double*, double* y, double* f) {
        for (int i = 0; i < n; ++i) {
            f[i] = b[i];
            for (int j = 0; j < n; ++j) f[i] += a[i + 3 * j] * y[j];
        }
    }
    static void jacobian(double*, double*, double* pw) {
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) pw[i + n * j] = a[i + 3 * j];
    }
    static void output(double* xsol, double*) { *xsol += step; }
};

void find_root(Bytes& in) {
    Function::shape = in.byte() % 6;
    for (double& coefficient : Function::c)
        coefficient = in.byte() & 1 ? in.real() : in.moderate(4.0);
    Function::shift = (in.byte() % 8 == 0) ? in.real() * 1e-6 : 0.0;
    double xa = in.byte() & 1 ? in.real() : in.moderate(10.0);
    double xb = in.byte() & 1 ? in.real() : in.moderate(10.0);
    double xtol = in.byte() & 1 ? in.real() : std::ldexp(1.0, -int(in.byte() % 64));
    const double ftol = in.byte() & 1 ? in.real() : 0.0;
    double x = 12345.0;
    int ifail = int(in.byte()) - 128;
    const double low = std::fmin(xa, xb), high = std::fmax(xa, xb);
    const double ends[] = {xa, xb};
    vlx_C05ADF_(&xa, &xb, &xtol, &ftol, Function::at, &x, &ifail);
    require(ifail >= 0 && ifail <= 4);
    // Success: a number, an end-point itself or a point between them (a function value
    // that is not a number is a failure). (A host function that moves its argument may
    // move the result too.)
    const bool at_end = std::memcmp(&x, &ends[0], sizeof x) == 0 ||
                        std::memcmp(&x, &ends[1], sizeof x) == 0;
    if (ifail == 0 && Function::shift == 0.0)
        require(!std::isnan(x) && (at_end || (x >= low && x <= high)));
}

void integrate(Bytes& in) {
    static const char* const methods[] = {"D02CJF", "D02EJF_FINITE", "D02CJF  ",
                                          "d02cjf", "D02EJF",        ""};
    std::string method_text = methods[in.byte() % 6];
    if (in.byte() % 4 == 0) method_text += char(in.byte());
    const fuzz::HostText method(method_text, fuzz::text_length(in.byte(), method_text.size()));
    LinearSystem::n = 1 + in.byte() % 3;
    for (double& entry : LinearSystem::a) entry = in.moderate(20.0);
    for (double& entry : LinearSystem::b) entry = in.moderate(5.0);
    LinearSystem::step = in.byte() % 4 == 0 ? in.real() : 0.05 + in.byte() / 100.0;
    double x = in.moderate(2.0);
    const double xend = in.byte() & 1 ? x + in.moderate(5.0) : in.real();
    double y[3] = {in.moderate(3.0), in.moderate(3.0), in.moderate(3.0)};
    const double tol = in.byte() & 1 ? in.real() : std::ldexp(1.0, -int(4 + in.byte() % 26));
    const double kept = tol;
    const char relabs_letter = "MARDX"[in.byte() % 5];
    const fuzz::HostText relabs(std::string_view(&relabs_letter, 1), fuzz::text_length(in.byte(), 1));
    const int n = LinearSystem::n, iw = (12 + n) * n + 50;
    double w[32 + 21 * 3];
    int ifail = 99;
    const bool with_output = in.byte() & 1;
    vlx_D02WGB(method.data(), vlx::word_of(&x), vlx::word_of(&xend), vlx::word_of(&n),
               vlx::word_of(y), reinterpret_cast<Word>(&LinearSystem::fcn),
               reinterpret_cast<Word>(&LinearSystem::jacobian), &tol, vlx::word_of(relabs.data()),
               with_output ? reinterpret_cast<Word>(&LinearSystem::output) : 0, vlx::word_of(w),
               vlx::word_of(&iw), &ifail, method.length(), relabs.length());
    require(ifail >= 0 && ifail <= 3);
    require(std::memcmp(&tol, &kept, sizeof tol) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    standin_log_enable(0);  // millions of module calls: keep no log of them
    Bytes in(data, size);
    if (in.byte() & 1)
        integrate(in);
    else
        find_root(in);
    return 0;
}
