// Room_Tilemap: tilemap cells and tile values. A cell is a 32-bit value: a tile index into a
// tile set (a background with tile information) and three orientation flags. A tilemap is a
// grid of such cells placed in the room; the tilemap layer element holds the grid.
//
// Pixel look-ups lie on the road of the game's collision scripts (many calls per step), so
// the pixel-to-cell arithmetic is inline here, always (the compiler's own choice would call
// it from the built-in's common case, which then saves registers).
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "Files/Background/Background_Class.h"

// ---------------------------------------------------------------------------------------
// Cell values

constexpr uint32_t TILE_INDEX_MASK = 0x0007FFFF;  // bits 0..18: the tile index (0 = empty)
constexpr uint32_t TILE_KEEP_MASK = 0xFFF80000;   // everything but the index
constexpr uint32_t TILE_MIRROR_BIT = 0x10000000;  // bit 28: flipped horizontally
constexpr uint32_t TILE_FLIP_BIT = 0x20000000;    // bit 29: flipped vertically
constexpr uint32_t TILE_ROTATE_BIT = 0x40000000;  // bit 30: a quarter turn
constexpr uint32_t TILE_DEFAULT_MASK = 0x7FFFFFFF; // both masks start here (bit 31 cleared)

inline uint32_t Tile_GetIndex(uint32_t value) { return value & TILE_INDEX_MASK; }
inline int32_t Tile_GetEmpty(uint32_t value) { return (value & TILE_INDEX_MASK) == 0 ? 1 : 0; }
inline int32_t Tile_GetMirror(uint32_t value) { return (value >> 28) & 1; }
inline int32_t Tile_GetFlip(uint32_t value) { return (value >> 29) & 1; }
inline int32_t Tile_GetRotate(uint32_t value) { return (value >> 30) & 1; }
// The new index is or-ed in as given: it is not cut to 19 bits.
inline uint32_t Tile_SetIndex(uint32_t value, uint32_t index) { return index | (value & TILE_KEEP_MASK); }
inline uint32_t Tile_SetEmpty(uint32_t value) { return value & TILE_KEEP_MASK; }
// The flag is set when `on` is greater than 0.5 (a NaN clears it), cleared otherwise.
inline uint32_t Tile_SetBit(uint32_t value, uint32_t bit, double on) { return on > 0.5 ? (value | bit) : (value & ~bit); }
inline uint32_t Tile_SetMirror(uint32_t value, double on) { return Tile_SetBit(value, TILE_MIRROR_BIT, on); }
inline uint32_t Tile_SetFlip(uint32_t value, double on) { return Tile_SetBit(value, TILE_FLIP_BIT, on); }
inline uint32_t Tile_SetRotate(uint32_t value, double on) { return Tile_SetBit(value, TILE_ROTATE_BIT, on); }

// The process-wide tile mask: 0x7FFFFFFF at start and again when the layer pools are set up.
extern uint32_t Tilemap_GlobalMask;
void Tilemap_ResetGlobalMask();

// The entry of the tile set's frame table drawn for a cell: the cell's index after `mask`,
// at animation frame `frame`. 0 (nothing drawn) for the empty tile, for an index outside the
// tile set and for a missing tile set.
uint32_t Tilemap_CellTileId(const CBackground* tileSet, uint32_t cell, uint32_t mask, int32_t frame);

// ---------------------------------------------------------------------------------------
// Pixel to cell

// 1 / size in single precision for a size above 0. A power of two (the usual tile sizes) has
// an exact reciprocal, which the division would give too: it is made from its exponent, so
// that the look-ups by pixel need no division.
[[gnu::always_inline]] inline float Tilemap_Reciprocal(int32_t size)
{
    const uint32_t u = static_cast<uint32_t>(size);
    // The top bit or-ed in changes no power of two's exponent below it and makes the count
    // defined without a test for 0 (whose reciprocal is never used).
    if ((u & (u - 1)) == 0)
        return std::bit_cast<float>((127u - static_cast<uint32_t>(std::countr_zero(u | 0x80000000u))) << 23);
    return 1.0f / static_cast<float>(size);
}

