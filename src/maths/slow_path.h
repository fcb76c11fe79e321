// The slow paths of the correctly rounded functions: the value in binary floating point of
// 192 bits and more (Boost.Multiprecision), rounded once to double. Reached only when a
// fast path cannot decide the rounding; each call is counted.
#pragma once

#include "maths/maths.h"

namespace vlx::maths::detail {

void count_slow_path(Function f);

double exp_slow(double x);
double log_slow(double x);
// |x|^y for finite x != 0 and finite y; the caller gives the sign.
double pow_slow(double x, double y);
double expm1_slow(double x);
double log1p_slow(double x);
double sin_slow(double x);
double cos_slow(double x);
double tan_slow(double x);
double atan_slow(double x);
double asin_slow(double x);

}  // namespace vlx::maths::detail
