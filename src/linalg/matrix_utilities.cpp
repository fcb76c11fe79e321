// The matrix utilities: a matrix set to zero, and the product of one matrix with the
// transpose of another. Done here entirely; neither has a failure path nor calls GETIFA.
// Each matrix's leading dimension is its number of rows.
#include "linalg/matrix_utilities.h"

#include <algorithm>
#include <cstddef>

#include "linalg/matrix_utilities_product.h"

// A (M x N) := 0.0. The columns follow each other without a gap, so this is one run.
void vlx_FZ1CAF_(double* a, const int* m, const int* n, int* ifail) {
    if (*m > 0 && *n > 0) std::fill(a, a + std::ptrdiff_t{*m} * *n, 0.0);
    *ifail = 0;
}

// C (M x N) := A (M x K) times B^T (B: N x K), each element summed in increasing k.
void vlx_FZ1CLF_(double* c, const double* a, const double* b, const int* m, const int* n,
                 const int* k, int* ifail) {
    vlx::linalg::multiply_by_transpose(c, a, b, *m, *n, *k);
    *ifail = 0;
}