// The cell of an offset p into a row of tiles of the given size: floor((1 / size) * p) with
// the reciprocal and the product in single precision, for a p at least 0 inside a grid (so
// size * cells > 0 and p below 2^63). A power of two's reciprocal is exact and so is its
// product (one that falls below the normal range is below 1 and gives 0 either way): the
// cell is then floor(p) / size, the whole part shifted down, with no float product.
[[gnu::always_inline]] inline bool Tilemap_IsPowerOfTwo(int32_t size)
{
    const uint32_t u = static_cast<uint32_t>(size);
    return (u & (u - 1)) == 0;
}
[[gnu::always_inline]] inline int32_t Tilemap_CellOf(float p, int32_t size)
{
    const uint32_t u = static_cast<uint32_t>(size);
    if (Tilemap_IsPowerOfTwo(size)) [[likely]]
        return static_cast<int32_t>(static_cast<int64_t>(p) >> std::countr_zero(u | 0x80000000u));
    return static_cast<int32_t>(Tilemap_Reciprocal(size) * p);
}

// Where a pixel falls in a grid of width x height cells of tileWidth x tileHeight pixels
// whose top-left corner is at (originX, originY). The arithmetic is single precision (a
// reciprocal of the tile size times the offset), which game code's placements rely on.
// Returns false when the pixel lies outside (a pixel on the right or bottom edge is
// outside; so is a NaN coordinate). cx and cy are not clamped: the rounding of the
// single-precision reciprocal can give cx == width just inside the right edge.
[[gnu::always_inline]] inline bool Tilemap_PixelToCell(float originX, float originY, int32_t tileWidth,
                                                       int32_t tileHeight, int32_t width, int32_t height,
                                                       double x, double y, int32_t* cx, int32_t* cy)
{
    float px = static_cast<float>(x - static_cast<double>(originX));
    float py = static_cast<float>(y - static_cast<double>(originY));
    float right = static_cast<float>(static_cast<int64_t>(tileWidth) * width);
    float bottom = static_cast<float>(static_cast<int64_t>(tileHeight) * height);
    // Written so that a NaN fails the test: it is outside rather than an undefined cell.
    if (!(px >= 0.0f && px < right && py >= 0.0f && py < bottom)) return false;
    // The cell is floor(rx * px) taken in double precision and truncated through single
    // precision, rx the reciprocal of the tile width. px < right with right > 0 means
    // tileWidth > 0, so rx is finite and positive and rx * px is a non-negative float of at
    // most about width: its floor is its truncation, exact in single precision, so one
    // conversion gives the same cell without a call to floor (this path runs many times a
    // step).
    *cx = Tilemap_CellOf(px, tileWidth);
    *cy = Tilemap_CellOf(py, tileHeight);
    return true;
}

// ---------------------------------------------------------------------------------------
// Cell grids
//
// The operations on a grid of cells, for whichever record holds the cells: width x height
// values row by row, cell (cx, cy) at cx + cy * width; no cells (null) when either is 0.

struct TilemapGrid
{
    uint32_t* cells = nullptr;
    int32_t width = 0, height = 0;

    bool HasCells() const { return cells && width > 0 && height > 0; }
    size_t IndexOf(int32_t cx, int32_t cy) const
    {
        return static_cast<size_t>(cx) + static_cast<size_t>(cy) * static_cast<size_t>(width);
    }
    // Index of (cx, cy) clamped into the grid (the grid has cells).
    size_t ClampedIndex(int32_t cx, int32_t cy) const
    {
        if (cx >= width) cx = width - 1;
        if (cy >= height) cy = height - 1;
        if (cx < 0) cx = 0;
        if (cy < 0) cy = 0;
        return IndexOf(cx, cy);
    }
};

// The stored value of cell (cx, cy), unmasked; false outside the grid.
inline bool Tilemap_GetCell(const TilemapGrid& grid, int32_t cx, int32_t cy, uint32_t* out)
{
    if (!grid.HasCells() || cx < 0 || cy < 0 || cx >= grid.width || cy >= grid.height) return false;
    *out = grid.cells[grid.IndexOf(cx, cy)];
    return true;
}
// Stores the value as it is at (cx, cy). False outside the grid and, after a message, when
// the grid has no cells or when the tile set exists and the value's index after `mask` (the
// effective mask) is not below its tile count. Without a tile set nothing is checked.
bool Tilemap_SetCell(const TilemapGrid& grid, uint32_t mask, const CBackground* set, uint32_t value, int32_t cx,
                     int32_t cy);
