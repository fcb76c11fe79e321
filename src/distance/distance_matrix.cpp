// G03EAF$: the arguments, scales and failure codes of the distance matrix, and the road to
// the pair kernels (Bray-Curtis, Canberra) or to the module (every other measure).
#include "distance/distance_matrix.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <optional>

#include "distance/pair_kernels.h"
#include "frame/getifa.h"
#include "maths/power_of_two_scale.h"
#include "module_words.h"

namespace vlx::distance {
namespace {

enum class Mode { initialise, update };
enum class Measure { bray_curtis, canberra };  // the measures done here
enum class Scaling { standard_deviation, range, given, unscaled };

template <class Code>
struct Letter {
    char letter;  // upper case; lower case means the same
    Code code;
};

constexpr Letter<Mode> mode_letters[] = {{'I', Mode::initialise}, {'U', Mode::update}};
constexpr Letter<Measure> measure_letters[] = {{'B', Measure::bray_curtis},
                                               {'C', Measure::canberra}};
constexpr Letter<Scaling> scaling_letters[] = {{'S', Scaling::standard_deviation},
                                               {'R', Scaling::range},
                                               {'G', Scaling::given},
                                               {'U', Scaling::unscaled}};

// The code of the first character of text, if the table has that letter.
template <class Code, std::size_t K>
std::optional<Code> code_of(const char* text, const Letter<Code> (&table)[K]) {
    const char c = *text;
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    for (const Letter<Code>& entry : table)
        if (entry.letter == upper) return entry.code;
    return std::nullopt;
}

// The data matrix, column-major, indices from 0.
struct DataMatrix {
    const double* x;
    std::ptrdiff_t ldx;
    int n, m;
    const double* column(int j) const { return x + j * ldx; }
    double at(int i, int j) const { return column(j)[i]; }
};

struct Inclusion {
    const int* incl;
    bool operator()(int j) const { return incl[j] > 0; }
};

// Sample standard deviation: the mean first, then the squared deviations from it, both
// taken from the first value, so that a constant variable gives exactly 0 (a mean formed
// as sum/size leaves deviations in the last place of a value such as 0.1) and a large
// common part of the values cancels before anything is squared. Deviations whose squares
// would leave the range (values of size 1e154 and above overflowed to a scale of
// infinity, 1e-160 lost digits, 1e-200 gave 0) are scaled by a power of two first;
// ordinary data keep their bits.
double standard_deviation(const double* v, int n) {
    const maths::ScaledDeviations deviation_from_first(v, n, v[0]);
    const int scale = deviation_from_first.scale();
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += deviation_from_first(i);
    const double mean = sum / n;
    double squares = 0;
    for (int i = 0; i < n; ++i) {
        const double deviation = deviation_from_first(i) - mean;
        squares += deviation * deviation;
    }
    return std::ldexp(std::sqrt(squares / (n - 1)), -scale);
}

// Largest minus smallest; a value that is not a number makes the range one.
double range(const double* v, int n) {
    double high = v[0], low = v[0];
    for (int i = 0; i < n; ++i) {
        if (std::isnan(v[i])) return v[i];
        if (v[i] > high) high = v[i];
        if (v[i] < low) low = v[i];
    }
    return high - low;
}

// Scales of the included variables in increasing order, each stored as it is found;
// the first that is not positive (not a number included) fails.
Failure set_scales(Scaling scaling, const DataMatrix& data, Inclusion included, double* s) {
    for (int j = 0; j < data.m; ++j) {
        if (!included(j)) continue;
        switch (scaling) {
            case Scaling::standard_deviation: s[j] = standard_deviation(data.column(j), data.n); break;
            case Scaling::range: s[j] = range(data.column(j), data.n); break;
            case Scaling::unscaled: s[j] = 1; break;
            case Scaling::given: break;
        }
        if (!(s[j] > 0)) return bad_inclusion_or_scale;
    }
    return succeeded;
}

// A value the measures can use: non-negative and finite. An infinite value would make
// its distances not a number, a NaN fails the comparison.
bool usable_value(double v) { return v >= 0 && v < std::numeric_limits<double>::infinity(); }

// Every value of an included variable must be usable.
bool data_usable(const DataMatrix& data, Inclusion included) {
    for (int j = 0; j < data.m; ++j) {
        if (!included(j)) continue;
        const double* v = data.column(j);
        for (int i = 0; i < data.n; ++i)
            if (!usable_value(v[i])) return false;
    }
    return true;
}

int included_count(int m, Inclusion included) {
    int count = 0;
    for (int j = 0; j < m; ++j) count += included(j) ? 1 : 0;
    return count;
}

// visit(j, c, column) for each included variable j, c counting them from 0.
template <class Visit>
void for_each_included(const DataMatrix& data, Inclusion included, Visit&& visit) {
    for (int j = 0, c = 0; j < data.m; ++j)
        if (included(j)) visit(j, c++, data.column(j));
}

template <class T>
std::unique_ptr<T[]> try_allocate(std::size_t count) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]);
}

