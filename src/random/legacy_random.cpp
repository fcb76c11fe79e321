// The older random-number interface: one hidden generator for the whole process.
// Every routine hands the one process-wide state array to one module routine, with a
// count of 1 (or the caller's count) and its arguments adapted to the newer interface.
// None of them calls GETIFA; where a routine has no IFAIL of its own, the module gets a
// local indicator preset to -1 whose value afterwards is not looked at.
#include "random/legacy_random.h"

#include "module_words.h"

namespace {

using vlx::word_of;

// Generator 1, sub-generator 1, seeded from one word, in a state of 17 words.
const int generator_id = 1;
const int subgenerator_id = 1;
const int seed_length = 1;
const int state_length = 17;
const int count_one = 1;
const int mode_set_up = 0;
const int mode_draw = 1;

// Process-wide and unguarded: one caller at a time.
struct HiddenGenerator {
    int seed_cell = 0;
    int state[state_length] = {};  // all zero until G05CBF$ or G05CCF$
    double poisson_mean = 0.0;
    int binomial_trials = 0;
    double binomial_probability = 0.0;
    // Which kind of reference vector was set up last; at most one of them is 1.
    int binomial_flag = 0;
    int poisson_flag = 0;
};
HiddenGenerator hidden;

Word state_word() { return word_of(hidden.state); }

// One real variate from a routine of the shape (count, parameters..., state, x, ifail).
// The result variable is 0.0 until the module writes it, so a failing call returns 0.0.
template <auto Routine, class... Parameters>
double draw_real(Parameters... parameters) {
    double x = 0.0;
    int local = -1;
    Routine(word_of(&count_one), parameters..., state_word(), word_of(&x), word_of(&local));
    return x;
}

// The size of B, as a value of the library's own: B if B >= 0, else -B.
double magnitude(const double* b) { return *b >= 0.0 ? *b : -*b; }

}  // namespace

namespace vlx::random {

int seed_from(int iseed) {
    // 32-bit negation: the most negative integer is its own negation.
    if (iseed < 0) return static_cast<int>(0u - static_cast<unsigned>(iseed));
    return iseed == 0 ? 1 : iseed;
}

}  // namespace vlx::random

