// The older random-number routines: a repeatable seed, then draws from several
// distributions, a reference vector and a permutation, all from the one hidden generator.
#include <cstdio>

#include "demo_sections.h"

namespace {

using Seeding = void(const int*);
using RealOfReal = double(const double*);
using RealOfTwo = double(const double*, const double*);
using IntegerOfTwo = int(const int*, const int*);
using BinomialSetUp = void(const int*, const double*, double*, const int*, int*);
using Draw = int(double*, const int*);
using Permute = void(int*, const int*, int*);
using GammaVector = void(const double*, const double*, const int*, double*, int*);

void show(const host::Library& library) {
    auto* seed = library.routine<Seeding>("G05CBF$");
    auto* uniform = library.routine<RealOfReal>("G05CAF$");
    auto* normal = library.routine<RealOfTwo>("G05DDF$");
    auto* exponential = library.routine<RealOfReal>("G05DBF$");
    auto* integer = library.routine<IntegerOfTwo>("G05DYF$");
    auto* binomial = library.routine<BinomialSetUp>("G05EDF$");
    auto* from_reference = library.routine<Draw>("G05EYF$");
    auto* permute = library.routine<Permute>("G05EHF$");
    auto* gamma = library.routine<GammaVector>("G05FFF$");

    const int iseed = 1762;
    seed(&iseed);
    std::printf("G05CBF$(1762), then from the one generator:\n");
    const double unused = 0.0, mean = 10.0, sd = 2.0, two = 2.0;
    std::printf("  G05CAF$         uniform (0, 1)    ");
    for (int k = 0; k < 4; ++k) std::printf(" %9.6f", uniform(&unused));
    std::printf("\n  G05DDF$(10, 2)  normal, sd 2      ");
    for (int k = 0; k < 4; ++k) std::printf(" %9.6f", normal(&mean, &sd));
    std::printf("\n  G05DBF$(2)      exponential       ");
    for (int k = 0; k < 4; ++k) std::printf(" %9.6f", exponential(&two));
    const int one = 1, six = 6;
    std::printf("\n  G05DYF$(6, 1)   dice              ");
    for (int k = 0; k < 10; ++k) std::printf(" %d", integer(&six, &one));

    double reference[100];
    const int nr = 100, trials = 10;
    const double p = 0.5;
    int ifail = 0;
    binomial(&trials, &p, reference, &nr, &ifail);
    std::printf("\n  G05EDF$(10, 0.5) IFAIL = %d, G05EYF$:", ifail);
    for (int k = 0; k < 10; ++k) std::printf(" %d", from_reference(reference, &nr));

    int index[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const int eight = 8;
    permute(index, &eight, &ifail);
    std::printf("\n  G05EHF$ of 1..8  IFAIL = %d:        ", ifail);
    for (int value : index) std::printf(" %d", value);

    double x[4];
    const double shape = 2.0, scale = 1.5;
    const int four = 4;
    gamma(&shape, &scale, &four, x, &ifail);
    std::printf("\n  G05FFF$(2, 1.5, 4) IFAIL = %d:     ", ifail);
    for (double value : x) std::printf(" %9.6f", value);

    seed(&iseed);
    std::printf("\nG05CBF$(1762) again: G05CAF$ = %9.6f (the same sequence)\n", uniform(&unused));
    const int bad = 0;
    double chi = library.routine<double(const int*, int*)>("G05DHF$")(&bad, &ifail);
    std::printf("G05DHF$(0): %g with IFAIL = %d (degrees of freedom below 1)\n", chi, ifail);
}

const demo::AddSection section(demo::order_random, "Random numbers", show);

}  // namespace
