#include "maths/slow_path.h"

#include <array>
#include <atomic>
#include <boost/multiprecision/cpp_bin_float.hpp>
#include <limits>

#include "maths/double_double.h"

namespace vlx::maths::detail {
namespace {

namespace mp = boost::multiprecision;
template <unsigned Bits>
using Binary = mp::number<mp::cpp_bin_float<Bits, mp::digit_base_2>, mp::et_off>;

std::array<std::atomic<std::uint64_t>, static_cast<int>(Function::count)> slow_calls{};

double next_up(double d) { return d == std::numeric_limits<double>::max() ? INFINITY : from_bits(bits_of(d) + 1); }
double next_down(double d) { return from_bits(bits_of(d) - 1); }

// Rounds v >= 0, known to within tol of the exact value, to the nearest double; false when
// a point halfway between two doubles lies within tol of v, so that the rounding cannot be
// decided at this precision. With tol = 0 (v exact) a halfway point goes to the even side.
template <class Big>
bool round_to_nearest(const Big& v, const Big& tol, double* out) {
    if (v <= 0) {
        *out = 0.0;
        return true;
    }
    double d = v.template convert_to<double>();
    if (!(d < INFINITY)) d = std::numeric_limits<double>::max();
    const Big overflow_point = mp::ldexp(Big(1), 1024);
    for (int step = 0; step < 8; ++step) {
        const Big at(d);
        const Big above = d == std::numeric_limits<double>::max() ? overflow_point : Big(next_up(d));
        const Big upper = (at + above) / 2;
        const Big lower = d == 0 ? Big(-1) : (at + Big(next_down(d))) / 2;
        if (v - tol > upper) {
            d = next_up(d);
            if (d == INFINITY) break;
            continue;
        }
        if (v + tol < lower) {
            d = next_down(d);
            continue;
        }
        if (v + tol >= upper || v - tol <= lower) {
            if (tol != 0) return false;
            if (v == upper) d = (bits_of(d) & 1) ? next_up(d) : d;
            else if (v == lower) d = (bits_of(d) & 1) ? next_down(d) : d;
        }
        break;
    }
    *out = d;
    return true;
}

// log x with a relative error of a few units in its last place at any x > 0: near 1 by
// the series of 2 atanh((x - 1)/(x + 1)), whose terms keep their relative size.
template <class Big>
Big log_of(const Big& x) {
    const Big u = (x - 1) / (x + 1);
    if (mp::abs(u) > Big(1) / 64) return mp::log(x);
    const Big u2 = u * u;
    Big power = u, sum = u;
    const Big small = mp::ldexp(mp::abs(u), -static_cast<int>(std::numeric_limits<Big>::digits) - 4);
    for (int k = 3; mp::abs(power) > small; k += 2) {
        power *= u2;
        sum += power / k;
    }
    return 2 * sum;
}

// exp(x) - 1 for |x| < 1/2 by its series, whose terms keep their relative size.
template <class Big>
Big expm1_of(const Big& x) {
    Big term = x, sum = x;
    const Big small = mp::ldexp(mp::abs(x), -static_cast<int>(std::numeric_limits<Big>::digits) - 4);
    for (int k = 2; mp::abs(term) > small; ++k) {
        term *= x / k;
        sum += term;
    }
    return sum;
}

// Tries the precisions in turn; evaluate(Big) gives the value and its error bound.
template <class Evaluate>
double ziv(Evaluate evaluate) {
    double out = 0.0;
    if (evaluate(Binary<192>(), &out)) return out;
    if (evaluate(Binary<384>(), &out)) return out;
    if (evaluate(Binary<768>(), &out)) return out;
    if (evaluate(Binary<1536>(), &out)) return out;
    return out;  // the nearest at 1536 bits: no case this close to a halfway point is known
}

// v's error bound: relative units of 2^-(p - guard) of v's precision p, plus an absolute one.
template <class Big>
Big tolerance(const Big& v, int guard) {
    return mp::ldexp(mp::abs(v), guard - static_cast<int>(std::numeric_limits<Big>::digits));
}

template <class Big>
bool rounded_signed(const Big& v, const Big& tol, double* out) {
    double magnitude = 0.0;
    const bool ok = round_to_nearest(Big(mp::abs(v)), tol, &magnitude);
    *out = v < 0 ? -magnitude : magnitude;
    return ok;
}

}  // namespace

void count_slow_path(Function f) { slow_calls[static_cast<int>(f)].fetch_add(1, std::memory_order_relaxed); }

double exp_slow(double x) {
    return ziv([x](auto big, double* out) {
        using Big = decltype(big);
        const Big v = mp::exp(Big(x));
        return rounded_signed(v, tolerance(v, 16), out);
    });
}

double log_slow(double x) {
    return ziv([x](auto big, double* out) {
        using Big = decltype(big);
        const Big v = log_of(Big(x));
        return rounded_signed(v, tolerance(v, 16), out);
    });
}

double expm1_slow(double x) {
    return ziv([x](auto big, double* out) {
        using Big = decltype(big);
        // exp(x) - 1 would lose the bits that cancel near 0: the series there.
        const Big v = (x < 0.5 && x > -0.5) ? expm1_of(Big(x)) : Big(mp::exp(Big(x)) - 1);
        return rounded_signed(v, tolerance(v, 16), out);
    });
}

double log1p_slow(double x) {
    return ziv([x](auto big, double* out) {
        using Big = decltype(big);
        const Big v = log_of(Big(1) + Big(x));  // 1 + x is exact at 192 bits for |x| >= 2^-130
        return rounded_signed(v, tolerance(v, 16), out);
    });
}

double pow_slow(double x, double y) {
    using Exact = Binary<3456>;
    x = x < 0 ? -x : x;
    // Exact results, halfway points among them, where the loop below would never decide.
    // x = 2^s: x^y = 2^(s y), exact where s y is an integer.
    const std::uint64_t xb = bits_of(x);
    const bool subnormal = (xb >> 52) == 0;
    const std::uint64_t mantissa = xb & 0x000fffffffffffffULL;
    if ((!subnormal && mantissa == 0) || (subnormal && (mantissa & (mantissa - 1)) == 0)) {
        int s = subnormal ? -1074 : static_cast<int>(xb >> 52) - 1023;
        for (std::uint64_t m = mantissa; subnormal && m > 1; m >>= 1) ++s;
        const Binary<192> sy = Binary<192>(s) * Binary<192>(y);  // exact
        if (sy == mp::trunc(sy)) {
            if (sy > 1100) return INFINITY;
            if (sy < -1100) return 0.0;
            double out = 0.0;
            round_to_nearest(mp::ldexp(Binary<192>(1), sy.convert_to<int>()), Binary<192>(0), &out);
            return out;
        }
    } else if (y > 0 && y <= 64 && y * 32 == static_cast<double>(static_cast<int>(y * 32))) {
        // Otherwise x^y is a double or a halfway point only for y = n / 2^k with k <= 5 and
        // n <= 34 (x's odd part must be a 2^k-th power, and the result's odd part, its
        // n-th power, fits in 54 bits): take the roots exactly, then the power exactly.
        int k = 0;
        double n = y;
        while (n != static_cast<double>(static_cast<int>(n))) n *= 2, ++k;
        Exact w(x);
        bool exact = true;
        for (int i = 0; i < k && exact; ++i) {
            const Exact root = mp::sqrt(w);
            exact = root * root == w;
            w = root;
        }
        if (exact) {
            Exact v(1);
            for (int i = 0; i < static_cast<int>(n); ++i) v *= w;
            double out = 0.0;
            round_to_nearest(v, Exact(0), &out);
            return out;
        }
    }
    return ziv([x, y](auto big, double* out) {
        using Big = decltype(big);
        const Big z = Big(y) * log_of(Big(x));
        if (z > 710) {
            *out = INFINITY;
            return true;
        }
        if (z < -746) {
            *out = 0.0;
            return true;
        }
        const Big v = mp::exp(z);
        // z's relative error, a few units, becomes an absolute one of v's exponent.
        const Big tol = tolerance(v, 16) * (1 + mp::abs(z));
        return rounded_signed(v, tol, out);
    });
}

// sin, cos, tan: Boost reduces x by pi/2 at the working precision, so that the reduced
// argument is within |x| 2^-p of the exact one; from 2^100 on the work starts at 1536 bits.
template <class F>
double trig_slow(double x, F f, bool is_tan) {
    auto evaluate = [&](auto big, double* out) {
        using Big = decltype(big);
        const Big v = f(Big(x));
        Big tol = tolerance(v, 16) + tolerance(Big(x), 8);
        if (is_tan) tol *= 1 + v * v;
        return rounded_signed(v, tol, out);
    };
    double out = 0.0;
    if (!(x < 0x1p100 && x > -0x1p100)) {
        evaluate(Binary<1536>(), &out);
        return out;
    }
    return ziv(evaluate);
}

double sin_slow(double x) {
    return trig_slow(x, [](const auto& v) { return mp::sin(v); }, false);
}
double cos_slow(double x) {
    return trig_slow(x, [](const auto& v) { return mp::cos(v); }, false);
}
double tan_slow(double x) {
    return trig_slow(x, [](const auto& v) { return mp::tan(v); }, true);
}

#define VLX_SLOW_TRIG(name)                                            \
    double name##_slow(double x) {                                     \
        return ziv([x](auto big, double* out) {                        \
            using Big = decltype(big);                                 \
            const Big v = mp::name(Big(x));                            \
            return rounded_signed(v, tolerance(v, 16), out);           \
        });                                                            \
    }
VLX_SLOW_TRIG(atan)
VLX_SLOW_TRIG(asin)
#undef VLX_SLOW_TRIG

}  // namespace vlx::maths::detail

namespace vlx::maths {
std::uint64_t slow_path_calls(Function f) {
    return detail::slow_calls[static_cast<int>(f)].load(std::memory_order_relaxed);
}
}  // namespace vlx::maths
