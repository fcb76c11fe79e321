// C := A * B^T, blocked for the caches: a block of B's columns and a block of k are packed
// into slivers once, a block of A's rows into slivers that stay in the second-level cache,
// and a small tile of C is kept in registers while one k block runs through it.
//
// The order of every sum is the element-by-element loop's: the k blocks run in increasing
// order, each tile starts from +0.0 in the first block and from its stored partial sums in
// the later ones, and inside a block the tile adds one product per element and k in
// increasing k. Vectors run across rows i of one column j of C, which are independent sums.
#include "linalg/matrix_utilities_product.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

#include "cpu/lanes.h"
#include "linalg/column_major.h"
#include "linalg/matrix_product_tiles.h"

namespace vlx::linalg {

// Null where the build has no such tiles.
extern const ProductTiles* const avx_product_tiles;

namespace {

using vlx::Index;
using Matrix = MatrixView<double>;
using ConstMatrix = MatrixView<const double>;

// Block sizes: the packed A and B blocks of one call take 64 KiB together. Some heaps give
// the memory of a larger freed block back to the system (Wine's does from about 100 KiB of
// free space, and Windows' own heap decommits free space past a threshold), and the area,
// allocated afresh on every call, then costs a page fault a page: at n = 256 four tenths
// more time under Wine. At this size both packed blocks stay in the first two levels of
// cache; the short k blocks read and write each tile of C more often, which costs the
// product a few per cent against blocks four times the size.
constexpr Index k_block = 32;
constexpr Index row_block = 128;
constexpr Index column_block = 128;
constexpr int widest_tile = 16 * 8;
// Each packed block holds whole slivers of every kernel's tile (4 or 8 rows, 4 columns), so
// the area sized from the blocks holds the padded slivers too.
static_assert(row_block % 8 == 0 && column_block % 4 == 0);

// Four rows of plain doubles and, on SSE2, four rows in two registers: the tiles of the
// baseline, built here.
constexpr ProductTiles portable_tiles = product_tiles_of<cpu::ScalarLanes, 4>();
#if defined(VLX_HAVE_SSE2)
constexpr ProductTiles sse2_tiles = product_tiles_of<cpu::Sse2Lanes, 2>();
#endif

// Rows first_row .. first_row + rows - 1 and k values first_k .. first_k + kc - 1 of x (indices
// from 1), as slivers of `width` rows: within a sliver, the width values of one k follow each
// other. Rows past the end are padded with zeros, which reach only tile elements that are
// never stored.
void pack_slivers(double* packed, ConstMatrix x, Index first_row, Index rows, Index first_k,
                  Index kc, int width) {
    for (Index sliver = 0; sliver < rows; sliver += width) {
        const Index filled = std::min<Index>(width, rows - sliver);
        for (Index p = 0; p < kc; ++p) {
            const double* from = x.address(first_row + sliver, first_k + p);
            for (Index i = 0; i < filled; ++i) packed[i] = from[i];
            for (Index i = filled; i < width; ++i) packed[i] = 0.0;
            packed += width;
        }
    }
}

// A tile at the lower or right edge of C runs in a full-sized scratch tile.
void run_edge_tile(const ProductTiles& kernel, Index kc, const double* ap, const double* bp, Matrix c,
                   Index i0, Index j0, Index rows, Index columns, bool first) {
    double scratch[widest_tile];
    if (!first)
        for (Index j = 0; j < columns; ++j)
            for (Index i = 0; i < rows; ++i) scratch[i + j * kernel.rows] = c(i0 + i, j0 + j);
    kernel.run(kc, ap, bp, scratch, kernel.rows, first);
    for (Index j = 0; j < columns; ++j)
        for (Index i = 0; i < rows; ++i) c(i0 + i, j0 + j) = scratch[i + j * kernel.rows];
}

void multiply_plain(double* c, const double* a, const double* b, Index m, Index n, Index k) {
    const ConstMatrix left(a, m), right(b, n);
    const Matrix product(c, m);
    for (Index i = 1; i <= m; ++i)
        for (Index j = 1; j <= n; ++j) {
            double s = 0.0;
            for (Index p = 1; p <= k; ++p) s = right(j, p) * left(i, p) + s;
            product(i, j) = s;
        }
}

// The packing area of one call, released when the call returns: the A block first (64-byte
// aligned, so that a tile's loads of A never cross a cache line), the B block after it.
class PackingArea {
public:
    PackingArea(Index a_count, Index b_count) {
        const std::size_t a = (static_cast<std::size_t>(a_count) + 7) / 8 * 8;
        const std::size_t count = a + static_cast<std::size_t>(b_count);
        block_ = static_cast<double*>(
            ::operator new(sizeof(double) * count, alignment, std::nothrow));
        if (block_ != nullptr) packed_a = block_, packed_b = block_ + a;
    }
    ~PackingArea() {
        if (block_ != nullptr) ::operator delete(block_, alignment);
    }
    PackingArea(const PackingArea&) = delete;
    PackingArea& operator=(const PackingArea&) = delete;
    double* packed_a = nullptr;  // both null when the area cannot be had
    double* packed_b = nullptr;

private:
    static constexpr std::align_val_t alignment{64};
    double* block_ = nullptr;
};

void multiply_blocked(const ProductTiles& kernel, double* c, const double* a, const double* b,
                      Index m, Index n, Index k) {
    const Index mr = kernel.rows, nr = kernel.columns;
    const Index mc_most = std::min(row_block, (m + mr - 1) / mr * mr);
    const Index nc_most = std::min(column_block, (n + nr - 1) / nr * nr);
    const Index kc_most = std::min(k_block, k);
    const PackingArea area(mc_most * kc_most, nc_most * kc_most);
    double* const packed_a = area.packed_a;
    double* const packed_b = area.packed_b;
    if (packed_a == nullptr) return multiply_plain(c, a, b, m, n, k);  // same results, without the area

    // Block starts count from 1, offsets inside a block from 0.
    const ConstMatrix left(a, m), right(b, n);
    const Matrix product(c, m);
    for (Index jc = 1; jc <= n; jc += nc_most) {
        const Index nc = std::min(nc_most, n - jc + 1);
        for (Index pc = 1; pc <= k; pc += kc_most) {
            const Index kc = std::min(kc_most, k - pc + 1);
            const bool first = pc == 1;
            pack_slivers(packed_b, right, jc, nc, pc, kc, kernel.columns);
            for (Index ic = 1; ic <= m; ic += mc_most) {
                const Index mc = std::min(mc_most, m - ic + 1);
                pack_slivers(packed_a, left, ic, mc, pc, kc, kernel.rows);
                for (Index jr = 0; jr < nc; jr += nr) {
                    const Index columns = std::min(nr, nc - jr);
                    const double* bp = packed_b + jr * kc;
                    Index ir = 0;
                    if (columns == nr) {
                        const Index whole = mc / mr;
                        kernel.run_column(whole, kc, packed_a, bp, product.address(ic, jc + jr),
                                          m, first);
                        ir = whole * mr;
                    }
                    for (; ir < mc; ir += mr) {
                        const Index rows = std::min(mr, mc - ir);
                        run_edge_tile(kernel, kc, packed_a + ir * kc, bp, product, ic + ir,
                                      jc + jr, rows, columns, first);
                    }
                }
            }
        }
    }
}

// Whether the count elements from x share storage with the count_y elements from y.
bool overlap(const double* x, Index count_x, const double* y, Index count_y) {
    const auto start_x = reinterpret_cast<std::uintptr_t>(x);
    const auto start_y = reinterpret_cast<std::uintptr_t>(y);
    return start_x < start_y + sizeof(double) * static_cast<std::uintptr_t>(count_y) &&
           start_y < start_x + sizeof(double) * static_cast<std::uintptr_t>(count_x);
}

}  // namespace

const ProductTiles* product_tiles_for(cpu::KernelSet set) {
    switch (set) {
        case cpu::KernelSet::scalar: return &portable_tiles;
#if defined(VLX_HAVE_SSE2)
        case cpu::KernelSet::sse2: return &sse2_tiles;
#endif
        case cpu::KernelSet::avx: return avx_product_tiles;
        default: return nullptr;  // no tiles of this set: a narrower set's serve
    }
}

cpu::KernelSet product_kernel_set(cpu::KernelSet set) {
    cpu::KernelSet chosen = cpu::KernelSet::scalar;
    for (cpu::KernelSet runnable : cpu::runnable_kernel_sets()) {
        if (runnable > set) break;
        if (product_tiles_for(runnable) != nullptr) chosen = runnable;
    }
    return chosen;
}

void multiply_by_transpose(double* c, const double* a, const double* b, std::ptrdiff_t m,
                           std::ptrdiff_t n, std::ptrdiff_t k, cpu::KernelSet set) {
    if (m <= 0 || n <= 0) return;
    if (k <= 0) {
        std::fill(c, c + m * n, 0.0);
        return;
    }
    // Where C shares storage with a factor, later sums read the elements already stored,
    // as the element-by-element loop reads them; only that loop gives those results.
    if (overlap(c, m * n, a, m * k) || overlap(c, m * n, b, n * k))
        return multiply_plain(c, a, b, m, n, k);
    multiply_blocked(*product_tiles_for(product_kernel_set(set)), c, a, b, m, n, k);
}

void multiply_by_transpose(double* c, const double* a, const double* b, std::ptrdiff_t m,
                           std::ptrdiff_t n, std::ptrdiff_t k) {
    static const cpu::KernelSet fastest = product_kernel_set(cpu::widest_kernel_set());
    multiply_by_transpose(c, a, b, m, n, k, fastest);
}

}  // namespace vlx::linalg
