#pragma once
// The older random-number routines, on the one hidden generator of the process.
#include "frame/exports.h"

extern "C" {

// Seeding: non-repeatably from the clock, or repeatably from ISEED.
void vlx_G05CCF_() VLX_EXPORTED_AS("G05CCF$");
void vlx_G05CBF_(const int* iseed) VLX_EXPORTED_AS("G05CBF$");

// One real variate. G05CAF$ ignores its argument.
double vlx_G05CAF_(const double* unused) VLX_EXPORTED_AS("G05CAF$");
double vlx_G05DAF_(const double* a, const double* b) VLX_EXPORTED_AS("G05DAF$");
double vlx_G05DBF_(const double* a) VLX_EXPORTED_AS("G05DBF$");
double vlx_G05DCF_(const double* a, const double* b) VLX_EXPORTED_AS("G05DCF$");
double vlx_G05DDF_(const double* a, const double* b) VLX_EXPORTED_AS("G05DDF$");
double vlx_G05DEF_(const double* a, const double* b) VLX_EXPORTED_AS("G05DEF$");
double vlx_G05DFF_(const double* a, const double* b) VLX_EXPORTED_AS("G05DFF$");
double vlx_G05DHF_(const int* n, int* ifail) VLX_EXPORTED_AS("G05DHF$");
double vlx_G05DJF_(const int* n, int* ifail) VLX_EXPORTED_AS("G05DJF$");
double vlx_G05DPF_(const double* a, const double* b, int* ifail) VLX_EXPORTED_AS("G05DPF$");

// One integer from I to J (either order).
int vlx_G05DYF_(const int* i, const int* j) VLX_EXPORTED_AS("G05DYF$");

// Reference vectors: Poisson or binomial set-up, then draws with the parameters kept for
// that array (up to 16 arrays at once).
void vlx_G05ECF_(const double* t, double* r, const int* nr, int* ifail) VLX_EXPORTED_AS("G05ECF$");
void vlx_G05EDF_(const int* n, const double* p, double* r, const int* nr, int* ifail)
    VLX_EXPORTED_AS("G05EDF$");
int vlx_G05EYF_(double* r, const int* nr) VLX_EXPORTED_AS("G05EYF$");

// A random rearrangement of INDEX, and N gamma variates.
void vlx_G05EHF_(int* index, const int* n, int* ifail) VLX_EXPORTED_AS("G05EHF$");
void vlx_G05FFF_(const double* a, const double* b, const int* n, double* x, int* ifail)
    VLX_EXPORTED_AS("G05FFF$");

}  // extern "C"

namespace vlx::random {

// The seed value that G05CBF$ keeps: negative seeds by 32-bit negation, 0 as 1.
int seed_from(int iseed);

}  // namespace vlx::random