// The packed panel of the included variables, value(v, j) standing for each value v of
// variable j, the padding of the last block zero.
template <class Value>
PackedPanel fill_panel(double* storage, const DataMatrix& data, Inclusion included,
                       Value&& value) {
    PackedPanel panel{storage, data.n, included_count(data.m, included)};
    const int padded = static_cast<int>(PackedPanel::blocks_for(data.n)) * PackedPanel::block_size;
    for_each_included(data, included, [&](int j, int c, const double* v) {
        for (int i = 0; i < data.n; ++i) panel.at(i, c) = value(v[i], j);
        for (int i = data.n; i < padded; ++i) panel.at(i, c) = 0;
    });
    return panel;
}

// Bray-Curtis straight from X, for a call that cannot have the packed panel: the row
// totals, then each pair's sum over the included variables in increasing order.
Failure bray_curtis_without_panel(const DataMatrix& data, Inclusion included, const double* s,
                                  bool unscaled, double* totals, double* d) {
    auto scaled = [&](int i, int j) { return unscaled ? data.at(i, j) : data.at(i, j) / s[j]; };
    for (int i = 0; i < data.n; ++i) {
        double total = 0;
        for (int j = 0; j < data.m; ++j)
            if (included(j)) total += scaled(i, j);
        if (!(total > 0)) return bad_data;
        totals[i] = total;
    }
    for (int i = 1; i < data.n; ++i) {
        double* row = packed_row(d, i);
        for (int l = 0; l < i; ++l) {
            double sum = 0;
            for (int j = 0; j < data.m; ++j)
                if (included(j)) sum += std::fabs(scaled(i, j) - scaled(l, j));
            row[l] = sum / (totals[i] + totals[l]);
        }
    }
    return succeeded;
}

// The pairs whose sum of row totals overflowed (a total near the largest real, or a
// value x/S(j) that overflowed alone), which came out 0 or NaN. Bray-Curtis is a ratio
// of sums of the values, the same in any common unit of them, so such a pair is formed
// again from its values times 2^k, k for this pair alone: its values are below 2^e, e
// the largest exponent of x/S(j) over its two observations, and its sum of totals below
// 2 M 2^e for M included variables, which 2^k brings below 2^1023. Values that become
// subnormal or 0 in that unit are below 2^-2000 of the pair's totals. Every other pair
// keeps the bits it has.
void mend_overflowing_pairs(const DataMatrix& data, Inclusion included, const double* s,
                            bool unscaled, const double* totals, double* d) {
    int variables = 0;
    for (int j = 0; j < data.m; ++j) variables += included(j) ? 1 : 0;
    const int growth = 1 + std::bit_width(static_cast<unsigned>(variables));  // 2 M <= 2^growth
    // An exponent of x/S(j) from above; none for a 0, or for an infinite scale (which
    // makes every value 0).
    constexpr int none = std::numeric_limits<int>::min();
    auto exponent = [&](int i, int j) {
        const double v = data.at(i, j);
        if (!(v > 0) || !(unscaled || s[j] <= std::numeric_limits<double>::max())) return none;
        return std::ilogb(v) + 1 - (unscaled ? 0 : std::ilogb(s[j]));
    };
    auto value = [&](int i, int j, int k) {
        const double v = data.at(i, j);
        const double q = unscaled ? v : v / s[j];
        // A quotient that overflows alone is formed with the power in the scale.
        return q <= std::numeric_limits<double>::max() ? std::ldexp(q, k) : v / std::ldexp(s[j], -k);
    };
    for (int i = 1; i < data.n; ++i) {
        double* row = packed_row(d, i);
        for (int l = 0; l < i; ++l) {
            if (totals[i] + totals[l] <= std::numeric_limits<double>::max()) continue;
            int e = none;
            for (int j = 0; j < data.m; ++j)
                if (included(j)) e = std::max({e, exponent(i, j), exponent(l, j)});
            const int k = 1023 - growth - e;
            double sum = 0, total_i = 0, total_l = 0;
            for (int j = 0; j < data.m; ++j) {
                if (!included(j)) continue;
                const double a = value(i, j, k), b = value(l, j, k);
                sum += std::fabs(a - b);
                total_i += a;
                total_l += b;
            }
            row[l] = sum / (total_i + total_l);
        }
    }
}

