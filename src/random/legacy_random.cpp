// The older random-number interface: one hidden generator for the whole process.
// Every routine hands the one process-wide state array to one module routine, with a
// count of 1 (or the caller's count) and its arguments adapted to the newer interface.
// Before its module call each routine presets the module's failure indicator as GETIFA
// does, so that the first of them in a process prepares the message file and the
// module's messages land there; where a routine has no IFAIL of its own, the module gets
// a local indicator whose value afterwards is not looked at.
#include "random/legacy_random.h"

#include <cstdint>

#include "frame/getifa.h"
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

// The parameters of one reference vector that the module accepted, kept by the address
// of the host's array R, so that draws from several vectors may interleave.
enum class Distribution { none, poisson, binomial };
struct ReferenceVector {
    const double* r = nullptr;
    Distribution distribution = Distribution::none;
    double poisson_mean = 0.0;
    int binomial_trials = 0;
    double binomial_probability = 0.0;
    std::uint64_t set_up_order = 0;  // which accepted set-up wrote this entry
};

// How many reference vectors can be drawn from at once; a set-up beyond that takes the
// place of the vector set up longest ago.
constexpr int reference_vector_slots = 16;

// Process-wide and unguarded: one caller at a time.
struct HiddenGenerator {
    int seed_cell = 0;
    bool seeded = false;  // the state array is all zero until seeded
    int state[state_length] = {};
    ReferenceVector references[reference_vector_slots] = {};
    std::uint64_t set_ups = 0;
    ReferenceVector set_up;  // the set-up in progress, kept once the module accepts it
};
HiddenGenerator hidden;

Word state_word() { return word_of(hidden.state); }

void seed_generator(int iseed) {
    hidden.seed_cell = vlx::random::seed_from(iseed);
    hidden.seeded = true;
    int local = -1;
    G05KFF(word_of(&generator_id), word_of(&subgenerator_id), word_of(&hidden.seed_cell),
           word_of(&seed_length), state_word(), word_of(&state_length), word_of(&local));
}

// What every routine does just before its module call: the failure indicator that the
// module gets preset to -1 (the message file prepared on the first call of the process),
// and a generator never seeded started as seeding with 0 starts it, so that a host that
// never seeds draws a real, repeatable stream rather than the module's refusals.
void prepare_module_call(int* ifail) {
    vlx::preset_ifail(ifail);
    if (!hidden.seeded) seed_generator(0);
}

// One real variate from a routine of the shape (count, parameters..., state, x, ifail).
// The result variable is 0.0 until the module writes it, so a failing call returns 0.0.
template <auto Routine, class... Parameters>
double draw_real(Parameters... parameters) {
    double x = 0.0;
    int local;
    prepare_module_call(&local);
    Routine(word_of(&count_one), parameters..., state_word(), word_of(&x), word_of(&local));
    return x;
}

// The size of B, as a value of the library's own: B if B >= 0, else -B.
double magnitude(const double* b) { return *b >= 0.0 ? *b : -*b; }

ReferenceVector* kept_reference(const double* r) {
    for (ReferenceVector& entry : hidden.references)
        if (entry.distribution != Distribution::none && entry.r == r) return &entry;
    return nullptr;
}

// Keeps an accepted set-up: in the entry of the same array, else in a free one, else in
// the one set up longest ago.
void keep_reference(const ReferenceVector& accepted) {
    ReferenceVector* slot = kept_reference(accepted.r);
    for (ReferenceVector& entry : hidden.references) {
        if (slot != nullptr) break;
        if (entry.distribution == Distribution::none) slot = &entry;
    }
    if (slot == nullptr) {
        slot = &hidden.references[0];
        for (ReferenceVector& entry : hidden.references)
            if (entry.set_up_order < slot->set_up_order) slot = &entry;
    }
    *slot = accepted;
    slot->set_up_order = ++hidden.set_ups;
}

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
    int local;
    vlx::preset_ifail(&local);
    hidden.seeded = true;
    G05KGF(word_of(&generator_id), word_of(&subgenerator_id), state_word(), word_of(&state_length),
           word_of(&local));
}

void vlx_G05CBF_(const int* iseed) {
    int local;
    vlx::preset_ifail(&local);
    seed_generator(*iseed);
}

double vlx_G05CAF_(const double*) { return draw_real<G05SAF>(); }

// The newer routine refuses B < A: the smaller bound goes first.
double vlx_G05DAF_(const double* a, const double* b) {
    const double* lower = *b < *a ? b : a;
    const double* upper = *b < *a ? a : b;
    return draw_real<G05SQF>(word_of(lower), word_of(upper));
}

double vlx_G05DBF_(const double* a) { return draw_real<G05SFF>(word_of(a)); }

