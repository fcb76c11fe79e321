// The elementary functions of the library and the stand-in: one portable implementation,
// the same bits on every platform. exp, log and pow are correctly rounded (to nearest)
// for every argument; each function's own file states its error bound.
#pragma once

#include <cstdint>

namespace vlx::maths {

double exp(double x);
double log(double x);
double pow(double x, double y);
double expm1(double x);
double log1p(double x);
double sin(double x);
double cos(double x);
double tan(double x);
double atan(double x);
double asin(double x);
double lgamma(double x);
double erf(double x);
double erfc(double x);
double hypot(double x, double y);

// How often each correctly rounded function left its fast path for the slow one, since
// the process started (counted in every thread).
enum class Function { exp, log, pow, expm1, log1p, sin, cos, tan, atan, asin, count };
std::uint64_t slow_path_calls(Function f);

}  // namespace vlx::maths