Failure bray_curtis(const DataMatrix& data, Inclusion included, const double* s,
                    bool unscaled, double* d) {
    if (!data_usable(data, included)) return bad_data;
    // The row totals are the work array the measure must have; the panel is for speed.
    auto work = try_allocate<double>(data.n);
    if (!work) return no_work_array;
    double* totals = work.get();
    const int variables = included_count(data.m, included);
    auto panel_values = try_allocate<double>(PackedPanel::size_for(data.n, variables));
    Failure failure = succeeded;
    if (!panel_values) {
        failure = bray_curtis_without_panel(data, included, s, unscaled, totals, d);
    } else {
        const PackedPanel panel = fill_panel(panel_values.get(), data, included,
                                             [&](double v, int j) { return unscaled ? v : v / s[j]; });
        for (int i = 0; i < data.n && failure == succeeded; ++i) {
            double total = 0;
            for (int c = 0; c < variables; ++c) total += panel.at(i, c);
            if (!(total > 0)) failure = bad_data;
            totals[i] = total;
        }
        if (failure == succeeded) best_pair_kernels().bray_curtis(panel, totals, d, data.n);
    }
    if (failure != succeeded) return failure;
    double largest_total = 0;
    for (int i = 0; i < data.n; ++i) largest_total = std::fmax(largest_total, totals[i]);
    if (!(largest_total <= std::numeric_limits<double>::max() / 2))
        mend_overflowing_pairs(data, included, s, unscaled, totals, d);
    return succeeded;
}

Failure canberra(const DataMatrix& data, Inclusion included, const double* s, bool unscaled,
                 double* d) {
    double smallest = 1e300;
    // Whether some scaled value is above half the largest real, so that a + b of two
    // such can overflow.
    bool sums_may_overflow = false;
    constexpr double half_largest = std::numeric_limits<double>::max() / 2;
    for (int j = 0; j < data.m; ++j) {
        if (!included(j)) continue;
        const double* v = data.column(j);
        double largest = 0;
        for (int i = 0; i < data.n; ++i) {
            if (!usable_value(v[i])) return bad_data;
            if (v[i] > 0 && v[i] < smallest) smallest = v[i];
            if (v[i] > largest) largest = v[i];
        }
        if (!((unscaled ? largest : largest / s[j]) <= half_largest)) sums_may_overflow = true;
    }
    const double zero_substitute = smallest / 5;

    // The kernels stand the substitute in for a zero and let a variable zero in both
    // observations add |v - v| / 2v = 0; a substitute that underflows to 0 or overflows
    // (a scale far from the data) would make that 0/0 or inf/inf, so such a call takes
    // the plain loop, as does one that cannot have its panel, and one whose sums a + b
    // may overflow (the plain loop forms those terms in halves).
    auto substitute = [&](int j) { return unscaled ? zero_substitute : zero_substitute / s[j]; };
    bool substitutes_usable = !sums_may_overflow;
    for_each_included(data, included, [&](int j, int, const double*) {
        if (!(substitute(j) > 0 && substitute(j) < std::numeric_limits<double>::infinity()))
            substitutes_usable = false;
    });
    const int variables = included_count(data.m, included);
    const int words = PositiveSets::words_for(variables);
    std::unique_ptr<double[]> values;
    std::unique_ptr<std::uint64_t[]> bits;
    if (substitutes_usable) {
        values = try_allocate<double>(PackedPanel::size_for(data.n, variables));
        bits = try_allocate<std::uint64_t>(static_cast<std::size_t>(data.n) * words);
    }
    if (!values || !bits)
        return canberra_without_panel(data.n, data.m, data.x, data.ldx, included.incl, s,
                                      unscaled, zero_substitute, d);

    // Values that are not positive stand in the panel as the zero substitute; which were
    // positive the bit sets say.
    const PackedPanel panel = fill_panel(values.get(), data, included, [&](double v, int j) {
        const double scaled = unscaled ? v : v / s[j];
        return scaled > 0 ? scaled : substitute(j);
    });
    std::uint64_t* positive_bits = bits.get();
    std::fill_n(positive_bits, static_cast<std::size_t>(data.n) * words, std::uint64_t{0});
    for_each_included(data, included, [&](int j, int c, const double* v) {
        const std::uint64_t bit = std::uint64_t{1} << (c % 64);
        for (int i = 0; i < data.n; ++i)
            if ((unscaled ? v[i] : v[i] / s[j]) > 0)
                positive_bits[static_cast<std::size_t>(i) * words + c / 64] |= bit;
    });
    const PositiveSets positive{positive_bits, words};

    // The first pair (in the packed order) with no positive variable is (second, first),
    // the first two observations without one: the kernel fills the rows before it and
    // that row up to it, as the plain loop would have before failing there.
    int first = -1, second = -1;
    for (int i = 0; i < data.n && second < 0; ++i)
        if (!positive.any(i)) (first < 0 ? first : second) = i;
    best_pair_kernels().canberra(panel, positive, d, second < 0 ? data.n : second);
    if (second < 0) return succeeded;
    double* row = packed_row(d, second);
    for (int l = 0; l < first; ++l) row[l] += canberra_pair(panel, positive, second, l);
    return bad_data;
}