// Every cell, row by row, := value as it is.
void Tilemap_ClearCells(const TilemapGrid& grid, uint32_t value);
// Copies what the two grids share (the first rows and columns) from `from` into `to`, whose
// other cells are left as they are.
void Tilemap_CopyCells(const TilemapGrid& from, const TilemapGrid& to);

// Pixel look-ups in a grid of the tile set's tiles whose top-left corner is at (originX,
// originY): the tilemap's x, y plus its layer's offsets, added in single precision. The
// grid has cells (callers check first).
[[gnu::always_inline]] inline bool Tilemap_CellAtPixel(const TilemapGrid& grid, const CBackground& set,
                                                       float originX, float originY, double x, double y,
                                                       int32_t* cx, int32_t* cy)
{
    return Tilemap_PixelToCell(originX, originY, set.GetTileWidth(), set.GetTileHeight(), grid.width, grid.height, x,
                               y, cx, cy);
}
// What a look-up by pixel needs of a grid, its tile set and its placement, made once so that
// look-ups in a row (a loop over pixels, or the built-in's kept tilemap) read one small block:
// the origin widened to double precision, the extents as floats, the single-precision
// reciprocals of the tile sizes and the last column and row.
//
// The cell of an axis is the reciprocal times the offset, truncated, clamped to the last
// column or row: the arithmetic of Tilemap_PixelToCell for every tile size. A power of two's
// reciprocal is exact and so is its product (one below the normal range is below 1 and
// gives 0 either way), so the truncation is the offset's whole part shifted down, as
// Tilemap_CellOf takes it; and the clamp changes nothing for it: px < right means px < size
// * cells (right is that product's nearest float: one rounded up has no float between the
// two, one rounded down is smaller), so floor(px) < size * cells. Any other size's product
// may round up to the cell count just inside the edge, which the clamp takes back. The
// pixel is inside, so the cells are not negative.
struct alignas(16) TilemapPixelView
{
    // Laid out for the look-up's paired loads: the origin's two doubles, then the extents
    // and the reciprocals (four floats), each pair of axes side by side.
    double originX = 0, originY = 0;
    float right = 0, bottom = 0; // 0 when no pixel is inside
    float rx = 0, ry = 0;
    const uint32_t* cells = nullptr;
    size_t width = 0;
    int32_t lastColumn = 0, lastRow = 0;

    [[gnu::always_inline]] static TilemapPixelView Of(const TilemapGrid& grid, const CBackground& set,
                                                      float originX, float originY)
    {
        TilemapPixelView v;
        const int32_t tileWidth = set.GetTileWidth(), tileHeight = set.GetTileHeight();
        v.cells = grid.cells;
        v.originX = static_cast<double>(originX);
        v.originY = static_cast<double>(originY);
        // Made without a branch, so that a loop's look-ups can take the whole block out of
        // the loop: a grid without cells, or with a size or tile size below 1, gets extents
        // of 0 (no pixel is inside). Otherwise the sizes are above 0, and the reciprocal of
        // a tile size is the single-precision division, which is exact for a power of two.
        // The extents are converted whatever the sizes and then masked as bits (0.0f), so
        // that no conversion is left on one side of a branch.
        const uint32_t usable = -static_cast<uint32_t>(grid.cells != nullptr && grid.width > 0 &&
                                                       grid.height > 0 && tileWidth > 0 && tileHeight > 0);
        const float right = static_cast<float>(static_cast<int64_t>(tileWidth) * grid.width);
        const float bottom = static_cast<float>(static_cast<int64_t>(tileHeight) * grid.height);
        v.right = std::bit_cast<float>(std::bit_cast<uint32_t>(right) & usable);
        v.bottom = std::bit_cast<float>(std::bit_cast<uint32_t>(bottom) & usable);
        v.rx = 1.0f / static_cast<float>(tileWidth > 0 ? tileWidth : 1);
        v.ry = 1.0f / static_cast<float>(tileHeight > 0 ? tileHeight : 1);
        v.lastColumn = grid.width - 1;
        v.lastRow = grid.height - 1;
        v.width = static_cast<size_t>(grid.width);
        return v;
    }

