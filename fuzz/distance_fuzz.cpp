// G03EAF$ on whatever the bytes say: codes of either case and none, sizes from refused to
// small, leading dimensions below and above N, inclusion flags, scales and data from a
// palette of awkward values (zero, negative zero, subnormal, huge, infinite, not a number).
// Every call must stay inside its arrays; a success must equal a plain loop straight from
// X bit for bit (Canberra the library's own, Bray-Curtis the one below wherever its sum
// of totals stays in range).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "distance/distance_matrix.h"
#include "fuzz_input.h"

namespace {

using Bytes = fuzz::Input;

const double values[] = {0.0, -0.0, 1.0, 2.5, 7.0, 1e-3, 5e-324, 2.2250738585072014e-308,
                         1e300, 1.7976931348623157e308, -1.0,
                         std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN(), 3.0, 0.125, 42.0};
const char codes[] = {'I', 'i', 'U', 'u', 'B', 'b', 'C', 'c', 'S', 's', 'R', 'r', 'G', 'g',
                      'A', 'E', 'X', ' ', '\0'};
const int sizes_refused[] = {-2147483647 - 1, -1, 0, 1, 46342, 2147483647};

bool same(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes bytes(data, size);
    const char mode = bytes.pick(codes), scaling = bytes.pick(codes);
    // Mostly the measures done here; now and then one for the module.
    const std::uint8_t route = bytes.byte();
    const char measure = route % 8 == 7 ? bytes.pick(codes) : "BbCc"[route % 4];
    const std::uint8_t shape = bytes.byte();
    int n = shape & 0x80 ? bytes.pick(sizes_refused) : 2 + bytes.byte() % 30;
    int m = shape & 0x40 ? -1 + bytes.byte() % 2 : 1 + bytes.byte() % 20;
    const std::int64_t leading = std::int64_t{n} + (bytes.byte() % 4) - 1;
    int ldx = static_cast<int>(std::clamp<std::int64_t>(leading, INT32_MIN, INT32_MAX));
    // Arrays for the sizes the routine may touch; a refused N is never used to address.
    const bool addressable = n >= 2 && n <= 40;
    const int rows = addressable ? (ldx > n ? ldx : n) : 1;
    const int columns = m > 0 ? m : 1;
    std::vector<double> x(static_cast<std::size_t>(rows) * columns);
    for (double& v : x) v = bytes.byte() % 3 ? std::fabs(bytes.pick(values)) : bytes.pick(values);
    std::vector<int> incl(columns);
    for (int& v : incl) v = static_cast<int>(bytes.byte() % 4) - 1;
    std::vector<double> s(columns);
    for (double& v : s) v = bytes.pick(values);
    const std::size_t elements = addressable ? static_cast<std::size_t>(n) * (n - 1) / 2 : 1;
    std::vector<double> d(elements);
    for (double& v : d) v = bytes.byte() % 4 ? std::fabs(bytes.pick(values)) : bytes.pick(values);
    const std::vector<double> d_before = d;

    int ifail = -99;
    vlx_G03EAF_(&mode, &measure, &scaling, &n, &m, x.data(), &ldx, incl.data(), s.data(), d.data(), &ifail);
    const bool here = measure == 'B' || measure == 'b' || measure == 'C' || measure == 'c';
    if (here && (ifail < 0 || ifail > 5)) std::abort();

    const bool unscaled = scaling == 'U' || scaling == 'u';
    auto scaled = [&](int i, int j) {
        const double v = x[static_cast<std::size_t>(j) * ldx + i];
        return unscaled ? v : v / s[j];
    };
    if (here && ifail == 0 && (measure == 'B' || measure == 'b')) {
        std::vector<double> total(n, 0.0);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < m; ++j)
                if (incl[j] > 0) total[i] += scaled(i, j);
        for (int i = 1, k = 0; i < n; ++i)
            for (int l = 0; l < i; ++l, ++k) {
                double sum = 0;
                for (int j = 0; j < m; ++j)
                    if (incl[j] > 0) sum += std::fabs(scaled(i, j) - scaled(l, j));
                // Where the plain sum of totals overflows, the library forms the pair in
                // a smaller unit; the distance of non-negative data is then in [0, 1],
                // up to the rounding of its sums.
                if (!(total[i] + total[l] <= std::numeric_limits<double>::max())) {
                    if (!(d[k] >= 0 && d[k] <= 1 + 8 * std::numeric_limits<double>::epsilon())) std::abort();
                } else if (!same(d[k], sum / (total[i] + total[l]))) {
                    std::abort();
                }
            }
    }
    if (here && ifail == 0 && (measure == 'C' || measure == 'c')) {
        // The same distances from X directly, with the scales that the call left.
        double smallest = 1e300;
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < n && incl[j] > 0; ++i) {
                const double v = x[static_cast<std::size_t>(j) * ldx + i];
                if (v > 0 && v < smallest) smallest = v;
            }
        std::vector<double> expected(elements);
        const bool update = mode == 'U' || mode == 'u';
        for (std::size_t k = 0; k < elements; ++k) expected[k] = update ? d_before[k] : 0.0;
        if (vlx::distance::canberra_without_panel(n, m, x.data(), ldx, incl.data(), s.data(),
                                                  unscaled, smallest / 5, expected.data()) != 0)
            std::abort();
        for (std::size_t k = 0; k < elements; ++k)
            if (!same(d[k], expected[k])) std::abort();
    }
    return 0;
}
