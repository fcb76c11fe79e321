// Many periods of the band recursion at once; see kolmogorov_period.h.
#include "goodness_of_fit/kolmogorov_period.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "maths/maths.h"

namespace vlx::kolmogorov {
namespace {

using Wide = long double;
constexpr bool wide_is_wider = std::numeric_limits<Wide>::digits >= 64;

// The x87 unit rounds long double to the precision its control word sets, which a Windows
// host may have left at 53 bits: the 64 are set for the duration and the host's word put
// back.
class ExtendedPrecision {
public:
#if defined(__x86_64__) || defined(__i386__)
    ExtendedPrecision() {
        __asm__ volatile("fnstcw %0" : "=m"(saved_));
        unsigned short wanted = static_cast<unsigned short>(saved_ | 0x0300);
        __asm__ volatile("fldcw %0" : : "m"(wanted));
    }
    ~ExtendedPrecision() { __asm__ volatile("fldcw %0" : : "m"(saved_)); }

private:
    unsigned short saved_ = 0;
#endif
};

// The band of e - T, column by column: entry r of column y is row y - 1 + r, r = 0 the one
// above the diagonal (the shift by one), r = 1 the diagonal. Factored in place into
// L U without pivoting (e - T is diagonally dominant by columns, T's columns summing to at
// most e), L below the diagonal and U on it and the one above.
struct BandedShift {
    int width = 0, rows = 0;
    std::vector<double> entry;
    double& at(int column, int r) { return entry[std::size_t(column) * rows + r]; }
    double at(int column, int r) const { return entry[std::size_t(column) * rows + r]; }
    const double* column(int y) const { return &entry[std::size_t(y) * rows]; }
};

BandedShift shifted_period(const PeriodKernels& kernels, int width, double shift) {
    // Column y: the first step spreads y over y + t, t < first_length (kept below width),
    // the second over y' + 1 = y + t + k.
    const int first_length = kernels.first.empty() ? 1 : int(kernels.first.size());
    const int second_length = kernels.second.empty() ? 1 : int(kernels.second.size());
    BandedShift band;
    band.width = width;
    band.rows = first_length + second_length;  // r = 0 .. first + second - 1
    band.entry.assign(std::size_t(width) * band.rows, 0.0);
    auto first = [&](int t) { return kernels.first.empty() ? 1.0 : kernels.first[t].hi; };
    auto second = [&](int k) { return kernels.second.empty() ? 1.0 : kernels.second[k].hi; };
    for (int y = 0; y < width; ++y) {
        for (int t = 0; t < first_length && y + t < width; ++t)
            for (int k = 0; k < second_length; ++k) {
                const int row = y + t + k - 1;  // the frame's shift by one
                if (row < 0 || row >= width) continue;  // dropped by the lower bound
                band.at(y, row - y + 1) -= first(t) * second(k);
            }
        band.at(y, 1) += shift;
    }
    for (int k = 0; k < width; ++k) {
        const double pivot = band.at(k, 1);
        for (int i = k + 1; i < width && i - k + 1 < band.rows; ++i) {
            const double l = band.at(k, i - k + 1) / pivot;
            band.at(k, i - k + 1) = l;
            if (k + 1 < width) band.at(k + 1, i - k) -= l * band.at(k + 1, 0);
        }
    }
    return band;
}

// Pairs of doubles, which the compiler keeps in vector registers.
typedef double Pair __attribute__((vector_size(16)));
inline Pair load_pair(const double* p) {
    Pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

double dot(const double* x, const double* y, int count) {
    Pair s0 = {0.0, 0.0}, s1 = {0.0, 0.0};
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        s0 += load_pair(x + i) * load_pair(y + i);
        s1 += load_pair(x + i + 2) * load_pair(y + i + 2);
    }
    double s = (s0[0] + s1[0]) + (s0[1] + s1[1]);
    for (; i < count; ++i) s += x[i] * y[i];
    return s;
}

// y -= c x.
void subtract_multiple(double* y, const double* x, double c, int count) {
    const Pair cc = {c, c};
    int i = 0;
    for (; i + 2 <= count; i += 2) {
        const Pair v = load_pair(y + i) - cc * load_pair(x + i);
        std::memcpy(y + i, &v, sizeof v);
    }
    for (; i < count; ++i) y[i] -= c * x[i];
}

// b <- (e - T)^-1 b.
void solve(const BandedShift& band, double* b) {
    const int w = band.width;
    for (int k = 0; k < w; ++k) {
        const int below = std::min(w - 1 - k, band.rows - 2);  // rows k + 1 .. k + below
        if (below > 0) subtract_multiple(b + k + 1, band.column(k) + 2, b[k], below);
    }
    for (int k = w - 1; k >= 0; --k) {
        if (k + 1 < w) b[k] -= band.at(k + 1, 0) * b[k + 1];
        b[k] /= band.at(k, 1);
    }
}

// b <- (e - T)^-T b.
void solve_transposed(const BandedShift& band, double* b) {
    const int w = band.width;
    for (int k = 0; k < w; ++k) {
        if (k > 0) b[k] -= band.at(k, 0) * b[k - 1];
        b[k] /= band.at(k, 1);
    }
    for (int k = w - 1; k >= 0; --k) {
        const int below = std::min(w - 1 - k, band.rows - 2);
        if (below > 0) b[k] -= dot(band.column(k) + 2, b + k + 1, below);
    }
}

// A basis of the Krylov space of (e - T)^-1 (or its transpose) from start, size vectors of
// width each, one after another, each made orthogonal to those before it once (nearly
// orthonormal); false where it breaks down.
bool krylov_basis(const BandedShift& band, const double* start, bool transposed, int size,
                  std::vector<double>& basis) {
    const int w = band.width;
    basis.assign(std::size_t(size) * w, 0.0);
    std::vector<double> v(start, start + w);
    for (int k = 0; k < size; ++k) {
        if (k > 0) {
            v.assign(basis.begin() + std::size_t(k - 1) * w, basis.begin() + std::size_t(k) * w);
            if (transposed) solve_transposed(band, v.data());
            else solve(band, v.data());
        }
        // Once: the joint basis below is made orthonormal to the last bits.
        for (int pass = 0; pass < 1; ++pass)
            for (int j = 0; j < k; ++j) {
                const double* q = &basis[std::size_t(j) * w];
                subtract_multiple(v.data(), q, dot(q, v.data(), w), w);
            }
        const double norm = std::sqrt(dot(v.data(), v.data(), w));
        if (!(norm > 0.0) || !std::isfinite(norm)) return false;
        for (int i = 0; i < w; ++i) basis[std::size_t(k) * w + i] = v[i] / norm;
    }
    return true;
}

// out[j] = sum_t kernel[t] in[j - t] over j in [0, count), in long double; four outputs at
// a time where every index is inside, so that their sums run side by side.
template <class In>
void convolve(const std::vector<Wide>& kernel, const In* in, Wide* out, int count) {
    const int taps = int(kernel.size());
    int j = 0;
    for (; j < std::min(taps - 1, count); ++j) {
        Wide s = 0.0L;
        for (int t = 0; t <= j; ++t) s += kernel[t] * in[j - t];
        out[j] = s;
    }
    for (; j + 4 <= count; j += 4) {
        Wide s0 = 0.0L, s1 = 0.0L, s2 = 0.0L, s3 = 0.0L;
        for (int t = 0; t < taps; ++t) {
            const Wide w = kernel[t];
            const In* x = in + j - t;
            s0 += w * x[0];
            s1 += w * x[1];
            s2 += w * x[2];
            s3 += w * x[3];
        }
        out[j] = s0;
        out[j + 1] = s1;
        out[j + 2] = s2;
        out[j + 3] = s3;
    }
    for (; j < count; ++j) {
        Wide s = 0.0L;
        for (int t = 0; t < taps; ++t) s += kernel[t] * in[j - t];
        out[j] = s;
    }
}

// The map of one period over the window, in long double with the kernels' double-double
// terms. The two steps compose into one convolution by joined = first * second at every
// output but the last: only there can the first step's mass beyond the upper bound (lost
// before the second step spreads it) have reached, as the second step must then move it at
// least one place; top holds those moves' share. joined ends where its terms fall below
// the smaller of the two kernels' last terms (their own tolerance); a period of two steps
// costs about 1/k! > tolerance taps this way, where the two steps cost the sum of theirs.
struct PeriodMap {
    std::vector<Wide> first, second, joined, top;
};

PeriodMap period_map(const PeriodKernels& kernels) {
    PeriodMap map;
    for (const wide::DoubleDouble& t : kernels.first) map.first.push_back(Wide(t.hi) + Wide(t.lo));
    for (const wide::DoubleDouble& k : kernels.second) map.second.push_back(Wide(k.hi) + Wide(k.lo));
    if (map.first.empty() || map.second.empty()) return map;
    const std::size_t length = map.first.size() + map.second.size() - 1;
    map.joined.assign(length, 0.0L);
    map.top.assign(length, 0.0L);
    for (std::size_t k = 0; k < map.second.size(); ++k)
        for (std::size_t t = 0; t < map.first.size(); ++t) {
            const Wide term = map.second[k] * map.first[t];
            map.joined[k + t] += term;
            if (k >= 1) map.top[k + t] += term;
        }
    const Wide smallest = std::min(map.first.back(), map.second.back());
    std::size_t kept = length;
    while (kept > 1 && map.joined[kept - 1] < smallest) --kept;
    map.joined.resize(kept);
    return map;
}

// out <- T in over the window.
void apply_period(const PeriodMap& map, const double* in, Wide* out, int width, std::vector<Wide>& work) {
    work.assign(std::size_t(width) + 1, 0.0L);
    if (!map.joined.empty()) {
        // out[y] = sum_u joined[u] in[y + 1 - u] below the last, the frame moving by one.
        convolve(map.joined, in, work.data(), width);
        std::copy(work.begin() + 1, work.begin() + width, out);
        Wide last = 0.0L;
        for (int u = 1; u <= width && u < int(map.top.size()); ++u) last += map.top[u] * in[width - u];
        out[width - 1] = last;
        return;
    }
    if (map.first.empty()) std::copy(in, in + width, work.begin());
    else convolve(map.first, in, work.data(), width);
    // The upper bound admits width from here on; the second step ends on [1, width], and
    // the frame moves by one: out[y] = sum_k second[k] work[y + 1 - k].
    if (map.second.empty()) {
        std::copy(work.begin() + 1, work.begin() + 1 + width, out);
        return;
    }
    std::vector<Wide> full(std::size_t(width) + 1);
    convolve(map.second, work.data(), full.data(), width + 1);
    std::copy(full.begin() + 1, full.end(), out);
}

// x . y for doubles, every product and sum in long double.
Wide wide_dot(const double* x, const double* y, int count) {
    Wide s0 = 0.0L, s1 = 0.0L, s2 = 0.0L, s3 = 0.0L;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        s0 += Wide(x[i]) * y[i];
        s1 += Wide(x[i + 1]) * y[i + 1];
        s2 += Wide(x[i + 2]) * y[i + 2];
        s3 += Wide(x[i + 3]) * y[i + 3];
    }
    for (; i < count; ++i) s0 += Wide(x[i]) * y[i];
    return (s0 + s1) + (s2 + s3);
}

// x . (high + low) for doubles, high a long double's leading part and low the rest: x high
// summed in long double, x low in double beside it (its share is 2^-53 of the whole, so
// double's rounding there is far below long double's), the two units working at once.
Wide wide_dot_split(const double* x, const double* high, const double* low, int count) {
    Wide s0 = 0.0L, s1 = 0.0L, s2 = 0.0L, s3 = 0.0L;
    Pair c0 = {0.0, 0.0}, c1 = {0.0, 0.0};
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        s0 += Wide(x[i]) * high[i];
        s1 += Wide(x[i + 1]) * high[i + 1];
        s2 += Wide(x[i + 2]) * high[i + 2];
        s3 += Wide(x[i + 3]) * high[i + 3];
        c0 += load_pair(x + i) * load_pair(low + i);
        c1 += load_pair(x + i + 2) * load_pair(low + i + 2);
    }
    double c = (c0[0] + c1[0]) + (c0[1] + c1[1]);
    for (; i < count; ++i) {
        s0 += Wide(x[i]) * high[i];
        c += x[i] * low[i];
    }
    return ((s0 + s1) + (s2 + s3)) + Wide(c);
}

