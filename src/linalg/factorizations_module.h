#pragma once
// The module routines behind the factorizations and solves: the Level 2 BLAS routines
// DTRSV and DGEMV, and the additional-precision inner product X03AAF. Every argument
// goes by address; each character argument adds a length of 1 behind the others.
// The option letters, unit increment and the constants -1 and 1 live in static storage.
#include <cstdint>

#include "frame/word.h"
#include "module_words.h"

namespace vlx::linalg::module {

inline constexpr char lower[] = "L";
inline constexpr char upper[] = "U";
inline constexpr char plain[] = "N";       // no transposition
inline constexpr char transposed[] = "T";
inline constexpr char stored_diagonal[] = "N";
inline constexpr char unit_diagonal[] = "U";
inline constexpr int unit_increment = 1;
inline constexpr int additional_precision = 1;  // X03AAF's switch: true
inline constexpr double minus_one = -1.0;
inline constexpr double one = 1.0;

// x := op(T)^-1 x for the n x n triangle T of a (leading dimension lda).
inline void dtrsv(const char* triangle, const char* operation, const char* diagonal,
                  const int* n, const double* a, const int* lda, double* x, const int* incx) {
    DTRSV(word_of(triangle), word_of(operation), word_of(diagonal), word_of(n), word_of(a),
          word_of(lda), word_of(x), word_of(incx), Word{1}, Word{1}, Word{1});
}

// y := alpha op(A) x + beta y for the m x n matrix A at a (leading dimension lda).
inline void dgemv(const char* operation, const int* m, const int* n, const double* alpha,
                  const double* a, const int* lda, const double* x, const int* incx,
                  const double* beta, double* y, const int* incy) {
    DGEMV(word_of(operation), word_of(m), word_of(n), word_of(alpha), word_of(a), word_of(lda),
          word_of(x), word_of(incx), word_of(beta), word_of(y), word_of(incy), Word{1});
}

// sum + carry := c1 + c2 + sum of a(1 + (k-1) step_a) b(1 + (k-1) step_b) for k = 1..count,
// accumulated in additional precision: sum is the rounded value, carry what it leaves.
struct InnerProduct {
    const double* a;
    int available_a;
    const double* b;
    int available_b;
    int count;
    int step_a;
    int step_b;
    double c1;
    double c2;
};

inline void x03aaf(const InnerProduct& p, double* sum, double* carry, int* ifail) {
    X03AAF(word_of(p.a), word_of(&p.available_a), word_of(p.b), word_of(&p.available_b),
           word_of(&p.count), word_of(&p.step_a), word_of(&p.step_b), word_of(&p.c1),
           word_of(&p.c2), word_of(sum), word_of(carry), word_of(&additional_precision),
           word_of(ifail));
}

}  // namespace vlx::linalg::module
