// The functions of src/maths beside their MPFR counterparts, one row a function: whether
// it is correctly rounded (else its stated error bound in units in the last place), and
// the range of the arguments drawn uniformly in value.
#pragma once

#include <mpfr.h>

#include <cmath>
#include <cstring>
#include <optional>

#include "maths/maths.h"
#include "maths/variants.h"

namespace maths_cases {

using Mpfr1 = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
using Mpfr2 = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

inline int mpfr_log_abs_gamma(mpfr_ptr out, mpfr_srcptr x, mpfr_rnd_t rnd) {
    int sign = 0;
    return mpfr_lgamma(out, &sign, x, rnd);
}

struct FunctionCase {
    const char* name;
    double (*ours1)(double);
    double (*ours2)(double, double);
    Mpfr1 mpfr1;
    Mpfr2 mpfr2;
    bool two_arguments;
    bool correctly_rounded;
    double ulp_bound;  // for the others
    double value_low, value_high;
    std::optional<vlx::maths::Function> slow_path;
    // Below this argument the error is measured and shown, not held to the bound.
    double bound_from = -INFINITY;
    // The copy without fused multiply-adds of a correctly rounded function (maths.h
    // takes the other where the processor has them): held to the same bits.
    double (*plain1)(double) = nullptr;
    double (*plain2)(double, double) = nullptr;
};

using vlx::maths::Function;
inline const FunctionCase functions[] = {
    {"exp", vlx::maths::exp, nullptr, mpfr_exp, nullptr, false, true, 0.5, -746.0, 710.0, Function::exp, -INFINITY, vlx::maths::without_fma::exp},
    {"log", vlx::maths::log, nullptr, mpfr_log, nullptr, false, true, 0.5, 0.0, 4.0, Function::log, -INFINITY, vlx::maths::without_fma::log},
    {"pow", nullptr, vlx::maths::pow, nullptr, mpfr_pow, true, true, 0.5, 0.0, 0.0, Function::pow, -INFINITY, nullptr, vlx::maths::without_fma::pow},
    {"sin", vlx::maths::sin, nullptr, mpfr_sin, nullptr, false, true, 0.5, -10.0, 10.0, Function::sin, -INFINITY, vlx::maths::without_fma::sin},
    {"cos", vlx::maths::cos, nullptr, mpfr_cos, nullptr, false, true, 0.5, -10.0, 10.0, Function::cos, -INFINITY, vlx::maths::without_fma::cos},
    {"atan", vlx::maths::atan, nullptr, mpfr_atan, nullptr, false, true, 0.5, -4.0, 4.0, Function::atan, -INFINITY, vlx::maths::without_fma::atan},
    {"asin", vlx::maths::asin, nullptr, mpfr_asin, nullptr, false, true, 0.5, -1.0, 1.0, Function::asin, -INFINITY, vlx::maths::without_fma::asin},
    {"expm1", vlx::maths::expm1, nullptr, mpfr_expm1, nullptr, false, true, 0.5, -40.0, 710.0, Function::expm1, -INFINITY, vlx::maths::without_fma::expm1},
    {"log1p", vlx::maths::log1p, nullptr, mpfr_log1p, nullptr, false, true, 0.5, -1.0, 4.0, Function::log1p, -INFINITY, vlx::maths::without_fma::log1p},
    {"lgamma", vlx::maths::lgamma, nullptr, mpfr_log_abs_gamma, nullptr, false, false, 0.55, -25.0, 30.0, std::nullopt},
    {"erf", vlx::maths::erf, nullptr, mpfr_erf, nullptr, false, false, 1.0, -6.0, 6.0, std::nullopt},
    {"erfc", vlx::maths::erfc, nullptr, mpfr_erfc, nullptr, false, false, 1.15, -6.0, 28.0, std::nullopt},
    {"hypot", nullptr, vlx::maths::hypot, nullptr, mpfr_hypot, true, false, 0.5001, 0.0, 0.0, std::nullopt},
    {"tan", vlx::maths::tan, nullptr, mpfr_tan, nullptr, false, true, 0.5, -10.0, 10.0, Function::tan, -INFINITY, vlx::maths::without_fma::tan},
};

inline const FunctionCase* find_function(const char* name) {
    for (const FunctionCase& f : functions)
        if (std::strcmp(f.name, name) == 0) return &f;
    return nullptr;
}

// |got - v| in units in the last place of the double nearest v; 0 where both are the
// same infinity or both not a number.
inline double ulp_error(double got, mpfr_srcptr v) {
    if (mpfr_nan_p(v)) return std::isnan(got) ? 0.0 : INFINITY;
    if (mpfr_inf_p(v)) return std::isinf(got) && (got > 0) == (mpfr_sgn(v) > 0) ? 0.0 : INFINITY;
    if (!std::isfinite(got)) {
        // Beyond the largest double the value itself overflows: no error.
        return mpfr_cmp_d(v, std::ldexp(1.0, 1024) > 0 ? 0 : 0) , (std::fabs(mpfr_get_d(v, MPFR_RNDN)) == INFINITY ? 0.0 : INFINITY);
    }
    mpfr_t d;
    mpfr_init2(d, 128);
    mpfr_sub_d(d, v, got, MPFR_RNDN);
    mpfr_abs(d, d, MPFR_RNDN);
    long e = mpfr_zero_p(v) ? -1074 : mpfr_get_exp(v) - 53;  // v = 0.1xxx 2^exp
    if (e < -1074) e = -1074;
    mpfr_mul_2si(d, d, -e, MPFR_RNDN);
    const double ulps = mpfr_get_d(d, MPFR_RNDN);
    mpfr_clear(d);
    return ulps;
}

}  // namespace maths_cases