// Square matrices of long double, row by row, kept as mantissas and a power of two.
struct WideMatrix {
    int size = 0;
    std::vector<Wide> entry;
    long exponent = 0;
    Wide& at(int i, int j) { return entry[std::size_t(i) * size + j]; }
    Wide at(int i, int j) const { return entry[std::size_t(i) * size + j]; }
};

// v 2^-shift for every value. A multiplication by that power of two gives what std::ldexp
// gives (the exact product, or its one rounding where it is subnormal), at the full
// precision that ExtendedPrecision holds; but ldexp of a long double is a call into the C
// runtime, MinGW's an x87 FSCALE with the long double passed and returned through memory,
// which cost a fifth of PKS2's time in the DLL. The power itself is a long double for
// every shift of a normal value (subnormal for the largest ones); below, ldexp serves.
void scale_by_power_of_two(Wide* values, std::size_t count, int shift) {
    const Wide factor = std::ldexp(1.0L, -shift);
    if (std::isfinite(factor) && factor > 0.0L) {
        for (std::size_t i = 0; i < count; ++i) values[i] *= factor;
    } else {
        for (std::size_t i = 0; i < count; ++i) values[i] = std::ldexp(values[i], -shift);
    }
}

void normalise(std::vector<Wide>& values, long& exponent) {
    Wide largest = 0.0L;
    for (Wide v : values) largest = std::max(largest, std::fabs(v));
    if (!(largest > 0.0L)) return;
    int shift = 0;
    std::frexp(largest, &shift);
    scale_by_power_of_two(values.data(), values.size(), shift);
    exponent += shift;
}

