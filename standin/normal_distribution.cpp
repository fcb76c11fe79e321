// Machine constants and the normal distribution, real because the library's own
// tests and results depend on their values.
#include <cctype>
#include <cfloat>
#include <cmath>

#include "maths/maths.h"
#include "standin/standin.h"

namespace {

constexpr double pi = 3.141592653589793238462643;
constexpr double sqrt_half = 0.7071067811865475244008444;

double lower_tail(double x) { return 0.5 * vlx::maths::erfc(-x * sqrt_half); }

// Normal deviate for a lower-tail probability p in (0, 1): a rational first guess
// refined by two Halley steps on the complementary error function.
double normal_deviate(double p) {
    static const double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,
                               -2.759285104469687e+02, 1.383577518672690e+02,
                               -3.066479806614716e+01, 2.506628277459239e+00};
    static const double b[] = {-5.447609879822406e+01, 1.615858368580409e+02,
                               -1.556989798598866e+02, 6.680131188771972e+01,
                               -1.328068155288572e+01};
    static const double c[] = {-7.784894002430293e-03, -3.223964580411365e-01,
                               -2.400758277161838e+00, -2.549732539343734e+00,
                               4.374664141464968e+00, 2.938163982698783e+00};
    static const double d[] = {7.784695709041462e-03, 3.224671290700398e-01,
                               2.445134137142996e+00, 3.754408661907416e+00};
    const double p_low = 0.02425;
    double x;
    if (p < p_low || p > 1 - p_low) {
        const double q = std::sqrt(-2 * vlx::maths::log(p < p_low ? p : 1 - p));
        x = (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
            ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
        if (p > 1 - p_low) x = -x;
    } else {
        const double q = p - 0.5, r = q * q;
        x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
            (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
    }
    for (int step = 0; step < 2; ++step) {
        const double error = lower_tail(x) - p;
        const double u = error * std::sqrt(2 * pi) * vlx::maths::exp(0.5 * x * x);
        x -= u / (1 + 0.5 * x * u);
    }
    return x;
}

char tail_code(const standin::Call& call) {
    const std::string tail = call.text(1, 4);
    return tail.empty() ? ' ' : static_cast<char>(std::toupper(tail[0]));
}

}  // namespace

STANDIN_ROUTINE(X01AAF) { call.return_real(pi); }
STANDIN_ROUTINE(X02AJF) { call.return_real(DBL_EPSILON / 2); }
STANDIN_ROUTINE(X02ALF) { call.return_real(DBL_MAX); }
STANDIN_ROUTINE(X02AMF) { call.return_real(DBL_MIN); }

// S15ABF(x, ifail): the normal lower-tail probability.
STANDIN_ROUTINE(S15ABF) {
    call.succeed();
    call.return_real(lower_tail(call.real(1)));
}

// G01EAF(tail, x, ifail, length): lower, upper, two-sided significance or confidence.
STANDIN_ROUTINE(G01EAF) {
    const double x = call.real(2);
    double probability;
    switch (tail_code(call)) {
        case 'L': probability = lower_tail(x); break;
        case 'U': probability = lower_tail(-x); break;
        case 'S': probability = vlx::maths::erfc(std::fabs(x) * sqrt_half); break;
        case 'C': probability = vlx::maths::erf(std::fabs(x) * sqrt_half); break;
        default: return call.fail(1, "tail code not recognised");
    }
    call.succeed();
    call.return_real(probability);
}

// G01FAF(tail, p, ifail, length): the deviate for a probability of that tail.
STANDIN_ROUTINE(G01FAF) {
    const char tail = tail_code(call);
    if (tail != 'L' && tail != 'U' && tail != 'S' && tail != 'C')
        return call.fail(1, "tail code not recognised");
    const double p = call.real(2);
    if (!(p > 0 && p < 1)) return call.fail(2, "probability not inside (0, 1)");
    double deviate = 0;
    switch (tail) {
        case 'L': deviate = normal_deviate(p); break;
        case 'U': deviate = -normal_deviate(p); break;
        case 'S': deviate = -normal_deviate(0.5 * p); break;
        case 'C': deviate = -normal_deviate(0.5 * (1 - p)); break;
    }
    call.succeed();
    call.return_real(deviate);
}
