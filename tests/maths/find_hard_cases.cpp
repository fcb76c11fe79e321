// Searches random arguments for the ones whose exact results lie nearest to a point
// halfway between two doubles, the hardest to round, and prints them with MPFR's
// correctly rounded result: the rows of hard_cases.txt.
// usage: maths_find_hard_cases FUNCTION COUNT KEEP [SEED]
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "maths_cases.h"

// With --values FUNCTION: MPFR's correctly rounded result for each argument (pair) read
// from the standard input, as a row of the same form.
int values(const maths_cases::FunctionCase* f) {
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    mpfr_t a, b, exact;
    mpfr_inits2(53, a, b, exact, static_cast<mpfr_ptr>(nullptr));
    double x, y = 0.0;
    char comment[256];
    while (std::scanf("%la", &x) == 1) {
        if (f->two_arguments && std::scanf("%la", &y) != 1) return 2;
        if (!std::fgets(comment, sizeof comment, stdin)) comment[0] = 0;
        mpfr_set_d(a, x, MPFR_RNDN);
        mpfr_set_d(b, y, MPFR_RNDN);
        const int inexact = f->two_arguments ? f->mpfr2(exact, a, b, MPFR_RNDN) : f->mpfr1(exact, a, MPFR_RNDN);
        mpfr_subnormalize(exact, inexact, MPFR_RNDN);
        std::printf("%s %a %a %a %s", f->name, x, y, mpfr_get_d(exact, MPFR_RNDN), comment);
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--values") {
        const maths_cases::FunctionCase* f = maths_cases::find_function(argv[2]);
        return f ? values(f) : 2;
    }
    if (argc < 4) return 2;
    const maths_cases::FunctionCase* f = maths_cases::find_function(argv[1]);
    if (!f) return 2;
    const long count = std::atol(argv[2]);
    const size_t keep = std::atol(argv[3]);
    std::mt19937_64 engine(argc > 4 ? std::atol(argv[4]) : 1);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    struct Row {
        double distance, x, y;
    };
    std::vector<Row> rows;
    mpfr_t a, b, v, r, d;
    mpfr_inits2(256, a, b, v, r, d, static_cast<mpfr_ptr>(nullptr));
    for (long i = 0; i < count; ++i) {
        double x = f->value_low + (f->value_high - f->value_low) * unit(engine), y = 0.0;
        if (f->two_arguments) {
            x = 4.0 * unit(engine);
            y = (-745.0 + 1454.0 * unit(engine)) / std::log(x);
        }
        mpfr_set_d(a, x, MPFR_RNDN);
        mpfr_set_d(b, y, MPFR_RNDN);
        if (f->two_arguments) f->mpfr2(v, a, b, MPFR_RNDN);
        else f->mpfr1(v, a, MPFR_RNDN);
        if (!mpfr_number_p(v) || mpfr_zero_p(v)) continue;
        // distance to the nearest halfway point, in units in the last place
        const long e = std::max<long>(mpfr_get_exp(v) - 53, -1074);
        mpfr_mul_2si(r, v, -e, MPFR_RNDN);  // v in units of the last place
        mpfr_abs(r, r, MPFR_RNDN);
        mpfr_frac(d, r, MPFR_RNDN);
        mpfr_sub_d(d, d, 0.5, MPFR_RNDN);
        const double distance = std::fabs(mpfr_get_d(d, MPFR_RNDN));
        rows.push_back({distance, x, y});
        if (rows.size() > 4 * keep) {
            std::sort(rows.begin(), rows.end(), [](const Row& p, const Row& q) { return p.distance < q.distance; });
            rows.resize(keep);
        }
    }
    std::sort(rows.begin(), rows.end(), [](const Row& p, const Row& q) { return p.distance < q.distance; });
    rows.resize(std::min(rows.size(), keep));
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    mpfr_t exact;
    mpfr_init2(exact, 53);
    for (const Row& row : rows) {
        mpfr_set_d(a, row.x, MPFR_RNDN);
        mpfr_set_d(b, row.y, MPFR_RNDN);
        const int inexact = f->two_arguments ? f->mpfr2(exact, a, b, MPFR_RNDN) : f->mpfr1(exact, a, MPFR_RNDN);
        mpfr_subnormalize(exact, inexact, MPFR_RNDN);
        std::printf("%s %a %a %a  # %.3g ulp from halfway\n", f->name, row.x, row.y, mpfr_get_d(exact, MPFR_RNDN),
                    row.distance);
    }
    return 0;
}
