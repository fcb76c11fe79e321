// G04ADF$ and G04AEF$ on whatever the bytes say: orders, leading dimensions and counts
// near the edges, treatment codes mostly in range and sometimes far outside, group sizes
// that fail in every way, observations from a palette of awkward values. Every call must
// stay inside its arrays; a Latin square with a code out of range must leave all zeros.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "anova/anova.h"
#include "fuzz_input.h"

namespace {

using Bytes = fuzz::Input;

const double values[] = {0.0, -0.0, 1.0, -2.5, 7.0, 1e-160, 5e-324, 1e300, -1e300,
                         1.7976931348623157e308, std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN(), 3.0, 196.25, 1e-3, 9.0};
const int far_codes[] = {-2147483647 - 1, -1, 0, 2147483647};

void latin_square(Bytes& bytes) {
    int n = static_cast<int>(bytes.byte() % 10) - 1;
    int ldtrt = n + static_cast<int>(bytes.byte() % 4) - 1;
    int nobs = n * n + (bytes.byte() % 5 == 0 ? static_cast<int>(bytes.byte() % 3) - 1 : 0);
    const int order = n > 0 ? n : 0;
    const int ld = ldtrt > order ? ldtrt : order;
    std::vector<double> y(static_cast<std::size_t>(order) * order + 1);
    for (double& v : y) v = bytes.pick(values);
    std::vector<int> trt(static_cast<std::size_t>(ld) * order + 1);
    bool out_of_range = false;
    for (int c = 0; c < order; ++c)
        for (int r = 0; r < ld; ++r) {
            int code = 1 + (order > 0 ? bytes.byte() % order : 0);
            if (bytes.byte() % 16 == 0) code = bytes.byte() % 2 ? bytes.pick(far_codes) : order + 1;
            trt[static_cast<std::size_t>(c) * ld + r] = code;
            if (r < order && (code < 1 || code > order)) out_of_range = true;
        }
    std::vector<double> ss(5, -1), rowt(order + 1, -1), colt(order + 1, -1), trtt(order + 1, -1);
    vlx_G04ADF_(y.data(), ss.data(), rowt.data(), colt.data(), trtt.data(), trt.data(), &ldtrt, &n, &nobs);
    if (rowt[order] != -1 || colt[order] != -1 || trtt[order] != -1) std::abort();
    if (out_of_range || n < 3 || ldtrt < n || nobs != n * n) {
        for (double v : ss)
            if (v != 0) std::abort();
        for (int k = 0; k < order; ++k)
            if (rowt[k] != 0 || colt[k] != 0 || trtt[k] != 0) std::abort();
    }
}

void one_way(Bytes& bytes) {
    int ngrp = static_cast<int>(bytes.byte() % 8) - 1;
    const int groups = ngrp > 0 ? ngrp : 0;
    std::vector<int> gsize(groups + 1);
    int total = 0;
    for (int g = 0; g < groups; ++g) {
        gsize[g] = static_cast<int>(bytes.byte() % 6) - (bytes.byte() % 8 == 0 ? 1 : 0);
        total += gsize[g] > 0 ? gsize[g] : 0;
    }
    int ntot = total + (bytes.byte() % 6 == 0 ? static_cast<int>(bytes.byte() % 3) - 1 : 0);
    std::vector<double> y(total + 2);
    const bool spread = bytes.byte() % 2;
    for (double& v : y) v = spread ? bytes.pick(values) : 1 + (bytes.byte() % 4) * 0.5;
    std::vector<double> gmean(groups + 1);
    double grand = 0, ss[3], fratio = -1, fsig = -1;
    int df[3], ifail = -99;
    vlx_G04AEF_(y.data(), &ntot, &ngrp, gsize.data(), gmean.data(), &grand, ss, df, &fratio, &fsig, &ifail);
    if (ifail < 0 || ifail > 6) std::abort();
    // Success is a result: a finite F ratio up to the cap and a probability.
    if (ifail == 0 && !(fratio >= 0 && fratio <= 9999 && fsig >= 0 && fsig <= 1)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes bytes(data, size);
    if (bytes.byte() % 2)
        latin_square(bytes);
    else
        one_way(bytes);
    return 0;
}