    // The stored value of the cell under the pixel; false outside (a pixel on the right or
    // bottom edge is outside, so is a NaN coordinate).
    [[gnu::always_inline]] bool GetAt(double x, double y, uint32_t* out) const
    {
#if defined(__SSE2__) && defined(__x86_64__)
        // Both axes at once, each lane the arithmetic of the other branch: the offsets in
        // double precision rounded to single, the ordered comparisons (false for a NaN), the
        // single-precision products truncated. Fewer loads and instructions on the road of
        // the built-in, whose every call makes them again.
        const __m128 p = _mm_cvtpd_ps(_mm_sub_pd(_mm_set_pd(y, x), _mm_load_pd(&originX)));
        const __m128 limits = _mm_load_ps(&right);
        const __m128 inside = _mm_and_ps(_mm_cmpge_ps(p, _mm_setzero_ps()), _mm_cmplt_ps(p, limits));
        if ((_mm_movemask_ps(inside) & 3) != 3) return false;
        const __m128i cell = _mm_cvttps_epi32(_mm_mul_ps(p, _mm_movehl_ps(limits, limits)));
        const auto both = static_cast<uint64_t>(_mm_cvtsi128_si64(cell));
        int32_t cx = static_cast<int32_t>(static_cast<uint32_t>(both));
        int32_t cy = static_cast<int32_t>(static_cast<uint32_t>(both >> 32));
#else
        const float px = static_cast<float>(x - originX);
        const float py = static_cast<float>(y - originY);
        if (!(px >= 0.0f && px < right && py >= 0.0f && py < bottom)) return false;
        // px < right with right > 0: the tile width is above 0, rx finite and positive, and
        // rx * px a non-negative float of at most about the column count, whose truncation
        // is its floor (the same for the rows).
        int32_t cx = static_cast<int32_t>(rx * px);
        int32_t cy = static_cast<int32_t>(ry * py);
#endif
        if (cx > lastColumn) cx = lastColumn;
        if (cy > lastRow) cy = lastRow;
        *out = cells[static_cast<size_t>(cx) + static_cast<size_t>(cy) * width];
        return true;
    }
};

// The stored value of the cell under the pixel; false outside (the caller keeps -1).
[[gnu::always_inline]] inline bool Tilemap_GetAtPixel(const TilemapGrid& grid, const CBackground& set,
                                                      float originX, float originY, double x, double y,
                                                      uint32_t* out)
{
    return TilemapPixelView::Of(grid, set, originX, originY).GetAt(x, y, out);
}

// The count of changes to what tilemap look-ups by pixel derive from their element and its
// layer: a tilemap's position, size, cells or tile set, a layer's offsets, a layer or
// element record taken from or returned to its pool, an element linked into a layer (which
// follows the only assignments of an element's id, and is how an element changes layer), a
// background cleared (the start of every change to a tile set's sizes). A look-up that keeps
// a TilemapPixelView keeps it while the count (added to the resource slot changes) stays put.
extern uint64_t Tilemap_PlacementChanges;
inline void Tilemap_TouchPlacement()
{
    ++Tilemap_PlacementChanges;
}
// Stores the value in the cell under the pixel; false outside and, after a message, when the
// value's index after `mask` is not below the tile count.
bool Tilemap_SetAtPixel(const TilemapGrid& grid, uint32_t mask, const CBackground& set, float originX,
                        float originY, double x, double y, uint32_t value);
// The column or row of the pixel, -1 outside.
int32_t Tilemap_CellXAtPixel(const TilemapGrid& grid, const CBackground& set, float originX, float originY,
                             double x, double y);
int32_t Tilemap_CellYAtPixel(const TilemapGrid& grid, const CBackground& set, float originX, float originY,
                             double x, double y);

// A frame time after one step at stepsPerSecond steps per second. A missing tile set, or
// one whose frame length or frame count is 0, does not animate (0).
float Tilemap_AdvanceFrame(const CBackground* set, float frameTime, double stepsPerSecond);
// The animation frame a frame time draws with ((int) frame time; 0 for a time that is not
// a number or out of range).
inline int32_t Tilemap_FrameOf(float time)
{
    return std::isfinite(time) && time >= 0.0f && time < 2147483520.0f ? static_cast<int32_t>(time) : 0;
}