// c = a b (c another matrix than a and b), four entries of a row at a time in registers; b is read as pairs of doubles
// (high and low part, exactly its value), which load faster than long doubles. The high
// parts are summed in long double, the low ones (2^-53 of the whole) in double beside
// them, against a rounded to double, so that the two units work at once. The product and
// those parts go into storage that the caller keeps across its squarings: matrices made
// and dropped at every squaring leave the heap enough free space at once for a Windows
// heap to hand it back to the system, and the next squaring faults its pages in again.
struct ProductParts {
    std::vector<double> high, low, a_rounded;
};
void product(const WideMatrix& a, const WideMatrix& b, WideMatrix& c, ProductParts& parts) {
    const int m = a.size;
    std::vector<double>& high = parts.high;
    std::vector<double>& low = parts.low;
    std::vector<double>& a_rounded = parts.a_rounded;
    high.resize(std::size_t(m) * m);
    low.resize(std::size_t(m) * m);
    a_rounded.resize(std::size_t(m) * m);
    for (std::size_t k = 0; k < high.size(); ++k) {
        high[k] = double(b.entry[k]);
        low[k] = double(b.entry[k] - Wide(high[k]));
        a_rounded[k] = double(a.entry[k]);
    }
    c.size = m;
    c.entry.assign(std::size_t(m) * m, 0.0L);
    for (int i = 0; i < m; ++i) {
        const Wide* a_row = &a.entry[std::size_t(i) * m];
        const double* a_low_row = &a_rounded[std::size_t(i) * m];
        Wide* c_row = &c.entry[std::size_t(i) * m];
        int j = 0;
        for (; j + 4 <= m; j += 4) {
            Wide s0 = 0.0L, s1 = 0.0L, s2 = 0.0L, s3 = 0.0L;
            Pair t0 = {0.0, 0.0}, t1 = {0.0, 0.0};
            for (int l = 0; l < m; ++l) {
                const Wide a_il = a_row[l];
                const double* h = &high[std::size_t(l) * m + j];
                const double* w = &low[std::size_t(l) * m + j];
                const Pair aa = {a_low_row[l], a_low_row[l]};
                s0 += a_il * h[0];
                s1 += a_il * h[1];
                s2 += a_il * h[2];
                s3 += a_il * h[3];
                t0 += aa * load_pair(w);
                t1 += aa * load_pair(w + 2);
            }
            c_row[j] = s0 + Wide(t0[0]);
            c_row[j + 1] = s1 + Wide(t0[1]);
            c_row[j + 2] = s2 + Wide(t1[0]);
            c_row[j + 3] = s3 + Wide(t1[1]);
        }
        for (; j < m; ++j) {
            Wide s0 = 0.0L;
            double t = 0.0;
            for (int l = 0; l < m; ++l) {
                s0 += a_row[l] * high[std::size_t(l) * m + j];
                t += a_low_row[l] * low[std::size_t(l) * m + j];
            }
            c_row[j] = s0 + Wide(t);
        }
    }
    c.exponent = a.exponent + b.exponent;
    normalise(c.entry, c.exponent);
}

