#pragma once
// The product C := A * B^T of the matrix utilities, for column-major matrices whose leading
// dimension is their number of rows: C is m x n, A is m x k, B is n x k.
//
// Every element is the plain sum s := B(j,k) * A(i,k) + s over increasing k, starting from
// s = +0.0, rounded after each operation (no fused multiply-add), so that each result is the
// one of the element-by-element loop bit for bit. Speed comes from the cache blocking and from
// working on many independent elements at once, never from regrouping a sum. Where C shares
// storage with A or B, the element-by-element loop itself runs.
#include <cstddef>

namespace vlx::linalg {

enum class ProductKernel {
    plain,     // the element-by-element loop itself
    portable,  // blocked, tiles in plain C++
    sse2,      // blocked, tiles of SSE2 vectors
    avx,       // blocked, tiles of AVX vectors
};

// Whether this build and this processor can run the kernel.
bool product_kernel_available(ProductKernel kernel);

// The fastest available kernel, decided once per process.
ProductKernel fastest_product_kernel();

// m, n >= 0; k <= 0 makes every element +0.0.
void multiply_by_transpose(double* c, const double* a, const double* b, std::ptrdiff_t m,
                           std::ptrdiff_t n, std::ptrdiff_t k);

// The same with a chosen kernel, which must be available.
void multiply_by_transpose(double* c, const double* a, const double* b, std::ptrdiff_t m,
                           std::ptrdiff_t n, std::ptrdiff_t k, ProductKernel kernel);

}  // namespace vlx::linalg
