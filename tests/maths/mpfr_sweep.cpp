// Every function of src/maths against MPFR on random arguments: the correctly rounded
// ones must give MPFR's correctly rounded result (to nearest, on the subnormal grid
// below 2^-1022), the others must stay within their stated error in units in the last
// place. Half the arguments are uniform in the bit pattern (over the sign, exponent and
// mantissa of every double), half uniform in value over the part of the domain where
// the result is neither overflow nor a constant.
// usage: maths_mpfr_sweep FUNCTION COUNT [SEED]; prints one summary line, and each of the
// first mismatches; exit status 1 on any.
#include <mpfr.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "maths/maths.h"
#include "maths_cases.h"

namespace {

using namespace maths_cases;

std::uint64_t bits_of(double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}
double from_bits(std::uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

struct Generator {
    std::mt19937_64 engine;
    double bit_pattern() { return from_bits(engine()); }
    double uniform(double low, double high) {
        return low + (high - low) * std::uniform_real_distribution<double>(0.0, 1.0)(engine);
    }
    // Uniform in the exponent as well between 2^low and 2^high.
    double log_uniform(int low, int high) {
        const double e = uniform(low, high);
        return std::ldexp(1.0 + uniform(0.0, 1.0), static_cast<int>(std::floor(e)));
    }
};

// The zeros of lgamma on the negative axis, two in every (-n-1, -n) from n = 2 (where
// lgamma(-n - 1/2) < 0 and the poles are +infinity) to n = 20, by MPFR and bisection.
std::vector<double> lgamma_zeros() {
    std::vector<double> zeros;
    mpfr_t low, high, mid, value;
    mpfr_inits2(256, low, high, mid, value, static_cast<mpfr_ptr>(nullptr));
    for (int n = 2; n <= 20; ++n) {
        for (int side = 0; side < 2; ++side) {
            // the pole at one end, the middle of the interval at the other
            mpfr_set_si(low, side == 0 ? -n - 1 : -n, MPFR_RNDN);
            mpfr_set_d(high, -n - 0.5, MPFR_RNDN);
            for (int step = 0; step < 200; ++step) {
                mpfr_add(mid, low, high, MPFR_RNDN);
                mpfr_div_2ui(mid, mid, 1, MPFR_RNDN);
                int sign;
                mpfr_lgamma(value, &sign, mid, MPFR_RNDN);
                mpfr_set(mpfr_sgn(value) > 0 ? low : high, mid, MPFR_RNDN);
            }
            zeros.push_back(mpfr_get_d(low, MPFR_RNDN));
        }
    }
    mpfr_clears(low, high, mid, value, static_cast<mpfr_ptr>(nullptr));
    return zeros;
}

// One argument (pair) of the named function: bit pattern on even draws, value on odd
// (for lgamma, one value draw in four near one of its zeros, at a relative distance
// spread over 2^-60 .. 1/4 in the exponent).
void draw(const FunctionCase& f, Generator& g, std::uint64_t i, double* x, double* y) {
    *y = 0.0;
    const bool pattern = i % 2 == 0;
    const std::string name = f.name;
    if (name == "pow" || name == "hypot") {
        if (pattern) {
            *x = g.bit_pattern();
            *y = g.bit_pattern();
            // One in two bit-pattern pairs is brought to a y where x^y is finite and not
            // zero, so that the comparison is not all overflow and underflow.
            if (name == "pow" && i % 4 == 0 && std::isfinite(*x) && *x != 0 && std::fabs(*x) != 1) {
                const double z = g.uniform(-745.0, 709.0);
                *x = std::fabs(*x);
                *y = z / std::log(*x);
            }
            return;
        }
        if (name == "hypot") {
            *x = g.uniform(-1e3, 1e3);
            *y = g.uniform(-1e3, 1e3);
            return;
        }
        // x uniform in (0, 4), y such that x^y lies between the underflow and overflow
        // thresholds; every eighth y an integer, every eighth a half-integer, and every
        // fourth x negative with an integer y.
        *x = g.uniform(0.0, 4.0);
        const double z = g.uniform(-745.0, 709.0);
        *y = z / std::log(*x);
        if (i % 16 == 1) *y = std::nearbyint(*y);
        if (i % 16 == 3) *y = std::nearbyint(*y * 2) / 2;
        if (i % 8 == 5) {
            *y = std::nearbyint(*y);
            *x = -*x;
        }
        return;
    }
    if (pattern) {
        *x = g.bit_pattern();
        return;
    }
    if (name == "lgamma" && i % 8 == 3) {
        static const std::vector<double> zeros = lgamma_zeros();
        const double zero = zeros[g.engine() % zeros.size()];
        *x = zero * (1.0 + g.uniform(-1.0, 1.0) * std::ldexp(1.0, -static_cast<int>(g.uniform(2.0, 61.0))));
        return;
    }
    *x = g.uniform(f.value_low, f.value_high);
}

void reference(const FunctionCase& f, double x, double y, mpfr_t out) {
    mpfr_t a, b;
    mpfr_init2(a, 53);
    mpfr_init2(b, 53);
    mpfr_set_d(a, x, MPFR_RNDN);
    mpfr_set_d(b, y, MPFR_RNDN);
    const int inexact = f.mpfr2 ? f.mpfr2(out, a, b, MPFR_RNDN) : f.mpfr1(out, a, MPFR_RNDN);
    if (mpfr_get_prec(out) == 53) mpfr_subnormalize(out, inexact, MPFR_RNDN);
    mpfr_clear(a);
    mpfr_clear(b);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FUNCTION COUNT [SEED]\n", argv[0]);
        return 2;
    }
    const FunctionCase* f = find_function(argv[1]);
    if (!f) {
        std::fprintf(stderr, "unknown function %s\n", argv[1]);
        return 2;
    }
    const std::uint64_t count = std::strtoull(argv[2], nullptr, 10);
    Generator g{std::mt19937_64(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 20270104)};
    // Results on the double format, the subnormal grid included.
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    mpfr_t exact, wide;
    mpfr_init2(exact, 53);
    mpfr_init2(wide, 128);
    std::uint64_t mismatches = 0;
    double worst_ulps = 0.0, worst_x = 0.0, worst_y = 0.0;
    double worst_unbounded = 0.0, worst_unbounded_x = 0.0;
    std::uint64_t slow = 0;  // slow-path calls of the copy that maths.h chooses
    for (std::uint64_t i = 0; i < count; ++i) {
        double x, y;
        draw(*f, g, i, &x, &y);
        const std::uint64_t slow_before_call = f->slow_path ? vlx::maths::slow_path_calls(*f->slow_path) : 0;
        const double got = f->two_arguments ? f->ours2(x, y) : f->ours1(x);
        if (f->slow_path) slow += vlx::maths::slow_path_calls(*f->slow_path) - slow_before_call;
        double ulps = 0.0;
        bool bad;
        if (f->correctly_rounded) {
            reference(*f, x, y, exact);
            const double want = mpfr_get_d(exact, MPFR_RNDN);
            bad = !(bits_of(got) == bits_of(want) || (std::isnan(got) && std::isnan(want)));
            if (!bad && (f->plain1 || f->plain2)) {
                const double plain = f->two_arguments ? f->plain2(x, y) : f->plain1(x);
                if (!(bits_of(plain) == bits_of(want) || (std::isnan(plain) && std::isnan(want)))) {
                    bad = true;
                    std::printf("the copy without fused multiply-adds gives %a\n", plain);
                }
            }
            if (bad) ulps = INFINITY;
        } else {
            mpfr_set_emin(mpfr_get_emin_min());
            mpfr_set_emax(mpfr_get_emax_max());
            reference(*f, x, y, wide);
            ulps = ulp_error(got, wide);
            mpfr_set_emin(-1073);
            mpfr_set_emax(1024);
            bad = !(ulps <= f->ulp_bound);
            if (x < f->bound_from) {
                if (ulps > worst_unbounded) worst_unbounded = ulps, worst_unbounded_x = x;
                continue;
            }
        }
        if (ulps > worst_ulps || (bad && worst_ulps == 0)) worst_ulps = ulps, worst_x = x, worst_y = y;
        if (bad && ++mismatches <= 20) {
            if (f->two_arguments) std::printf("MISMATCH %s(%a, %a) = %a, error %.3g ulp\n", f->name, x, y, got, ulps);
            else std::printf("MISMATCH %s(%a) = %a, error %.3g ulp\n", f->name, x, got, ulps);
        }
    }
    std::printf("%s: %" PRIu64 " arguments, %" PRIu64 " mismatches, worst %.4g ulp at (%a, %a), slow path %" PRIu64
                " times (1 in %.3g)\n",
                f->name, count, mismatches, worst_ulps, worst_x, worst_y, slow,
                slow ? static_cast<double>(count) / slow : 0.0);
    if (f->bound_from > -INFINITY)
        std::printf("%s: below %g (not held to the bound) worst %.4g ulp at %a\n", f->name, f->bound_from,
                    worst_unbounded, worst_unbounded_x);
    mpfr_clear(exact);
    mpfr_clear(wide);
    mpfr_free_cache();
    return mismatches ? 1 : 0;
}