// Solves s x = rhs for every column of rhs (size x columns, row by row), by elimination
// with partial pivoting; false where s is singular.
bool solve_wide(std::vector<Wide> s, int size, std::vector<Wide>& rhs, int columns) {
    for (int k = 0; k < size; ++k) {
        int pivot = k;
        for (int i = k + 1; i < size; ++i)
            if (std::fabs(s[std::size_t(i) * size + k]) > std::fabs(s[std::size_t(pivot) * size + k])) pivot = i;
        if (!(std::fabs(s[std::size_t(pivot) * size + k]) > 0.0L)) return false;
        if (pivot != k) {
            for (int j = 0; j < size; ++j) std::swap(s[std::size_t(k) * size + j], s[std::size_t(pivot) * size + j]);
            for (int j = 0; j < columns; ++j)
                std::swap(rhs[std::size_t(k) * columns + j], rhs[std::size_t(pivot) * columns + j]);
        }
        for (int i = k + 1; i < size; ++i) {
            const Wide f = s[std::size_t(i) * size + k] / s[std::size_t(k) * size + k];
            if (f == 0.0L) continue;
            for (int j = k; j < size; ++j) s[std::size_t(i) * size + j] -= f * s[std::size_t(k) * size + j];
            for (int j = 0; j < columns; ++j) rhs[std::size_t(i) * columns + j] -= f * rhs[std::size_t(k) * columns + j];
        }
    }
    for (int k = size - 1; k >= 0; --k)
        for (int j = 0; j < columns; ++j) {
            Wide v = rhs[std::size_t(k) * columns + j];
            for (int l = k + 1; l < size; ++l) v -= s[std::size_t(k) * size + l] * rhs[std::size_t(l) * columns + j];
            rhs[std::size_t(k) * columns + j] = v / s[std::size_t(k) * size + k];
        }
    return true;
}

