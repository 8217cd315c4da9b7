// Room_DrawTilemap: drawing tilemaps and single tile cells from a tile set. Tile sets whose
// image is a whole texture or an untrimmed texture-page entry are written straight into the
// vertex batch, only the cells inside the cull rectangle; tile sets on trimmed entries draw
// cell by cell through the general quad writer.
//
// Cell values are never trusted: a cell whose masked tile index is not below the tile set's
// tile count, or whose animation entry lies outside the tile-id table, draws nothing.
#pragma once

#include <cstdint>

class CBackground;
struct CLayer;
struct CLayerTilemapElement;
struct DeviceTexture;
struct RoomCullRect;

// What drawing needs of a tile set's image: the texture, the texture-space size of one tile
// and of one border, where the first tile starts, the scale of the page entry to the tile
// set's own size, and whether cells can go straight into the batch.
struct TilesetDrawInfo
{
    DeviceTexture* texture = nullptr; // null: nothing can be drawn
    float uSize = 0, vSize = 0;
    float uBorder = 0, vBorder = 0;
    float uStart = 0, vStart = 0;
    float rx = 1, ry = 1;
    bool batchable = false;
};
bool Tileset_GetDrawInfo(const CBackground* tileSet, TilesetDrawInfo* info);

// The four texture corners of a cell after its mirror, flip and rotate bits: top-left,
// top-right, bottom-right, bottom-left, each (u, v).
struct TileCorners
{
    float u[4], v[4];
};
TileCorners Tile_TextureCorners(float uLeft, float vTop, float uSize, float vSize, uint32_t cell);

// Draws a tilemap element. With a layer the position is the element's plus the layer's offset
// and the depth the current draw depth; without one (x, y) and depth are used. A null cull
// rectangle draws nothing.
void Tilemap_Draw(const RoomCullRect* cull, const CLayer* layer, const CLayerTilemapElement* tilemap, float x, float y,
                  float depth);
// Draws one cell value of the tile set at (x, y) with the global tile mask, at animation frame
// `frame` (taken modulo the frames per tile). Not culled; nothing without a cull rectangle.
void Tile_DrawSingle(const RoomCullRect* cull, const CBackground* tileSet, uint32_t value, int32_t frame, float x,
                     float y, float depth);

// Lets the tile and tilemap drawing built-ins draw (at the room's current cull rectangle).
void RoomDrawTilemap_InstallHooks();
