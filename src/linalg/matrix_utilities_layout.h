#pragma once
// Column-major matrices of the caller: element (i, j), counting from 0, of a matrix whose
// columns start ld elements apart. Offsets are formed in ptrdiff_t, so that an order and a
// leading dimension that each fit in 32 bits never overflow an index.
#include <cstddef>

namespace vlx::linalg {

template <class T>
class ColumnMajor {
public:
    ColumnMajor(T* data, std::ptrdiff_t leading_dimension) : data_(data), ld_(leading_dimension) {}
    T& operator()(std::ptrdiff_t i, std::ptrdiff_t j) const { return data_[i + j * ld_]; }
    T* column(std::ptrdiff_t j) const { return data_ + j * ld_; }
    std::ptrdiff_t leading_dimension() const { return ld_; }

private:
    T* data_;
    std::ptrdiff_t ld_;
};

template <class T>
ColumnMajor(T*, std::ptrdiff_t) -> ColumnMajor<T>;

}  // namespace vlx::linalg