// T^periods start in the basis's coordinates, from its first size vectors: the projection
// (Q^T Q)^-1 Q^T T Q raised to the power, applied to (Q^T Q)^-1 Q^T start. projected_start
// holds Q^T start, and left_right and left_t_right hold Q^T Q and Q^T T Q for the full
// size full_size, row by row.
bool projected_power(const std::vector<Wide>& left_right, const std::vector<Wide>& left_t_right,
                     const std::vector<Wide>& projected_start, int full_size, int size, long periods,
                     std::vector<Wide>& result, long& result_exponent) {
    std::vector<Wide> s(std::size_t(size) * size), rhs(std::size_t(size) * (size + 1));
    for (int i = 0; i < size; ++i) {
        for (int j = 0; j < size; ++j) {
            s[std::size_t(i) * size + j] = left_right[std::size_t(i) * full_size + j];
            rhs[std::size_t(i) * (size + 1) + j] = left_t_right[std::size_t(i) * full_size + j];
        }
        rhs[std::size_t(i) * (size + 1) + size] = projected_start[i];
    }
    if (!solve_wide(std::move(s), size, rhs, size + 1)) return false;
    WideMatrix power;
    power.size = size;
    power.entry.resize(std::size_t(size) * size);
    result.assign(size, 0.0L);
    for (int i = 0; i < size; ++i) {
        for (int j = 0; j < size; ++j) power.at(i, j) = rhs[std::size_t(i) * (size + 1) + j];
        result[i] = rhs[std::size_t(i) * (size + 1) + size];
    }
    normalise(power.entry, power.exponent);
    result_exponent = 0;
    normalise(result, result_exponent);
    std::vector<Wide> next(size);
    WideMatrix squared;
    ProductParts parts;
    auto apply_power = [&] {
        for (int i = 0; i < size; ++i) {
            Wide sum = 0.0L;
            for (int j = 0; j < size; ++j) sum += power.at(i, j) * result[j];
            next[i] = sum;
        }
        result.swap(next);
        result_exponent += power.exponent;
        normalise(result, result_exponent);
    };
    // By squaring while a square costs less than the products with the vector that it
    // saves: once at most size applications of the power are left, they are made one by one.
    for (long remaining = periods; remaining > 0; remaining >>= 1) {
        if (remaining <= size) {
            for (long k = 0; k < remaining; ++k) apply_power();
            break;
        }
        if (remaining & 1) apply_power();
        product(power, power, squared, parts);
        std::swap(power, squared);
    }
    for (Wide v : result)
        if (!std::isfinite(v)) return false;
    return true;
}

