// Generator 1 and the distributions drawn from it, real because the library's results
// and tests depend on the variates.
//
// Generator 1 is L'Ecuyer's combined multiple recursive generator MRG32k3a (period about
// 2^191). Its state array holds 17 32-bit words:
//   word 1        the generator number, 1
//   words 2 to 4  the first component, oldest value first (each below m1, not all zero)
//   words 5 to 7  the second component, likewise below m2
//   word 8        the check word 0x4D524733
//   words 9 to 17 zero
// An all-zero state (never initialised) is refused by every routine that draws.
//
// Methods: inversion for the uniform, exponential, logistic, Cauchy and Weibull
// distributions; the polar method for the normal (one deviate a pair, the other
// dropped, so that each call depends only on the state); Marsaglia and Tsang's
// squeeze-and-reject method for the gamma, with the chi-square as a gamma and Student's t
// as a normal over the root of a chi-square; exact rejection for integers; and for the
// binomial and Poisson distributions inversion through a reference vector holding their
// lower-tail probabilities. Failure codes are the places of the offending arguments.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "maths/maths.h"
#include "standin/standin.h"

namespace {

using standin::Call;

constexpr int state_words = 17;
constexpr std::uint32_t check_word = 0x4D524733u;
constexpr std::int64_t m1 = 4294967087;
constexpr std::int64_t m2 = 4294944443;
constexpr double pi = 3.141592653589793238462643;

std::uint32_t word(const int* state, int index) { return static_cast<std::uint32_t>(state[index]); }

bool valid_state(const int* state) {
    if (state[0] != 1 || word(state, 7) != check_word) return false;
    for (int index = 8; index < state_words; ++index)
        if (state[index] != 0) return false;
    const auto component_ok = [&](int first, std::int64_t modulus) {
        bool nonzero = false;
        for (int index = first; index < first + 3; ++index) {
            if (word(state, index) >= modulus) return false;
            nonzero = nonzero || word(state, index) != 0;
        }
        return nonzero;
    };
    return component_ok(1, m1) && component_ok(4, m2);
}

// The draws of one call, advancing the caller's state array in place.
class Stream {
public:
    explicit Stream(int* state) : state_(state) {}

    // The next output of the generator, from 1 to m1.
    std::int64_t next() {
        std::int64_t p1 =
            (1403580 * std::int64_t{word(state_, 2)} - 810728 * std::int64_t{word(state_, 1)}) % m1;
        if (p1 < 0) p1 += m1;
        state_[1] = state_[2];
        state_[2] = state_[3];
        state_[3] = static_cast<int>(static_cast<std::uint32_t>(p1));
        std::int64_t p2 =
            (527612 * std::int64_t{word(state_, 6)} - 1370589 * std::int64_t{word(state_, 4)}) % m2;
        if (p2 < 0) p2 += m2;
        state_[4] = state_[5];
        state_[5] = state_[6];
        state_[6] = static_cast<int>(static_cast<std::uint32_t>(p2));
        const std::int64_t z = p1 - p2;
        return z > 0 ? z : z + m1;
    }

    // Uniform on the open interval (0, 1): the output times 1 / (m1 + 1), as L'Ecuyer's
    // published implementation scales it.
    double uniform() { return static_cast<double>(next()) * 2.328306549295727688e-10; }

    // Uniform on the integers 0 to range - 1, exactly, for range up to 2^32: one output
    // or two combined, with the incomplete top block rejected.
    std::uint64_t below(std::uint64_t range) {
        const std::uint64_t span =
            range <= std::uint64_t(m1) ? std::uint64_t(m1) : std::uint64_t(m1) * std::uint64_t(m1);
        const std::uint64_t limit = span - span % range;
        for (;;) {
            std::uint64_t value = std::uint64_t(next() - 1);
            if (span != std::uint64_t(m1))
                value = value * std::uint64_t(m1) + std::uint64_t(next() - 1);
            if (value < limit) return value % range;
        }
    }

