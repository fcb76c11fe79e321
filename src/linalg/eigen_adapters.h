#pragma once
// The older eigenvalue and inverse routines, adapted to the module's newer ones.
#include <cstdint>

#include "frame/exports.h"
#include "linalg/column_major.h"

extern "C" {
void vlx_F02AAF_(double* a, const int* lda, const int* n, double* w, double* spare, int* ifail)
    VLX_EXPORTED_AS("F02AAF$");
void vlx_F02AFF_(double* a, const int* lda, const int* n, double* wr, double* wi, int* ispare,
                 int* ifail) VLX_EXPORTED_AS("F02AFF$");
void vlx_F02EBF_(const char* job, const int* n, double* a, const int* lda, double* wr, double* wi,
                 double* vr, const int* ldvr, double* vi, const int* ldvi, double* work,
                 const int* lwork, int* ifail, std::int64_t job_length) VLX_EXPORTED_AS("F02EBF$");
void vlx_F02FDF_(const int* itype, const char* jobz, const char* uplo, const int* n, double* a,
                 const int* lda, double* b, const int* ldb, double* w, double* work,
                 const int* lwork, int* ifail, std::int64_t jobz_length, std::int64_t uplo_length)
    VLX_EXPORTED_AS("F02FDF$");
void vlx_F01ACF_(const int* n, double* rspare, double* a, const int* lda, double* b, const int* ldb,
                 double* z, int* ispare, int* ifail) VLX_EXPORTED_AS("F01ACF$");
}

namespace vlx::linalg {

// Failure indicator of an adapter that could not obtain a work array: apart from every
// argument code (-1 to -14) and every positive code of the module routines it calls.
constexpr int work_array_unavailable = -999;

// Failure indicator of F02EBF$ and F02AFF$ when LDA is below max(1, N): the module's own
// code for that argument (its fifth), so that the host sees the module's code; checked here,
// ahead of the work arrays.
constexpr int matrix_rows_too_few = -5;

// Failure indicators of F02EBF$ when eigenvectors are wanted and VR or VI has fewer rows
// than the order: minus the place of the leading dimension among F02EBF$'s arguments.
constexpr int eigenvector_rows_too_few_vr = -8;
constexpr int eigenvector_rows_too_few_vi = -10;

// An eigenvalue counts as complex when its imaginary part exceeds this in magnitude.
constexpr double complex_threshold = 1.0e-300;

// Unpacks the n x n packed right eigenvectors (a real eigenvalue's vector in its column; a
// complex pair's real and imaginary parts of the first member's vector in two consecutive
// columns) into real parts vr and imaginary parts vi, guided by the imaginary parts wi of the
// eigenvalues. A complex eigenvalue in the last place has no second column to take; it is
// unpacked as a real one, so that nothing is read or written past the n columns.
void unpack_eigenvectors(int n, VectorView<const double> wi, MatrixView<const double> packed,
                         MatrixView<double> vr, MatrixView<double> vi);

}  // namespace vlx::linalg
