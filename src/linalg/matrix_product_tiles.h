#pragma once
// The register tiles of the blocked product, written once over a lane type of
// cpu/lanes.h and built in the unit of each kernel set. A tile is `rows` elements of C
// down one column times four columns, rows a multiple of the lane width, and adds one
// product per element and k in increasing k: s := b(j) * a(i) + s, rounded after each
// operation, as the element-by-element loop does.
//
// Internal linkage and nothing of the standard library beyond its types, since a unit
// built for a wider set includes this too (see cpu/lanes.h).
#include <cstddef>

#if defined(_MSC_VER)
#define VLX_TILE_INLINE __forceinline
#elif defined(__GNUC__)
#define VLX_TILE_INLINE inline __attribute__((always_inline))
#else
#define VLX_TILE_INLINE inline
#endif

#if defined(__clang__)
#define VLX_TILE_UNROLL _Pragma("unroll")
#elif defined(__GNUC__)
#define VLX_TILE_UNROLL _Pragma("GCC unroll 8")
#else
#define VLX_TILE_UNROLL
#endif

namespace vlx::linalg {

// One tile of C over a k block: ap holds the block's A sliver as kc groups of `rows`
// values (one group per k), bp the B sliver as kc groups of `columns`; c is the tile's
// first element with leading dimension ldc. first: start from +0.0 instead of the
// partial sums in c.
using TileFunction = void (*)(std::ptrdiff_t kc, const double* ap, const double* bp, double* c,
                              std::ptrdiff_t ldc, bool first);

// `tiles` whole tiles stacked down the rows of C: tile t takes its A sliver from ap + t * rows
// * kc and its elements from c + t * rows. One call a column of tiles, so that the registers a
// tile function must save (the Windows calling convention keeps ten vector registers) are
// saved once a column rather than once a tile.
using ColumnFunction = void (*)(std::ptrdiff_t tiles, std::ptrdiff_t kc, const double* ap,
                                const double* bp, double* c, std::ptrdiff_t ldc, bool first);

// One kernel set's tile: its shape and its functions.
struct ProductTiles {
    int rows;
    int columns;
    TileFunction run;
    ColumnFunction run_column;
};

namespace {

constexpr int tile_columns = 4;

// RowRegisters registers of L down the rows, four columns: 4 * RowRegisters sums in
// registers, with room left for the A values, the broadcast B value and the products.
template <class L, int RowRegisters>
VLX_TILE_INLINE void tile_of(std::ptrdiff_t kc, const double* ap, const double* bp, double* c,
                             std::ptrdiff_t ldc, bool first) {
    using R = typename L::reg;
    constexpr int rows = L::width * RowRegisters;
    R s[tile_columns][RowRegisters];
    VLX_TILE_UNROLL for (int j = 0; j < tile_columns; ++j)
        VLX_TILE_UNROLL for (int v = 0; v < RowRegisters; ++v)
            s[j][v] = first ? L::broadcast(0.0) : L::load(c + L::width * v + j * ldc);
    for (std::ptrdiff_t p = 0; p < kc; ++p, ap += rows, bp += tile_columns) {
        R a[RowRegisters];
        VLX_TILE_UNROLL for (int v = 0; v < RowRegisters; ++v) a[v] = L::load(ap + L::width * v);
        VLX_TILE_UNROLL for (int j = 0; j < tile_columns; ++j) {
            const R b = L::broadcast(bp[j]);
            VLX_TILE_UNROLL for (int v = 0; v < RowRegisters; ++v) s[j][v] = L::add(L::mul(b, a[v]), s[j][v]);
        }
    }
    VLX_TILE_UNROLL for (int j = 0; j < tile_columns; ++j)
        VLX_TILE_UNROLL for (int v = 0; v < RowRegisters; ++v) L::store(c + L::width * v + j * ldc, s[j][v]);
}

template <class L, int RowRegisters>
void tile(std::ptrdiff_t kc, const double* ap, const double* bp, double* c, std::ptrdiff_t ldc,
          bool first) {
    tile_of<L, RowRegisters>(kc, ap, bp, c, ldc, first);
}

template <class L, int RowRegisters>
void column_of_tiles(std::ptrdiff_t tiles, std::ptrdiff_t kc, const double* ap, const double* bp,
                     double* c, std::ptrdiff_t ldc, bool first) {
    constexpr int rows = L::width * RowRegisters;
    for (std::ptrdiff_t t = 0; t < tiles; ++t)
        tile_of<L, RowRegisters>(kc, ap + t * rows * kc, bp, c + t * rows, ldc, first);
}

template <class L, int RowRegisters>
constexpr ProductTiles product_tiles_of() {
    return {L::width * RowRegisters, tile_columns, tile<L, RowRegisters>, column_of_tiles<L, RowRegisters>};
}

}  // namespace
}  // namespace vlx::linalg

#undef VLX_TILE_INLINE
#undef VLX_TILE_UNROLL