    double normal() {
        for (;;) {
            const double v1 = 2.0 * uniform() - 1.0, v2 = 2.0 * uniform() - 1.0;
            const double s = v1 * v1 + v2 * v2;
            if (s < 1.0 && s > 0.0) return v1 * std::sqrt(-2.0 * vlx::maths::log(s) / s);
        }
    }

    // Gamma of shape a and scale 1.
    double gamma(double a) {
        if (a < 1.0) {
            // G(a) = G(a + 1) U^(1/a)
            const double boosted = gamma(a + 1.0);
            return boosted * vlx::maths::exp(vlx::maths::log(uniform()) / a);
        }
        const double d = a - 1.0 / 3.0, c = 1.0 / std::sqrt(9.0 * d);
        for (;;) {
            double z, v;
            do {
                z = normal();
                v = 1.0 + c * z;
            } while (v <= 0.0);
            v = v * v * v;
            const double u = uniform();
            if (u < 1.0 - 0.0331 * (z * z) * (z * z)) return d * v;
            if (vlx::maths::log(u) < 0.5 * z * z + d * (1.0 - v + vlx::maths::log(v))) return d * v;
        }
    }

private:
    int* state_;
};

// --- Argument checks, each naming the argument and failing with its place -----------

bool fail(Call& call, int place, const std::string& reason) {
    call.fail(place, reason);
    return false;
}

std::string shown(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

bool count_ok(Call& call, int place) {
    const int n = call.integer(place);
    return n >= 0 || fail(call, place, "N = " + std::to_string(n) + ": N must not be negative");
}

bool state_ok(Call& call, int place) {
    return valid_state(call.at<int>(place)) || fail(call, place,
                                                    "STATE is not a valid state of generator 1: "
                                                    "initialise it with G05KFF or G05KGF");
}

bool finite_ok(Call& call, int place, const char* name) {
    const double value = call.real(place);
    return std::isfinite(value) ||
           fail(call, place, std::string(name) + " = " + shown(value) + ": must be finite");
}

bool at_least_zero_ok(Call& call, int place, const char* name) {
    const double value = call.real(place);
    return (std::isfinite(value) && value >= 0.0) ||
           fail(call, place,
                std::string(name) + " = " + shown(value) + ": must be finite and not negative");
}

bool positive_ok(Call& call, int place, const char* name) {
    const double value = call.real(place);
    return (std::isfinite(value) && value > 0.0) ||
           fail(call, place,
                std::string(name) + " = " + shown(value) + ": must be finite and positive");
}

bool degrees_ok(Call& call, int place) {
    const int df = call.integer(place);
    return df >= 1 || fail(call, place, "DF = " + std::to_string(df) + ": DF must be at least 1");
}

// Fills the N reals at x_place from draw(stream), after the checks have passed.
template <class Draw>
void fill(Call& call, int n_place, int state_place, int x_place, Draw draw) {
    Stream stream(call.at<int>(state_place));
    double* x = call.at<double>(x_place);
    for (int k = 0, n = call.integer(n_place); k < n; ++k) x[k] = draw(stream);
    call.succeed();
}

// --- Initialisation ------------------------------------------------------------------

std::uint64_t mix(std::uint64_t z) {
    z += 0x9E3779B97F4A7C15u;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

// A state of generator 1 from any sequence of seed words: every word counts, and two
// different sequences give unrelated states.
void initialise(int* state, const int* seeds, int count) {
    std::uint64_t h = mix(std::uint64_t(count));
    for (int k = 0; k < count; ++k) h = mix(h ^ static_cast<std::uint32_t>(seeds[k]));
    std::fill(state, state + state_words, 0);
    state[0] = 1;
    for (int index = 1; index <= 6; ++index) {
        h = mix(h);
        state[index] =
            static_cast<int>(static_cast<std::uint32_t>(h % std::uint64_t(index <= 3 ? m1 : m2)));
    }
    if (state[1] == 0 && state[2] == 0 && state[3] == 0) state[1] = 1;
    if (state[4] == 0 && state[5] == 0 && state[6] == 0) state[4] = 1;
    state[7] = static_cast<int>(check_word);
}

bool generator_ok(Call& call) {
    const int id = call.integer(1);
    return id == 1 ||
           fail(call, 1,
                "GENID = " + std::to_string(id) + ": only generator 1 is available in this module");
}

// --- Reference vectors of the binomial and Poisson distributions ---------------------
//
// R(1) a tag naming the distribution, R(2) and R(3) its parameters, R(4) the first value
// covered, R(5) the number of values covered, then their lower-tail probabilities.

constexpr int reference_header = 5;
constexpr double binomial_tag = 4105.0;
constexpr double poisson_tag = 4106.0;
constexpr double largest_poisson_mean = 1.0e9;

struct Reference {
    double tag, first_parameter, second_parameter;
    std::int64_t first;
    std::vector<double> lower_tail;
};

// Probabilities relative to the mode, by the ratio of neighbours, until they fall below
// what a double resolves beside the mode.
template <class Up, class Down>
Reference tabulate(double tag, double a, double b, std::int64_t mode, std::int64_t lowest,
                   std::int64_t highest, Up up, Down down) {
    constexpr double negligible = 1.0e-20;
    std::vector<double> below, above;
    double weight = 1.0;
    for (std::int64_t k = mode; k > lowest && weight >= negligible;) {
        weight *= down(k);
        --k;
        below.push_back(weight);
    }
    weight = 1.0;
    for (std::int64_t k = mode; k < highest && weight >= negligible;) {
        weight *= up(k);
        ++k;
        above.push_back(weight);
    }
    Reference table{tag, a, b, mode - std::int64_t(below.size()), {}};
    table.lower_tail.reserve(below.size() + 1 + above.size());
    table.lower_tail.assign(below.rbegin(), below.rend());
    table.lower_tail.push_back(1.0);
    table.lower_tail.insert(table.lower_tail.end(), above.begin(), above.end());
    double total = 0.0;
    for (double& entry : table.lower_tail) entry = total += entry;
    for (double& entry : table.lower_tail) entry /= total;
    table.lower_tail.back() = 1.0;
    return table;
}

Reference binomial_table(int m, double p) {
    if (m == 0 || p == 0.0) return {binomial_tag, double(m), p, 0, {1.0}};
    if (p == 1.0) return {binomial_tag, double(m), p, m, {1.0}};
    const double odds = p / (1.0 - p);
    const std::int64_t mode = std::min<std::int64_t>(m, std::int64_t(std::floor((m + 1.0) * p)));
    return tabulate(
        binomial_tag, m, p, mode, 0, m,
        [&](std::int64_t k) { return double(m - k) / double(k + 1) * odds; },
        [&](std::int64_t k) { return double(k) / double(m - k + 1) / odds; });
}

Reference poisson_table(double lambda) {
    if (lambda == 0.0) return {poisson_tag, lambda, 0.0, 0, {1.0}};
    return tabulate(
        poisson_tag, lambda, 0.0, std::int64_t(std::floor(lambda)), 0,
        std::numeric_limits<int>::max(), [&](std::int64_t k) { return lambda / double(k + 1); },
        [&](std::int64_t k) { return double(k) / lambda; });
}

void store(const Reference& table, double* r) {
    r[0] = table.tag;
    r[1] = table.first_parameter;
    r[2] = table.second_parameter;
    r[3] = double(table.first);
    r[4] = double(table.lower_tail.size());
    std::copy(table.lower_tail.begin(), table.lower_tail.end(), r + reference_header);
}

// Whether R holds a well-formed reference vector of these parameters.
bool holds(const double* r, double tag, double a, double b) {
    if (r[0] != tag || r[1] != a || r[2] != b) return false;
    const double first = r[3], count = r[4];
    return first == std::floor(first) && first >= 0.0 && count == std::floor(count) &&
           count >= 1.0 && first + count - 1.0 <= std::numeric_limits<int>::max();
}

int draw_from(const double* r, Stream& stream) {
    const double* tail = r + reference_header;
    const int count = int(r[4]);
    const double u = stream.uniform();
    const int index = int(std::lower_bound(tail, tail + count - 1, u) - tail);
    return int(r[3]) + index;
}

// The body of G05TAF and G05TJF once the distribution's own parameters have passed.
void reference_routine(Call& call, int r_place, int state_place, const Reference& wanted) {
    const int mode = call.integer(1);
    double* r = call.at<double>(r_place);
    const int lr_place = r_place + 1, lr = call.integer(lr_place);
    if (mode == 0 || mode == 2) {
        const std::int64_t needed = reference_header + std::int64_t(wanted.lower_tail.size());
        if (lr < needed)
            return void(fail(call, lr_place,
                             "LR = " + std::to_string(lr) +
                                 ": the reference vector needs LR of at least " +
                                 std::to_string(needed)));
    } else {
        if (lr < reference_header)
            return void(
                fail(call, lr_place,
                     "LR = " + std::to_string(lr) + ": too short to hold a reference vector"));
        if (!holds(r, wanted.tag, wanted.first_parameter, wanted.second_parameter))
            return void(fail(call, r_place,
                             "R was not set up for these parameters, "
                             "or has been changed since"));
        if (r[4] > lr - reference_header)
            return void(
                fail(call, lr_place,
                     "LR = " + std::to_string(lr) + ": shorter than the reference vector in R"));
    }
    if (!state_ok(call, state_place)) return;
    if (mode != 1) store(wanted, r);
    if (mode != 0) {
        Stream stream(call.at<int>(state_place));
        int* x = call.at<int>(state_place + 1);
        for (int k = 0, n = call.integer(2); k < n; ++k) x[k] = draw_from(r, stream);
    }
    call.succeed();
}

bool mode_ok(Call& call) {
    const int mode = call.integer(1);
    return (mode >= 0 && mode <= 2) ||
           fail(call, 1, "MODE = " + std::to_string(mode) + ": MODE must be 0, 1 or 2");
}

}  // namespace

// G05KFF(GENID, SUBID, SEED, LSEED, STATE, LSTATE, IFAIL): repeatable initialisation.
STANDIN_ROUTINE(G05KFF) {
    if (!generator_ok(call)) return;
    const int lseed = call.integer(4), lstate = call.integer(6);
    if (lseed < 1)
        return void(fail(call, 4, "LSEED = " + std::to_string(lseed) + ": must be at least 1"));
    if (lstate < state_words)
        return void(fail(call, 6, "LSTATE = " + std::to_string(lstate) + ": must be at least 17"));
    initialise(call.at<int>(5), call.at<int>(3), lseed);
    call.succeed();
}

// G05KGF(GENID, SUBID, STATE, LSTATE, IFAIL): non-repeatable initialisation from the
// clock, the system's entropy source and a count of calls.
STANDIN_ROUTINE(G05KGF) {
    if (!generator_ok(call)) return;
    const int lstate = call.integer(4);
    if (lstate < state_words)
        return void(fail(call, 4, "LSTATE = " + std::to_string(lstate) + ": must be at least 17"));
    static unsigned calls = 0;
    const auto ticks = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    const auto wall = std::uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
    unsigned entropy = 0;
    try {
        entropy = std::random_device{}();
    } catch (...) {
    }
    const int seeds[] = {int(ticks),
                         int(ticks >> 32),
                         int(wall),
                         int(wall >> 32),
                         int(entropy),
                         int(++calls),
                         int(reinterpret_cast<std::uintptr_t>(&lstate))};
    initialise(call.at<int>(3), seeds, int(std::size(seeds)));
    call.succeed();
}

// G05SAF(N, STATE, X, IFAIL): uniform on (0, 1).
STANDIN_ROUTINE(G05SAF) {
    if (!count_ok(call, 1) || !state_ok(call, 2)) return;
    fill(call, 1, 2, 3, [](Stream& s) { return s.uniform(); });
}

// G05SQF(N, A, B, STATE, X, IFAIL): uniform on (A, B).
STANDIN_ROUTINE(G05SQF) {
    if (!count_ok(call, 1) || !finite_ok(call, 2, "A") || !finite_ok(call, 3, "B")) return;
    const double a = call.real(2), b = call.real(3);
    if (b < a)
        return void(fail(call, 3, "B = " + shown(b) + ": B must not be less than A = " + shown(a)));
    if (!state_ok(call, 4)) return;
    // Weighted ends rather than a + (b - a) u, which overflows for the widest intervals.
    fill(call, 1, 4, 5, [=](Stream& s) {
        const double u = s.uniform();
        return std::clamp((1.0 - u) * a + u * b, a, b);
    });
}

// G05SFF(N, A, STATE, X, IFAIL): exponential with mean A.
STANDIN_ROUTINE(G05SFF) {
    if (!count_ok(call, 1) || !at_least_zero_ok(call, 2, "A") || !state_ok(call, 3)) return;
    const double a = call.real(2);
    fill(call, 1, 3, 4, [=](Stream& s) { return -a * vlx::maths::log(s.uniform()); });
}

// G05SLF(N, A, B, STATE, X, IFAIL): logistic with mean A and spread B.
STANDIN_ROUTINE(G05SLF) {
    if (!count_ok(call, 1) || !finite_ok(call, 2, "A") || !at_least_zero_ok(call, 3, "B") ||
        !state_ok(call, 4))
        return;
    const double a = call.real(2), b = call.real(3);
    fill(call, 1, 4, 5, [=](Stream& s) {
        const double u = s.uniform();
        return a + b * (vlx::maths::log(u) - vlx::maths::log1p(-u));
    });
}

// G05SKF(N, XMU, VAR, STATE, X, IFAIL): normal with mean XMU and variance VAR.
STANDIN_ROUTINE(G05SKF) {
    if (!count_ok(call, 1) || !finite_ok(call, 2, "XMU") || !at_least_zero_ok(call, 3, "VAR") ||
        !state_ok(call, 4))
        return;
    const double mu = call.real(2), sd = std::sqrt(call.real(3));
    fill(call, 1, 4, 5, [=](Stream& s) { return mu + sd * s.normal(); });
}

// G05SMF(N, XMU, VAR, STATE, X, IFAIL): lognormal, its logarithm of mean XMU and variance VAR.
STANDIN_ROUTINE(G05SMF) {
    if (!count_ok(call, 1) || !finite_ok(call, 2, "XMU") || !at_least_zero_ok(call, 3, "VAR") ||
        !state_ok(call, 4))
        return;
    const double mu = call.real(2), sd = std::sqrt(call.real(3));
    fill(call, 1, 4, 5, [=](Stream& s) { return vlx::maths::exp(mu + sd * s.normal()); });
}

// G05SCF(N, XMED, SEMIQR, STATE, X, IFAIL): Cauchy with median XMED and semi-interquartile
// range SEMIQR.
STANDIN_ROUTINE(G05SCF) {
    if (!count_ok(call, 1) || !finite_ok(call, 2, "XMED") || !at_least_zero_ok(call, 3, "SEMIQR") ||
        !state_ok(call, 4))
        return;
    const double median = call.real(2), spread = call.real(3);
    fill(call, 1, 4, 5,
         [=](Stream& s) { return median + spread * vlx::maths::tan(pi * (s.uniform() - 0.5)); });
}

// G05SDF(N, DF, STATE, X, IFAIL): chi-square with DF degrees of freedom.
STANDIN_ROUTINE(G05SDF) {
    if (!count_ok(call, 1) || !degrees_ok(call, 2) || !state_ok(call, 3)) return;
    const double half = 0.5 * call.integer(2);
    fill(call, 1, 3, 4, [=](Stream& s) { return 2.0 * s.gamma(half); });
}

// G05SNF(N, DF, STATE, X, IFAIL): Student's t with DF degrees of freedom.
STANDIN_ROUTINE(G05SNF) {
    if (!count_ok(call, 1) || !degrees_ok(call, 2) || !state_ok(call, 3)) return;
    const double df = call.integer(2);
    fill(call, 1, 3, 4, [=](Stream& s) {
        const double z = s.normal();
        return z / std::sqrt(2.0 * s.gamma(0.5 * df) / df);
    });
}

// G05SSF(N, A, B, STATE, X, IFAIL): Weibull, F(x) = 1 - exp(-x^A / B).
STANDIN_ROUTINE(G05SSF) {
    if (!count_ok(call, 1) || !positive_ok(call, 2, "A") || !positive_ok(call, 3, "B") ||
        !state_ok(call, 4))
        return;
    const double a = call.real(2), b = call.real(3);
    fill(call, 1, 4, 5, [=](Stream& s) { return vlx::maths::pow(-b * vlx::maths::log(s.uniform()), 1.0 / a); });
}

// G05SJF(N, A, B, STATE, X, IFAIL): gamma with shape A and scale B.
STANDIN_ROUTINE(G05SJF) {
    if (!count_ok(call, 1) || !positive_ok(call, 2, "A") || !positive_ok(call, 3, "B") ||
        !state_ok(call, 4))
        return;
    const double a = call.real(2), b = call.real(3);
    fill(call, 1, 4, 5, [=](Stream& s) { return b * s.gamma(a); });
}

// G05TLF(N, IA, IB, STATE, X, IFAIL): integers uniform from IA to IB.
STANDIN_ROUTINE(G05TLF) {
    if (!count_ok(call, 1)) return;
    const int ia = call.integer(2), ib = call.integer(3);
    if (ib < ia)
        return void(fail(call, 3,
                         "IB = " + std::to_string(ib) +
                             ": IB must not be less than IA = " + std::to_string(ia)));
    if (!state_ok(call, 4)) return;
    Stream stream(call.at<int>(4));
    const std::uint64_t range = std::uint64_t(std::int64_t(ib) - ia + 1);
    int* x = call.at<int>(5);
    for (int k = 0, n = call.integer(1); k < n; ++k)
        x[k] = int(ia + std::int64_t(stream.below(range)));
    call.succeed();
}

// G05NCF(INDEX, N, STATE, IFAIL): a random permutation of INDEX, all orders equally likely.
STANDIN_ROUTINE(G05NCF) {
    const int n = call.integer(2);
    if (n < 1) return void(fail(call, 2, "N = " + std::to_string(n) + ": N must be at least 1"));
    if (!state_ok(call, 3)) return;
    Stream stream(call.at<int>(3));
    int* index = call.at<int>(1);
    for (int k = n - 1; k > 0; --k) std::swap(index[k], index[stream.below(std::uint64_t(k) + 1)]);
    call.succeed();
}

// G05TAF(MODE, N, M, P, R, LR, STATE, X, IFAIL): binomial, M trials of probability P.
// MODE 0 sets up R, 1 draws N values from R, 2 does both.
STANDIN_ROUTINE(G05TAF) {
    if (!mode_ok(call) || !count_ok(call, 2)) return;
    const int m = call.integer(3);
    if (m < 0) return void(fail(call, 3, "M = " + std::to_string(m) + ": M must not be negative"));
    const double p = call.real(4);
    if (!(p >= 0.0 && p <= 1.0))
        return void(fail(call, 4, "P = " + shown(p) + ": P must lie in [0, 1]"));
    if (call.integer(1) == 1) {
        // Drawing needs only the header's parameters, not a table of its own.
        return reference_routine(call, 5, 7, Reference{binomial_tag, double(m), p, 0, {}});
    }
    reference_routine(call, 5, 7, binomial_table(m, p));
}

// G05TJF(MODE, N, LAMBDA, R, LR, STATE, X, IFAIL): Poisson with mean LAMBDA.
STANDIN_ROUTINE(G05TJF) {
    if (!mode_ok(call) || !count_ok(call, 2)) return;
    const double lambda = call.real(3);
    if (!(lambda >= 0.0 && lambda <= largest_poisson_mean))
        return void(fail(call, 3, "LAMBDA = " + shown(lambda) + ": LAMBDA must lie in [0, 1.0e9]"));
    if (call.integer(1) == 1)
        return reference_routine(call, 4, 6, Reference{poisson_tag, lambda, 0.0, 0, {}});
    reference_routine(call, 4, 6, poisson_table(lambda));
}
