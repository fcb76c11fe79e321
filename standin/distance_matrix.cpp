// G03EAF for the measures that the library forwards: 'A' absolute distance, 'E'
// Euclidean, 'S' squared Euclidean, with the modes, scalings, inclusion array, packed
// layout and failure codes that the library's own Bray-Curtis and Canberra route has.
#include <cmath>
#include <cstdint>
#include <string>

#include "standin/standin.h"

namespace {

char upper_first(const standin::Call& call, int place, int length_place) {
    const std::string text = call.text(place, length_place);
    const char c = text.empty() ? ' ' : text[0];
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

double scale_of(char scaling, const double* v, int n, double given) {
    switch (scaling) {
        case 'S': {
            double sum = 0;
            for (int i = 0; i < n; ++i) sum += v[i];
            const double mean = sum / n;
            double squares = 0;
            for (int i = 0; i < n; ++i) squares += (v[i] - mean) * (v[i] - mean);
            return std::sqrt(squares / (n - 1));
        }
        case 'R': {
            double high = v[0], low = v[0];
            for (int i = 0; i < n; ++i) {
                if (std::isnan(v[i])) return v[i];
                high = v[i] > high ? v[i] : high;
                low = v[i] < low ? v[i] : low;
            }
            return high - low;
        }
        case 'G': return given;
        default: return 1;
    }
}

}  // namespace

// G03EAF(mode, measure, scaling, n, m, x, ldx, incl, s, d, ifail, three lengths).
STANDIN_ROUTINE(G03EAF) {
    const char mode = upper_first(call, 1, 12);
    const char measure = upper_first(call, 2, 13);
    const char scaling = upper_first(call, 3, 14);
    const int n = call.integer(4), m = call.integer(5), ldx = call.integer(7);
    const double* x = call.at<double>(6);
    const int* incl = call.at<int>(8);
    double* s = call.at<double>(9);
    double* d = call.at<double>(10);

    if (mode != 'I' && mode != 'U') return call.fail(1, "MODE not I or U");
    if (measure != 'A' && measure != 'E' && measure != 'S')
        return call.fail(1, "MEASURE not A, E or S");
    if (scaling != 'S' && scaling != 'R' && scaling != 'G' && scaling != 'U')
        return call.fail(1, "SCALING not S, R, G or U");
    if (n < 2 || static_cast<std::int64_t>(n) * (n - 1) >= (std::int64_t{1} << 31))
        return call.fail(1, "N out of range");
    if (n > ldx) return call.fail(1, "LDX below N");
    if (m < 1) return call.fail(1, "M below 1");
    bool any_included = false;
    for (int j = 0; j < m; ++j) any_included = any_included || incl[j] > 0;
    if (!any_included) return call.fail(2, "no variable included");

    const std::int64_t elements = static_cast<std::int64_t>(n) * (n - 1) / 2;
    for (std::int64_t k = 0; k < elements; ++k) {
        if (mode == 'I') d[k] = 0;
        else if (!(d[k] >= 0)) return call.fail(2, "negative distance in update mode");
    }
    auto at = [&](int i, int j) { return x[static_cast<std::int64_t>(j) * ldx + i]; };
    for (int j = 0; j < m; ++j) {
        if (incl[j] <= 0) continue;
        s[j] = scale_of(scaling, x + static_cast<std::int64_t>(j) * ldx, n, s[j]);
        if (!(s[j] > 0)) return call.fail(2, "scale not positive");
    }

    for (int i = 1, k = 0; i < n; ++i) {
        for (int l = 0; l < i; ++l, ++k) {
            double sum = 0;
            for (int j = 0; j < m; ++j) {
                if (incl[j] <= 0) continue;
                const double difference = at(i, j) / s[j] - at(l, j) / s[j];
                sum += measure == 'A' ? std::fabs(difference) : difference * difference;
            }
            d[k] += measure == 'E' ? std::sqrt(sum) : sum;
        }
    }
    call.succeed();
}
