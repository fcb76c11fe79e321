// The two compiled copies of the correctly rounded functions (double_double.h says why
// there are two); the functions of maths.h choose one by the processor. Tests reach both.
#pragma once

namespace vlx::maths {

#define VLX_MATHS_DECLARE_VARIANT(variant) \
    namespace variant {                     \
    double exp(double x);                   \
    double log(double x);                   \
    double pow(double x, double y);         \
    double expm1(double x);                 \
    double log1p(double x);                 \
    double sin(double x);                   \
    double cos(double x);                   \
    double tan(double x);                   \
    double atan(double x);                  \
    double asin(double x);                  \
    }
VLX_MATHS_DECLARE_VARIANT(with_fma)
VLX_MATHS_DECLARE_VARIANT(without_fma)
#undef VLX_MATHS_DECLARE_VARIANT

// True where the copy with fused multiply-adds runs.
bool uses_fused_multiply_add();

}  // namespace vlx::maths
