// The product's tiles on AVX: eight rows in two registers. Built for AVX (see
// cpu/kernel_sets.h), and used only on a processor that has it.
#include "cpu/lanes.h"
#include "linalg/matrix_product_tiles.h"

namespace vlx::linalg {
#if defined(__AVX__)
namespace {
constexpr ProductTiles tiles = product_tiles_of<cpu::AvxLanes, 2>();
}  // namespace
extern const ProductTiles* const avx_product_tiles = &tiles;
#else
extern const ProductTiles* const avx_product_tiles = nullptr;
#endif
}  // namespace vlx::linalg
