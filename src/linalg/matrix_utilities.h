#pragma once
// The matrix utilities: a matrix set to zero, and the product of one matrix with the
// transpose of another.
#include "frame/exports.h"

extern "C" {
void vlx_FZ1CAF_(double* a, const int* m, const int* n, int* ifail) VLX_EXPORTED_AS("FZ1CAF$");
void vlx_FZ1CLF_(double* c, const double* a, const double* b, const int* m, const int* n,
                 const int* k, int* ifail) VLX_EXPORTED_AS("FZ1CLF$");
}
