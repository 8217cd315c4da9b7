// Room_DrawTilemap: drawing tilemaps and single tile cells.
#include "Files/Room/Room_DrawTilemap.h"

#include <algorithm>
#include <cmath>

#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Room/Room_Draw.h"
#include "Files/Room/Room_ElementFunctions.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/Room_Tilemap.h"

// Fills `info` for `set` from either its own texture or its page entry. Each false return comes
// before the first field is written, so a failed call leaves the defaults with a null texture.
// True with `batchable` false means only `texture`, `rx` and `ry` are filled in, which is all the
// general path reads.
bool Tileset_GetDrawInfo(const CBackground* set, TilesetDrawInfo* info)
{
    *info = TilesetDrawInfo{};
    if (!set) return false;
    const auto tw = static_cast<float>(set->GetTileWidth()), th = static_cast<float>(set->GetTileHeight());
    const auto bx = static_cast<float>(set->GetTileBorderX()), by = static_cast<float>(set->GetTileBorderY());
    TexturePageEntry entry;
    // A texture of its own takes precedence over a page entry; `rx` and `ry` then keep their
    // default of 1.
    if (set->GetTextureId() >= 0)
    {
        // A texture of its own, made from the tile set's image.
        CTexture* t = GR_Texture_GetEntry(set->GetTextureId());
        if (!t || !t->texture) return false;
        info->texture = t->texture;
        info->uSize = tw * t->reciprocalWidth;
        info->vSize = th * t->reciprocalHeight;
        info->uBorder = bx * t->reciprocalWidth;
        info->vBorder = by * t->reciprocalHeight;
        // Every tile has a border on all its sides, so the first tile's pixels begin one border in
        // from the edge.
        info->uStart = info->uBorder;
        info->vStart = info->vBorder;
        info->batchable = true;
        return true;
    }
    // `ow` and `oh` are the divisors of the scales below, so an entry without a positive size is
    // refused here.
    if (!set->GetPageEntry(&entry) || entry.ow <= 0 || entry.oh <= 0) return false;
    CTexture* page = GR_Texture_GetEntry(entry.tp);
    if (!page || !page->texture) return false;
    info->texture = page->texture;
    info->rx = static_cast<float>(entry.w) / static_cast<float>(entry.ow);
    info->ry = static_cast<float>(entry.h) / static_cast<float>(entry.oh);
    const bool trimmed =
        entry.xOffset != 0 || entry.yOffset != 0 || entry.cropWidth != entry.ow || entry.cropHeight != entry.oh;
    // On a trimmed entry the stored image no longer lines up with the tile set's own grid, so
    // fixed steps in texture space would pick wrong pixels. The texture-space sizes stay 0 and
    // must not be used.
    if (trimmed) return true;
    const float tu = page->reciprocalWidth, tv = page->reciprocalHeight;
    // Tile sizes are in the tile set's own pixels, so they are scaled to the page first: an entry
    // stored 512 wide for an original 1024 has rx 0.5, and a 32-pixel tile covers 16 page pixels.
    info->uSize = tw * tu * info->rx;
    info->vSize = th * tv * info->ry;
    info->uBorder = bx * tu * info->rx;
    info->vBorder = by * tv * info->ry;
    info->uStart = static_cast<float>(entry.x) * tu + info->uBorder;
    info->vStart = static_cast<float>(entry.y) * tv + info->vBorder;
    info->batchable = true;
    return true;
}

// Applies the cell's bits in a fixed order: mirror, flip, then rotate. The order matters, because
// a rotation done first would make the mirror act on the other axis of the tile.
TileCorners Tile_TextureCorners(float uLeft, float vTop, float uSize, float vSize, uint32_t cell)
{
    enum
    {
        TL,
        TR,
        BR,
        BL
    };
    const float uRight = uLeft + uSize, vBottom = vTop + vSize;
    TileCorners c{{uLeft, uRight, uRight, uLeft}, {vTop, vTop, vBottom, vBottom}};
    if (cell & TILE_MIRROR_BIT)
    {
        std::swap(c.u[TL], c.u[TR]);
        std::swap(c.u[BL], c.u[BR]);
    }
    if (cell & TILE_FLIP_BIT)
    {
        std::swap(c.v[TL], c.v[BL]);
        std::swap(c.v[TR], c.v[BR]);
    }
    if (cell & TILE_ROTATE_BIT)
    {
        // One place clockwise: each corner takes the coordinates of the corner before it.
        const TileCorners old = c;
        const int from[4] = {BL, TL, TR, BR}; // TL <- BL, TR <- TL, BR <- TR, BL <- BR
        for (int i = 0; i < 4; ++i)
        {
            // Reads from the copy, since corners already overwritten in this loop are still needed
            // as sources.
            c.u[i] = old.u[from[i]];
            c.v[i] = old.v[from[i]];
        }
    }
    return c;
}