extern "C" {

void vlx_G05CCF_() {
    int local = -1;
    G05KGF(word_of(&generator_id), word_of(&subgenerator_id), state_word(), word_of(&state_length),
           word_of(&local));
}

void vlx_G05CBF_(const int* iseed) {
    hidden.seed_cell = vlx::random::seed_from(*iseed);
    int local = -1;
    G05KFF(word_of(&generator_id), word_of(&subgenerator_id), word_of(&hidden.seed_cell),
           word_of(&seed_length), state_word(), word_of(&state_length), word_of(&local));
}

double vlx_G05CAF_(const double*) { return draw_real<G05SAF>(); }

double vlx_G05DAF_(const double* a, const double* b) {
    return draw_real<G05SQF>(word_of(a), word_of(b));
}

double vlx_G05DBF_(const double* a) { return draw_real<G05SFF>(word_of(a)); }

double vlx_G05DCF_(const double* a, const double* b) {
    return draw_real<G05SLF>(word_of(a), word_of(b));
}

// The older normal and lognormal routines take a standard deviation |B|, the newer
// ones a variance: they get |B| squared.
double vlx_G05DDF_(const double* a, const double* b) {
    const double size = magnitude(b);
    const double variance = size * size;
    return draw_real<G05SKF>(word_of(a), word_of(&variance));
}

double vlx_G05DEF_(const double* a, const double* b) {
    const double size = magnitude(b);
    const double variance = size * size;
    return draw_real<G05SMF>(word_of(a), word_of(&variance));
}

double vlx_G05DFF_(const double* a, const double* b) {
    const double spread = magnitude(b);
    return draw_real<G05SCF>(word_of(a), word_of(&spread));
}

double vlx_G05DHF_(const int* n, int* ifail) {
    if (*n < 1) {
        *ifail = 1;
        return 0.0;
    }
    *ifail = -1;
    double x = 0.0;
    G05SDF(word_of(&count_one), word_of(n), state_word(), word_of(&x), word_of(ifail));
    return x;
}

double vlx_G05DJF_(const int* n, int* ifail) {
    if (*n < 1) {
        *ifail = 1;
        return 0.0;
    }
    *ifail = -1;
    double x = 0.0;
    G05SNF(word_of(&count_one), word_of(n), state_word(), word_of(&x), word_of(ifail));
    return x;
}

double vlx_G05DPF_(const double* a, const double* b, int* ifail) {
    if (!(*a > 0.0) || !(*b > 0.0)) {
        *ifail = !(*a > 0.0) ? 1 : 2;
        return 0.0;
    }
    *ifail = -1;
    double x = 0.0;
    G05SSF(word_of(&count_one), word_of(a), word_of(b), state_word(), word_of(&x), word_of(ifail));
    return x;
}

int vlx_G05DYF_(const int* i, const int* j) {
    const int* lower = *j >= *i ? i : j;
    const int* upper = *j >= *i ? j : i;
    int k = 0;
    int local = -1;
    G05TLF(word_of(&count_one), word_of(lower), word_of(upper), state_word(), word_of(&k),
           word_of(&local));
    return k;
}

void vlx_G05ECF_(const double* t, double* r, const int* nr, int* ifail) {
    if (!(*t >= 0.0)) {
        *ifail = 1;
        return;
    }
    hidden.poisson_mean = *t;
    hidden.binomial_flag = 0;
    hidden.poisson_flag = 1;
    *ifail = -1;
    int discarded = 0;
    G05TJF(word_of(&mode_set_up), word_of(&count_one), word_of(&hidden.poisson_mean), word_of(r),
           word_of(nr), state_word(), word_of(&discarded), word_of(ifail));
}

void vlx_G05EDF_(const int* n, const double* p, double* r, const int* nr, int* ifail) {
    if (*n < 0) {
        *ifail = 1;
        return;
    }
    if (!(*p >= 0.0 && *p <= 1.0)) {
        *ifail = 2;
        return;
    }
    hidden.binomial_trials = *n;
    hidden.binomial_probability = *p;
    hidden.binomial_flag = 1;
    hidden.poisson_flag = 0;
    *ifail = -1;
    int discarded = 0;
    G05TAF(word_of(&mode_set_up), word_of(&count_one), word_of(&hidden.binomial_trials),
           word_of(&hidden.binomial_probability), word_of(r), word_of(nr), state_word(),
           word_of(&discarded), word_of(ifail));
}

// Before any set-up has passed the checks there is nothing to draw from: the result is 0.
int vlx_G05EYF_(double* r, const int* nr) {
    int k = 0;
    int local = -1;
    if (hidden.binomial_flag == 1) {
        G05TAF(word_of(&mode_draw), word_of(&count_one), word_of(&hidden.binomial_trials),
               word_of(&hidden.binomial_probability), word_of(r), word_of(nr), state_word(),
               word_of(&k), word_of(&local));
    } else if (hidden.poisson_flag == 1) {
        G05TJF(word_of(&mode_draw), word_of(&count_one), word_of(&hidden.poisson_mean), word_of(r),
               word_of(nr), state_word(), word_of(&k), word_of(&local));
    }
    return k;
}

void vlx_G05EHF_(int* index, const int* n, int* ifail) {
    if (*n < 1) {
        *ifail = 1;
        return;
    }
    *ifail = -1;
    G05NCF(word_of(index), word_of(n), state_word(), word_of(ifail));
}

void vlx_G05FFF_(const double* a, const double* b, const int* n, double* x, int* ifail) {
    if (*n < 1 || !(*a > 0.0) || !(*b > 0.0)) {
        *ifail = 1;
        return;
    }
    *ifail = -1;
    G05SJF(word_of(n), word_of(a), word_of(b), state_word(), word_of(x), word_of(ifail));
}

}  // extern "C"
