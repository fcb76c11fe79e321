#pragma once
// The older random-number routines by exported name, as the host calls them.
#include "host_library.h"

namespace test {

struct RandomRoutines {
    using Seeding = void(const int*);
    using Clock = void();
    using RealOfReal = double(const double*);
    using RealOfTwo = double(const double*, const double*);
    using RealOfCount = double(const int*, int*);
    using RealOfTwoChecked = double(const double*, const double*, int*);
    using IntegerOfTwo = int(const int*, const int*);
    using PoissonSetUp = void(const double*, double*, const int*, int*);
    using BinomialSetUp = void(const int*, const double*, double*, const int*, int*);
    using Draw = int(double*, const int*);
    using Permute = void(int*, const int*, int*);
    using GammaVector = void(const double*, const double*, const int*, double*, int*);

    explicit RandomRoutines(const host::Library& lib) : library(lib) {}

    const host::Library& library;
    Clock* G05CCF = library.routine<Clock>("G05CCF$");
    Seeding* G05CBF = library.routine<Seeding>("G05CBF$");
    RealOfReal* G05CAF = library.routine<RealOfReal>("G05CAF$");
    RealOfTwo* G05DAF = library.routine<RealOfTwo>("G05DAF$");
    RealOfReal* G05DBF = library.routine<RealOfReal>("G05DBF$");
    RealOfTwo* G05DCF = library.routine<RealOfTwo>("G05DCF$");
    RealOfTwo* G05DDF = library.routine<RealOfTwo>("G05DDF$");
    RealOfTwo* G05DEF = library.routine<RealOfTwo>("G05DEF$");
    RealOfTwo* G05DFF = library.routine<RealOfTwo>("G05DFF$");
    RealOfCount* G05DHF = library.routine<RealOfCount>("G05DHF$");
    RealOfCount* G05DJF = library.routine<RealOfCount>("G05DJF$");
    RealOfTwoChecked* G05DPF = library.routine<RealOfTwoChecked>("G05DPF$");
    IntegerOfTwo* G05DYF = library.routine<IntegerOfTwo>("G05DYF$");
    PoissonSetUp* G05ECF = library.routine<PoissonSetUp>("G05ECF$");
    BinomialSetUp* G05EDF = library.routine<BinomialSetUp>("G05EDF$");
    Draw* G05EYF = library.routine<Draw>("G05EYF$");
    Permute* G05EHF = library.routine<Permute>("G05EHF$");
    GammaVector* G05FFF = library.routine<GammaVector>("G05FFF$");

    void seed(int value) const { G05CBF(&value); }
};

}  // namespace test