namespace
{
// What every cell of one draw shares.
struct TileDraw
{
    const CBackground* set;
    TilesetDrawInfo info;
    int32_t tileWidth, tileHeight;
    int32_t columns;
    // Distance in texture space from one tile's start to the next, both borders included.
    float uStep, vStep;
    float z;
};

// Gathers the per-draw values, and false means nothing can be drawn. The later code divides by the
// tile sizes and the column count without checking, so every draw must pass through here first.
bool PrepareDraw(const CBackground* set, float z, TileDraw* d)
{
    if (!set || !Tileset_GetDrawInfo(set, &d->info)) return false;
    d->set = set;
    d->tileWidth = set->GetTileWidth();
    d->tileHeight = set->GetTileHeight();
    d->columns = set->GetTileColumns();
    if (d->tileWidth <= 0 || d->tileHeight <= 0 || d->columns <= 0) return false;
    // With 32-pixel tiles and a border of 2, the step is 36 pixels: tile 0 starts at 2 and tile 1
    // at 38.
    d->uStep = 2.0f * d->info.uBorder + d->info.uSize;
    d->vStep = 2.0f * d->info.vBorder + d->info.vSize;
    d->z = z;
    return true;
}

// Six vertices (top-left, top-right, bottom-left, bottom-left, top-right, bottom-right) of
// tile `tile` over (x0, y0)-(x1, y1).
inline void WriteCell(const TileDraw& d, GR_VertexTextured* v, uint32_t tile, uint32_t cell, float x0, float y0,
                      float x1, float y1)
{
    // Tiles are numbered row by row: with 8 columns, tile 10 is column 2, row 1.
    const uint32_t column = tile % static_cast<uint32_t>(d.columns);
    const uint32_t row = tile / static_cast<uint32_t>(d.columns);
    const float u = static_cast<float>(column) * d.uStep + d.info.uStart;
    const float t = static_cast<float>(row) * d.vStep + d.info.vStart;
    constexpr uint32_t white = 0xFFFFFFFFu;
    // Most direct case: without orientation bits the corners need no reordering. The positions and
    // vertex order match those of the oriented case below.
    if ((cell & (TILE_MIRROR_BIT | TILE_FLIP_BIT | TILE_ROTATE_BIT)) == 0)
    {
        const float u1 = u + d.info.uSize, t1 = t + d.info.vSize;
        v[0] = {u, t, white, x0, y0, d.z};
        v[1] = {u1, t, white, x1, y0, d.z};
        v[2] = {u, t1, white, x0, y1, d.z};
        v[3] = v[2];
        v[4] = v[1];
        v[5] = {u1, t1, white, x1, y1, d.z};
        return;
    }
    const TileCorners c = Tile_TextureCorners(u, t, d.info.uSize, d.info.vSize, cell);
    v[0] = {c.u[0], c.v[0], white, x0, y0, d.z};
    v[1] = {c.u[1], c.v[1], white, x1, y0, d.z};
    // The corner arrays run clockwise (2 is bottom-right, 3 is bottom-left) while the vertices go
    // top-left, top-right, bottom-left, hence index 3 here and 2 for the last vertex.
    v[2] = {c.u[3], c.v[3], white, x0, y1, d.z};
    v[3] = v[2];
    v[4] = v[1];
    v[5] = {c.u[2], c.v[2], white, x1, y1, d.z};
}

// One cell through the general quad writer (tile sets on trimmed page entries), its corner at
// (x, y).
void DrawCellGeneral(const TileDraw& d, uint32_t tile, uint32_t cell, float x, float y)
{
    TexturePageEntry entry;
    if (!d.set->GetPageEntry(&entry)) return;
    const uint32_t column = tile % static_cast<uint32_t>(d.columns);
    const uint32_t row = tile / static_cast<uint32_t>(d.columns);
    const auto tw = static_cast<float>(d.tileWidth), th = static_cast<float>(d.tileHeight);
    const auto bx = static_cast<float>(d.set->GetTileBorderX()), by = static_cast<float>(d.set->GetTileBorderY());
    const float rx = d.info.rx, ry = d.info.ry;
    // Source position in the entry's scaled pixels. With tile 32, border 2, rx 0.5 and column 1:
    // 36 * 0.5 + 1 = 19.
    const float left = (2.0f * bx + tw) * rx * static_cast<float>(column) + bx * rx;
    const float top = (2.0f * by + th) * ry * static_cast<float>(row) + by * ry;
    const bool mirror = (cell & TILE_MIRROR_BIT) != 0, flip = (cell & TILE_FLIP_BIT) != 0;
    const bool rotate = (cell & TILE_ROTATE_BIT) != 0;
    float dx, dy;
    // Negative scales and the quarter turn act about the anchor and would swing the quad out of
    // its cell, so the anchor is moved to compensate. A 16x16 tile that is only rotated moves 16
    // right; one mirrored and rotated moves 16 right and 16 down.
    if (rotate)
    {
        dx = flip ? 0.0f : th;
        dy = mirror ? tw : 0.0f;
    }
    else
    {
        dx = mirror ? tw : 0.0f;
        dy = flip ? th : 0.0f;
    }
    // Dividing by the page scale cancels the `tw * rx` source size, so the tile comes out at its
    // full room size.
    const float xscale = (mirror ? -1.0f : 1.0f) / rx, yscale = (flip ? -1.0f : 1.0f) / ry;
    const float angle = rotate ? static_cast<float>(-90.0 * M_PI / 180.0) : 0.0f;
    const float savedDepth = GR_GetDrawDepth();
    // The quad writer is given no depth, so it is set as the current draw depth and put back
    // afterwards; layer tilemaps read that same value as their own depth.
    GR_SetCurrentDrawDepth(d.z);
    GR_PageEntry_DrawGeneral(&entry, left, top, tw * rx, th * ry, x + dx, y + dy, xscale, yscale, angle, -1, -1, -1,
                             -1, 1.0f);
    GR_SetCurrentDrawDepth(savedDepth);
}

// The tile-id table entry a cell draws (0: nothing).
inline uint32_t CellTile(const CBackground* set, uint32_t masked, int32_t frame)
{
    const uint32_t index = masked & TILE_INDEX_MASK;
    if (index == 0) return 0;
    return set->GetTileId(static_cast<int32_t>(index), frame);
}

// Writes the cells in view straight into the vertex batch, reserving space in blocks and handing
// back what empty cells left unused.
void DrawBatched(const TileDraw& d, const RoomCullRect& cull, const CLayerTilemapElement* tm, float x, float y,
                 uint32_t mask, int32_t frame)
{
    const int32_t tw = d.tileWidth, th = d.tileHeight;
    // A position that is not a number, or so far off that no cell can be in view, draws
    // nothing (and never reaches the integer conversion below).
    if (!(std::fabs(x) < 1e15f && std::fabs(y) < 1e15f)) return;
    const auto ix = static_cast<int64_t>(x), iy = static_cast<int64_t>(y);
    // Half-open cell range clamped to the map. With tile width 32, map x 0 and a cull from 100 to
    // 200, c0 is 3 and c1 is 232 / 32 = 7, so columns 3 to 6 are drawn. The 64-bit arithmetic
    // keeps far-off positions from overflowing.
    const int64_t c0 = std::max<int64_t>(0, (cull.left - ix) / tw);
    const int64_t c1 = std::min<int64_t>(tm->width, (cull.right - ix + tw) / tw);
    const int64_t r0 = std::max<int64_t>(0, (cull.top - iy) / th);
    const int64_t r1 = std::min<int64_t>(tm->height, (cull.bottom - iy + th) / th);
    if (c1 <= c0 || r1 <= r0) return;
    // Cells not yet visited, the current one included. The loop header lowers it even for skipped
    // cells, so a reservation never asks for more than the rest of the range could use.
    int64_t remaining = (c1 - c0) * (r1 - r0);
    constexpr int64_t perReservation = GR_Batch_GetMaxVertices() / 6;
    GR_VertexTextured* v = nullptr;
    int64_t room = 0; // cells left in the current reservation
    for (int64_t r = r0; r < r1; ++r)
    {
        const uint32_t* row = tm->cells + r * tm->width;
        const float y0 = static_cast<float>(r * th) + y, y1 = y0 + static_cast<float>(th);
        for (int64_t c = c0; c < c1; ++c, --remaining)
        {
            const uint32_t cell = row[c] & mask;
            const uint32_t tile = CellTile(d.set, cell, frame);
            if (tile == 0) continue;
            // Space is reserved only when a cell has something to draw, so a view of empty cells
            // touches no batch.
            if (room == 0)
            {
                const int64_t n = std::min(remaining, perReservation);
                v = static_cast<GR_VertexTextured*>(
                    GR_Batch_Reserve(GR_PRIM_TRIANGLELIST, d.info.texture, GR_FORMAT_TEXTURED, static_cast<int32_t>(n * 6)));
                // `room` is 0 here, so there is no unused space to return; cells written earlier
                // stay in the batch.
                if (!v) return;
                room = n;
            }
            const float x0 = static_cast<float>(c * tw) + x;
            WriteCell(d, v, tile, cell, x0, y0, x0 + static_cast<float>(tw), y1);
            v += 6;
            --room;
        }
    }
    // Returns the unwritten tail, which would otherwise be left in the batch as undefined
    // vertices. If 10 cells were reserved and 7 written, 18 vertices go back. Nothing else may
    // reserve between the last reservation and this call.
    if (room > 0) GR_Batch_Unreserve(static_cast<int32_t>(room * 6));
}

// Walks the whole map without culling, one general quad for each non-empty cell.
void DrawUnbatched(const TileDraw& d, const CLayerTilemapElement* tm, float x, float y, uint32_t mask, int32_t frame)
{
    for (int64_t r = 0; r < tm->height; ++r)
        for (int64_t c = 0; c < tm->width; ++c)
        {
            const uint32_t cell = tm->cells[r * tm->width + c] & mask;
            const uint32_t tile = CellTile(d.set, cell, frame);
            if (tile == 0) continue;
            DrawCellGeneral(d, tile, cell, static_cast<float>(c * d.tileWidth) + x,
                            static_cast<float>(r * d.tileHeight) + y);
        }
}

// Passes the address of the shared cull rectangle, so a built-in draws with whatever view is
// current when it is called.
void DrawTileHook(const CBackground* set, uint32_t value, int32_t frame, float x, float y, float depth)
{
    Tile_DrawSingle(&RoomDrawCull, set, value, frame, x, y, depth);
}

void DrawTilemapHook(const CLayerTilemapElement* tilemap, float x, float y, float depth)
{
    // The null layer makes the draw use the caller's position and depth instead of the element's
    // own.
    Tilemap_Draw(&RoomDrawCull, nullptr, tilemap, x, y, depth);
}
} // namespace

