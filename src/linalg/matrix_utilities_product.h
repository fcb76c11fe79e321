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

#include "cpu/kernel_sets.h"

namespace vlx::linalg {

// The kernel set whose tiles the product runs when told to use set: the widest with
// tiles of its own that runs here and is no wider than set.
cpu::KernelSet product_kernel_set(cpu::KernelSet set);

// m, n >= 0; k <= 0 makes every element +0.0.
void multiply_by_transpose(double* c, const double* a, const double* b, std::ptrdiff_t m,
                           std::ptrdiff_t n, std::ptrdiff_t k);

// The same on the tiles of product_kernel_set(set) (tests name each set to hold it to the
// element-by-element loop).
void multiply_by_transpose(double* c, const double* a, const double* b, std::ptrdiff_t m,
                           std::ptrdiff_t n, std::ptrdiff_t k, cpu::KernelSet set);

}  // namespace vlx::linalg
