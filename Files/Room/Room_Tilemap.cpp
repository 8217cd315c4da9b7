// Room_Tilemap: tilemap cells and tile values.
#include "Files/Room/Room_Tilemap.h"

#include <algorithm>

#include "Files/Support/Support_Console.h"

// Reads and writes tile cells in memory that the passed grid only points to; nothing here
// allocates or frees it. A write by cell or by pixel first tests position and masked tile index,
// then stores the value unmasked. Masks therefore act on checks and drawing, not on the stored
// data. The mask and the change count below are process-wide state.
uint32_t Tilemap_GlobalMask = TILE_DEFAULT_MASK;
// Writing cell values leaves this count alone, since a kept view reads them through its pointer.
uint64_t Tilemap_PlacementChanges = 0;

void Tilemap_ResetGlobalMask()
{
    Tilemap_GlobalMask = TILE_DEFAULT_MASK;
}

namespace
{
// Whether a new cell value may go into a tilemap drawn from this tile set: its index after
// the mask must name one of the set's tiles.
bool IndexFits(const CBackground& set, uint32_t value, uint32_t mask)
{
    // Testing count first keeps a negative one from becoming huge in the unsigned cast. With 16
    // tiles, 0x1000000F gives index 15 and fits; index 16 does not.
    int32_t count = set.GetTileCount();
    return count > 0 && (value & mask & TILE_INDEX_MASK) < static_cast<uint32_t>(count);
}
} // namespace

uint32_t Tilemap_CellTileId(const CBackground* tileSet, uint32_t cell, uint32_t mask, int32_t frame)
{
    if (!tileSet) return 0;
    uint32_t index = cell & mask & TILE_INDEX_MASK;
    if (index == 0 || !IndexFits(*tileSet, index, TILE_INDEX_MASK)) return 0;
    return tileSet->GetTileId(static_cast<int32_t>(index), frame);
}

bool Tilemap_SetCell(const TilemapGrid& grid, uint32_t mask, const CBackground* set, uint32_t value, int32_t cx,
                     int32_t cy)
{
    if (!grid.HasCells())
    {
        DebugConsole->Printf("%s", "tilemap_set() - tilemap is 0 by 0, not setting anything\n");
        return false;
    }
    if (cx < 0 || cy < 0 || cx >= grid.width || cy >= grid.height) return false;
    if (set && !IndexFits(*set, value, mask))
    {
        DebugConsole->Printf("%s", "tilemap_set() - tile index outside tile set size\n");
        return false;
    }
    grid.cells[grid.IndexOf(cx, cy)] = value;
    return true;
}

void Tilemap_ClearCells(const TilemapGrid& grid, uint32_t value)
{
    if (!grid.HasCells()) return;
    // IndexOf(0, height) is width * height, one past the last cell: 12 for a 4 x 3 grid.
    std::fill(grid.cells, grid.cells + grid.IndexOf(0, grid.height), value);
}

void Tilemap_CopyCells(const TilemapGrid& from, const TilemapGrid& to)
{
    if (!from.HasCells() || !to.HasCells()) return;
    int32_t rows = std::min(from.height, to.height);
    int32_t columns = std::min(from.width, to.width);
    // Each grid strides by its own width, so rows are copied singly: row 1 starts at 4 in a grid 4
    // wide, at 6 in one 6 wide.
    for (int32_t row = 0; row < rows; ++row)
        std::copy(from.cells + from.IndexOf(0, row), from.cells + from.IndexOf(0, row) + columns,
                  to.cells + to.IndexOf(0, row));
}

bool Tilemap_SetAtPixel(const TilemapGrid& grid, uint32_t mask, const CBackground& set, float originX,
                        float originY, double x, double y, uint32_t value)
{
    int32_t cx, cy;
    if (!grid.cells || !Tilemap_CellAtPixel(grid, set, originX, originY, x, y, &cx, &cy)) return false;
    if (!IndexFits(set, value, mask))
    {
        DebugConsole->Printf("%s", "tilemap_set_at_pixel() - tile index outside tile set count\n");
        return false;
    }
    // Rounding can give cx == width, which unclamped would land in the next row or past the array.
    grid.cells[grid.ClampedIndex(cx, cy)] = value;
    return true;
}

int32_t Tilemap_CellXAtPixel(const TilemapGrid& grid, const CBackground& set, float originX, float originY,
                             double x, double y)
{
    int32_t cx, cy;
    // Not clamped, so the result can equal the grid width. A y outside the grid also gives -1.
    return Tilemap_CellAtPixel(grid, set, originX, originY, x, y, &cx, &cy) ? cx : -1;
}

int32_t Tilemap_CellYAtPixel(const TilemapGrid& grid, const CBackground& set, float originX, float originY,
                             double x, double y)
{
    int32_t cx, cy;
    return Tilemap_CellAtPixel(grid, set, originX, originY, x, y, &cx, &cy) ? cy : -1;
}

float Tilemap_AdvanceFrame(const CBackground* set, float frameTime, double stepsPerSecond)
{
    return set ? static_cast<float>(set->AdvanceTileFrame(frameTime, stepsPerSecond)) : 0.0f;
}