void Tilemap_Draw(const RoomCullRect* cull, const CLayer* layer, const CLayerTilemapElement* tm, float x, float y,
                  float depth)
{
    if (!cull || !tm || !tm->cells || tm->width <= 0 || tm->height <= 0) return;
    // A layer replaces all three caller values, so x, y and depth passed alongside one are
    // ignored.
    if (layer)
    {
        x = tm->x + layer->xoffset;
        y = tm->y + layer->yoffset;
        depth = GR_GetDrawDepth();
    }
    TileDraw d;
    if (!PrepareDraw(Background_Data(tm->tileSet), depth, &d)) return;
    // Mask and frame are read once, so all cells of one draw show the same animation frame.
    const uint32_t mask = tm->EffectiveMask();
    const int32_t frame = tm->Frame();
    if (d.info.batchable)
        DrawBatched(d, *cull, tm, x, y, mask, frame);
    else
        DrawUnbatched(d, tm, x, y, mask, frame);
}

void Tile_DrawSingle(const RoomCullRect* cull, const CBackground* set, uint32_t value, int32_t frame, float x, float y,
                     float depth)
{
    if (!cull) return;
    TileDraw d;
    if (!PrepareDraw(set, depth, &d)) return;
    // Only the global mask applies, as a lone cell has no tilemap to supply its own.
    const uint32_t cell = value & Tilemap_GlobalMask;
    const uint32_t tile = CellTile(set, cell, frame);
    // Tested before reserving, so the six vertices below are always filled once they are obtained.
    if (tile == 0) return;
    if (!d.info.batchable)
    {
        DrawCellGeneral(d, tile, cell, x, y);
        return;
    }
    auto* v = static_cast<GR_VertexTextured*>(
        GR_Batch_Reserve(GR_PRIM_TRIANGLELIST, d.info.texture, GR_FORMAT_TEXTURED, 6));
    if (!v) return;
    WriteCell(d, v, tile, cell, x, y, x + static_cast<float>(d.tileWidth), y + static_cast<float>(d.tileHeight));
}

// Until this has run, the hooks are null and draw_tile and draw_tilemap check their arguments but
// draw nothing.
void RoomDrawTilemap_InstallHooks()
{
    ElementDrawTileHook = DrawTileHook;
    ElementDrawTilemapHook = DrawTilemapHook;
}
