#pragma once
// LU and Cholesky factorization with the determinant as a pair, the solves with the
// factors, and iterative refinement: the exported routines under their internal names.
#include "frame/exports.h"

extern "C" {

// Crout LU with implicit row scaling and partial pivoting; determinant as a pair.
void vlx_F03AFF_(const int* n, const double* tol, double* a, const int* lda, double* dmant,
                 int* iexp, double* piv, int* ifail) VLX_EXPORTED_AS("F03AFF$");
// The same with the machine precision as tolerance; determinant as one real.
void vlx_F03AAF_(double* a, const int* lda, const int* n, double* det, double* piv,
                 int* ifail) VLX_EXPORTED_AS("F03AAF$");
// Solves A X = B with the factors and pivot record that F03AFF$ left.
void vlx_F04AJF_(const int* n, const int* nrhs, const double* a, const int* lda,
                 const double* piv, double* b, const int* ldb) VLX_EXPORTED_AS("F04AJF$");
void vlx_F04AJF(const int* n, const int* nrhs, const double* a, const int* lda,
                const double* piv, double* b, const int* ldb) VLX_EXPORTED_AS("F04AJF");

// Cholesky factor beside the intact matrix; determinant as a pair.
void vlx_F03AEF_(const int* n, double* a, const int* lda, double* rdiag, double* dmant,
                 int* iexp, int* ifail) VLX_EXPORTED_AS("F03AEF$");
// The same with the determinant as one real.
void vlx_F03ABF_(double* a, const int* lda, const int* n, double* det, double* rdiag,
                 int* ifail) VLX_EXPORTED_AS("F03ABF$");
// Solves A X = B with the Cholesky factor; B and X may be the same array.
void vlx_F04AGF_(const int* n, const int* nrhs, double* a, const int* lda, double* rdiag,
                 const double* b, const int* ldb, double* x, const int* ldx)
    VLX_EXPORTED_AS("F04AGF$");
// Solves A X = B and refines X with residuals in additional precision.
void vlx_F04AFF_(const int* n, const int* nrhs, double* a, const int* lda, double* rdiag,
                 const double* b, const int* ldb, const double* tol, double* x, const int* ldx,
                 double* r, const int* ldr, int* iter, int* ifail) VLX_EXPORTED_AS("F04AFF$");

}