// The slowest modes that still count after the given periods: those with
// N (delta_j - delta_1) >= 33, delta_j = pi^2 j^2 / (8 c^2), weigh less than e^-33 ~ 5e-15
// of the slowest one (and the spaces hold more than these).
int modes_that_count(long periods, double band_half_width) {
    const double pi = 3.141592653589793;
    const double ratio = 33.0 * 8.0 * band_half_width * band_half_width / (double(periods) * pi * pi);
    return int(std::ceil(std::sqrt(1.0 + ratio)));
}
// The size of each Krylov space beyond those J modes, and the smaller size that checks it:
// measured at n = 10^4 and 10^5, J + 4 is within 1e-13 from sqrt(n) d = 1 (J = 9) to 3
// (J = 26), and the lower tail (J = 2 or 3) needs J + 10. Against stepping through the
// periods at n = 5 10^4 and 10^5, sqrt(n) d from 1 to 2.77, J + 7 at J = 21 (checked by
// J + 3) is within 4e-14, as J + 8 was.
int extra_dimensions(int modes) { return std::max(4, 14 - modes / 3); }
constexpr int check_reduction = 4;
// The two must agree to this (relatively, in the largest count), or to the long double
// rounding that the power gathers over the periods, if that is more.
double settled(long periods) { return std::max(1e-13, 2e-18 * double(periods)); }

}  // namespace

bool periods_worth_advancing(long periods, int width, int taps_per_period) {
    if (!wide_is_wider) return false;
    // Stepping costs width times the taps a period; the projection about 40 solves and
    // products over the width and 16 squarings of a matrix of 40.
    return width >= 16 && periods >= 200 &&
           double(periods) * width * taps_per_period > 4e6;
}