// The newer routine refuses a negative spread: the logistic distribution of spread -B
// is that of B.
double vlx_G05DCF_(const double* a, const double* b) {
    const double spread = magnitude(b);
    return draw_real<G05SLF>(word_of(a), word_of(&spread));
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
    prepare_module_call(ifail);
    double x = 0.0;
    G05SDF(word_of(&count_one), word_of(n), state_word(), word_of(&x), word_of(ifail));
    return x;
}

double vlx_G05DJF_(const int* n, int* ifail) {
    if (*n < 1) {
        *ifail = 1;
        return 0.0;
    }
    prepare_module_call(ifail);
    double x = 0.0;
    G05SNF(word_of(&count_one), word_of(n), state_word(), word_of(&x), word_of(ifail));
    return x;
}

double vlx_G05DPF_(const double* a, const double* b, int* ifail) {
    if (!(*a > 0.0) || !(*b > 0.0)) {
        *ifail = !(*a > 0.0) ? 1 : 2;
        return 0.0;
    }
    prepare_module_call(ifail);
    double x = 0.0;
    G05SSF(word_of(&count_one), word_of(a), word_of(b), state_word(), word_of(&x), word_of(ifail));
    return x;
}

int vlx_G05DYF_(const int* i, const int* j) {
    const int* lower = *j >= *i ? i : j;
    const int* upper = *j >= *i ? j : i;
    int k = 0;
    int local;
    prepare_module_call(&local);
    G05TLF(word_of(&count_one), word_of(lower), word_of(upper), state_word(), word_of(&k),
           word_of(&local));
    return k;
}

// A set-up's parameters are kept only once the module has accepted it: a refused set-up
// leaves R as it was, and every vector set up before, this one's earlier set-up included,
// is drawn from as before.
void vlx_G05ECF_(const double* t, double* r, const int* nr, int* ifail) {
    if (!(*t >= 0.0)) {
        *ifail = 1;
        return;
    }
    ReferenceVector& set_up = hidden.set_up;
    set_up = ReferenceVector{};
    set_up.r = r;
    set_up.distribution = Distribution::poisson;
    set_up.poisson_mean = *t;
    prepare_module_call(ifail);
    int discarded = 0;
    G05TJF(word_of(&mode_set_up), word_of(&count_one), word_of(&set_up.poisson_mean), word_of(r),
           word_of(nr), state_word(), word_of(&discarded), word_of(ifail));
    if (*ifail == 0) keep_reference(set_up);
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
    ReferenceVector& set_up = hidden.set_up;
    set_up = ReferenceVector{};
    set_up.r = r;
    set_up.distribution = Distribution::binomial;
    set_up.binomial_trials = *n;
    set_up.binomial_probability = *p;
    prepare_module_call(ifail);
    int discarded = 0;
    G05TAF(word_of(&mode_set_up), word_of(&count_one), word_of(&set_up.binomial_trials),
           word_of(&set_up.binomial_probability), word_of(r), word_of(nr), state_word(),
           word_of(&discarded), word_of(ifail));
    if (*ifail == 0) keep_reference(set_up);
}

// Draws with the parameters kept for R. An array that no accepted set-up wrote (or
// whose entry a later set-up took over) has nothing to draw from: the result is 0.
int vlx_G05EYF_(double* r, const int* nr) {
    const ReferenceVector* kept = kept_reference(r);
    if (kept == nullptr) return 0;
    int k = 0;
    int local;
    prepare_module_call(&local);
    if (kept->distribution == Distribution::binomial) {
        G05TAF(word_of(&mode_draw), word_of(&count_one), word_of(&kept->binomial_trials),
               word_of(&kept->binomial_probability), word_of(r), word_of(nr), state_word(),
               word_of(&k), word_of(&local));
    } else {
        G05TJF(word_of(&mode_draw), word_of(&count_one), word_of(&kept->poisson_mean), word_of(r),
               word_of(nr), state_word(), word_of(&k), word_of(&local));
    }
    return k;
}

void vlx_G05EHF_(int* index, const int* n, int* ifail) {
    if (*n < 1) {
        *ifail = 1;
        return;
    }
    prepare_module_call(ifail);
    G05NCF(word_of(index), word_of(n), state_word(), word_of(ifail));
}

void vlx_G05FFF_(const double* a, const double* b, const int* n, double* x, int* ifail) {
    if (*n < 1 || !(*a > 0.0) || !(*b > 0.0)) {
        *ifail = 1;
        return;
    }
    prepare_module_call(ifail);
    G05SJF(word_of(n), word_of(a), word_of(b), state_word(), word_of(x), word_of(ifail));
}

}  // extern "C"
