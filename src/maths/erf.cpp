// erf and erfc: evaluated in binary floating point of 113 bits (Boost.Math's series and
// rational approximations over Boost.Multiprecision, no platform function on the way) and
// rounded once to double; within half a unit in the last place and a 2^-100 relative part
// (measured against MPFR; see tests/maths). About a microsecond a call: the stand-in is
// their only caller.
#include <boost/math/special_functions/erf.hpp>
#include <boost/multiprecision/cpp_bin_float.hpp>

#include "maths/maths.h"

namespace vlx::maths {

namespace {
using Quad = boost::multiprecision::cpp_bin_float_quad;
using Quiet = boost::math::policies::policy<boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
                                            boost::math::policies::underflow_error<boost::math::policies::ignore_error>,
                                            boost::math::policies::domain_error<boost::math::policies::ignore_error>,
                                            boost::math::policies::evaluation_error<boost::math::policies::ignore_error>>;
}  // namespace

double erf(double x) {
    if (x != x) return x + x;
    if (x > 6.0) return 1.0;  // 1 - erf(6) < 2^-55
    if (x < -6.0) return -1.0;
    if (x == 0) return x;
    return boost::math::erf(Quad(x), Quiet()).convert_to<double>();
}

double erfc(double x) {
    if (x != x) return x + x;
    if (x > 27.3) return 0.0;  // erfc(27.3) < 2^-1075
    if (x < -6.0) return 2.0;
    return boost::math::erfc(Quad(x), Quiet()).convert_to<double>();
}

}  // namespace vlx::maths
