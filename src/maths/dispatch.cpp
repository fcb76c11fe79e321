// The correctly rounded functions: the copy with fused multiply-adds where the processor
// has them, the other elsewhere. Both give the same bits, so that the choice (made when
// the library loads; a call from a static initializer that runs earlier takes the copy
// without) never shows in a result.
#include "maths/maths.h"
#include "maths/variants.h"

namespace vlx::maths {

namespace {

bool processor_has_fma() {
#if defined(VLX_MATHS_HAVE_FMA_COPY) && (defined(__x86_64__) || defined(__i386__))
    __builtin_cpu_init();
    return __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

const bool has_fma = processor_has_fma();

}  // namespace

bool uses_fused_multiply_add() { return has_fma; }

#if defined(VLX_MATHS_HAVE_FMA_COPY)
#define VLX_MATHS_CHOOSE(call) (has_fma ? with_fma::call : without_fma::call)
#else
#define VLX_MATHS_CHOOSE(call) (without_fma::call)
#endif

double exp(double x) { return VLX_MATHS_CHOOSE(exp(x)); }
double log(double x) { return VLX_MATHS_CHOOSE(log(x)); }
double pow(double x, double y) { return VLX_MATHS_CHOOSE(pow(x, y)); }
double expm1(double x) { return VLX_MATHS_CHOOSE(expm1(x)); }
double log1p(double x) { return VLX_MATHS_CHOOSE(log1p(x)); }
double sin(double x) { return VLX_MATHS_CHOOSE(sin(x)); }
double cos(double x) { return VLX_MATHS_CHOOSE(cos(x)); }
double tan(double x) { return VLX_MATHS_CHOOSE(tan(x)); }
double atan(double x) { return VLX_MATHS_CHOOSE(atan(x)); }
double asin(double x) { return VLX_MATHS_CHOOSE(asin(x)); }

}  // namespace vlx::maths
