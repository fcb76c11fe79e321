#pragma once
// Views of the caller's arrays as the routines describe them: matrices stored column by
// column with a leading dimension, vectors, and indices that count from 1. Offsets are
// formed in std::ptrdiff_t, so a leading dimension times a column index never overflows
// the 32-bit integers in which the host passes them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace vlx {

using Index = std::ptrdiff_t;

template <class T>
class MatrixView {
public:
    MatrixView(T* data, Index leading_dimension) : data_(data), leading_(leading_dimension) {}

    T& operator()(Index i, Index j) const { return *address(i, j); }
    // Address of element (i, j); nothing is read.
    T* address(Index i, Index j) const { return data_ + (i - 1) + (j - 1) * leading_; }
    T* column(Index j) const { return address(1, j); }
    Index leading_dimension() const { return leading_; }

    // Exchanges rows i and l in columns first..last.
    void swap_rows(Index i, Index l, Index first, Index last) const {
        for (Index j = first; j <= last; ++j) std::swap((*this)(i, j), (*this)(l, j));
    }

private:
    T* data_;
    Index leading_;
};

template <class T>
class VectorView {
public:
    explicit VectorView(T* data) : data_(data) {}
    T& operator()(Index i) const { return data_[i - 1]; }
    T* address(Index i) const { return data_ + (i - 1); }

private:
    T* data_;
};

// The rule for a leading dimension of an n-row matrix: at least max(1, n).
inline bool leading_dimension_fits(int leading_dimension, int n) {
    return leading_dimension >= std::max(1, n);
}

// An integer argument for the module from a wider count; a count beyond the 32-bit
// range is passed as the largest integer, which is still a true lower bound.
inline std::int32_t saturated_integer(std::int64_t value) {
    constexpr std::int64_t most = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t least = std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(std::clamp(value, least, most));
}

}  // namespace vlx