namespace {

// One try with Krylov spaces of the given size.
bool advance_with(const PeriodKernels& kernels, long periods, int size, double* counts, int width,
                  long& exponent) {
    const int check_size = size - check_reduction;
    if (check_size < 3 || size > width / 2) return false;

    const BandedShift band = shifted_period(kernels, width, vlx::maths::exp(1.0));
    std::vector<double> right, left;
    std::vector<double> reversed(counts, counts + width);
    std::reverse(reversed.begin(), reversed.end());
    if (!krylov_basis(band, counts, false, size, right)) return false;
    if (!krylov_basis(band, reversed.data(), true, size, left)) return false;
    // One orthonormal basis of both, the two interleaved so that its leading vectors span
    // the two smaller spaces of the check. T is projected onto it (not onto the left space
    // against the right, which may give an eigenvalue above T's own).
    const int dimension = 2 * size;
    std::vector<double> basis(std::size_t(dimension) * width);
    for (int j = 0; j < dimension; ++j) {
        const double* from = &(j % 2 == 0 ? right : left)[std::size_t(j / 2) * width];
        double* v = &basis[std::size_t(j) * width];
        std::copy(from, from + width, v);
        // Once: the projection below allows for what is left of Q^T Q - I.
        for (int pass = 0; pass < 1; ++pass)
            for (int i = 0; i < j; ++i) {
                const double* q = &basis[std::size_t(i) * width];
                subtract_multiple(v, q, dot(q, v, width), width);
            }
        const double norm = std::sqrt(dot(v, v, width));
        if (!(norm > 1e-8) || !std::isfinite(norm)) return false;  // the two spaces nearly meet
        for (int l = 0; l < width; ++l) v[l] /= norm;
    }

    ExtendedPrecision extended;
    const PeriodMap map = period_map(kernels);

    // Q^T Q (the identity but for the last bits, which the power would multiply), Q^T T Q
    // and Q^T counts.
    std::vector<Wide> gram(std::size_t(dimension) * dimension), projected(std::size_t(dimension) * dimension),
        projected_start(dimension);
    // T Q in long double, kept as pairs of doubles (high and low), then Q^T T Q and Q^T Q
    // with every product of two doubles summed in long double, along the window in four
    // independent parts; the low parts' share is a correction that double carries.
    std::vector<Wide> mapped(width), work;
    std::vector<double> mapped_high(std::size_t(dimension) * width), mapped_low(std::size_t(dimension) * width);
    for (int j = 0; j < dimension; ++j) {
        apply_period(map, &basis[std::size_t(j) * width], mapped.data(), width, work);
        for (int l = 0; l < width; ++l) {
            const double h = double(mapped[l]);
            mapped_high[std::size_t(j) * width + l] = h;
            mapped_low[std::size_t(j) * width + l] = double(mapped[l] - Wide(h));
        }
    }
    for (int i = 0; i < dimension; ++i) {
        const double* y = &basis[std::size_t(i) * width];
        for (int j = 0; j < dimension; ++j) {
            projected[std::size_t(i) * dimension + j] = wide_dot_split(
                y, &mapped_high[std::size_t(j) * width], &mapped_low[std::size_t(j) * width], width);
            if (j < i) continue;
            const Wide plain = wide_dot(y, &basis[std::size_t(j) * width], width);
            gram[std::size_t(i) * dimension + j] = plain;
            gram[std::size_t(j) * dimension + i] = plain;
        }
    }
    for (int i = 0; i < dimension; ++i)
        projected_start[i] = wide_dot(&basis[std::size_t(i) * width], counts, width);

    std::vector<Wide> coefficients, check_coefficients;
    long coefficient_exponent = 0, check_exponent = 0;
    if (!projected_power(gram, projected, projected_start, dimension, dimension, periods, coefficients,
                         coefficient_exponent))
        return false;
    if (!projected_power(gram, projected, projected_start, dimension, 2 * check_size, periods,
                         check_coefficients, check_exponent))
        return false;

    // Both in the window, and the largest difference against the largest count.
    std::vector<Wide> advanced(width, 0.0L), check(width, 0.0L);
    for (int j = 0; j < dimension; ++j) {
        const Wide c = coefficients[j];
        const double* x = &basis[std::size_t(j) * width];
        for (int i = 0; i < width; ++i) advanced[i] += c * x[i];
    }
    const long check_shift = check_exponent - coefficient_exponent;
    if (check_shift > 64) return false;  // the smaller space grows faster: not settled
    for (int j = 0; j < 2 * check_size; ++j) {
        const Wide c = std::ldexp(check_coefficients[j], int(check_shift));
        const double* x = &basis[std::size_t(j) * width];
        for (int i = 0; i < width; ++i) check[i] += c * x[i];
    }
    Wide largest = 0.0L, difference = 0.0L;
    for (int i = 0; i < width; ++i) {
        largest = std::max(largest, std::fabs(advanced[i]));
        difference = std::max(difference, std::fabs(advanced[i] - check[i]));
    }
    if (!(largest > 0.0L) || !(difference <= Wide(settled(periods)) * largest)) return false;
    int shift = 0;
    std::frexp(largest, &shift);
    for (int i = 0; i < width; ++i) counts[i] = double(std::ldexp(advanced[i], -shift));
    exponent += coefficient_exponent + shift;
    return true;
}

}  // namespace

bool advance_periods(const PeriodKernels& kernels, long periods, double band_half_width,
                     double* counts, int width, long& exponent) {
    if (!wide_is_wider) return false;
    const int modes = modes_that_count(periods, band_half_width);
    // A second try with larger spaces before the caller steps through every period.
    for (int more : {0, 8})
        if (advance_with(kernels, periods, std::min(modes + extra_dimensions(modes) + more, width / 2),
                         counts, width, exponent))
            return true;
    return false;
}

}  // namespace vlx::kolmogorov