Failure distance_matrix(const char* mode_text, const char* measure_text,
                        const char* scaling_text, int n, int m, const double* x, int ldx,
                        const int* incl, double* s, double* d) {
    const auto mode = code_of(mode_text, mode_letters);
    if (!mode) return bad_argument;
    const auto measure = code_of(measure_text, measure_letters);
    if (measure == Measure::bray_curtis && mode == Mode::update) return bray_curtis_update;
    const auto scaling = code_of(scaling_text, scaling_letters);
    if (!scaling) return bad_argument;
    if (n < 2 || n > largest_observation_count || n > ldx || m < 1) return bad_argument;
    const Inclusion included{incl};
    if (included_count(m, included) == 0) return bad_inclusion_or_scale;

    const std::ptrdiff_t elements = static_cast<std::ptrdiff_t>(n) * (n - 1) / 2;
    if (mode == Mode::update) {
        for (std::ptrdiff_t k = 0; k < elements; ++k)
            if (!(d[k] >= 0)) return bad_inclusion_or_scale;
    } else {
        for (std::ptrdiff_t k = 0; k < elements; ++k) d[k] = 0;
    }

    const DataMatrix data{x, ldx, n, m};
    if (const Failure failure = set_scales(*scaling, data, included, s)) return failure;
    const bool unscaled = scaling == Scaling::unscaled;
    return measure == Measure::bray_curtis ? bray_curtis(data, included, s, unscaled, d)
                                           : canberra(data, included, s, unscaled, d);
}

}  // namespace

Failure canberra_without_panel(int n, int m, const double* x, std::int64_t ldx,
                               const int* incl, const double* s, bool unscaled,
                               double zero_substitute, double* d) {
    const DataMatrix data{x, static_cast<std::ptrdiff_t>(ldx), n, m};
    const Inclusion included{incl};
    for (int i = 1; i < n; ++i) {
        double* row = packed_row(d, i);
        for (int l = 0; l < i; ++l) {
            double sum = 0;
            int contributing = 0;
            for (int j = 0; j < m; ++j) {
                if (!included(j)) continue;
                double a = unscaled ? data.at(i, j) : data.at(i, j) / s[j];
                double b = unscaled ? data.at(l, j) : data.at(l, j) / s[j];
                if (!(a > 0) && !(b > 0)) continue;
                const double substitute = unscaled ? zero_substitute : zero_substitute / s[j];
                if (!(a > 0)) a = substitute;
                if (!(b > 0)) b = substitute;
                // Two values above half the largest real: their sum overflows (the term
                // would be 0), the sum of their halves does not.
                const double total = a + b;
                sum += total <= std::numeric_limits<double>::max()
                           ? std::fabs(a - b) / total
                           : std::fabs(0.5 * a - 0.5 * b) / (0.5 * a + 0.5 * b);
                ++contributing;
            }
            if (contributing == 0) return bad_data;
            row[l] += sum / contributing;
        }
    }
    return succeeded;
}

}  // namespace vlx::distance

extern "C" void vlx_G03EAF_(const char* mode, const char* measure, const char* scaling,
                            const int* n, const int* m, const double* x, const int* ldx,
                            const int* incl, double* s, double* d, int* ifail) {
    using namespace vlx::distance;
    if (!code_of(measure, measure_letters)) {
        vlx::call_with_preset<G03EAF>(
            vlx::word_of(ifail), vlx::word_of(mode), vlx::word_of(measure), vlx::word_of(scaling),
            vlx::word_of(n), vlx::word_of(m), vlx::word_of(x), vlx::word_of(ldx),
            vlx::word_of(incl), vlx::word_of(s), vlx::word_of(d), vlx::word_of(ifail), Word{1},
            Word{1}, Word{1});
        return;
    }
    *ifail = distance_matrix(mode, measure, scaling, *n, *m, x, *ldx, incl, s, d);
}
